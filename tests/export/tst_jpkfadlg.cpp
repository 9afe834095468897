/*
 * Drives the JPK_FA export dialog end to end on a fresh test database. Each test inserts documents
 * with addDoc and opens the dialog on their ids with open. It answers the file dialog in advance
 * through MFileDialog::setNextFileName, clicks OK and then reads what the run produced.
 * MMessageBox::takeShown returns the boxes shown so far and empties that list, so init calls it
 * once and each test counts only its own boxes. Written files are checked against the JPK_FA(1)
 * schema and picked apart with MJpkTestFile.
 */
#include "MJpkTestDialog.h"
#include "MJpkTestFile.h"
#include "MTaxTestSeller.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestLinkTrap.h"
#include "data/program/MOptions.h"
#include "export/MJpkFaDlg.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// The JPK_FA dialog and its run, one file per currency, on a database of the
// schema script; file and message dialogs answered through the seams.
class TestJpkFaDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkAsksForTheFullSellerAndTheOffice();
    void eachCurrencyGetsAFileOfItsOwn();
    void onlyProformaIsToldAndWritesNothing();
    void unwritableCurrencyFileIsToldAndTheOtherWritten();
    void linkUnderACurrencyFileNameIsReplaced_data();
    void linkUnderACurrencyFileNameIsReplaced();
    void cancelledDocumentIsToldAndLeftOut();

private:
    MJpkFaDlg* open(const QList<int>& ids);
    int addDoc(int kind, int idCurrency, double net);
    QLabel* label(const QString& text) const;
    QPushButton* okButton() const;
    QStringList numbers(const QString& file, const QString& element, const QString& field) const;

    // Opened once for the whole run; init only empties its tables, so ids keep growing across
    // tests.
    std::unique_ptr<MTestDatabase> m_db;
    // The widget the dialog is created on; a new one per test, dropped in cleanup.
    std::unique_ptr<QWidget> m_owner;
    // Set by open and searched by label and okButton; it is never deleted here, only forgotten in
    // cleanup.
    MJpkFaDlg* m_dialog = nullptr;
    // Id of the seller row init inserts, stored as id_seller_base of every document addDoc makes.
    int m_idSeller = 0;
};

void TestJpkFaDlg::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestJpkFaDlg::init()
{
    // Emptying these tables before every test keeps one test's documents out of another test's
    // files, control sums and numbers.
    for (const char* table : {"seller", "invoice", "invoice_buyer", "invoice_seller", "invoice_summary_vat",
                              "invoice_product", "invoice_product_misc"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // The seller is inserted again each time, so a test may blank its columns without affecting
    // the next test.
    m_idSeller = int(MTestDatabase::insert(QStringLiteral("seller"), MTaxTestSeller::record()));
    m_owner = std::make_unique<QWidget>();
    // Discards boxes left by an earlier test, so a later takeShown sees only this test's boxes.
    MMessageBox::takeShown();
}

void TestJpkFaDlg::cleanup()
{
    // The pointer is cleared together with the owner, so no later test can reach a dialog opened
    // in this one.
    m_dialog = nullptr;
    m_owner.reset();
}

// Makes one document of the given kind and currency id with its own seller snapshot, one VAT group
// (id_vat 24) and one line of net value. Gross is net × 1.23 and VAT is net × 0.23; for example,
// net 100 gives 23.00 VAT and 123.00 gross, and net 10 gives 2.30 and 12.30.
int TestJpkFaDlg::addDoc(int kind, int idCurrency, double net)
{
    const int idSellerCopy = int(MTestDatabase::insert(QStringLiteral("invoice_seller"),
                                                       {{QStringLiteral("firm"), QStringLiteral("Sprzedawca S.A.")},
                                                        {QStringLiteral("nip"), QStringLiteral("5250001256")},
                                                        {QStringLiteral("city"), QStringLiteral("Warszawa")}}));
    const int id = int(MTestDatabase::insert(QStringLiteral("invoice"),
                                             {{QStringLiteral("invoice_kind"), kind},
                                              {QStringLiteral("id_currency"), idCurrency},
                                              {QStringLiteral("id_seller"), idSellerCopy},
                                              {QStringLiteral("id_seller_base"), m_idSeller},
                                              {QStringLiteral("global_brutto"), net * 1.23},
                                              {QStringLiteral("date_put"), QStringLiteral("2024-05-06 00:00:00")},
                                              {QStringLiteral("date_sell"), QStringLiteral("2024-05-06")}}));
    // The number "FV/<id>" needs the id, so it is set after the insert; tests compare P_2A and
    // P_2B with it.
    MTestDatabase::exec(QStringLiteral("UPDATE invoice SET invoice_index_string = 'FV/%1' WHERE id = %1").arg(id));
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{QStringLiteral("id_invoice"), id},
                                                                  {QStringLiteral("id_vat"), 24},
                                                                  {QStringLiteral("netto_price"), net},
                                                                  {QStringLiteral("vat_price"), net * 0.23},
                                                                  {QStringLiteral("brutto_price"), net * 1.23}});
    const int idProduct = int(MTestDatabase::insert(QStringLiteral("invoice_product"),
                                                    {{QStringLiteral("name"), QStringLiteral("Usługa")},
                                                     {QStringLiteral("vat_text"), QStringLiteral("23%")}}));
    MTestDatabase::insert(QStringLiteral("invoice_product_misc"), {{QStringLiteral("id_invoice"), id},
                                                                   {QStringLiteral("id_product"), idProduct},
                                                                   {QStringLiteral("amount"), 1},
                                                                   {QStringLiteral("netto_price"), net},
                                                                   {QStringLiteral("brutto_price"), net * 1.23}});
    return id;
}

