/*
 * Drives the JPK_VAT export dialog against the shared test database. Each test seeds seller and
 * invoice rows and opens the dialog over a list of invoice ids. It then reads or sets the dialog's
 * named child widgets and checks the OK button, the labels that list missing data, the message
 * boxes MMessageBox::takeShown records, and the files written to the name queued with
 * MFileDialog::setNextFileName. init runs before every test: it empties the seller and invoice
 * tables, inserts one seller and drains old message boxes, so counts and ids in one test never
 * leak into the next. Written files are checked against the XSD schema of the chosen version and
 * by their SprzedazCtrl and SprzedazWiersz elements.
 */
#include "MJpkTestDialog.h"
#include "MJpkTestFile.h"
#include "MTaxTestSeller.h"
#include "MTestDatabase.h"
#include "MTestDeniedRead.h"
#include "MTestEnvironment.h"
#include "MTestLinkTrap.h"
#include "data/program/MOptions.h"
#include "export/MJpkVatDlg.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// The JPK_VAT dialog on a database of the schema script, its file and message
// dialogs answered through the seams.
class TestJpkVatDlg : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; the database it opens is kept for the whole run, so every test
    // shares its tables and folder.
    void initTestCase();
    void init();
    void cleanup();

    // The _data slots feed rows to the test slot of the same name through QFETCH; each row runs
    // that test once, with init and cleanup around it.
    void versionFollowsTheLastIssueDate_data();
    void versionFollowsTheLastIssueDate();
    void sellerDataThatEachVersionNeeds_data();
    void sellerDataThatEachVersionNeeds();
    void officeCodeAndListFollowEachOther();
    void periodOutsideTheSchemaIsRefused_data();
    void periodOutsideTheSchemaIsRefused();
    void withoutSellerOkStaysDisabled_data();
    void withoutSellerOkStaysDisabled();
    void cancelledFileDialogClosesTheDialog();
    void okWritesTheChosenFile_data();
    void okWritesTheChosenFile();
    void onlySkippedDocumentsAreToldAndWriteNothing();
    void unwritableTargetIsToldAndWritesNothing();
    void linkUnderTheChosenNameIsReplaced_data();
    void linkUnderTheChosenNameIsReplaced();
    void formStartsAtTheTopAndStaysThere();
    void documentsOutsideThePeriodAreToldAndLeftOut();
    void periodFollowsTheTaxPoint_data();
    void periodFollowsTheTaxPoint();
    void cashMethodPeriodIsOfferedByThePayments();
    void duplicatesAreToldByTheirKindAndTheirParentsSeller();
    void failedSelectionIsToldAndWritesNothing();

private:
    // Helpers: open makes and shows the dialog over the given ids, addDoc seeds one invoice, label
    // and okButton find widgets by their text, and field finds them by object name.
    MJpkVatDlg* open(const QList<int>& ids);
    int addDoc(const QString& datePut, int kind = 0, int idCurrency = 0);
    QLabel* label(const QString& text) const;
    QPushButton* okButton() const;
    template <class T>
    T* field(const char* name) const;

    // Opened once in initTestCase; besides the tables it gives each test its output folders
    // through path().
    std::unique_ptr<MTestDatabase> m_db;
    // Remade in init and dropped in cleanup; each dialog is created with it as parent.
    std::unique_ptr<QWidget> m_owner;
    // The dialog open() last made; it is never deleted here, only nulled in cleanup.
    MJpkVatDlg* m_dialog = nullptr;
    // Id of the seller init inserts; addDoc links every invoice to it, and the seller combo is
    // expected to show it.
    int m_idSeller = 0;
};

namespace {

// Label texts the dialog shows for missing data: fullLine lists the seller data version 2 needs,
// shortLine the data version 3 needs, officeLine the tax office code, and redHeader heads the
// list. The tests find these labels by these texts, so they must match the dialog's wording.
const QString fullLine = QStringLiteral("- dane sprzedawcy (NIP, nazwa firmy, REGON, województwo, powiat, gmina, ulica, "
                                        "numer domu, miejscowość, kod pocztowy, poczta)");
const QString shortLine = QStringLiteral("- dane sprzedawcy (NIP, nazwa firmy)");
const QString officeLine = QStringLiteral("- kod urzędu skarbowego");
const QString redHeader = QStringLiteral("Uzupełnij wymagane dane:");

} // namespace

