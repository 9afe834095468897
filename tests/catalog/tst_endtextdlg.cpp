/*
 * Tests the closing-text dialog against a test database. Before each test the end_text table is
 * reset to the single row 4 and a fresh MTestOwner is made. The dialog is opened for a new text
 * (id 0) or for row 4, and is driven by setting its text, pasting or pressing real keys. Each test
 * then checks the stored row, the owner's notices and the message boxes that MMessageBox recorded.
 * The refusal tests make a write fail by adding an aborting SQLite trigger, or by deleting the row
 * while the dialog is open.
 */
#include "../records/MTestOwner.h"
#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestKeys.h"
#include "catalog/MEndTextDlg.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// The closing-text dialog: what it stores, that it stores plain text, and that a write the
// database refuses is reported and leaves the dialog open with the text typed.
class TestEndTextDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textIsStoredAsTyped_data();
    void textIsStoredAsTyped();
    void pastedRichTextIsStoredPlain();
    void tabLeavesTheTextAndEnterStoresIt_data();
    void tabLeavesTheTextAndEnterStoresIt();
    void cancelWritesNothing();
    void refusedWriteKeepsTheDialogOpen_data();
    void refusedWriteKeepsTheDialogOpen();

private:
    MEndTextDlg* openDialog(int id);
    QTextEdit* content() const;
    void clickButton(const QString& text);

    // Opened once in initTestCase and shared by every test; the static MTestDatabase helpers act
    // on it.
    std::unique_ptr<MTestDatabase> m_db;
    std::unique_ptr<MTestOwner> m_owner;
    // Set by openDialog; content and clickButton read it, so a test must call openDialog before
    // using them.
    MEndTextDlg* m_dialog = nullptr;
};

void TestEndTextDlg::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    // A database that fails to open stops the whole test case, reporting its error text.
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestEndTextDlg::init()
{
    // The trigger named refuse is created by refusedWriteKeepsTheDialogOpen; dropping it here
    // keeps a refusal from reaching the next test.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse")));
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM end_text")));
    // Row 4 is the only row left, so a test that creates a text can find the new row with "id <>
    // 4".
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO end_text (id, content, time_create, time_modify) "
                                               "VALUES (4, 'Dziękujemy', '2020-01-01 00:00:00', '2020-01-01 00:00:00')")));
    m_owner = std::make_unique<MTestOwner>();
    // Discards boxes recorded so far, so each test counts only the boxes it caused.
    MMessageBox::takeShown();
}

void TestEndTextDlg::cleanup()
{
    m_dialog = nullptr;
    m_owner.reset();
}

MEndTextDlg* TestEndTextDlg::openDialog(int id)
{
    // The owner passed here is where the dialog's notices after storing are recorded.
    m_dialog = new MEndTextDlg(m_owner.get());
    // Id 0 opens an empty dialog for a new text; a positive id loads that row, as
    // textIsStoredAsTyped checks with "Dziękujemy" for row 4.
    m_dialog->setIdRecord(id);
    m_dialog->show();
    return m_dialog;
}

QTextEdit* TestEndTextDlg::content() const
{
    // Finds the editor by its object name "content".
    return m_dialog->findChild<QTextEdit*>(QStringLiteral("content"));
}

void TestEndTextDlg::clickButton(const QString& text)
{
    // Clicks the first push button whose label matches exactly. If none matches, QFAIL records the
    // failure and returns from this helper only.
    for (QPushButton* button : m_dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL("no such button");
}

void TestEndTextDlg::textIsStoredAsTyped_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("typed");

    QTest::newRow("new text") << 0 << "" << "Zapłata przelewem.";
    QTest::newRow("new text of several lines") << 0 << "" << "Linia 1\nLinia 2\n\n  wcięta";
    // An empty text is still stored as a new row, and it still gets a positive id.
    QTest::newRow("new empty text") << 0 << "" << "";
    QTest::newRow("edited text") << 4 << "Dziękujemy" << "Dziękujemy za zakupy\ni zapraszamy";
}

void TestEndTextDlg::textIsStoredAsTyped()
{
    QFETCH(int, id);
    QFETCH(QString, loaded);
    QFETCH(QString, typed);
    openDialog(id);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Tekst końcowy"));
    QCOMPARE(content()->toPlainText(), loaded);
    content()->setPlainText(typed);
    clickButton(QStringLiteral("OK"));

    // After OK the dialog is hidden and no box was shown. The owner got exactly one notice, whose
    // first value is 5 and whose second is the stored id.
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(MMessageBox::takeShown().size(), 0);
    QCOMPARE(m_owner->notices.size(), 1);
    QCOMPARE(m_owner->notices.first().first, 5);
    const int saved = m_owner->notices.first().second;
    QVERIFY(saved > 0);
    // A new row's id comes from the database, so it is only checked to be positive; an edit must
    // keep the id that was opened.
    if (id > 0)
        QCOMPARE(saved, id);
    const QString where = QStringLiteral(" FROM end_text WHERE id = ") + QString::number(saved);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content") + where).toString(), typed);
    // Only the modification time moves on an edit.
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd"));
    QVERIFY(MTestDatabase::value(QStringLiteral("SELECT time_modify") + where).toString().startsWith(now));
    // True only for a new row. For id 0 the creation date is today (UTC); for row 4 it keeps its
    // fixture value, so the comparison expects false.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT time_create") + where).toString().startsWith(now), id == 0);
}

