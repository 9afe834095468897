/*
 * Drives the marking choosers as a user would: MDocPreviewDlg for preview, and MDocPrintDlg in
 * print, PDF or mail mode. It checks the markings each one lists, the options a choice stores, the
 * job it starts on its parent, and its title. createChooser builds one of the four kinds under an
 * MChooserParent, whose three start methods record every call. The helpers find the marking list,
 * a button by its text and an item by its text. init seeds the two *_PRINT options with "7", so a
 * test can tell afterwards whether a choice wrote them.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestKeys.h"
#include "data/program/MOptions.h"
#include "printing/MDocPreviewDlg.h"
#include "printing/MDocPrintDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Stands for the document list that opens a chooser and runs the chosen job.
class MChooserParent : public QWidget
{
    Q_OBJECT

public:
    // One started job: its kind, the marking number it got, and whether the chooser was still
    // showing at that moment.
    struct Call
    {
        QString job;
        int docView;
        bool chooserVisible;
    };
    QList<Call> calls;
    // Tests set this after building the chooser. While it stays null, record stores false for
    // visibility.
    QWidget* chooser = nullptr;

    // The tests expect every choice to arrive at one of these three methods. Mail arrives at
    // startDocPrintPdf, like pdf. Q_INVOKABLE makes them callable by name through the meta-object.
    Q_INVOKABLE void startDocPreview(int iDocView) { record(QStringLiteral("preview"), iDocView); }
    Q_INVOKABLE void startDocPrint(int iDocView) { record(QStringLiteral("print"), iDocView); }
    Q_INVOKABLE void startDocPrintPdf(int iDocView) { record(QStringLiteral("pdf"), iDocView); }

private:
    void record(const QString& job, int docView) { calls.append({job, docView, chooser && chooser->isVisible()}); }
};

// Preview builds MDocPreviewDlg. The other three build MDocPrintDlg, and Mail switches on both the
// PDF and the mail mode.
enum Chooser { Preview, Print, Pdf, Mail };

// The dialog is parented to the given widget. Tests either hold it in a QScopedPointer declared
// after the parent, so it is deleted first, or give it WA_DeleteOnClose.
QDialog* createChooser(Chooser kind, QWidget* parent)
{
    if (kind == Preview)
        return new MDocPreviewDlg(parent);
    auto* dlg = new MDocPrintDlg(parent);
    if (kind == Pdf || kind == Mail)
        dlg->setPdfMode(true);
    if (kind == Mail)
        dlg->setSendMailMode(true);
    return dlg;
}

QListView* markingList(QDialog* dlg)
{
    // Takes the first QListView found, which the tests treat as the marking list.
    return dlg->findChild<QListView*>();
}

// Returns the first push button whose text matches exactly, or null. The tests ask for "OK" and
// "Anuluj".
QPushButton* button(QDialog* dlg, const QString& text)
{
    const auto buttons = dlg->findChildren<QPushButton*>();
    for (QPushButton* candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

QStringList itemTexts(QDialog* dlg)
{
    QStringList texts;
    QAbstractItemModel* model = markingList(dlg)->model();
    // Reads column 0 in row order, so a comparison also checks the order of the markings.
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, 0).data().toString());
    return texts;
}

QModelIndex itemWithText(QDialog* dlg, const QString& text)
{
    QAbstractItemModel* model = markingList(dlg)->model();
    // With duplicate texts the first row wins. An invalid index means no such marking.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == text)
            return model->index(row, 0);
    }
    return QModelIndex();
}

} // namespace

// Declaring the metatype lets Chooser serve as a QTest data column.
Q_DECLARE_METATYPE(Chooser)

// The choosers of a document marking: what they offer and what a choice stores and starts.
class TestDocViewChoosers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void offersMarkings_data();
    void offersMarkings();
    void choiceStoresOptionsAndStartsJob_data();
    void choiceStoresOptionsAndStartsJob();
    void cancelStoresNothing_data();
    void cancelStoresNothing();
    void personBoxTickedByKeysThenEnterActs_data();
    void personBoxTickedByKeysThenEnterActs();
    void titleNamesWhatTheChooserDoes_data();
    void titleNamesWhatTheChooserDoes();

private:
    MTestDatabase m_db;
};

void TestDocViewChoosers::initTestCase()
{
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
}

void TestDocViewChoosers::init()
{
    // "7" is never a value a choice writes here, where only "0", "1" and "2" are written, so
    // finding "7" afterwards shows nothing was stored.
    MOptions::setOption(QStringLiteral("SELLER_SHOW_PERSON_ON_DOCUMENT_PRINT"), QStringLiteral("7"));
    MOptions::setOption(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT_PRINT"), QStringLiteral("7"));
}

void TestDocViewChoosers::offersMarkings_data()
{
    QTest::addColumn<Chooser>("chooser");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("texts");

    const QString none = QStringLiteral("Bez opisu");
    // With the option off, preview, pdf and mail offer only "Bez opisu", while print also offers
    // "Bez opisu x2". A word such as "tak" counts as off.
    QTest::newRow("preview, off") << Preview << QStringLiteral("0") << QStringList{none};
    QTest::newRow("print, off") << Print << QStringLiteral("0") << QStringList{none, QStringLiteral("Bez opisu x2")};
    QTest::newRow("pdf, off") << Pdf << QStringLiteral("0") << QStringList{none};
    QTest::newRow("mail, off") << Mail << QStringLiteral("0") << QStringList{none};
    QTest::newRow("print, not a number") << Print << QStringLiteral("tak")
                                         << QStringList{none, QStringLiteral("Bez opisu x2")};
    // With the option on, only print and pdf add "Oryginał i Kopia". The pdf row shows that "2"
    // switches it on as well.
    QTest::newRow("preview, on") << Preview << QStringLiteral("1")
                                 << QStringList{none, QStringLiteral("Oryginał"), QStringLiteral("Kopia"),
                                                QStringLiteral("Oryginał / Kopia")};
    QTest::newRow("print, on") << Print << QStringLiteral("1")
                               << QStringList{none,
                                              QStringLiteral("Bez opisu x2"),
                                              QStringLiteral("Oryginał"),
                                              QStringLiteral("Kopia"),
                                              QStringLiteral("Oryginał i Kopia"),
                                              QStringLiteral("Oryginał / Kopia")};
    QTest::newRow("pdf, on") << Pdf << QStringLiteral("2")
                             << QStringList{none, QStringLiteral("Oryginał"), QStringLiteral("Kopia"),
                                            QStringLiteral("Oryginał i Kopia"), QStringLiteral("Oryginał / Kopia")};
    QTest::newRow("mail, on") << Mail << QStringLiteral("1")
                              << QStringList{none, QStringLiteral("Oryginał"), QStringLiteral("Kopia"),
                                             QStringLiteral("Oryginał / Kopia")};
}

void TestDocViewChoosers::offersMarkings()
{
    QFETCH(Chooser, chooser);
    QFETCH(QString, option);
    QFETCH(QStringList, texts);

    MOptions::setOption(QStringLiteral("SHOW_VIEW_ORIGINAL_COPY"), option);
    MChooserParent parent;
    QScopedPointer<QDialog> dlg(createChooser(chooser, &parent));
    QCOMPARE(itemTexts(dlg.data()), texts);
    // Each item carries its marking, the one its text names.
    const QStringList names{QStringLiteral("Bez opisu"), QStringLiteral("Oryginał"), QStringLiteral("Kopia"),
                            QStringLiteral("Oryginał i Kopia"), QStringLiteral("Oryginał / Kopia"),
                            QStringLiteral("Bez opisu x2")};
    // The marking numbers follow the names list: Bez opisu 0, Oryginał 1, Kopia 2, Oryginał i
    // Kopia 3, Oryginał / Kopia 4, Bez opisu x2 5. These are the docView values the choice test
    // expects.
    for (const QString& text : texts)
        QCOMPARE(itemWithText(dlg.data(), text).data(Qt::UserRole + 1).toInt(), names.indexOf(text));
    // isVisible only tells anything once the dialog is shown. Only the print chooser shows an
    // envelope combo box.
    dlg->show();
    const bool envelopeShown = dlg->findChild<QComboBox*>() && dlg->findChild<QComboBox*>()->isVisible();
    QCOMPARE(envelopeShown, chooser == Print);
}

void TestDocViewChoosers::choiceStoresOptionsAndStartsJob_data()
{
    QTest::addColumn<Chooser>("chooser");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("personOption");
    QTest::addColumn<QString>("job");
    QTest::addColumn<int>("docView");
    QTest::addColumn<QString>("personPrint");
    QTest::addColumn<QString>("envelopePrint");

    // personPrint copies SELLER_SHOW_PERSON_ON_DOCUMENT, with an empty value stored as "0".
    // envelopePrint becomes "2", copied from FIT_TO_ENVELOPE_WINDOW_RIGHT, only for the print
    // chooser, and stays "7" for the others.
    QTest::newRow("preview by OK") << Preview << QStringLiteral("OK") << QStringLiteral("Kopia") << QStringLiteral("1")
                                   << QStringLiteral("preview") << 2 << QStringLiteral("1") << QStringLiteral("7");
    QTest::newRow("preview by double click") << Preview << QStringLiteral("double click") << QStringLiteral("Oryginał / Kopia")
                                             << QStringLiteral("0") << QStringLiteral("preview") << 4
                                             << QStringLiteral("0") << QStringLiteral("7");
    QTest::newRow("print by double click") << Print << QStringLiteral("double click") << QStringLiteral("Bez opisu x2") << QStringLiteral("1")
                                           << QStringLiteral("print") << 5 << QStringLiteral("1")
                                           << QStringLiteral("2");
    QTest::newRow("print by OK") << Print << QStringLiteral("OK") << QStringLiteral("Oryginał i Kopia") << QStringLiteral("")
                                 << QStringLiteral("print") << 3 << QStringLiteral("0") << QStringLiteral("2");
    QTest::newRow("pdf") << Pdf << QStringLiteral("OK") << QStringLiteral("Oryginał i Kopia") << QStringLiteral("1")
                         << QStringLiteral("pdf") << 3 << QStringLiteral("1") << QStringLiteral("7");
    QTest::newRow("mail by double click") << Mail << QStringLiteral("double click") << QStringLiteral("Oryginał") << QStringLiteral("0")
                                          << QStringLiteral("pdf") << 1 << QStringLiteral("0")
                                          << QStringLiteral("7");
    QTest::newRow("preview by Enter on the focused item")
        << Preview << QStringLiteral("Enter") << QStringLiteral("Kopia") << QStringLiteral("1")
        << QStringLiteral("preview") << 2 << QStringLiteral("1") << QStringLiteral("7");
    // The selected item makes OK the default button as well: the job still starts once.
    QTest::newRow("pdf by Enter on the selected item")
        << Pdf << QStringLiteral("Enter selected") << QStringLiteral("Oryginał") << QStringLiteral("0")
        << QStringLiteral("pdf") << 1 << QStringLiteral("0") << QStringLiteral("7");
    // Return pressed as soon as the chooser shows, nothing clicked: the first marking is taken.
    const QString first = QStringLiteral("Bez opisu");
    const QString atOnce = QStringLiteral("Enter at once");
    QTest::newRow("preview by Enter at once") << Preview << atOnce << first << QStringLiteral("1")
                                              << QStringLiteral("preview") << 0 << QStringLiteral("1")
                                              << QStringLiteral("7");
    QTest::newRow("print by Enter at once") << Print << atOnce << first << QStringLiteral("1")
                                            << QStringLiteral("print") << 0 << QStringLiteral("1")
                                            << QStringLiteral("2");
    QTest::newRow("pdf by Enter at once") << Pdf << atOnce << first << QStringLiteral("0") << QStringLiteral("pdf")
                                          << 0 << QStringLiteral("0") << QStringLiteral("7");
    QTest::newRow("mail by Enter at once") << Mail << atOnce << first << QStringLiteral("0")
                                           << QStringLiteral("pdf") << 0 << QStringLiteral("0")
                                           << QStringLiteral("7");
}

void TestDocViewChoosers::choiceStoresOptionsAndStartsJob()
{
    QFETCH(Chooser, chooser);
    QFETCH(QString, how);
    QFETCH(QString, item);
    QFETCH(QString, personOption);
    QFETCH(QString, job);
    QFETCH(int, docView);
    QFETCH(QString, personPrint);
    QFETCH(QString, envelopePrint);

    MOptions::setOption(QStringLiteral("SHOW_VIEW_ORIGINAL_COPY"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("SELLER_SHOW_PERSON_ON_DOCUMENT"), personOption);
    MOptions::setOption(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT"), QStringLiteral("2"));
    MChooserParent parent;
    // A raw pointer with WA_DeleteOnClose lets the test watch the chooser being deleted after the
    // job. Setting parent.chooser lets record note whether it was still visible.
    QDialog* dlg = createChooser(chooser, &parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QDialog> watched(dlg);
    parent.chooser = dlg;
    dlg->show();
    // Clicks and keys need the window on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(dlg));

    QListView* list = markingList(dlg);
    const QModelIndex index = itemWithText(dlg, item);
    QVERIFY(index.isValid());
    QPushButton* ok = button(dlg, QStringLiteral("OK"));
    // The first marking, which the focus marks at opening, is the chosen one.
    QVERIFY(ok->isEnabled());
    if (how == QLatin1String("double click")) {
        const QPoint centre = list->visualRect(index).center();
        // The plain click selects the item first, so the double click lands on a current, selected
        // marking.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    } else if (how == QLatin1String("Enter at once")) {
        // Nothing is clicked or selected here. The chooser must already have put the focus on the
        // list when it opened.
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Return);
    } else if (how.startsWith(QLatin1String("Enter"))) {
        // Only the "selected" variant selects the item. Plain Enter just moves the current index
        // with NoUpdate, leaving the selection empty.
        if (how.endsWith(QLatin1String("selected")))
            list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        list->setFocus();
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        QTest::keyClick(list, Qt::Key_Return);
    } else {
        list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    // Exactly one call guards against Enter starting the job twice, once from the list and once
    // from the default button.
    QCOMPARE(parent.calls.size(), 1);
    QCOMPARE(parent.calls.at(0).job, job);
    QCOMPARE(parent.calls.at(0).docView, docView);
    // The job must start while the chooser is still showing; the chooser closes afterwards.
    QVERIFY(parent.calls.at(0).chooserVisible);
    QCOMPARE(m_db.storedOption(QStringLiteral("SELLER_SHOW_PERSON_ON_DOCUMENT_PRINT")), personPrint);
    QCOMPARE(m_db.storedOption(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT_PRINT")), envelopePrint);
    // WA_DeleteOnClose deletes through the event loop, so QTRY_VERIFY keeps the loop running until
    // the QPointer clears.
    QTRY_VERIFY(watched.isNull());
}

void TestDocViewChoosers::cancelStoresNothing_data()
{
    QTest::addColumn<Chooser>("chooser");
    QTest::newRow("preview") << Preview;
    QTest::newRow("print") << Print;
    QTest::newRow("pdf") << Pdf;
}

void TestDocViewChoosers::cancelStoresNothing()
{
    QFETCH(Chooser, chooser);

    MChooserParent parent;
    QScopedPointer<QDialog> dlg(createChooser(chooser, &parent));
    dlg->show();
    // A current marking exists, yet Cancel must start nothing.
    markingList(dlg.data())->setCurrentIndex(markingList(dlg.data())->model()->index(0, 0));
    QTest::mouseClick(button(dlg.data(), QStringLiteral("Anuluj")), Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    // 0 is QDialog::Rejected.
    QCOMPARE(dlg->result(), 0);
    QVERIFY(parent.calls.isEmpty());
    // Both options still hold the "7" from init.
    QCOMPARE(m_db.storedOption(QStringLiteral("SELLER_SHOW_PERSON_ON_DOCUMENT_PRINT")), QStringLiteral("7"));
    QCOMPARE(m_db.storedOption(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT_PRINT")), QStringLiteral("7"));
}

void TestDocViewChoosers::personBoxTickedByKeysThenEnterActs_data()
{
    QTest::addColumn<Chooser>("chooser");
    // Keys pressed in the marking list before Tab leaves it.
    QTest::addColumn<QList<int>>("listKeys");
    QTest::addColumn<QString>("job");
    QTest::addColumn<int>("docView");

    const QList<int> none;
    const QList<int> right{int(Qt::Key_Right)};
    // A modifier is packed into the key's int, and the loop below splits it back out with
    // KeyboardModifierMask.
    const QList<int> unselect{int(Qt::Key_Space) | int(Qt::ControlModifier)};
    QTest::newRow("print, the marking of the opening") << Print << none << "print" << 0;
    QTest::newRow("pdf, the marking of the opening") << Pdf << none << "pdf" << 0;
    QTest::newRow("mail, the marking of the opening") << Mail << none << "pdf" << 0;
    QTest::newRow("preview, the marking of the opening") << Preview << none << "preview" << 0;
    // With the option off, print lists "Bez opisu" and then "Bez opisu x2", so Right moves the
    // focus to marking 5.
    QTest::newRow("print, the next marking by Right") << Print << right << "print" << 5;
    // Ctrl+Space clears the selection, but the focus still marks the first item, so the job still
    // gets 0.
    QTest::newRow("pdf, the marking unselected by Ctrl+Space") << Pdf << unselect << "pdf" << 0;
}

// By keys alone: the focus on a marking, Tab to the person box, Space unticks it, Enter
// starts the job with the marking that the focus marks, "OK" being the default button.
void TestDocViewChoosers::personBoxTickedByKeysThenEnterActs()
{
    QFETCH(Chooser, chooser);
    QFETCH(QList<int>, listKeys);
    QFETCH(QString, job);
    QFETCH(int, docView);

    MOptions::setOption(QStringLiteral("SHOW_VIEW_ORIGINAL_COPY"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("SELLER_SHOW_PERSON_ON_DOCUMENT"), QStringLiteral("1"));
    MChooserParent parent;
    QDialog* dlg = createChooser(chooser, &parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QDialog> watched(dlg);
    parent.chooser = dlg;
    dlg->show();
    QVERIFY(switchToWindow(dlg));
    // The focus must start on the marking list for the listed keys to reach it.
    QCOMPARE(QApplication::focusWidget(), markingList(dlg));
    for (int key : listKeys)
        QVERIFY(pressKey(Qt::Key(key & ~Qt::KeyboardModifierMask), Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask)));

    auto* person = dlg->findChild<QCheckBox*>();
    // The first QCheckBox is taken as the person box. It starts ticked because
    // SELLER_SHOW_PERSON_ON_DOCUMENT is "1".
    QVERIFY(person && person->isChecked());
    QVERIFY(tabTo(person));
    QVERIFY(pressKey(Qt::Key_Space));
    QVERIFY(!person->isChecked());
    QVERIFY(pressKey(Qt::Key_Return));

    QCOMPARE(parent.calls.size(), 1);
    QCOMPARE(parent.calls.at(0).job, job);
    QCOMPARE(parent.calls.at(0).docView, docView);
    // Unticking the box stores "0" when the job starts.
    QCOMPARE(m_db.storedOption(QStringLiteral("SELLER_SHOW_PERSON_ON_DOCUMENT_PRINT")), QStringLiteral("0"));
    QTRY_VERIFY(watched.isNull());
}

void TestDocViewChoosers::titleNamesWhatTheChooserDoes_data()
{
    QTest::addColumn<Chooser>("chooser");
    QTest::addColumn<QString>("title");
    QTest::newRow("preview") << Preview << "Podgląd...";
    QTest::newRow("print") << Print << "Drukuj...";
    QTest::newRow("pdf") << Pdf << "Generuj PDF";
    QTest::newRow("mail") << Mail << "Wyślij PDF e-mailem";
}

void TestDocViewChoosers::titleNamesWhatTheChooserDoes()
{
    QFETCH(Chooser, chooser);
    QFETCH(QString, title);
    MChooserParent parent;
    QScopedPointer<QDialog> dlg(createChooser(chooser, &parent));
    // The title is checked without showing the dialog, so it must already be set once construction
    // is done.
    QCOMPARE(dlg->windowTitle(), title);
}

INVOICE_TEST_MAIN(TestDocViewChoosers)
#include "tst_docviewchoosers.moc"