// The same pointer is kept in m_dialog, where the helpers and the test bodies find it.
MJpkFaDlg* TestJpkFaDlg::open(const QList<int>& ids)
{
    m_dialog = new MJpkFaDlg(m_owner.get());
    m_dialog->setIdsSelected(ids);
    m_dialog->setModal(true);
    m_dialog->show();
    return m_dialog;
}

QLabel* TestJpkFaDlg::label(const QString& text) const
{
    return childWithText<QLabel>(m_dialog, text);
}

QPushButton* TestJpkFaDlg::okButton() const
{
    return childWithText<QPushButton>(m_dialog, QStringLiteral("OK"));
}

// Takes the value of field from each line that MJpkTestFile::elements returns for element, in file
// order; for example, P_2A of each Faktura gives the document numbers.
QStringList TestJpkFaDlg::numbers(const QString& file, const QString& element, const QString& field) const
{
    QStringList values;
    for (const QString& line : MJpkTestFile::elements(file, element))
        values << MJpkTestFile::part(line, field);
    return values;
}

void TestJpkFaDlg::checkAsksForTheFullSellerAndTheOffice()
{
    // Only the office code is blanked, so the dialog should list the office line alone and keep
    // the seller line hidden.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE seller SET financial_office_code = ''")));
    open({addDoc(0, 0, 100)});
    QLineEdit* code = m_dialog->findChild<QLineEdit*>(QStringLiteral("financial_office_code"));
    QVERIFY(code && code->isVisible());
    QVERIFY(!okButton()->isEnabled());
    QVERIFY(label(QStringLiteral("Uzupełnij wymagane dane:"))->isVisible());
    QVERIFY(label(QStringLiteral("- kod urzędu skarbowego"))->isVisible());
    QVERIFY(!label(QStringLiteral("- dane sprzedawcy (NIP, nazwa firmy)"))->isVisible());

    code->setText(QStringLiteral("1403"));
    // setText does not emit editingFinished, so the signal is emitted by hand to make the dialog
    // check its data again.
    emit code->editingFinished();
    QVERIFY(okButton()->isEnabled());
    QVERIFY(!label(QStringLiteral("Uzupełnij wymagane dane:"))->isVisible());

    // REGON is part of what JPK_FA needs of the seller.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE seller SET regon = ''")));
    // checkRequiredData is called directly after the database change. The expected label then
    // lists every required seller field, not only REGON.
    m_dialog->checkRequiredData();
    QVERIFY(!okButton()->isEnabled());
    QVERIFY(label(QStringLiteral("- dane sprzedawcy (NIP, nazwa firmy, REGON, województwo, powiat, gmina, ulica, "
                                 "numer domu, miejscowość, kod pocztowy, poczta)"))
                ->isVisible());
}