void TestJpkVatDlg::initTestCase()
{
    // QVERIFY2 stops the run with the database's own error text if it did not open.
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestJpkVatDlg::init()
{
    // All four tables are emptied so that invoices and sellers from earlier tests never join a
    // selection, a count or the seller combo.
    for (const char* table : {"seller", "invoice", "invoice_buyer", "invoice_summary_vat"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // The REGON is replaced by a 14-digit value; the "REGON z 10 cyframi" row shows that a
    // 10-digit one makes version 2 refuse the seller.
    QVariantMap seller = MTaxTestSeller::record();
    seller.insert(QStringLiteral("regon"), QStringLiteral("12345678512345"));
    m_idSeller = int(MTestDatabase::insert(QStringLiteral("seller"), seller));
    m_owner = std::make_unique<QWidget>();
    // Drains boxes left from earlier tests, so each test's takeShown returns only its own boxes.
    MMessageBox::takeShown();
}

void TestJpkVatDlg::cleanup()
{
    // Only nulled: the dialog was created with m_owner as parent, and m_owner is reset on the next
    // line.
    m_dialog = nullptr;
    m_owner.reset();
}

int TestJpkVatDlg::addDoc(const QString& datePut, int kind, int idCurrency)
{
    // Each invoice gets its own buyer row with a firm name, a NIP and a city.
    const int idBuyer = int(MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                                                  {{QStringLiteral("firm"), QStringLiteral("Nabywca")},
                                                   {QStringLiteral("nip"), QStringLiteral("5260001246")},
                                                   {QStringLiteral("city"), QStringLiteral("Kraków")}}));
    // Kind and currency default to 0; other tests pass kinds 1, 3, 5, 6 and 19, or currency 1, to
    // get documents handled differently. date_put carries a midnight time, while date_sell holds
    // the bare date.
    const int id = int(MTestDatabase::insert(QStringLiteral("invoice"),
                                             {{QStringLiteral("invoice_kind"), kind},
                                              {QStringLiteral("id_currency"), idCurrency},
                                              {QStringLiteral("id_buyer"), idBuyer},
                                              {QStringLiteral("id_seller_base"), m_idSeller},
                                              {QStringLiteral("invoice_index_string"), QStringLiteral("FV/1")},
                                              {QStringLiteral("date_put"), QString(datePut + QStringLiteral(" 00:00:00"))},
                                              {QStringLiteral("date_sell"), datePut}}));
    // One VAT row per invoice with 100 net, 23 VAT and 123 gross. Each document taken into the
    // file adds 23.00 to PodatekNalezny, so two documents give 46.00.
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{QStringLiteral("id_invoice"), id},
                                                                  {QStringLiteral("id_vat"), 24},
                                                                  {QStringLiteral("netto_price"), 100},
                                                                  {QStringLiteral("vat_price"), 23},
                                                                  {QStringLiteral("brutto_price"), 123}});
    return id;
}

MJpkVatDlg* TestJpkVatDlg::open(const QList<int>& ids)
{
    // Shown with show() rather than exec(), so the call returns and the test drives the dialog
    // while it is open. The ids are set before show, and the tests read the fields right after
    // open() expecting them to follow the selection.
    m_dialog = new MJpkVatDlg(m_owner.get());
    m_dialog->setIdsSelected(ids);
    m_dialog->setModal(true);
    m_dialog->show();
    return m_dialog;
}

QLabel* TestJpkVatDlg::label(const QString& text) const
{
    return childWithText<QLabel>(m_dialog, text);
}

QPushButton* TestJpkVatDlg::okButton() const
{
    return childWithText<QPushButton>(m_dialog, QStringLiteral("OK"));
}

template <class T>
T* TestJpkVatDlg::field(const char* name) const
{
    // Looks the widget up by object name; qFatal ends the whole run with the missing name instead
    // of letting a test dereference null.
    T* widget = m_dialog->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("No field %s", name);
    return widget;
}

void TestJpkVatDlg::versionFollowsTheLastIssueDate_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");

    // The version follows the latest date: 31 Dec 2017 gives version 2 and 1 Jan 2018 gives
    // version 3. The period runs from the earliest to the latest date whatever the order of the
    // ids; for example, 2018-01-05 and 2017-11-20 give 2017-11-20 to 2018-01-05.
    QTest::newRow("ostatni dzień 2017") << QStringList{"2017-12-31"} << "Wersja 2" << QDate(2017, 12, 31)
                                        << QDate(2017, 12, 31);
    QTest::newRow("pierwszy dzień 2018") << QStringList{"2018-01-01"} << "Wersja 3" << QDate(2018, 1, 1)
                                         << QDate(2018, 1, 1);
    QTest::newRow("okres przez nowy rok") << QStringList{"2018-01-05", "2017-11-20"} << "Wersja 3"
                                          << QDate(2017, 11, 20) << QDate(2018, 1, 5);
    // Variant 3 takes no period that begins before 2016-07-01.
    QTest::newRow("od czerwca 2016 do 2018") << QStringList{"2016-06-30", "2018-02-01"} << "Wersja 2"
                                             << QDate(2016, 6, 30) << QDate(2018, 2, 1);
}

