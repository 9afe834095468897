/*
 * Drives the currency rating dialog against a test database, in its plain mode and in its invoice
 * mode, through the defaults of a new rating, the row written on OK, the limits of the value
 * field, the refusal of a value not above zero, the loading and updating of a stored rating, and
 * writes the database refuses. Before each test, init empties both rating tables, reinserts the
 * single stored rating with id 3 and creates a fresh owner. A test then calls openDialog, fills
 * fields found by object name and presses OK through clickOk. The outcome is read back as
 * pipe-joined rows from ratings(), as the pairs the owner recorded in notices, and as the message
 * boxes MMessageBox recorded.
 */
#include "../records/MTestOwner.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "catalog/MCurrencyRatingDlg.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The rating dialog in both modes: what a new rating starts as, what is stored, the refusal
// of a rating of 0 or less, and a write the database refuses.
class TestCurrencyRatingDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newRatingIsOneEuroInZloty();
    void ratingIsStoredAsTyped_data();
    void ratingIsStoredAsTyped();
    void valueFieldTakesOnlyAmounts_data();
    void valueFieldTakesOnlyAmounts();
    void valueNotAboveZeroIsRefused_data();
    void valueNotAboveZeroIsRefused();
    void editedRatingIsLoadedAndUpdated();
    void invoiceModeChangesOnlyItsWorkingRow();
    void refusedWriteKeepsTheDialogOpen_data();
    void refusedWriteKeepsTheDialogOpen();

private:
    // An id of 0 opens an empty new rating and any other id loads that row; the dialog is
    // remembered in m_dialog so that field() and clickOk() act on it.
    MCurrencyRatingDlg* openDialog(int id, bool invoiceMode = false);
    // Finds a child widget by its object name, which here is the database column it edits; a
    // missing name stops the whole run with qFatal, since every caller uses the result without
    // checking it.
    template <class T>
    T* field(const char* name) const;
    // Presses the first push button whose text is exactly "OK", with a real mouse click so the
    // dialog's own accept path runs.
    void clickOk();
    // Defaults to the main table; the invoice-mode test passes the working-copy table, whose name
    // is spliced into the query as given.
    static QStringList ratings(const QString& table = QStringLiteral("currency_rating"));

    std::unique_ptr<MTestDatabase> m_db;
    // Recreated in init so that notices starts empty; it records the pairs the dialog reports
    // after a save, and every failing or refused case expects it to stay empty.
    std::unique_ptr<MTestOwner> m_owner;
    // Points at the dialog last opened; cleanup only clears the pointer.
    MCurrencyRatingDlg* m_dialog = nullptr;
};

namespace {

// The one stored rating each test starts from: id 3, amount 10, currency ids 2 and 0 (which read
// back as USD and PLN below), value 40.1234. Its creation and modification times are equal, so an
// update shows up as a change to time_modify alone.
const char* const storedRating =
    "INSERT INTO currency_rating (id, bank_name, id_currency_from, id_currency_to, rating_date, input_kind, "
    "currency_amount_from, currency_value, table_name, time_create, time_modify) VALUES "
    "(3, 'NBP', 2, 0, '2025-11-04', 0, 10, 40.1234, '213/A/NBP/2025', '2020-01-01 00:00:00', "
    "'2020-01-01 00:00:00')";

} // namespace