void TestJpkFaDlg::eachCurrencyGetsAFileOfItsOwn()
{
    // Three documents: EUR at 200 net, and PLN at 100 and 10 net. The chosen name "jpk" has no
    // extension, so the expected files are jpk-EUR.xml and jpk-PLN.xml.
    const QString folder = m_db->path(QStringLiteral("currencies"));
    QVERIFY(QDir().mkpath(folder));
    const int euro = addDoc(0, 1, 200);
    const int pln = addDoc(0, 0, 100);
    const int pln2 = addDoc(0, 0, 10);
    open({euro, pln2, pln});
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk"));
    okButton()->click();

    // A fully written export shows no box and hides the dialog.
    QVERIFY(MMessageBox::takeShown().isEmpty());
    QVERIFY(!m_dialog->isVisible());
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, QStringList({"jpk-EUR.xml", "jpk-PLN.xml"}));
    const QString plnFile = folder + QStringLiteral("/jpk-PLN.xml");
    const QString euroFile = folder + QStringLiteral("/jpk-EUR.xml");
    for (const QString& file : {plnFile, euroFile}) {
        const QString errors = MJpkTestFile::schemaErrors(file, QStringLiteral("Schemat_JPK_FA(1)_v1-0.xsd"));
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }
    // The selection passes pln2 before pln, yet the file lists pln first, so the record order does
    // not follow the order of the ids given to setIdsSelected.
    QCOMPARE(numbers(plnFile, QStringLiteral("Faktura"), QStringLiteral("P_2A")),
             QStringList({QStringLiteral("FV/%1").arg(pln), QStringLiteral("FV/%1").arg(pln2)}));
    QCOMPARE(numbers(plnFile, QStringLiteral("FakturaWiersz"), QStringLiteral("P_2B")),
             QStringList({QStringLiteral("FV/%1").arg(pln), QStringLiteral("FV/%1").arg(pln2)}));
    QCOMPARE(numbers(plnFile, QStringLiteral("Naglowek"), QStringLiteral("DomyslnyKodWaluty")), QStringList{"PLN"});
    // PLN control sums: 2 records with gross 123.00 + 12.30 = 135.30; 2 rows with net 100 + 10 =
    // 110.00.
    QCOMPARE(MJpkTestFile::elements(plnFile, QStringLiteral("FakturaCtrl")),
             QStringList{"LiczbaFaktur=2;WartoscFaktur=135.30"});
    QCOMPARE(MJpkTestFile::elements(plnFile, QStringLiteral("FakturaWierszCtrl")),
             QStringList{"LiczbaWierszyFaktur=2;WartoscWierszyFaktur=110.00"});
    QCOMPARE(numbers(euroFile, QStringLiteral("Faktura"), QStringLiteral("P_2A")),
             QStringList{QStringLiteral("FV/%1").arg(euro)});
    QCOMPARE(numbers(euroFile, QStringLiteral("Naglowek"), QStringLiteral("DomyslnyKodWaluty")), QStringList{"EUR"});
    QCOMPARE(numbers(euroFile, QStringLiteral("Naglowek"), QStringLiteral("KodUrzedu")), QStringList{"1403"});
    QCOMPARE(MJpkTestFile::elements(euroFile, QStringLiteral("FakturaWierszCtrl")),
             QStringList{"LiczbaWierszyFaktur=1;WartoscWierszyFaktur=200.00"});
    // After a successful run the folder of the chosen file is stored as EXPORT_JPK_PATH.
    QCOMPARE(MOptions::option(QStringLiteral("EXPORT_JPK_PATH")), folder);
}

