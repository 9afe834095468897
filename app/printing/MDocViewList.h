#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>

class QListView;
class QPushButton;
class QStandardItemModel;
class QWidget;

// The parts that the two document view choosers share: the icon list of
// markings, the labelled option rows and the button row.
namespace MDocViewList {

// The text of a marking's item in the choosers.
QString itemText(int docView);

// Whether the choosers offer the markings original, copy and their combinations.
bool offersOriginalCopy();

// Fills `model` with one item per marking and shows it in a new icon list.
QListView* create(QWidget* parent, QStandardItemModel* model, const QList<int>& docViews);

// Gives `list` the keyboard focus on its first marking, selected, so that "OK" and Enter
// act on it before any other key was pressed.
void focusFirst(QListView* list);

// The marking that "OK" acts on: the first selected one, else the one the focus marks;
// invalid when there is neither.
QModelIndex chosen(const QListView* list);

// Removes the first row whose marking is `docView`.
void removeFirst(QStandardItemModel* model, int docView);

// A bold, word-wrapped label beside `box`.
QWidget* optionRow(QWidget* parent, const QString& label, QWidget* box);

// "OK" (disabled until a marking is chosen) and "Anuluj", aligned right and bottom.
QWidget* buttonRow(QWidget* parent, QPushButton* ok, QPushButton* cancel);

// Calls the job slot `job`(int) of the list that opened the chooser; a list
// without that slot is a programming error, logged rather than passed over.
void startJob(QWidget* list, const char* job, int docView);

} // namespace MDocViewList