void TestJpkVatDlg::versionFollowsTheLastIssueDate()
{
    QFETCH(QStringList, dates);
    QFETCH(QString, version);
    QFETCH(QDate, from);
    QFETCH(QDate, to);

    QList<int> ids;
    for (const QString& date : dates)
        ids << addDoc(date);
    open(ids);
    QCOMPARE(field<QComboBox>("version")->currentText(), version);
    // schemaVersion() returns 2 or 3 as an int, matching the text in the version combo.
    QCOMPARE(m_dialog->schemaVersion(), version == QLatin1String("Wersja 2") ? 2 : 3);
    QCOMPARE(field<QDateEdit>("date_from")->date(), from);
    QCOMPARE(field<QDateEdit>("date_to")->date(), to);
    // The seller combo shows the seller's id, a dot and its firm name.
    QCOMPARE(field<QComboBox>("seller")->currentText(), QStringLiteral("%1. Sprzedawca S.A.").arg(m_idSeller));
}

void TestJpkVatDlg::sellerDataThatEachVersionNeeds_data()
{
    // ok3 and ok2 tell whether OK is enabled under version 3 and version 2. fullLine2 and
    // officeLine2 tell whether version 2 lists the full seller data or the office code as missing.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok3");
    QTest::addColumn<bool>("ok2");
    QTest::addColumn<bool>("fullLine2");
    QTest::addColumn<bool>("officeLine2");

    // The first row writes back the firm name it already has, so nothing is missing. The rows show
    // that version 3 needs only a NIP with a right check digit and a non-blank firm name, while
    // version 2 also needs the REGON, the address, the post office and the office code. A value of
    // one space counts as missing.
    QTest::newRow("pełne dane") << "firm" << "Sprzedawca S.A." << true << true << false << false;
    QTest::newRow("bez REGON") << "regon" << "" << true << false << true << false;
    QTest::newRow("REGON z 10 cyframi") << "regon" << "1234567890" << true << false << true << false;
    QTest::newRow("NIP z błędną cyfrą kontrolną") << "nip" << "525-000-12-55" << false << false << true << false;
    QTest::newRow("NIP od zera") << "nip" << "0250001256" << false << false << true << false;
    QTest::newRow("bez nazwy firmy") << "firm" << "" << false << false << true << false;
    QTest::newRow("bez poczty") << "city_post" << "" << true << false << true << false;
    QTest::newRow("ulica z samą spacją") << "street" << " " << true << false << true << false;
    QTest::newRow("firma z samą spacją") << "firm" << " " << false << false << true << false;
    QTest::newRow("bez kodu urzędu") << "financial_office_code" << "" << true << false << false << true;
}

void TestJpkVatDlg::sellerDataThatEachVersionNeeds()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, ok3);
    QFETCH(bool, ok2);
    QFETCH(bool, fullLine2);
    QFETCH(bool, officeLine2);

    QSqlQuery query;
    // The column name comes from the data row and goes into the SQL text; the value is bound. The
    // UPDATE touches every seller, and only init's seller exists.
    query.prepare(QStringLiteral("UPDATE seller SET %1 = :value").arg(column));
    query.bindValue(QStringLiteral(":value"), value);
    QVERIFY(query.exec());
    open({addDoc(QStringLiteral("2024-05-06"))});
    QComboBox* version = field<QComboBox>("version");

    // A 2024 document makes the dialog pick index 1, which is version 3; index 0 is version 2.
    QCOMPARE(version->currentIndex(), 1);
    QCOMPARE(okButton()->isEnabled(), ok3);
    QCOMPARE(label(redHeader)->isVisible(), !ok3);
    QCOMPARE(label(shortLine)->isVisible(), !ok3);
    QVERIFY(!label(fullLine)->isVisible());
    // The office code is asked for only under version 2: it is hidden here and shown after the
    // switch.
    QVERIFY(!field<QLineEdit>("financial_office_code")->isVisible());

    version->setCurrentIndex(0);
    QCOMPARE(okButton()->isEnabled(), ok2);
    QCOMPARE(label(redHeader)->isVisible(), !ok2);
    QCOMPARE(label(fullLine)->isVisible(), fullLine2);
    QCOMPARE(label(officeLine)->isVisible(), officeLine2);
    QVERIFY(!label(shortLine)->isVisible());
    QVERIFY(field<QLineEdit>("financial_office_code")->isVisible());
}

