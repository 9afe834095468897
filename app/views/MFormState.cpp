/*
 * Reads the editable values under a root widget into a hash keyed by widget, and asks before a
 * dialog is closed unsaved. read() walks the direct children depth-first. readValue tries each
 * known kind of input in turn; when one matches, the walk stops below it, and any other widget is
 * searched through. Each value is kept as text: edit contents, spin box and combo texts, "1" or
 * "0" for a checkable button, and a tab-joined dump of an item view's model.
 */
#include "MFormState.h"

#include "views/MMessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Only top-level rows are read, each cell by its display data. A 2×2 model with a, b and c, d
// gives "a\tb\t\n\tc\td\t\n", where the "\n" entry closes each row.
QString modelText(const QAbstractItemModel* model)
{
    if (!model)
        return QString();
    QStringList cells;
    const int columns = model->columnCount();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < columns; ++column)
            cells << model->index(row, column).data().toString();
        cells << QStringLiteral("\n");
    }
    return cells.join(QLatin1Char('\t'));
}

// True when `widget` holds a value of its own; its children are then its own parts
// (a spin box's line edit, a list's cell editor) and are not read again.
bool readValue(const QWidget* widget, MFormState::Values* values)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // A read-only edit still returns true, so its parts are not walked even though nothing is
        // recorded; a button that is not checkable is treated the same way.
        if (!edit->isReadOnly())
            values->insert(widget, edit->text());
        return true;
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
        if (!edit->isReadOnly())
            values->insert(widget, edit->toPlainText());
        return true;
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        if (!edit->isReadOnly())
            values->insert(widget, edit->toPlainText());
        return true;
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        values->insert(widget, spin->text());
        return true;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        values->insert(widget, combo->currentText());
        return true;
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        values->insert(widget, modelText(view->model()));
        return true;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->isCheckable())
            values->insert(widget, button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    }
    // Only widgets of none of these kinds return false, which lets readChildren search inside
    // them.
    return false;
}

void readChildren(const QWidget* parent, MFormState::Values* values)
{
    const auto children = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) {
        if (child->isWindow())
            continue;
        if (!readValue(child, values))
            readChildren(child, values);
    }
}

} // namespace

MFormState::Values MFormState::read(const QWidget* root)
{
    Values values;
    readChildren(root, &values);
    return values;
}

bool MFormState::confirmDiscard(QWidget* dialog)
{
    return MMessageBox::question(dialog, dialog->windowTitle(),
                                 QCoreApplication::translate("MFormState", "Czy zamknąć bez zapisania zmian?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
