/*
 * Drives MBuyerDlg through Qt Test against a test database, both as a normal buyer form and in
 * invoice mode, where it works on the `__invoice_` working copies. initTestCase opens the database
 * once. init empties the five buyer tables, makes a fresh MTestOwner and drains MMessageBox's
 * recorded boxes, so each test starts from zero rows, no notices and no boxes. A test opens a
 * dialog with openDialog, which keeps it in m_dialog. It then sets widgets found by object name
 * through field, presses OK with clickOk, and checks the stored rows through MTestDatabase's
 * static helpers and the owner's notices list. Lookup tables such as province and pay_form are
 * never cleared, so tests that change them undo the change at their end.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestOwner.h"
#include "parties/MBuyerDlg.h"
#include "parties/MOptionalDateEdit.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <memory>

// The buyer dialog in both modes, against a database made by the schema script.
class TestBuyerDlg : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; if it fails, Qt Test skips every test function.
    void initTestCase();
    // Runs before each test function, and before each data row of a data-driven test.
    void init();
    void cleanup();

    void newBuyerStartsWithDefaults();
    void createdAndEditedBuyerLandsInItsTables();
    // Each `_data` slot adds the rows for the test of the same name; Qt Test runs init, the test
    // and cleanup once per row, and QFETCH reads that row's values.
    void contactAddressFollowsAddressKind_data();
    void contactAddressFollowsAddressKind();
    void referenceBoxes_data();
    void referenceBoxes();
    void payFormRules_data();
    void payFormRules();
    void storedDefaultsWinOverPayFormRule();
    void discount_data();
    void discount();
    void documentDate_data();
    void documentDate();
    void invoiceModeWritesOnlyWorkingCopies();
    void failedWriteKeepsDialogOpen();
    void buyerDeletedMeanwhileIsRefused();

private:
    // Id 0 opens an empty form for a new buyer. In invoice mode the id is the `__id` of a working
    // copy. Each call replaces m_dialog, so field and clickOk always act on the most recently
    // opened dialog.
    MBuyerDlg* openDialog(int id, bool invoiceMode = false);
    // Looks a widget up by its object name; the tests use the database column names as object
    // names.
    template <class T>
    T* field(const char* name) const;
    // Presses OK the way a user would, so the dialog's own validation and saving run.
    void clickOk();
    // `column` is spliced into the SQL as text, so an expression such as `firm || additional`
    // works as well as a plain column.
    QVariant buyerValue(int id, const QString& column) const;

    // Opened once in initTestCase and kept for the whole run.
    std::unique_ptr<MTestDatabase> m_db;
    // Made new in init, so its notices list only holds what the current test's dialogs reported.
    std::unique_ptr<MTestOwner> m_owner;
    // The dialog is built with the owner as its argument; cleanup clears this pointer before
    // resetting the owner.
    MBuyerDlg* m_dialog = nullptr;
};

namespace {

// Country id that a new buyer is saved with while its box shows "Polska", as
// newBuyerStartsWithDefaults checks.
const int polandId = 150;
// Stored on a buyer, this country shows as an empty box yet is written back unchanged (see
// referenceBoxes).
const int hiddenCountryId = 26; // Birma

// A stored buyer named `firm`, with `values` in the other columns.
int insertBuyer(const QString& firm, const QVariantMap& values = QVariantMap())
{
    // The copy leaves the caller's map untouched. `firm` is inserted after the copy, so any `firm`
    // key already in `values` is overwritten.
    QVariantMap row = values;
    row.insert(QStringLiteral("firm"), firm);
    // The row id returned by MTestDatabase::insert is narrowed with int() to match the int ids the
    // tests use.
    return int(MTestDatabase::insert(QStringLiteral("buyer"), row));
}

} // namespace

void TestBuyerDlg::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    // On failure the message carries the database's error text, and the whole run stops before any
    // test function.
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestBuyerDlg::init()
{
    // Clears the buyer tables and the invoice working copies, so every count in a test starts at
    // zero and `SELECT MAX(id)` or `SELECT id FROM buyer` finds only rows this test made.
    for (const char* table : {"buyer", "buyer_address", "buyer_defaults", "__invoice_buyer",
                              "__invoice_buyer_address"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // A fresh owner gives each test an empty notices list.
    m_owner = std::make_unique<MTestOwner>();
    // The returned list is discarded; this only drops boxes recorded earlier, so a later takeShown
    // sees this test's boxes alone.
    MMessageBox::takeShown();
}

void TestBuyerDlg::cleanup()
{
    // Leaves no pointer to a previous test's dialog.
    m_dialog = nullptr;
    m_owner.reset();
}

MBuyerDlg* TestBuyerDlg::openDialog(int id, bool invoiceMode)
{
    // The owner is passed to the dialog; `invoiceMode` selects the working-copy tables and the
    // reduced page set.
    m_dialog = new MBuyerDlg(m_owner.get(), invoiceMode);
    // The record id is set before show, and tests read the loaded fields right after this returns.
    m_dialog->setIdRecord(id);
    // Shown so that later isVisible checks tell whether OK closed the dialog or left it open.
    m_dialog->show();
    return m_dialog;
}

template <class T>
T* TestBuyerDlg::field(const char* name) const
{
    // findChild searches all descendants, so widgets on tab pages that are not current are found
    // too.
    T* widget = m_dialog->findChild<T*>(QLatin1String(name));
    // qFatal ends the whole process rather than failing one test, because every caller
    // dereferences the result at once.
    if (!widget)
        qFatal("No field %s", name);
    return widget;
}

void TestBuyerDlg::clickOk()
{
    // Searches every push button in the dialog, the dialog's own button box included.
    const QList<QPushButton*> buttons = m_dialog->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        // The text must be exactly "OK"; a label carrying a mnemonic ampersand would not match.
        if (button->text() == QLatin1String("OK")) {
            // A real press and release, so the button's clicked signal fires as it would for a
            // user.
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    // Reached only when no push button has the text "OK".
    QFAIL("no OK button");
}

QVariant TestBuyerDlg::buyerValue(int id, const QString& column) const
{
    // For example, id 5 and column "firm" give `SELECT firm FROM buyer WHERE id = 5`.
    return MTestDatabase::value(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM buyer WHERE id = ")
                                + QString::number(id));
}

void TestBuyerDlg::newBuyerStartsWithDefaults()
{
    // Id 0 is a new buyer, so every field shows its default.
    openDialog(0);
    // The discount shows two decimals with a decimal comma, even for zero.
    QCOMPARE(field<QLineEdit>("reduct")->text(), QStringLiteral("0,00"));
    QCOMPARE(field<QComboBox>("id_country")->currentText(), QStringLiteral("Polska"));
    QCOMPARE(field<QComboBox>("id_province")->currentText(), QString());
    QCOMPARE(field<QComboBox>("person_document_id_kind")->currentText(), QString());
    QCOMPARE(field<QComboBox>("id_pay_form")->currentText(), QString());
    QVERIFY(!field<MOptionalDateEdit>("person_document_date")->optionalDate().isValid());
    QVERIFY(!field<QCheckBox>("pay_in_days")->isChecked());
    // With no pay form chosen, the term-in-days box stays enabled (compare the barter row of
    // payFormRules).
    QVERIFY(field<QCheckBox>("pay_in_days")->isEnabled());
    QVERIFY(!field<QCheckBox>("payed")->isChecked());
    QVERIFY(!field<QCheckBox>("date_sell_in_months")->isChecked());
    QCOMPARE(field<QComboBox>("address_kind")->currentIndex(), 0);
    // Address kind 0 means no separate contact address, so only the main address tab exists.
    QCOMPARE(field<QTabWidget>("address_tabs")->count(), 1);
    // Six pages in normal mode; invoice mode shows five (see invoiceModeWritesOnlyWorkingCopies).
    QCOMPARE(field<QTabWidget>("pages")->count(), 6);

    // Even an untouched form with an empty firm is accepted and the dialog closes.
    clickOk();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 1);
    const int id = MTestDatabase::value(QStringLiteral("SELECT id FROM buyer")).toInt();
    QCOMPARE(buyerValue(id, QStringLiteral("firm")).toString(), QString());
    // The country shown as "Polska" is written as polandId, not left empty.
    QCOMPARE(buyerValue(id, QStringLiteral("id_country")).toInt(), polandId);
    QCOMPARE(buyerValue(id, QStringLiteral("id_province")).toInt(), 0);
    QCOMPARE(buyerValue(id, QStringLiteral("reduct")).toDouble(), 0.0);
    // Kind 0 stores no contact address: the reference stays 0 and no buyer_address row is written.
    QCOMPARE(buyerValue(id, QStringLiteral("id_address_contact")).toInt(), 0);
    QVERIFY(buyerValue(id, QStringLiteral("person_document_date")).isNull());
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_address")), 0);
    // Concatenates five defaults columns into one string. In SQLite a NULL operand makes `||`
    // yield NULL, so "00000" proves the defaults row exists and each of the five columns holds a
    // non-NULL 0.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT id_pay_form || day_period || payed || "
                                                 "date_sell_in_months || pay_in_days FROM buyer_defaults "
                                                 "WHERE id_buyer = ")
                                  + QString::number(id))
                 .toString(),
             QStringLiteral("00000"));
    // Exactly one notice per save, carrying the new buyer's id as its second value.
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{{3, id}}));
}

void TestBuyerDlg::createdAndEditedBuyerLandsInItsTables()
{
    openDialog(0);
    // The trailing space is deliberate; the expected row at the next check keeps it, so the firm
    // is stored untrimmed.
    field<QLineEdit>("firm")->setText(QStringLiteral("Żółta Łódź Sp. z o.o. "));
    field<QLineEdit>("firm_short")->setText(QStringLiteral("Żółta Łódź"));
    field<QLineEdit>("nip")->setText(QStringLiteral("123-456-32-18"));
    field<QLineEdit>("regon")->setText(QStringLiteral("123456785"));
    field<QLineEdit>("bank")->setText(QStringLiteral("Bank Śląski"));
    field<QLineEdit>("bank_account")->setText(QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    field<QLineEdit>("address")->setText(QStringLiteral("ul. Źródlana 5"));
    field<QLineEdit>("zipcode")->setText(QStringLiteral("40-001"));
    field<QLineEdit>("city")->setText(QStringLiteral("Katowice"));
    auto* province = field<QComboBox>("id_province");
    // findText gives the entry's index; the province is stored as its id, not its name.
    province->setCurrentIndex(province->findText(QStringLiteral("śląskie")));
    field<QLineEdit>("phone")->setText(QStringLiteral("32 123 45 67"));
    field<QLineEdit>("fax")->setText(QStringLiteral("32 123 45 68"));
    field<QLineEdit>("email")->setText(QStringLiteral("biuro@lodz.example"));
    field<QLineEdit>("www")->setText(QStringLiteral("lodz.example"));
    field<QLineEdit>("permit_person_firstname")->setText(QStringLiteral("Łucja"));
    field<QLineEdit>("permit_person_secondname")->setText(QStringLiteral("Ćwik"));
    field<QLineEdit>("permit_person_pesel")->setText(QStringLiteral("44051401458"));
    auto* documentKind = field<QComboBox>("person_document_id_kind");
    documentKind->setCurrentIndex(documentKind->findText(QStringLiteral("paszport")));
    field<QLineEdit>("person_document_number")->setText(QStringLiteral("AB 123456"));
    field<QLineEdit>("person_document_by")->setText(QStringLiteral("Wojewoda śląski"));
    field<MOptionalDateEdit>("person_document_date")->setOptionalDate(QDate(2019, 3, 7));
    // Kind 1 adds a second address tab holding the contact_ fields set below.
    field<QComboBox>("address_kind")->setCurrentIndex(1);
    QCOMPARE(field<QTabWidget>("address_tabs")->count(), 2);
    field<QLineEdit>("contact_name")->setText(QStringLiteral("Dział księgowości"));
    field<QLineEdit>("contact_address")->setText(QStringLiteral("ul. Polna 1"));
    field<QLineEdit>("contact_zipcode")->setText(QStringLiteral("00-950"));
    field<QLineEdit>("contact_city")->setText(QStringLiteral("Warszawa"));
    auto* contactProvince = field<QComboBox>("contact_id_province");
    contactProvince->setCurrentIndex(contactProvince->findText(QStringLiteral("mazowieckie")));
    auto* contactCountry = field<QComboBox>("contact_id_country");
    // The contact address has its own country box, independent of the buyer's own country.
    contactCountry->setCurrentIndex(contactCountry->findText(QStringLiteral("Niemcy")));
    auto* payForm = field<QComboBox>("id_pay_form");
    // Choosing this pay form also ticks the term-in-days box, which is why pay_in_days is stored
    // as 1 below although the test never ticks it.
    payForm->setCurrentIndex(payForm->findText(QStringLiteral("przelew")));
    field<QSpinBox>("day_period")->setValue(14);
    field<QLineEdit>("pay_form_text")->setText(QStringLiteral("przelewem"));
    field<QLineEdit>("pay_text")->setText(QStringLiteral("14 dni"));
    field<QCheckBox>("date_sell_in_months")->setChecked(true);
    // A line break inside the multi-line note must survive the round trip to the database.
    field<QPlainTextEdit>("additional")->setPlainText(QStringLiteral("Stały klient\nbez upustów"));
    clickOk();

    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 1);
    const int id = MTestDatabase::value(QStringLiteral("SELECT id FROM buyer")).toInt();
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{{3, id}}));
    // One `||` string with '|' separators checks twenty-four columns in a single comparison; any
    // NULL column would turn the whole result NULL and fail it.
    const QString buyerRow = MTestDatabase::value(
        QStringLiteral("SELECT firm || '|' || firm_short || '|' || nip || '|' || regon || '|' || bank || '|' || "
                       "bank_account || '|' || address || '|' || zipcode || '|' || city || '|' || id_province || "
                       "'|' || id_country || '|' || phone || '|' || fax || '|' || email || '|' || www || '|' || "
                       "permit_person_firstname || '|' || permit_person_secondname || '|' || "
                       "permit_person_pesel || '|' || reduct || '|' || additional || '|' || "
                       "person_document_id_kind || '|' || person_document_number || '|' || "
                       "person_document_by || '|' || person_document_date FROM buyer")).toString();
    // Province and document kind come back as ids, the country as polandId because it was never
    // changed, the discount as 0, and the date as year-month-day text.
    QCOMPARE(buyerRow,
             QStringLiteral("Żółta Łódź Sp. z o.o. |Żółta Łódź|123-456-32-18|123456785|Bank Śląski|"
                            "61 1090 1014 0000 0712 1981 2874|ul. Źródlana 5|40-001|Katowice|12|150|"
                            "32 123 45 67|32 123 45 68|biuro@lodz.example|lodz.example|Łucja|Ćwik|44051401458|0|"
                            "Stały klient\nbez upustów|2|AB 123456|Wojewoda śląski|2019-03-07"));
    // The contact address row is reached through the buyer's reference, not found by a search.
    const int contactId = buyerValue(id, QStringLiteral("id_address_contact")).toInt();
    QVERIFY(contactId > 0);
    // Joining country lets the contact country be compared by name instead of by id.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT ba.name || '|' || address || '|' || zipcode || '|' || "
                                                 "city || '|' || id_province || '|' || c.name FROM buyer_address "
                                                 "ba JOIN country c ON c.id = ba.id_country WHERE ba.id = ")
                                  + QString::number(contactId))
                 .toString(),
             QStringLiteral("Dział księgowości|ul. Polna 1|00-950|Warszawa|7|Niemcy"));
    // Order: pay form id, payed, pay_text, pay_form_text, day_period, date_sell_in_months,
    // pay_in_days.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT id_pay_form || '|' || payed || '|' || pay_text || '|' || "
                                                 "pay_form_text || '|' || day_period || '|' || "
                                                 "date_sell_in_months || '|' || pay_in_days FROM buyer_defaults "
                                                 "WHERE id_buyer = ")
                                  + QString::number(id))
                 .toString(),
             QStringLiteral("2|0|14 dni|przelewem|14|1|1"));

    // Opened again, the form shows what was stored; a change updates the same rows.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE buyer SET time_modify = '2000-01-01 00:00:00'")));
    // time_modify was just set back to a fixed past value so the later check can show the edit
    // refreshed it; clearing the notices lets the second save be checked alone.
    m_owner->notices.clear();
    // Opening with the stored id loads the buyer, its contact address and its defaults back into
    // the form.
    openDialog(id);
    QCOMPARE(field<QLineEdit>("firm")->text(), QStringLiteral("Żółta Łódź Sp. z o.o. "));
    QCOMPARE(field<QComboBox>("id_province")->currentText(), QStringLiteral("śląskie"));
    QCOMPARE(field<QComboBox>("person_document_id_kind")->currentText(), QStringLiteral("paszport"));
    QCOMPARE(field<MOptionalDateEdit>("person_document_date")->optionalDate(), QDate(2019, 3, 7));
    QCOMPARE(field<QTabWidget>("address_tabs")->count(), 2);
    QCOMPARE(field<QLineEdit>("contact_city")->text(), QStringLiteral("Warszawa"));
    QCOMPARE(field<QComboBox>("contact_id_country")->currentText(), QStringLiteral("Niemcy"));
    QCOMPARE(field<QComboBox>("id_pay_form")->currentText(), QStringLiteral("przelew"));
    QCOMPARE(field<QSpinBox>("day_period")->value(), 14);
    // The ticked box here comes from the stored defaults, not from the pay-form rule.
    QVERIFY(field<QCheckBox>("pay_in_days")->isChecked());
    QCOMPARE(field<QPlainTextEdit>("additional")->toPlainText(), QStringLiteral("Stały klient\nbez upustów"));

    field<QLineEdit>("firm")->setText(QStringLiteral("Żółta Łódź S.A."));
    field<QLineEdit>("contact_city")->setText(QStringLiteral("Kraków"));
    field<QSpinBox>("day_period")->setValue(30);
    clickOk();
    // The counts stay at one in each table: editing updates the existing rows and inserts none.
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 1);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_address")), 1);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_defaults")), 1);
    QCOMPARE(buyerValue(id, QStringLiteral("firm")).toString(), QStringLiteral("Żółta Łódź S.A."));
    // Plain text comparison works because timestamps are stored as year-month-day
    // hour:minute:second text, which sorts in time order.
    QVERIFY(buyerValue(id, QStringLiteral("time_modify")).toString() > QStringLiteral("2000-01-01 00:00:00"));
    // The existing contact row is reused under the same id rather than replaced.
    QCOMPARE(buyerValue(id, QStringLiteral("id_address_contact")).toInt(), contactId);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT city FROM buyer_address")).toString(),
             QStringLiteral("Kraków"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT day_period FROM buyer_defaults")).toInt(), 30);
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{{3, id}}));
}

void TestBuyerDlg::contactAddressFollowsAddressKind_data()
{
    QTest::addColumn<bool>("storedContact");
    // Each listed kind is set in order on the address kind box; an empty list keeps the kind
    // loaded from the database.
    QTest::addColumn<QList<int>>("kinds"); // address kinds chosen in turn before OK
    QTest::addColumn<int>("addressRows");
    QTest::addColumn<bool>("referenced");

    // Row layout: stored contact, kinds chosen, expected buyer_address rows, whether the buyer
    // ends up referencing one. A new contact row has no fields filled, so its city is empty.
    QTest::newRow("kind 1 on a buyer without one inserts an empty row") << false << QList<int>{1} << 1 << true;
    QTest::newRow("kind 0 on a buyer with one deletes it") << true << QList<int>{0} << 0 << false;
    // Switching to kind 1 and back before OK leaves no trace: no row and no reference.
    QTest::newRow("kind 1 and back to 0 before OK stores nothing") << false << QList<int>{1, 0} << 0 << false;
    // The stored contact stays in place and keeps its city.
    QTest::newRow("kind 1 kept on a buyer with one updates it") << true << QList<int>{} << 1 << true;
}

void TestBuyerDlg::contactAddressFollowsAddressKind()
{
    QFETCH(bool, storedContact);
    QFETCH(QList<int>, kinds);
    QFETCH(int, addressRows);
    QFETCH(bool, referenced);

    int contactId = 0;
    if (storedContact) {
        QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO buyer_address (city) VALUES ('Gdańsk')")));
        // The table was emptied in init, so MAX(id) is the row just inserted.
        contactId = MTestDatabase::value(QStringLiteral("SELECT MAX(id) FROM buyer_address")).toInt();
    }
    // A reference of 0 means the buyer has no contact address.
    const int id = insertBuyer(QStringLiteral("Firma"), {{QStringLiteral("id_address_contact"), contactId}});
    openDialog(id);
    // The kind shown on opening follows whether the buyer has a stored contact.
    QCOMPARE(field<QComboBox>("address_kind")->currentIndex(), storedContact ? 1 : 0);
    for (int kind : kinds)
        field<QComboBox>("address_kind")->setCurrentIndex(kind);
    clickOk();

    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_address")), addressRows);
    const int storedId = buyerValue(id, QStringLiteral("id_address_contact")).toInt();
    // Checks both outcomes: a positive reference when one is expected, and 0 when none is.
    QCOMPARE(storedId > 0, referenced);
    if (referenced) {
        // The only remaining address row must be the one the buyer points to.
        QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT id FROM buyer_address")).toInt(), storedId);
        // A QString() expectation also matches an empty city, because QString compares null and
        // empty strings as equal.
        QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT city FROM buyer_address")).toString(),
                 storedContact ? QStringLiteral("Gdańsk") : QString());
    }
}

void TestBuyerDlg::referenceBoxes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("storedCountry");
    QTest::addColumn<QString>("shownCountry");
    QTest::addColumn<QString>("chosenProvince");
    QTest::addColumn<int>("savedCountry");
    QTest::addColumn<QString>("savedProvinceName");

    // Row layout: setup SQL, stored country id, text shown in the country box, province to pick
    // (empty: none), expected saved country id, expected saved province name.
    QTest::newRow("no country shows and saves Polska") << QString() << 0 << "Polska" << QString() << polandId
                                                       << QString();
    QTest::newRow("hidden country is shown as none and kept")
        << QString() << hiddenCountryId << QString() << QString() << hiddenCountryId << QString();
    // The doubled quote is SQL escaping, so the province is named with a single apostrophe.
    // Province id 90 is removed again at the end of the test.
    QTest::newRow("a name with an apostrophe is found")
        << "INSERT INTO province (id, name) VALUES (90, 'Land O''Brien')" << polandId << "Polska"
        << "Land O'Brien" << polandId << "Land O'Brien";
    // A buyer with country 41, which shows as "Czechy", may still take a province with Polish
    // letters in its name.
    QTest::newRow("Polish letters in a name")
        << QString() << 41 << "Czechy" << "łódzkie" << 41 << "łódzkie";
}

void TestBuyerDlg::referenceBoxes()
{
    QFETCH(QString, setup);
    QFETCH(int, storedCountry);
    QFETCH(QString, shownCountry);
    QFETCH(QString, chosenProvince);
    QFETCH(int, savedCountry);
    QFETCH(QString, savedProvinceName);

    // Only rows that need extra reference data carry setup SQL.
    if (!setup.isEmpty())
        QVERIFY(MTestDatabase::exec(setup));
    const int id = insertBuyer(QStringLiteral("Firma"), {{QStringLiteral("id_country"), storedCountry}});
    openDialog(id);
    auto* country = field<QComboBox>("id_country");
    QCOMPARE(country->currentText(), shownCountry);
    if (!chosenProvince.isEmpty()) {
        auto* province = field<QComboBox>("id_province");
        const int index = province->findText(chosenProvince);
        // Requires the name to be found and not to be the first entry of the box.
        QVERIFY(index > 0);
        province->setCurrentIndex(index);
    }
    clickOk();
    QCOMPARE(buyerValue(id, QStringLiteral("id_country")).toInt(), savedCountry);
    // The LEFT JOIN with IFNULL turns a buyer without a province into an empty string, so it
    // compares with QString().
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT IFNULL(p.name, '') FROM buyer b LEFT JOIN province p "
                                                 "ON p.id = b.id_province WHERE b.id = ")
                                  + QString::number(id))
                 .toString(),
             savedProvinceName);
    // Runs for every row; it removes only the province a setup statement added. Province is not
    // cleared in init.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM province WHERE id = 90")));
}

void TestBuyerDlg::payFormRules_data()
{
    // Pay forms chosen in turn by their shown names; an empty string chooses the empty entry.
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("payInDaysBefore");
    QTest::addColumn<bool>("payInDays");
    QTest::addColumn<bool>("payInDaysEnabled");
    QTest::addColumn<bool>("payed");

    // Row layout: choices, pay_in_days set before choosing, then the expected pay_in_days, its
    // enabled state and the payed box.
    QTest::newRow("przelew ticks the term in days") << QStringList{"przelew"} << false << true << true << false;
    QTest::newRow("gotówka clears it") << QStringList{"gotówka"} << true << false << true << false;
    // Barter disables the term-in-days box but leaves its ticked state as it was.
    QTest::newRow("barter disables it unchanged") << QStringList{"barter"} << true << true << false << false;
    QTest::newRow("back to empty enables it unchanged")
        << QStringList{"barter", ""} << true << true << true << false;
    QTest::newRow("a form with the paid text ticks it") << QStringList{"karta"} << false << false << true << true;
    // Choosing another form afterwards does not clear the payed box again.
    QTest::newRow("the paid text stays ticked after another form")
        << QStringList{"karta", "czek"} << false << false << true << true;
}

void TestBuyerDlg::payFormRules()
{
    QFETCH(QStringList, choices);
    QFETCH(bool, payInDaysBefore);
    QFETCH(bool, payInDays);
    QFETCH(bool, payInDaysEnabled);
    QFETCH(bool, payed);

    // `(id = 5)` evaluates to 1 for that one pay form and to 0 for all others, so exactly one form
    // carries the paid-text flag.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE pay_form SET add_text_payed = (id = 5)")));
    openDialog(0);
    // Set before any choice, so each row shows whether the rule changes the box or leaves it
    // alone.
    field<QCheckBox>("pay_in_days")->setChecked(payInDaysBefore);
    auto* payForm = field<QComboBox>("id_pay_form");
    for (const QString& choice : choices) {
        const int index = payForm->findText(choice);
        // Guards against a missing name, since index -1 would silently clear the selection.
        QVERIFY(index >= 0);
        payForm->setCurrentIndex(index);
    }
    QCOMPARE(field<QCheckBox>("pay_in_days")->isChecked(), payInDays);
    QCOMPARE(field<QCheckBox>("pay_in_days")->isEnabled(), payInDaysEnabled);
    QCOMPARE(field<QCheckBox>("payed")->isChecked(), payed);
    // pay_form is not cleared by init, so the flag is reset for later tests.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE pay_form SET add_text_payed = 0")));
}

void TestBuyerDlg::storedDefaultsWinOverPayFormRule()
{
    // A hidden pay form stays choosable for the buyer that uses it; its rule would tick
    // the term in days and the paid text, the stored flags say otherwise.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE pay_form SET hidden = 1, add_text_payed = 1 WHERE id = 2")));
    const int id = insertBuyer(QStringLiteral("Firma"));
    // Stored defaults: pay form 2, payed 0, texts, period 21, sell date in months 1, pay_in_days
    // 0.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO buyer_defaults (id_buyer, id_pay_form, payed, "
                                               "pay_text, pay_form_text, day_period, date_sell_in_months, "
                                               "pay_in_days) VALUES (")
                                + QString::number(id) + QStringLiteral(", 2, 0, 'termin', 'forma', 21, 1, 0)")));
    openDialog(id);
    // Although pay form 2 is hidden, it still shows because this buyer's defaults reference it.
    QCOMPARE(field<QComboBox>("id_pay_form")->currentText(), QStringLiteral("przelew"));
    // Loaded flags are not overridden by the pay form's rule, which would have ticked both boxes.
    QVERIFY(!field<QCheckBox>("pay_in_days")->isChecked());
    QVERIFY(field<QCheckBox>("pay_in_days")->isEnabled());
    QVERIFY(!field<QCheckBox>("payed")->isChecked());
    QVERIFY(field<QCheckBox>("date_sell_in_months")->isChecked());
    QCOMPARE(field<QSpinBox>("day_period")->value(), 21);
    QCOMPARE(field<QLineEdit>("pay_text")->text(), QStringLiteral("termin"));
    QCOMPARE(field<QLineEdit>("pay_form_text")->text(), QStringLiteral("forma"));
    // Resets the hidden and paid-text flags on every pay form, not just id 2.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE pay_form SET hidden = 0, add_text_payed = 0")));
}

void TestBuyerDlg::discount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The discount as the database returns it, as a number.
    QTest::addColumn<double>("stored");

    QTest::newRow("decimal comma") << "12,5" << "12,50" << 12.5;
    // A decimal point is accepted as typed and shown with a comma.
    QTest::newRow("decimal point") << "7.25" << "7,25" << 7.25;
    QTest::newRow("negative") << "-3" << "-3,00" << -3.0;
    // An empty entry falls back to zero, both on screen and in the database.
    QTest::newRow("empty") << "" << "0,00" << 0.0;
}

void TestBuyerDlg::discount()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);

    openDialog(0);
    auto* reduct = field<QLineEdit>("reduct");
    // Cleared first, because a new form already shows "0,00".
    reduct->clear();
    // Typed key by key, so the field's input handling sees each character as it would from a
    // keyboard.
    QTest::keyClicks(reduct, typed);
    // Return ends the editing before the shown text is compared.
    QTest::keyClick(reduct, Qt::Key_Return);
    QCOMPARE(reduct->text(), shown);
    clickOk();
    // A new buyer is the only row in the table, so no id filter is needed.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT reduct FROM buyer")).toDouble(), stored);
}

void TestBuyerDlg::documentDate_data()
{
    // The stored text is inserted as-is; the expected saved value is compared as text, or as NULL.
    QTest::addColumn<QString>("storedDate"); // empty: NULL
    QTest::addColumn<QDate>("shownDate");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QVariant>("savedDate");

    QTest::newRow("no date stays empty") << QString() << QDate() << false << QVariant();
    QTest::newRow("a date is kept") << "2015-11-30" << QDate(2015, 11, 30) << false
                                    << QVariant(QStringLiteral("2015-11-30"));
    // Pressing Delete in the date field empties it, and it is then saved as NULL.
    QTest::newRow("Delete empties a date") << "2015-11-30" << QDate(2015, 11, 30) << true << QVariant();
}

void TestBuyerDlg::documentDate()
{
    QFETCH(QString, storedDate);
    QFETCH(QDate, shownDate);
    QFETCH(bool, clear);
    QFETCH(QVariant, savedDate);

    // A null QVariant makes the inserted column NULL instead of an empty string.
    const QVariant date = storedDate.isEmpty() ? QVariant() : QVariant(storedDate);
    const int id = insertBuyer(QStringLiteral("Firma"), {{QStringLiteral("person_document_date"), date}});
    openDialog(id);
    auto* dateEdit = field<MOptionalDateEdit>("person_document_date");
    QCOMPARE(dateEdit->optionalDate(), shownDate);
    if (clear)
        QTest::keyClick(dateEdit, Qt::Key_Delete);
    clickOk();
    const QVariant saved = buyerValue(id, QStringLiteral("person_document_date"));
    // Nullness first; the text is compared only when a value is expected.
    QCOMPARE(saved.isNull(), savedDate.isNull());
    if (!savedDate.isNull())
        QCOMPARE(saved.toString(), savedDate.toString());
}

void TestBuyerDlg::invoiceModeWritesOnlyWorkingCopies()
{
    // The original buyer, whose firm and note must survive editing the copy.
    const int buyerId = insertBuyer(QStringLiteral("Oryginał"), {{QStringLiteral("additional"), QStringLiteral("uwagi")}});
    // The copy's `id` column holds 0 here; the working-copy rows are keyed by `__id`.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO __invoice_buyer_address (id, city) VALUES (0, 'Opole')")));
    // The table was emptied in init, so MAX(__id) is this copy's key.
    const int addressCopy = MTestDatabase::value(QStringLiteral("SELECT MAX(__id) FROM __invoice_buyer_address")).toInt();
    // The copy points to the original buyer through `id` and to the address copy through its
    // `__id`.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO __invoice_buyer (id, firm, reduct, additional, "
                                               "id_address_contact, time_create, time_modify) VALUES (")
                                + QString::number(buyerId) + QStringLiteral(", 'Kopia', 5, 'notatka', ")
                                + QString::number(addressCopy)
                                + QStringLiteral(", current_timestamp, current_timestamp)")));
    const int copyId = MTestDatabase::value(QStringLiteral("SELECT MAX(__id) FROM __invoice_buyer")).toInt();
    // Recorded to show that saving in invoice mode writes no defaults row.
    const int defaultsBefore = MTestDatabase::count(QStringLiteral("buyer_defaults"));

    // Opened by the copy's `__id`, not by the original buyer's id.
    openDialog(copyId, true);
    QCOMPARE(field<QTabWidget>("pages")->count(), 5);
    // Looked up directly, because field would abort the run on the absent note widget.
    QVERIFY(!m_dialog->findChild<QPlainTextEdit*>(QStringLiteral("additional")));
    QCOMPARE(field<QLineEdit>("firm")->text(), QStringLiteral("Kopia"));
    QCOMPARE(field<QLineEdit>("reduct")->text(), QStringLiteral("5,00"));
    QCOMPARE(field<QLineEdit>("contact_city")->text(), QStringLiteral("Opole"));
    // No defaults are loaded for a working copy, so the pay form starts empty.
    QCOMPARE(field<QComboBox>("id_pay_form")->currentText(), QString());

    field<QLineEdit>("firm")->setText(QStringLiteral("Kopia poprawiona"));
    field<QLineEdit>("contact_city")->setText(QStringLiteral("Nysa"));
    // Set without pressing Return; the value is still read and saved.
    field<QLineEdit>("reduct")->setText(QStringLiteral("7,5"));
    auto* payForm = field<QComboBox>("id_pay_form");
    payForm->setCurrentIndex(payForm->findText(QStringLiteral("przelew")));
    clickOk();

    // The notice carries the copy's `__id`.
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{{3, copyId}}));
    // The discount comes back as 7.5; the note keeps the copy's own text although invoice mode has
    // no field for it.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT firm || '|' || reduct || '|' || additional FROM "
                                                 "__invoice_buyer"))
                 .toString(),
             QStringLiteral("Kopia poprawiona|7.5|notatka"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT city FROM __invoice_buyer_address")).toString(),
             QStringLiteral("Nysa"));
    // Concatenating two columns checks the original's firm and note in one comparison.
    QCOMPARE(buyerValue(buyerId, QStringLiteral("firm || additional")).toString(), QStringLiteral("Oryginałuwagi"));
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 1);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_address")), 0);
    // Choosing a pay form in invoice mode stores no defaults for the buyer.
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_defaults")), defaultsBefore);
}

void TestBuyerDlg::failedWriteKeepsDialogOpen()
{
    // SQLite's RAISE(ABORT) makes every insert into buyer fail with the given message.
    QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER refuse_buyer BEFORE INSERT ON buyer "
                                               "BEGIN SELECT RAISE(ABORT, 'dysk pełny'); END")));
    openDialog(0);
    field<QLineEdit>("firm")->setText(QStringLiteral("Nowa firma"));
    // Kind 1 means a contact address would be written too, which the counts below show was not
    // left behind.
    field<QComboBox>("address_kind")->setCurrentIndex(1);
    field<QLineEdit>("contact_city")->setText(QStringLiteral("Radom"));
    clickOk();

    // takeShown returns and clears the boxes recorded since init.
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    // The database's own reason, in the box's details.
    QVERIFY(shown.first().details.contains(QStringLiteral("dysk pełny")));
    // On failure the dialog stays open with the typed values, so the user can press OK again.
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_owner->notices.isEmpty());
    QCOMPARE(field<QLineEdit>("firm")->text(), QStringLiteral("Nowa firma"));
    // No table keeps a partial write: no buyer, no contact address, no defaults.
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_address")), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_defaults")), 0);

    // Once the cause is gone, OK again stores the buyer once, with one contact address.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER refuse_buyer")));
    // Retrying with the same open dialog, now without the trigger.
    clickOk();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 1);
    // Exactly one address row: nothing remained from the failed attempt.
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_address")), 1);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT ba.city FROM buyer b JOIN buyer_address ba ON "
                                                 "ba.id = b.id_address_contact"))
                 .toString(),
             QStringLiteral("Radom"));
    // Only the successful save sends a notice.
    QCOMPARE(m_owner->notices.size(), 1);
}

void TestBuyerDlg::buyerDeletedMeanwhileIsRefused()
{
    const int id = insertBuyer(QStringLiteral("Stara firma"));
    openDialog(id);
    // The row vanishes after the dialog has loaded it, so OK tries to update a buyer that no
    // longer exists.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM buyer")));
    field<QLineEdit>("firm")->setText(QStringLiteral("Nowa firma"));
    clickOk();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    // On failure, QVERIFY2 prints the box's actual text.
    QVERIFY2(shown.first().text.contains(
                 QStringLiteral("Kontrahent o identyfikatorze %1 nie istnieje już w bazie danych.").arg(id)),
             qPrintable(shown.first().text));
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_owner->notices.isEmpty());
    // Saving does not recreate the deleted buyer.
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 0);
}

INVOICE_TEST_MAIN(TestBuyerDlg)
#include "tst_buyerdlg.moc"