void TestEndTextDlg::pastedRichTextIsStoredPlain()
{
    openDialog(0);
    // The clipboard carries both bold HTML and a plain form. The stored content must equal the
    // plain form, so no markup from the HTML may reach the database.
    auto* mime = new QMimeData();
    mime->setHtml(QStringLiteral("<p><b>Gruby</b> tekst</p><p>druga linia</p>"));
    mime->setText(QStringLiteral("Gruby tekst\ndruga linia"));
    QApplication::clipboard()->setMimeData(mime);
    content()->setFocus();
    content()->paste();
    clickButton(QStringLiteral("OK"));

    // The pasted text is stored in the only row other than the fixture's row 4.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM end_text WHERE id <> 4")).toString(),
             QStringLiteral("Gruby tekst\ndruga linia"));
}

void TestEndTextDlg::tabLeavesTheTextAndEnterStoresIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");

    QTest::newRow("typed text") << "Dziękujemy za zakupy" << "" << "Dziękujemy za zakupy";
    QTest::newRow("pasted text with a TAB") << "" << "Zapłata\tgotówką" << "Zapłata\tgotówką";
    QTest::newRow("typed and pasted") << "Uwaga: " << "Zapłata\tgotówką" << "Uwaga: Zapłata\tgotówką";
}

// Typed into the text, Tab goes on to "OK", where Enter stores the text: a TAB that the
// key would have typed is not in it, one that came with pasted text is.
void TestEndTextDlg::tabLeavesTheTextAndEnterStoresIt()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    openDialog(0);
    // The dialog is activated so that real key events reach it, and focus must start in the
    // editor.
    QVERIFY(switchToWindow(m_dialog));
    QCOMPARE(QApplication::focusWidget(), content());
    QVERIFY(typeText(typed));
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        // Ctrl+V goes through the editor's own paste, so a TAB carried by the clipboard enters the
        // text while the Tab key itself moves focus.
        QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    }

    QVERIFY(pressKey(Qt::Key_Tab));
    auto* ok = qobject_cast<QPushButton*>(QApplication::focusWidget());
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(pressKey(Qt::Key_Return));
    // Waits until Return has closed the dialog, polling for at most unreachableMilliseconds.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->isVisible(), unreachableMilliseconds);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM end_text WHERE id <> 4")).toString(), stored);
}

void TestEndTextDlg::cancelWritesNothing()
{
    openDialog(4);
    content()->setPlainText(QStringLiteral("Zmienione"));
    clickButton(QStringLiteral("Anuluj"));
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(m_owner->notices.isEmpty());
    // rows() joins a row's columns with '|'. The table must still hold only row 4 with its fixture
    // text.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, content FROM end_text")), QStringList{"4|Dziękujemy"});
}

void TestEndTextDlg::refusedWriteKeepsTheDialogOpen_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");

    QTest::newRow("insert refused") << 0
                                    << "CREATE TRIGGER refuse BEFORE INSERT ON end_text BEGIN SELECT "
                                       "RAISE(ABORT, 'dysk pełny'); END"
                                    << "dysk pełny";
    QTest::newRow("update refused") << 4
                                    << "CREATE TRIGGER refuse BEFORE UPDATE ON end_text BEGIN SELECT "
                                       "RAISE(ABORT, 'baza zablokowana'); END"
                                    << "baza zablokowana";
    // Deleting the row under an open dialog makes the update find nothing. The program's own
    // message naming id 4 is expected, not a database error.
    QTest::newRow("text deleted while the dialog was open")
        << 4 << "DELETE FROM end_text" << "Tekst końcowy o identyfikatorze 4 nie istnieje już w bazie danych.";
}

void TestEndTextDlg::refusedWriteKeepsTheDialogOpen()
{
    QFETCH(int, id);
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    openDialog(id);
    // The cause runs after the dialog has loaded its row, so the editor starts from the fixture
    // text even when the row is deleted.
    QVERIFY(MTestDatabase::exec(cause));
    // Snapshot taken after the cause and before OK. The comparison at the end shows that the
    // refused write left the table unchanged.
    const QStringList stored = MTestDatabase::rows(QStringLiteral("SELECT * FROM end_text"));
    content()->setPlainText(QStringLiteral("Wpisany tekst"));
    clickButton(QStringLiteral("OK"));

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    // The program's own reason in the sentence, the database's in the details.
    const QString told = shown.first().text + QLatin1Char('\n') + shown.first().details;
    // The sentence and the details are joined, so the reason may appear in either.
    QVERIFY2(told.contains(reason), qPrintable(told));
    QVERIFY(m_dialog->isVisible());
    // The typed text stays in the editor so that OK can be pressed again.
    QCOMPARE(content()->toPlainText(), QStringLiteral("Wpisany tekst"));
    QVERIFY(m_owner->notices.isEmpty());
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT * FROM end_text")), stored);
}

INVOICE_TEST_MAIN(TestEndTextDlg)
#include "tst_endtextdlg.moc"