void TestCurrencyRatingDlg::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    // QVERIFY2 prints the database's error text if it could not be opened, and the remaining tests
    // are not run.
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestCurrencyRatingDlg::init()
{
    // refusedWriteKeepsTheDialogOpen leaves a trigger behind that would refuse every later write,
    // so it is removed first; IF EXISTS keeps this harmless when no trigger is there.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse")));
    // The invoice working-copy table is emptied too, because invoiceModeChangesOnlyItsWorkingRow
    // compares its whole content.
    for (const char* table : {"currency_rating", "__invoice_currency_rating"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // After this each test sees exactly one stored row, which is why an insert is checked as a
    // count of 2.
    QVERIFY(MTestDatabase::exec(QString::fromUtf8(storedRating)));
    m_owner = std::make_unique<MTestOwner>();
    // The result is discarded so that a later takeShown sees only the boxes shown during this
    // test.
    MMessageBox::takeShown();
}

void TestCurrencyRatingDlg::cleanup()
{
    m_dialog = nullptr;
    m_owner.reset();
}

MCurrencyRatingDlg* TestCurrencyRatingDlg::openDialog(int id, bool invoiceMode)
{
    m_dialog = new MCurrencyRatingDlg(m_owner.get(), invoiceMode);
    m_dialog->setIdRecord(id);
    m_dialog->show();
    return m_dialog;
}

template <class T>
T* TestCurrencyRatingDlg::field(const char* name) const
{
    // findChild searches recursively, so a field inside a nested layout widget is found as well.
    T* widget = m_dialog->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("No field %s", name);
    return widget;
}

void TestCurrencyRatingDlg::clickOk()
{
    for (QPushButton* button : m_dialog->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("OK")) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL("no OK button");
}

// Each rating as "date|bank|amount|from|value|to|table", by id.
QStringList TestCurrencyRatingDlg::ratings(const QString& table)
{
    // LEFT JOIN keeps a rating even when a currency id has no currency row, leaving an empty
    // symbol. ORDER BY r.id puts a newly inserted rating last, so tests read it with last(); the
    // fixture row comes out with amount 10, USD, 40.1234 and PLN in the middle fields.
    return MTestDatabase::rows(QStringLiteral("SELECT r.rating_date, r.bank_name, r.currency_amount_from, c1.symbol, "
                                              "r.currency_value, c2.symbol, r.table_name FROM ")
                               + table
                               + QStringLiteral(" r LEFT JOIN currency c1 ON c1.id = r.id_currency_from "
                                                "LEFT JOIN currency c2 ON c2.id = r.id_currency_to ORDER BY r.id"));
}

void TestCurrencyRatingDlg::newRatingIsOneEuroInZloty()
{
    openDialog(0);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Notowanie walutowe"));
    // A new rating starts on today's date, so the stored date below is also taken from today.
    QCOMPARE(field<QDateEdit>("rating_date")->date(), QDate::currentDate());
    QCOMPARE(field<QComboBox>("currency_amount_from")->currentText(), QStringLiteral("1"));
    QCOMPARE(field<QComboBox>("id_currency_from")->currentText(), QStringLiteral("EUR"));
    QCOMPARE(field<QComboBox>("id_currency_to")->currentText(), QStringLiteral("PLN"));
    // The target currency is fixed at PLN and cannot be changed in the dialog.
    QVERIFY(!field<QComboBox>("id_currency_to")->isEnabled());
    // The value is shown with a decimal comma and four decimals, while the database stores it as
    // the plain number 1.
    QCOMPARE(field<QLineEdit>("currency_value")->text(), QStringLiteral("1,0000"));
    QCOMPARE(field<QLineEdit>("bank_name")->text(), QString());

    clickOk();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The bank and table name are saved as empty strings, which gives the doubled pipe after the
    // date and the trailing pipe: for example "<today>||1|EUR|1|PLN|".
    QCOMPARE(ratings().last(), today + QStringLiteral("||1|EUR|1|PLN|"));
    // The new row is picked out as the one whose id is not 3, the fixture's id.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT input_kind FROM currency_rating WHERE id <> 3")).toInt(), 0);
}

void TestCurrencyRatingDlg::ratingIsStoredAsTyped_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored"); // amount|from|value|to

    // Both decimal separators are accepted and both are stored with a point, so "2,6543" and
    // "2.6543" give the same row.
    QTest::newRow("decimal comma") << "1" << "EUR" << "2,6543" << "1|EUR|2.6543|PLN";
    QTest::newRow("decimal point") << "1" << "EUR" << "2.6543" << "1|EUR|2.6543|PLN";
    QTest::newRow("100 JPY") << "100" << "JPY" << "2,6543" << "100|JPY|2.6543|PLN";
    // A leading plus is accepted and dropped: "+51234,5" is stored as 51234.5.
    QTest::newRow("10000 with a leading plus") << "10000" << "GBP" << "+51234,5" << "10000|GBP|51234.5|PLN";
    // The smallest step of four decimals still counts as above zero and is stored.
    QTest::newRow("smallest value") << "1000" << "SEK" << "0,0001" << "1000|SEK|0.0001|PLN";
}

void TestCurrencyRatingDlg::ratingIsStoredAsTyped()
{
    QFETCH(QString, amount);
    QFETCH(QString, currency);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    openDialog(0);
    // A fixed date keeps the expected row independent of the day the test runs.
    field<QDateEdit>("rating_date")->setDate(QDate(2026, 3, 9));
    field<QComboBox>("currency_amount_from")->setCurrentText(amount);
    field<QComboBox>("id_currency_from")->setCurrentText(currency);
    field<QLineEdit>("currency_value")->setText(value);
    // An apostrophe and a non-ASCII letter check that the text reaches the database unchanged and
    // does not break the statement.
    field<QLineEdit>("bank_name")->setText(QStringLiteral("Bank 'Śląski'"));
    field<QLineEdit>("table_name")->setText(QStringLiteral("12/A"));
    clickOk();

    // A successful save closes the dialog and shows no message box.
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(MMessageBox::takeShown().size(), 0);
    const QStringList rows = ratings();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.last(), QStringLiteral("2026-03-09|Bank 'Śląski'|") + stored + QStringLiteral("|12/A"));
    // The fixture's id is 3, so the inserted rating is the one with the largest id, and the owner
    // must have been told exactly that id.
    const int id = MTestDatabase::value(QStringLiteral("SELECT MAX(id) FROM currency_rating")).toInt();
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{qMakePair(10, id)}));
}