void TestJpkVatDlg::officeCodeAndListFollowEachOther()
{
    open({addDoc(QStringLiteral("2017-10-02"))});
    QLineEdit* code = field<QLineEdit>("financial_office_code");
    QComboBox* offices = field<QComboBox>("financial_office_static");
    // The code and the office list start matched for init's seller.
    QCOMPARE(code->text(), QStringLiteral("1403"));
    QCOMPARE(offices->currentText(), QStringLiteral("Urząd Skarbowy w Ciechanowie"));

    // Picking an office writes its code into the field, but setting index 0 afterwards leaves the
    // code as it was.
    offices->setCurrentIndex(offices->findText(QStringLiteral("Urząd Skarbowy w Białobrzegach")));
    QCOMPARE(code->text(), QStringLiteral("1402"));
    offices->setCurrentIndex(0);
    QCOMPARE(code->text(), QStringLiteral("1402"));

    // editingFinished is emitted by hand because setText does not emit it. A code containing quote
    // marks and SQL text matches no office, so the list goes to index -1, the text stays as typed,
    // and the office table still holds 380 rows.
    code->setText(QStringLiteral("14'03' OR '1'='1"));
    emit code->editingFinished();
    QCOMPARE(offices->currentIndex(), -1);
    QCOMPARE(code->text(), QStringLiteral("14'03' OR '1'='1"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM financial_office_static")).toInt(), 380);

    // An empty code brings back the office line and disables OK; a known code selects its office
    // and enables OK again.
    code->clear();
    emit code->editingFinished();
    QVERIFY(label(officeLine)->isVisible());
    QVERIFY(!okButton()->isEnabled());

    code->setText(QStringLiteral("1404"));
    emit code->editingFinished();
    QCOMPARE(offices->currentText(), QStringLiteral("Urząd Skarbowy w Garwolinie"));
    QVERIFY(okButton()->isEnabled());
}

void TestJpkVatDlg::periodOutsideTheSchemaIsRefused_data()
{
    QTest::addColumn<int>("versionIndex");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // The limits named in the lines are the ones tested: version 3 takes 2016-07-01 to 2030-01-01,
    // and version 2 takes dates up to 2030-12-31. Each refused row crosses a limit by one day.
    QTest::addColumn<QString>("line"); // empty: the period is taken

    const QString line3 = QStringLiteral("- okres od 2016-07-01 do 2030-01-01 (innych dat schemat pliku nie przyjmuje)");
    QTest::newRow("wersja 3 przed 2016-07-01") << 1 << QDate(2016, 6, 30) << QDate(2016, 7, 31) << line3;
    QTest::newRow("wersja 3 od 2016-07-01") << 1 << QDate(2016, 7, 1) << QDate(2016, 7, 31) << QString();
    QTest::newRow("wersja 3 po 2030-01-01") << 1 << QDate(2029, 12, 1) << QDate(2030, 1, 2) << line3;
    QTest::newRow("wersja 2 przed 2016-07-01") << 0 << QDate(2016, 6, 1) << QDate(2016, 6, 30) << QString();
    QTest::newRow("wersja 2 po 2030-12-31") << 0 << QDate(2030, 12, 1) << QDate(2031, 1, 1)
                                            << QStringLiteral("- okres od 1900-01-01 do 2030-12-31 (innych dat "
                                                              "schemat pliku nie przyjmuje)");
}

void TestJpkVatDlg::periodOutsideTheSchemaIsRefused()
{
    QFETCH(int, versionIndex);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, line);

    // The document's date does not matter here, since the version and the period are set directly
    // afterwards.
    open({addDoc(QStringLiteral("2024-03-10"))});
    field<QComboBox>("version")->setCurrentIndex(versionIndex);
    field<QDateEdit>("date_from")->setDate(from);
    field<QDateEdit>("date_to")->setDate(to);
    // OK is enabled exactly when the row expects no line.
    QCOMPARE(okButton()->isEnabled(), line.isEmpty());
    QCOMPARE(label(redHeader)->isVisible(), !line.isEmpty());
    if (!line.isEmpty())
        QVERIFY(label(line)->isVisible());
}

void TestJpkVatDlg::withoutSellerOkStaysDisabled_data()
{
    QTest::addColumn<bool>("selected");
    // Either the invoice's seller is deleted before the dialog opens, or no ids are given. Both
    // leave the seller combo empty and OK disabled.
    QTest::newRow("sprzedawca usunięty") << true;
    QTest::newRow("nic nie zaznaczono") << false;
}

void TestJpkVatDlg::withoutSellerOkStaysDisabled()
{
    QFETCH(bool, selected);
    const int id = addDoc(QStringLiteral("2024-05-06"));
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM seller")));
    open(selected ? QList<int>{id} : QList<int>{});
    QCOMPARE(field<QComboBox>("seller")->count(), 0);
    QVERIFY(!okButton()->isEnabled());
}

void TestJpkVatDlg::cancelledFileDialogClosesTheDialog()
{
    open({addDoc(QStringLiteral("2024-05-06"))});
    QVERIFY(okButton()->isEnabled());
    // No file name is queued, so the file dialog counts as cancelled. The dialog closes with
    // result 0 (QDialog::Rejected) and shows no box.
    okButton()->click();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), 0);
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestJpkVatDlg::okWritesTheChosenFile_data()
{
    QTest::addColumn<int>("versionIndex");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("schema");

    // A name without an extension gets .xml; a name with another extension is kept as chosen. The
    // schema to check against follows the version index.
    QTest::newRow("bez rozszerzenia, wersja 3") << 1 << "jpk" << "jpk.xml" << "Schemat_JPK_VAT(3)_v1-1.xsd";
    QTest::newRow("z rozszerzeniem, wersja 2") << 0 << "jpk.txt" << "jpk.txt" << "Schemat_JPK_VAT(2)_v1-0.xsd";
}