void TestJpkFaDlg::onlyProformaIsToldAndWritesNothing()
{
    const QString folder = m_db->path(QStringLiteral("proforma"));
    QVERIFY(QDir().mkpath(folder));
    // Both documents are of kind 1, which the run leaves out. The box still names the file PLN
    // would have had, written with native separators, and the folder stays empty.
    open({addDoc(1, 0, 100), addDoc(1, 0, 50)});
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
    okButton()->click();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Eksport do JPK_FA"));
    QVERIFY2(shown[0].text.contains(QDir::toNativeSeparators(folder + QStringLiteral("/jpk-PLN.xml"))),
             qPrintable(shown[0].text));
    QVERIFY2(shown[0].text.contains(QStringLiteral("nie wchodzi do JPK_FA")), qPrintable(shown[0].text));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

void TestJpkFaDlg::unwritableCurrencyFileIsToldAndTheOtherWritten()
{
    const QString folder = m_db->path(QStringLiteral("blocked"));
    // A directory made under the name jpk-PLN.xml keeps that file from being written, while
    // jpk-EUR.xml can still be written.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/jpk-PLN.xml")));
    open({addDoc(0, 0, 100), addDoc(0, 1, 100)});
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
    okButton()->click();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(QDir::toNativeSeparators(folder + QStringLiteral("/jpk-PLN.xml"))),
             qPrintable(shown[0].text));
    QVERIFY(!shown[0].text.contains(QStringLiteral("jpk-EUR.xml")));
    QVERIFY(QFileInfo(folder + QStringLiteral("/jpk-PLN.xml")).isDir());
    // Hidden files are listed too, so a hidden leftover beside jpk-EUR.xml would fail the
    // comparison.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"jpk-EUR.xml"});
    const QString errors = MJpkTestFile::schemaErrors(folder + QStringLiteral("/jpk-EUR.xml"),
                                                      QStringLiteral("Schemat_JPK_FA(1)_v1-0.xsd"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void TestJpkFaDlg::linkUnderACurrencyFileNameIsReplaced_data()
{
    QTest::addColumn<MTestLinkTrap::Target>("target");
    QTest::addColumn<bool>("byColleague");

    // byColleague tells MTestLinkTrap whether another account owns the link; the last row has a
    // link of the user's own.
    QTest::newRow("dowiązanie kolegi do bazy") << MTestLinkTrap::Target::UsersFile << true;
    QTest::newRow("dowiązanie kolegi do nieistniejącego pliku startowego") << MTestLinkTrap::Target::Missing << true;
    QTest::newRow("dowiązanie użytkownika do nieistniejącego pliku") << MTestLinkTrap::Target::Missing << false;
}

// Another account leaves a link under the name the program gives the file of
// a currency (jpk-PLN.xml for the chosen jpk.xml), which no dialog asks about,
// in a folder they share: the file replaces the link, and what it points at is
// neither changed nor made.
void TestJpkFaDlg::linkUnderACurrencyFileNameIsReplaced()
{
    QFETCH(MTestLinkTrap::Target, target);
    QFETCH(bool, byColleague);

    // The static counter gives each data row a folder of its own, so one row's link does not meet
    // the next row's.
    static int row = 0;
    const QString folder = m_db->path(QStringLiteral("biuro%1").arg(++row));
    const MTestLinkTrap trap(folder, QStringLiteral("jpk-PLN.xml"), target, byColleague);
    // When the trap cannot be set up, whyNotTried gives the reason and the row is skipped instead
    // of failed.
    if (!trap.whyNotTried().isEmpty())
        QSKIP(qPrintable(trap.whyNotTried() + QStringLiteral("; a link of the user's own is tested in the other row")));
    QVERIFY2(trap.failure().isEmpty(), qPrintable(trap.failure()));

    const int pln = addDoc(0, 0, 100);
    open({pln});
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
    okButton()->click();

    QVERIFY(MMessageBox::takeShown().isEmpty());
    // An empty victimChange means the link's target was neither changed nor created.
    QCOMPARE(trap.victimChange(), QString());
    QVERIFY(trap.isReplaced());
    // The path of the link now holds the export itself, so it is validated and read like any
    // written file.
    const QString errors = MJpkTestFile::schemaErrors(trap.link(), QStringLiteral("Schemat_JPK_FA(1)_v1-0.xsd"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(numbers(trap.link(), QStringLiteral("Faktura"), QStringLiteral("P_2A")),
             QStringList{QStringLiteral("FV/%1").arg(pln)});
}

void TestJpkFaDlg::cancelledDocumentIsToldAndLeftOut()
{
    const QString folder = m_db->path(QStringLiteral("cancelled"));
    QVERIFY(QDir().mkpath(folder));
    const int kept = addDoc(0, 0, 100);
    const int cancelled = addDoc(0, 0, 10);
    // The second document is cancelled only after addDoc, so it is a complete document that
    // differs only in is_cancelled.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET is_cancelled = 1 WHERE id = %1").arg(cancelled)));
    open({kept, cancelled});
    MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
    okButton()->click();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    // Leaving a document out is reported with an Information box that names the written file and
    // the count of cancelled documents.
    QCOMPARE(shown[0].icon, QMessageBox::Information);
    for (const QString& named : {QDir::toNativeSeparators(folder + QStringLiteral("/jpk-PLN.xml")),
                                 QStringLiteral("dokumenty anulowane: 1")})
        QVERIFY2(shown[0].text.contains(named), qPrintable(shown[0].text));
    const QString file = folder + QStringLiteral("/jpk-PLN.xml");
    const QString errors = MJpkTestFile::schemaErrors(file, QStringLiteral("Schemat_JPK_FA(1)_v1-0.xsd"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(numbers(file, QStringLiteral("Faktura"), QStringLiteral("P_2A")),
             QStringList{QStringLiteral("FV/%1").arg(kept)});
    QCOMPARE(numbers(file, QStringLiteral("FakturaWiersz"), QStringLiteral("P_2B")),
             QStringList{QStringLiteral("FV/%1").arg(kept)});
}

INVOICE_TEST_MAIN(TestJpkFaDlg)
#include "tst_jpkfadlg.moc"