void TestCurrencyRatingDlg::valueFieldTakesOnlyAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("four decimals") << "2,6543" << "2,6543";
    QTest::newRow("fifth decimal refused") << "2,65431" << "2,6543";
    // keyClicks types one character at a time, so the field's input check sees each keystroke: the
    // fifth decimal, the eleventh integer digit and the letter are each dropped, while a leading
    // minus is let through and left to the check on OK.
    QTest::newRow("ten integer digits") << "12345678901" << "1234567890";
    QTest::newRow("leading minus") << "-1.5" << "-1.5";
    QTest::newRow("letters refused") << "4a,1" << "4,1";
}

void TestCurrencyRatingDlg::valueFieldTakesOnlyAmounts()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    openDialog(0);
    auto* value = field<QLineEdit>("currency_value");
    // A new dialog already shows "1,0000", which would otherwise prefix the typed text.
    value->clear();
    QTest::keyClicks(value, typed);
    QCOMPARE(value->text(), shown);
}

void TestCurrencyRatingDlg::valueNotAboveZeroIsRefused_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("value");

    QTest::newRow("new, zero") << 0 << "0";
    QTest::newRow("new, zero with decimals") << 0 << "0,0000";
    QTest::newRow("new, negative") << 0 << "-1";
    // An empty field and a lone separator are refused with the same message as zero.
    QTest::newRow("new, empty") << 0 << "";
    QTest::newRow("new, separator alone") << 0 << ",";
    QTest::newRow("edited, zero") << 3 << "0";
    QTest::newRow("edited, negative") << 3 << "-0,5";
}

void TestCurrencyRatingDlg::valueNotAboveZeroIsRefused()
{
    QFETCH(int, id);
    QFETCH(QString, value);
    // Taken before opening so that the refused OK can be shown to leave the table exactly as it
    // was.
    const QStringList before = ratings();
    openDialog(id);
    field<QLineEdit>("currency_value")->setText(value);
    clickOk();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QCOMPARE(shown.first().title, QStringLiteral("Niezgodność wprowadzonych danych"));
    QCOMPARE(shown.first().text, QStringLiteral("Kurs waluty musi być większy od zera."));
    // After the warning the dialog stays open with the typed value untouched, no notice is sent
    // and nothing is written.
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(field<QLineEdit>("currency_value")->text(), value);
    QVERIFY(m_owner->notices.isEmpty());
    QCOMPARE(ratings(), before);

    // Corrected, the same dialog stores it.
    field<QLineEdit>("currency_value")->setText(QStringLiteral("4,5"));
    // The same dialog stays usable: correcting the value and pressing OK again saves it.
    clickOk();
    QVERIFY(!m_dialog->isVisible());
    // An edit updates row 3 in place and leaves one row; a new rating adds a second.
    QCOMPARE(ratings().size(), id > 0 ? 1 : 2);
    QVERIFY(ratings().last().contains(QStringLiteral("|4.5|PLN|")));
}

void TestCurrencyRatingDlg::editedRatingIsLoadedAndUpdated()
{
    openDialog(3);
    // Every stored column is shown in its field, the value with a decimal comma as "40,1234".
    QCOMPARE(field<QDateEdit>("rating_date")->date(), QDate(2025, 11, 4));
    QCOMPARE(field<QLineEdit>("bank_name")->text(), QStringLiteral("NBP"));
    QCOMPARE(field<QComboBox>("currency_amount_from")->currentText(), QStringLiteral("10"));
    QCOMPARE(field<QComboBox>("id_currency_from")->currentText(), QStringLiteral("USD"));
    QCOMPARE(field<QComboBox>("id_currency_to")->currentText(), QStringLiteral("PLN"));
    QCOMPARE(field<QLineEdit>("currency_value")->text(), QStringLiteral("40,1234"));
    QCOMPARE(field<QLineEdit>("table_name")->text(), QStringLiteral("213/A/NBP/2025"));

    field<QComboBox>("id_currency_from")->setCurrentText(QStringLiteral("CHF"));
    field<QLineEdit>("currency_value")->setText(QStringLiteral("45,9"));
    clickOk();

    // The whole table is still one row, so OK updated row 3 rather than inserting a copy; only the
    // currency and value changed.
    QCOMPARE(ratings(), QStringList{QStringLiteral("2025-11-04|NBP|10|CHF|45.9|PLN|213/A/NBP/2025")});
    // An update keeps the creation time and sets a new modification time.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT time_create FROM currency_rating")).toString(),
             QStringLiteral("2020-01-01 00:00:00"));
    QVERIFY(MTestDatabase::value(QStringLiteral("SELECT time_modify FROM currency_rating")).toString()
            != QStringLiteral("2020-01-01 00:00:00"));
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{qMakePair(10, 3)}));
}