void TestJpkVatDlg::okWritesTheChosenFile()
{
    QFETCH(int, versionIndex);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QString, schema);

    // One folder per row, so entryList sees only that row's file.
    const QString folder = m_db->path(QStringLiteral("out_") + QString::number(versionIndex));
    QVERIFY(QDir().mkpath(folder));
    const QString earlier = m_db->path(QStringLiteral("earlier"));
    QVERIFY(QDir().mkpath(earlier));
    // The stored export folder is where the file dialog is expected to start. After writing, the
    // option holds the folder actually used, both in memory and in the database.
    MOptions::setOption(QStringLiteral("EXPORT_JPK_PATH"), earlier);

    open({addDoc(QStringLiteral("2024-05-06")), addDoc(QStringLiteral("2024-05-07"))});
    field<QComboBox>("version")->setCurrentIndex(versionIndex);
    MFileDialog::setNextFileName(folder + QLatin1Char('/') + chosen);
    okButton()->click();

    QCOMPARE(MFileDialog::lastFolder(), earlier);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(MMessageBox::takeShown().isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
    const QString file = folder + QLatin1Char('/') + written;
    const QString errors = MJpkTestFile::schemaErrors(file, schema);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    // Two documents with 23 VAT each give 2 sales rows and a tax due of 46.00.
    QCOMPARE(MJpkTestFile::elements(file, QStringLiteral("SprzedazCtrl")),
             QStringList{"LiczbaWierszySprzedazy=2;PodatekNalezny=46.00"});
    QCOMPARE(MOptions::option(QStringLiteral("EXPORT_JPK_PATH")), folder);
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("EXPORT_JPK_PATH")), folder);
}

void TestJpkVatDlg::onlySkippedDocumentsAreToldAndWriteNothing()
{
    const QString folder = m_db->path(QStringLiteral("skipped"));
    QVERIFY(QDir().mkpath(folder));
    // Kinds 1 and 6, and a kind 0 invoice in currency 1: the dialog takes none of them. It shows
    // one warning, writes no file and still closes.
    open({addDoc(QStringLiteral("2024-05-06"), 1), addDoc(QStringLiteral("2024-05-06"), 6),
          addDoc(QStringLiteral("2024-05-06"), 0, 1)});
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
    okButton()->click();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Warning);
    QCOMPARE(shown[0].title, QStringLiteral("Eksport do JPK_VAT"));
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("Żaden z zaznaczonych dokumentów nie wchodzi do JPK_VAT")),
             qPrintable(shown[0].text));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    QVERIFY(!m_dialog->isVisible());
}

void TestJpkVatDlg::unwritableTargetIsToldAndWritesNothing()
{
    const QString folder = m_db->path(QStringLiteral("blocked"));
    // A folder made under the target name makes writing fail. The critical box names the path in
    // native separators, the folder stays, and nothing is left behind, not even a hidden file.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/jpk.xml")));
    open({addDoc(QStringLiteral("2024-05-06"))});
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
    okButton()->click();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QVERIFY2(shown[0].text.contains(QDir::toNativeSeparators(folder + QStringLiteral("/jpk.xml"))),
             qPrintable(shown[0].text));
    QVERIFY(QFileInfo(folder + QStringLiteral("/jpk.xml")).isDir());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestJpkVatDlg::linkUnderTheChosenNameIsReplaced_data()
{
    QTest::addColumn<MTestLinkTrap::Target>("target");
    QTest::addColumn<bool>("byColleague");

    // Rows with a link made by another account may be skipped when the trap cannot be set up; the
    // row with the user's own link always runs.
    QTest::newRow("dowiązanie kolegi do bazy") << MTestLinkTrap::Target::UsersFile << true;
    QTest::newRow("dowiązanie kolegi do nieistniejącego pliku startowego") << MTestLinkTrap::Target::Missing << true;
    QTest::newRow("dowiązanie użytkownika do bazy") << MTestLinkTrap::Target::UsersFile << false;
}

// Another account leaves a link under the name the user chooses for the file,
// in a folder they share: the file replaces the link, and what it points at
// is neither changed nor made.
void TestJpkVatDlg::linkUnderTheChosenNameIsReplaced()
{
    QFETCH(MTestLinkTrap::Target, target);
    QFETCH(bool, byColleague);

    // A static counter gives each row its own folder, because the database folder lasts across
    // rows.
    static int row = 0;
    const QString folder = m_db->path(QStringLiteral("biuro%1").arg(++row));
    const MTestLinkTrap trap(folder, QStringLiteral("jpk.xml"), target, byColleague);
    if (!trap.whyNotTried().isEmpty())
        QSKIP(qPrintable(trap.whyNotTried() + QStringLiteral("; a link of the user's own is tested in the other row")));
    QVERIFY2(trap.failure().isEmpty(), qPrintable(trap.failure()));

    open({addDoc(QStringLiteral("2024-05-06"))});
    MFileDialog::setNextFileName(trap.link());
    okButton()->click();

    QVERIFY(MMessageBox::takeShown().isEmpty());
    // victimChange empty means the link's target was neither changed nor created; isReplaced means
    // a real file now stands under the link's name.
    QCOMPARE(trap.victimChange(), QString());
    QVERIFY(trap.isReplaced());
    const QString errors = MJpkTestFile::schemaErrors(trap.link(), QStringLiteral("Schemat_JPK_VAT(3)_v1-1.xsd"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(MJpkTestFile::elements(trap.link(), QStringLiteral("SprzedazCtrl")),
             QStringList{"LiczbaWierszySprzedazy=1;PodatekNalezny=23.00"});
}

// With nothing missing the form begins right under the dialog's margin, and a
// change that runs the check again moves nothing (no band above "Wersja" that
// collapses on the first click).
void TestJpkVatDlg::formStartsAtTheTopAndStaysThere()
{
    open({addDoc(QStringLiteral("2024-05-06"))});
    // Waiting until the window is exposed lets the layout place the widgets before their positions
    // are measured.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    QVERIFY(okButton()->isEnabled());
    QLabel* version = label(QStringLiteral("Wersja"));
    // Positions are taken relative to the dialog, so the label's top can be compared with the
    // layout's top margin.
    const auto top = [this](QWidget* widget) { return widget->mapTo(m_dialog, QPoint(0, 0)).y(); };
    QCOMPARE(top(version), m_dialog->layout()->contentsMargins().top());
    const int seller = top(field<QComboBox>("seller"));
    const QSize size = m_dialog->size();

    // The date change and the two version switches each run the check again; processEvents lets
    // any relayout happen before measuring again.
    field<QDateEdit>("date_to")->setDate(QDate(2024, 5, 31));
    QComboBox* versions = field<QComboBox>("version");
    versions->setCurrentIndex(0);
    versions->setCurrentIndex(1);
    QApplication::processEvents();
    QCOMPARE(top(version), m_dialog->layout()->contentsMargins().top());
    QCOMPARE(top(field<QComboBox>("seller")), seller);
    QCOMPARE(m_dialog->size(), size);
}

void TestJpkVatDlg::documentsOutsideThePeriodAreToldAndLeftOut()
{
    const QString folder = m_db->path(QStringLiteral("period"));
    QVERIFY(QDir().mkpath(folder));
    // Documents of 6, 12 and 13 May with the period ending on 11 May: only the first is written (1
    // row, 23.00), and an information box counts the other two as outside the period.
    open({addDoc(QStringLiteral("2024-05-06")), addDoc(QStringLiteral("2024-05-12")),
          addDoc(QStringLiteral("2024-05-13"))});
    field<QDateEdit>("date_to")->setDate(QDate(2024, 5, 11));
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
    okButton()->click();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Information);
    for (const char* named : {"zawiera 1 z zaznaczonych dokumentów",
                              "data sprzedaży lub wystawienia poza okresem: 2"})
        QVERIFY2(shown[0].text.contains(QString::fromUtf8(named)), qPrintable(shown[0].text));
    const QString file = folder + QStringLiteral("/jpk.xml");
    const QString errors = MJpkTestFile::schemaErrors(file, QStringLiteral("Schemat_JPK_VAT(3)_v1-1.xsd"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(MJpkTestFile::elements(file, QStringLiteral("SprzedazCtrl")),
             QStringList{"LiczbaWierszySprzedazy=1;PodatekNalezny=23.00"});
}

void TestJpkVatDlg::periodFollowsTheTaxPoint_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("dates"); // issue / sale or payment day of the rows

    // Rows come in the order of the documents. Of the four below, December takes the invoice of the 20th and the one issued in
    // January for the sale of 28 December; January the invoice issued in December for the delivery
    // of 4 January and the advance invoiced in December for the money of 5 January.
    QTest::newRow("grudzień")
        << QDate(2026, 12, 1) << QDate(2026, 12, 31)
        << QStringList{"zawiera 2 z zaznaczonych dokumentów", "Pominięto: data sprzedaży lub wystawienia poza okresem: 2.",
                       "ujęto w okresie według daty sprzedaży lub otrzymania zapłaty: 1."}
        << QStringList{"2027-01-08/2026-12-28", "2026-12-20/<none>"};
    QTest::newRow("styczeń")
        << QDate(2027, 1, 1) << QDate(2027, 1, 31)
        << QStringList{"zawiera 2 z zaznaczonych dokumentów", "Pominięto: data sprzedaży lub wystawienia poza okresem: 2.",
                       "ujęto w okresie według daty sprzedaży lub otrzymania zapłaty: 2."}
        << QStringList{"2026-12-29/2027-01-04", "2026-12-30/2027-01-05"};
}

void TestJpkVatDlg::periodFollowsTheTaxPoint()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, named);
    QFETCH(QStringList, dates);

    // One folder per row, named by the month of the period.
    const QString folder = m_db->path(QStringLiteral("taxpoint_%1").arg(from.month()));
    QVERIFY(QDir().mkpath(folder));
    // Issued 29 Dec for a delivery of 4 Jan, so its tax point falls in January.
    const int early = addDoc(QStringLiteral("2026-12-29"));
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET date_sell = '2027-01-04' WHERE id = %1").arg(early)));
    // An advance, kind 19, issued 30 Dec; its part payment of 5 Jan, not its sale date of 1 Feb,
    // puts it in January, and its row shows 2027-01-05.
    const int advance = addDoc(QStringLiteral("2026-12-30"), 19);
    QVERIFY(MTestDatabase::exec(
        QStringLiteral("UPDATE invoice SET date_payed_part = '2027-01-05', date_sell = '2027-02-01' WHERE id = %1")
            .arg(advance)));
    // Issued 8 Jan for a sale of 28 Dec, so it falls in December.
    const int late = addDoc(QStringLiteral("2027-01-08"));
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET date_sell = '2026-12-28' WHERE id = %1").arg(late)));
    // The period offered runs from the first tax point, 20 December, to the last, 5 January.
    open({early, advance, late, addDoc(QStringLiteral("2026-12-20"))});
    QCOMPARE(field<QDateEdit>("date_from")->date(), QDate(2026, 12, 20));
    QCOMPARE(field<QDateEdit>("date_to")->date(), QDate(2027, 1, 5));

    // Setting the period after the offered one shows that the same four documents split 2 and 2
    // between the months. The third line of each message counts the rows taken by a date other
    // than the issue date: 1 in December, 2 in January.
    field<QDateEdit>("date_from")->setDate(from);
    field<QDateEdit>("date_to")->setDate(to);
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
    okButton()->click();
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    for (const QString& text : named)
        QVERIFY2(shown[0].text.contains(text), qPrintable(shown[0].text));
    const QString file = folder + QStringLiteral("/jpk.xml");
    const QString errors = MJpkTestFile::schemaErrors(file, QStringLiteral("Schemat_JPK_VAT(3)_v1-1.xsd"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QStringList rowDates;
    for (const QString& row : MJpkTestFile::elements(file, QStringLiteral("SprzedazWiersz")))
        rowDates << MJpkTestFile::part(row, QStringLiteral("DataWystawienia")) + QLatin1Char('/')
                        + MJpkTestFile::part(row, QStringLiteral("DataSprzedazy"));
    QCOMPARE(rowDates, dates);
}

// A VAT-MP invoice of 26 March paid 500,00 on 28 March and the rest on 12 April offers the
// period of its two payments.
void TestJpkVatDlg::cashMethodPeriodIsOfferedByThePayments()
{
    const int id = addDoc(QStringLiteral("2027-03-26"), 3);
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET brutto_part = 500, date_payed_part = '2027-03-28', "
                                               "is_payed = 1, date_payed = '2027-04-12' WHERE id = %1")
                                    .arg(id)));
    // The period offered runs from the part payment of 28 March to the full payment of 12 April,
    // not from the issue date of 26 March.
    open({id});
    QCOMPARE(field<QDateEdit>("date_from")->date(), QDate(2027, 3, 28));
    QCOMPARE(field<QDateEdit>("date_to")->date(), QDate(2027, 4, 12));
}