// The working-copy table holds rows keyed by __id, so two copies can share rating id 3; the dialog
// is opened on the __id of the second copy and must change that copy alone.
void TestCurrencyRatingDlg::invoiceModeChangesOnlyItsWorkingRow()
{
    // Two editors' copies of the same rating.
    for (int copy = 0; copy < 2; ++copy) {
        // INSERT ... SELECT copies every column of the stored rating, id included, so the copies
        // differ only in __id.
        QVERIFY(MTestDatabase::exec(QStringLiteral(
            "INSERT INTO __invoice_currency_rating (id, bank_name, id_currency_from, id_currency_to, rating_date, "
            "input_kind, currency_amount_from, currency_value, table_name, time_create, time_modify) "
            "SELECT id, bank_name, id_currency_from, id_currency_to, rating_date, input_kind, currency_amount_from, "
            "currency_value, table_name, time_create, time_modify FROM currency_rating")));
    }
    const QStringList model = ratings();
    const int first = MTestDatabase::value(QStringLiteral("SELECT MIN(__id) FROM __invoice_currency_rating")).toInt();
    // This relies on the two inserts receiving consecutive __id values.
    const int second = first + 1;

    openDialog(second, true);
    QCOMPARE(field<QComboBox>("id_currency_from")->currentText(), QStringLiteral("USD"));
    QCOMPARE(field<QLineEdit>("currency_value")->text(), QStringLiteral("40,1234"));
    field<QLineEdit>("currency_value")->setText(QStringLiteral("39,5"));
    field<QLineEdit>("bank_name")->setText(QStringLiteral("Pekao"));
    clickOk();

    // The main table stays as it was, so in invoice mode OK writes only to the working copy.
    QCOMPARE(ratings(), model);
    QCOMPARE(ratings(QStringLiteral("__invoice_currency_rating")),
             (QStringList{QStringLiteral("2025-11-04|NBP|10|USD|40.1234|PLN|213/A/NBP/2025"),
                          QStringLiteral("2025-11-04|Pekao|10|USD|39.5|PLN|213/A/NBP/2025")}));
    // In invoice mode the notice carries the __id of the working row, not the rating id 3.
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{qMakePair(10, second)}));
}

void TestCurrencyRatingDlg::refusedWriteKeepsTheDialogOpen_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");

    // Each trigger aborts the statement with its own message, which must reach the error box.
    QTest::newRow("insert refused") << 0
                                    << "CREATE TRIGGER refuse BEFORE INSERT ON currency_rating BEGIN SELECT "
                                       "RAISE(ABORT, 'dysk pełny'); END"
                                    << "dysk pełny";
    QTest::newRow("update refused") << 3
                                    << "CREATE TRIGGER refuse BEFORE UPDATE ON currency_rating BEGIN SELECT "
                                       "RAISE(ABORT, 'baza zablokowana'); END"
                                    << "baza zablokowana";
    // Here the refusal comes from the program: the update finds no row 3, and the sentence names
    // that id.
    QTest::newRow("rating deleted while the dialog was open")
        << 3 << "DELETE FROM currency_rating"
        << "Notowanie walutowe o identyfikatorze 3 nie istnieje już w bazie danych.";
}

void TestCurrencyRatingDlg::refusedWriteKeepsTheDialogOpen()
{
    QFETCH(int, id);
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    // The dialog is opened before the cause is applied, so in the update cases it has already
    // loaded row 3.
    openDialog(id);
    QVERIFY(MTestDatabase::exec(cause));
    // Taken after the cause, since in the deletion case the table is already empty.
    const QStringList stored = ratings();
    field<QLineEdit>("currency_value")->setText(QStringLiteral("3,3"));
    field<QLineEdit>("bank_name")->setText(QStringLiteral("Wpisany bank"));
    clickOk();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    // The program's own reason in the sentence, the database's in the details.
    const QString told = shown.first().text + QLatin1Char('\n') + shown.first().details;
    // QVERIFY2 prints the whole text on failure, so the message actually shown can be read.
    QVERIFY2(told.contains(reason), qPrintable(told));
    QVERIFY(m_dialog->isVisible());
    // The user's typed values survive a refused write, so OK can be pressed again after the cause
    // is gone.
    QCOMPARE(field<QLineEdit>("bank_name")->text(), QStringLiteral("Wpisany bank"));
    QCOMPARE(field<QLineEdit>("currency_value")->text(), QStringLiteral("3,3"));
    QVERIFY(m_owner->notices.isEmpty());
    QCOMPARE(ratings(), stored);
}

INVOICE_TEST_MAIN(TestCurrencyRatingDlg)
#include "tst_currencyratingdlg.moc"