// The duplicate of this seller's invoice, dated outside the period, is left out for its kind; the
// other seller's invoice and its duplicate for their seller: a duplicate's own row holds no seller.
void TestJpkVatDlg::duplicatesAreToldByTheirKindAndTheirParentsSeller()
{
    const QString folder = m_db->path(QStringLiteral("duplicates"));
    QVERIFY(QDir().mkpath(folder));
    // The second seller has only a firm name.
    const int other = int(MTestDatabase::insert(QStringLiteral("seller"), {{QStringLiteral("firm"), QStringLiteral("Inny")}}));
    const int own = addDoc(QStringLiteral("2024-05-06"));
    const int foreign = addDoc(QStringLiteral("2024-05-07"));
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET id_seller_base = %1 WHERE id = %2").arg(other).arg(foreign)));
    QList<int> ids{own, foreign};
    for (int parent : {own, foreign}) {
        ids << int(MTestDatabase::insert(QStringLiteral("invoice"), {{QStringLiteral("invoice_kind"), 5},
                                                                     {QStringLiteral("id_parent_invoice"), parent},
                                                                     {QStringLiteral("date_put"), QStringLiteral("2024-06-20 00:00:00")}}));
    }
    open(ids);
    // The combo picks init's seller, so the foreign invoice and its duplicate count as another
    // seller's documents.
    QCOMPARE(field<QComboBox>("seller")->currentData().toInt(), m_idSeller);
    field<QDateEdit>("date_from")->setDate(QDate(2024, 5, 1));
    field<QDateEdit>("date_to")->setDate(QDate(2024, 5, 31));
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
    okButton()->click();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    // Of the four documents, one own invoice is written. The own duplicate counts under proforma
    // invoices, duplicates, bills and RR invoices (1); the foreign invoice and its duplicate count
    // as another seller's (2).
    QVERIFY2(shown[0].text.contains(QStringLiteral("zawiera 1 z zaznaczonych dokumentów. Pominięto: faktury proforma, "
                                                   "duplikaty, rachunki i faktury RR: 1, dokumenty innego sprzedawcy: 2.")),
             qPrintable(shown[0].text));
}

// The statement that selects the documents refused: the box names the failure, not an empty
// selection, and no file is written.
void TestJpkVatDlg::failedSelectionIsToldAndWritesNothing()
{
    const QString folder = m_db->path(QStringLiteral("refused"));
    QVERIFY(QDir().mkpath(folder));
    open({addDoc(QStringLiteral("2024-05-06"))});
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
    {
        // Held in its own scope, so the denial on invoice.id_seller_base holds only during the
        // click and ends before the checks below.
        const MTestDeniedRead denied(QStringLiteral("invoice"), QStringLiteral("id_seller_base"));
        QVERIFY(denied.isActive());
        okButton()->click();
    }

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QVERIFY2(shown[0].text.contains(QStringLiteral("nie można odczytać dokumentów: błąd bazy danych (kod 23)")),
             qPrintable(shown[0].text));
    // The error box must not be the warning for an empty selection, which begins with "Żaden".
    QVERIFY2(!shown[0].text.contains(QStringLiteral("Żaden")), qPrintable(shown[0].text));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

INVOICE_TEST_MAIN(TestJpkVatDlg)
#include "tst_jpkvatdlg.moc"
