/*
 * Runs the document-list actions against a test database built from the schema script. It covers
 * the per-kind rules, deleting with its reference check and rollback, inserting and updating
 * duplicates, the payment agreement check and payment writes, error-check runs, and the text that
 * names documents. Before each test, init empties every table these actions touch, drops the
 * fail_late trigger and seeds seller 1 with the pattern "FV [nr]/[rrrr]". Tests then build
 * invoices through document(). Tests that expect a failure install fail_late so the action aborts
 * partway, and they compare rowsOf() or rows() snapshots taken before and after the action.
 */
#include "MTestDataEnvironment.h"
#include "MTestDatabase.h"
#include "data/documents/MDocumentActions.h"
#include "data/documents/MDocumentDelete.h"
#include "data/documents/MInvoiceDuplicate.h"
#include "data/documents/MInvoiceErrorRun.h"
#include "data/documents/MPaymentControl.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

// The writes behind the document lists' actions on a schema-script database: what each
// kind allows, deleting a document as a whole, duplicates, payment control and the
// error check's runs.
class TestDocumentActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void kindRules_data();
    void kindRules();
    void deleteRefusesReferencedDocuments_data();
    void deleteRefusesReferencedDocuments();
    void deleteRemovesEveryRowOfTheDocument();
    void deleteFailingLateLeavesEverything();
    void duplicateKinds_data();
    void duplicateKinds();
    void duplicateOfMissingParentWritesNothing();
    void duplicateUpdateKeepsItsKind();
    void duplicateUpdateOfMissingRowFails();
    void paymentAgreement_data();
    void paymentAgreement();
    void paymentWriteSkipsDuplicatesPaidFields();
    void paymentWriteFailingLeavesEverything();
    void errorRunStoresFindingsInIdOrder();
    void errorRunWithoutFindingsStoresNothing();
    void documentNamedByKindAndNumber_data();
    void documentNamedByKindAndNumber();
    void documentsNamedByCountAndFirstThree_data();
    void documentsNamedByCountAndFirstThree();

private:
    // Inserts one invoice row and returns its id. A positive index also ties the row to seller 1,
    // so the seller's pattern can give it a number; index 0 leaves it unnumbered and without a
    // seller.
    static int document(int kind, int idParent = 0, int index = 0, const QString& extra = QString());

    // Created once in initTestCase and kept open for the whole run; the static MTestDatabase
    // helpers work on it.
    std::unique_ptr<MTestDatabase> m_db;
};

namespace {

// Every row a document may own, as "table:count" of the rows of document `id`.
QString rowsOf(int id)
{
    // The counts are joined into one string, so a single comparison checks all five tables at
    // once. The invoice table is counted by id and the others by id_invoice.
    QStringList counts;
    // These are the same tables addOwnRows fills, so a document built with it reads "table:1" for
    // each of them.
    const QStringList tables = {"invoice_correct_misc", "invoice_product_misc", "invoice_join",
                                "invoice_summary_vat"};
    counts << QStringLiteral("invoice:%1").arg(MTestDatabase::value(QStringLiteral(
                                                  "SELECT COUNT(*) FROM invoice WHERE id = %1").arg(id)).toInt());
    for (const QString& table : tables)
        counts << QStringLiteral("%1:%2").arg(table).arg(
            MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_invoice = %2").arg(table).arg(id))
                .toInt());
    return counts.join(QLatin1Char(' '));
}

// A number of a seller's pattern as a box shows it, between its isolates.
QString isolated(const QString& number)
{
    return QChar(0x2068) + number + QChar(0x2069);
}

// A document as a box names it: its kind, then its number.
QString named(const QString& kind, const QString& number)
{
    return kind + QLatin1Char(' ') + isolated(number);
}

// Gives document id one row in each table rowsOf counts. The join row points at id 999, which no
// test creates, so it belongs to this document and makes no other document referenced.
void addOwnRows(int id)
{
    QVERIFY(MTestDatabase::exec(
        QStringLiteral("INSERT INTO invoice_correct_misc (id_invoice, correct_reason) VALUES (%1, 'Rabat')").arg(id)));
    QVERIFY(MTestDatabase::exec(
        QStringLiteral("INSERT INTO invoice_product_misc (id_invoice, id_product, amount) VALUES (%1, 1, 2)").arg(id)));
    QVERIFY(MTestDatabase::exec(
        QStringLiteral("INSERT INTO invoice_join (id_invoice, id_invoice_join) VALUES (%1, 999)").arg(id)));
    QVERIFY(MTestDatabase::exec(
        QStringLiteral("INSERT INTO invoice_summary_vat (id_invoice, id_vat, netto_price) VALUES (%1, 1, 10)").arg(id)));
}

} // namespace

void TestDocumentActions::initTestCase()
{
    // The database is opened once. A failure in initTestCase stops every test and prints
    // errorText.
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestDocumentActions::init()
{
    // A failure test leaves fail_late in place. It must go first, or the next test's deletes and
    // updates would hit its RAISE(ABORT).
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER IF EXISTS fail_late")));
    // The error-run tables are emptied too, so count() checks and the findings in each test see
    // only rows written by that test.
    for (const char* table : {"invoice", "invoice_seller", "invoice_correct_misc", "invoice_product_misc",
                              "invoice_join", "invoice_summary_vat", "__invoice_error", "__invoice_error_id"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // Seller 1 is the one document() links numbered invoices to. Its pattern gives "FV 4/2024" for
    // index 4, with the year taken from the 2024 dates set in document().
    QVERIFY(MTestDatabase::exec(
        "INSERT INTO invoice_seller (id, firm, invoice_index_format_text, time_create, time_modify) "
        "VALUES (1, 'Morva', 'FV [nr]/[rrrr]', 0, 0)"));
}

int TestDocumentActions::document(int kind, int idParent, int index, const QString& extra)
{
    // Fixed dates: put and sell on 2024-03-05, pay on 2024-03-19. The year 2024 and the month 03
    // are what the patterns' [rrrr] and [mm] turn into in the naming tests.
    QVariantMap values{{"invoice_kind", kind},
                       {"id_parent_invoice", idParent},
                       {"invoice_index", index},
                       {"id_seller", index > 0 ? 1 : 0},
                       {"date_put", "2024-03-05 00:00:00"},
                       {"date_sell", "2024-03-05 00:00:00"},
                       {"date_pay", "2024-03-19 00:00:00"}};
    // insert's return is narrowed to int to serve as the row id.
    const int id = int(MTestDatabase::insert(QStringLiteral("invoice"), values));
    // extra is a raw SET list such as "is_payed = 1". It is applied after the insert so tests can
    // set columns that the values map leaves at their defaults.
    if (!extra.isEmpty())
        MTestDatabase::exec(QStringLiteral("UPDATE invoice SET %1 WHERE id = %2").arg(extra).arg(id));
    return id;
}

void TestDocumentActions::kindRules_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<int>("correction");
    QTest::addColumn<int>("duplicateKind");

    struct Row
    {
        int kind;
        bool duplicate;
        bool copy;
        int correction;
        int duplicateKind;
    };
    // Each duplicate kind (5–8, 10, 13, 14, 17, 18, 21, 22, 25, 26, 29, 30) is neither copyable
    // nor has a correction or a duplicate of its own. Only 0, 3, 11, 15 and 27 have a correction
    // kind. Kind 1 is copyable but has no duplicate kind. -1 and 31 get false, false, -1, -1,
    // which marks 0..30 as the kind range.
    const Row rows[] = {
        {0, false, true, 2, 5},     {1, false, true, -1, -1},   {2, false, true, -1, 6},
        {3, false, true, 4, 7},     {4, false, true, -1, 8},    {5, true, false, -1, -1},
        {6, true, false, -1, -1},   {7, true, false, -1, -1},   {8, true, false, -1, -1},
        {9, false, true, -1, 10},   {10, true, false, -1, -1},  {11, false, true, 12, 13},
        {12, false, true, -1, 14},  {13, true, false, -1, -1},  {14, true, false, -1, -1},
        {15, false, true, 16, 17},  {16, false, true, -1, 18},  {17, true, false, -1, -1},
        {18, true, false, -1, -1},  {19, false, true, -1, 21},  {20, false, true, -1, 22},
        {21, true, false, -1, -1},  {22, true, false, -1, -1},  {23, false, true, -1, 25},
        {24, false, true, -1, 26},  {25, true, false, -1, -1},  {26, true, false, -1, -1},
        {27, false, true, 28, 29},  {28, false, true, -1, 30},  {29, true, false, -1, -1},
        {30, true, false, -1, -1},  {-1, false, false, -1, -1}, {31, false, false, -1, -1},
    };
    // Each row is named by its kind, so a failure names the kind that broke the rule.
    for (const Row& row : rows)
        QTest::addRow("kind %d", row.kind) << row.kind << row.duplicate << row.copy << row.correction
                                           << row.duplicateKind;
}

void TestDocumentActions::kindRules()
{
    QFETCH(int, kind);
    QFETCH(bool, duplicate);
    QFETCH(bool, copy);
    QFETCH(int, correction);
    QFETCH(int, duplicateKind);
    QCOMPARE(MDocumentActions::isDuplicate(kind), duplicate);
    QCOMPARE(MDocumentActions::canCopy(kind), copy);
    // Exactly the documents and corrections carry a paid flag.
    QCOMPARE(MDocumentActions::isPayable(kind), copy);
    QCOMPARE(MDocumentActions::correctionKind(kind), correction);
    QCOMPARE(MDocumentActions::duplicateKind(kind), duplicateKind);
}

void TestDocumentActions::deleteRefusesReferencedDocuments_data()
{
    QTest::addColumn<QString>("reference");
    // Each row ties the document to another one in a different way; "alone" leaves it untied as
    // the negative case.
    QTest::newRow("corrected") << QStringLiteral("correction");
    QTest::newRow("duplicated") << QStringLiteral("duplicate");
    QTest::newRow("joined") << QStringLiteral("join");
    QTest::newRow("alone") << QString();
}

void TestDocumentActions::deleteRefusesReferencedDocuments()
{
    QFETCH(QString, reference);
    // The tested document is a kind 0 with number 1. other, a kind 19 with number 2, supplies the
    // join row in the "join" case.
    const int id = document(0, 0, 1);
    const int other = document(19, 0, 2);
    // A correction is a kind 2 child and a duplicate a kind 5 child, both with id_parent_invoice =
    // id. A join is an invoice_join row owned by other and pointing at id.
    if (reference == QLatin1String("correction"))
        document(2, id, 3);
    else if (reference == QLatin1String("duplicate"))
        document(5, id);
    else if (reference == QLatin1String("join"))
        QVERIFY(MTestDatabase::exec(
            QStringLiteral("INSERT INTO invoice_join (id_invoice, id_invoice_join) VALUES (%1, %2)").arg(other).arg(id)));
    // Any one of the three references is enough to refuse; with none, isReferenced is false.
    QCOMPARE(MDocumentDelete::isReferenced(id), !reference.isEmpty());
    // Referring to another document does not tie the referring one.
    QVERIFY(!MDocumentDelete::isReferenced(other));
}

void TestDocumentActions::deleteRemovesEveryRowOfTheDocument()
{
    // The deleted document is a kind 20, and kept gets the same own rows. An unchanged snapshot of
    // kept shows the delete filters each table by this document's id.
    const int id = document(20, 0, 1);
    const int kept = document(0, 0, 2);
    addOwnRows(id);
    addOwnRows(kept);
    const QString keptRows = rowsOf(kept);

    // A clean commit carries no reason text.
    const MSqlCommit removed = MDocumentDelete::remove(id);
    QVERIFY(removed.isClean());
    QVERIFY(removed.reason().isEmpty());
    QCOMPARE(rowsOf(id), QStringLiteral("invoice:0 invoice_correct_misc:0 invoice_product_misc:0 invoice_join:0 "
                                        "invoice_summary_vat:0"));
    QCOMPARE(rowsOf(kept), keptRows);
}

void TestDocumentActions::deleteFailingLateLeavesEverything()
{
    // The document's own rows make the snapshot hold a 1 in every table.
    const int id = document(0, 0, 1);
    addOwnRows(id);
    const QString before = rowsOf(id);
    // The last statement of the delete fails after the document row is already gone.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "CREATE TRIGGER fail_late BEFORE DELETE ON invoice_summary_vat BEGIN SELECT RAISE(ABORT, 'zablokowane'); END")));

    // NotStored means the whole delete was rolled back, including the invoice row removed before
    // the trigger fired. The trigger's message comes back in reason.
    const MSqlCommit removed = MDocumentDelete::remove(id);
    QCOMPARE(removed.outcome(), MSqlCommit::Outcome::NotStored);
    QVERIFY2(removed.reason().contains(QStringLiteral("zablokowane")), qPrintable(removed.reason()));
    QCOMPARE(rowsOf(id), before);
    // Pinning the snapshot to 1 in every table keeps the comparison above from passing on a
    // document that had no rows.
    QCOMPARE(before, QStringLiteral("invoice:1 invoice_correct_misc:1 invoice_product_misc:1 invoice_join:1 "
                                    "invoice_summary_vat:1"));
}

void TestDocumentActions::duplicateKinds_data()
{
    QTest::addColumn<int>("parentKind");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("listKind");
    // The pairs match the duplicateKind column in kindRules. listKind is 8 for the duplicates of
    // 11 and 12 (kinds 13 and 14) and 7 for all others; for example, parent 0 gives kind 5 and
    // list kind 7.
    const int map[][2] = {{0, 5},   {2, 6},   {3, 7},   {4, 8},   {9, 10},  {11, 13}, {12, 14}, {15, 17},
                          {16, 18}, {19, 21}, {20, 22}, {23, 25}, {24, 26}, {27, 29}, {28, 30}};
    for (const auto& pair : map)
        QTest::addRow("%d to %d", pair[0], pair[1]) << pair[0] << pair[1] << (pair[0] == 11 || pair[0] == 12 ? 8 : 7);
}

void TestDocumentActions::duplicateKinds()
{
    QFETCH(int, parentKind);
    QFETCH(int, kind);
    QFETCH(int, listKind);
    // The parent is numbered 4, so the duplicate, named by its parent, reads "FV 4/2024".
    const int parent = document(parentKind, 0, 4);
    const MInvoiceDuplicate::Result result =
        MInvoiceDuplicate::insert(parent, QDate(2024, 6, 7), QStringLiteral("Zgubiony\noryginał"));
    QVERIFY2(result.ok(), qPrintable(result.errorText));
    // The duplicate takes the given date as date_put and stores the zero date for date_sell and
    // date_pay. Its text keeps the newline, and it has index 0 and is neither paid nor cancelled.
    // rows() gives one string per row with the columns joined by "|".
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_kind, id_parent_invoice, date_put, date_sell, date_pay, "
                                                "additional, invoice_index, is_payed, is_cancelled FROM invoice "
                                                "WHERE id = %1").arg(result.id)),
             QStringList{QStringLiteral("%1|%2|2024-06-07 00:00:00|0000-00-00 00:00:00|0000-00-00 00:00:00|"
                                        "Zgubiony\noryginał|0|0|0").arg(kind).arg(parent)});
    QCOMPARE(result.kind, kind);
    QCOMPARE(MInvoiceDuplicate::listKind(kind), listKind);
    // Named by the document it duplicates.
    QCOMPARE(MDocumentActions::numberText(result.id), QStringLiteral("FV 4/2024"));
}

void TestDocumentActions::duplicateOfMissingParentWritesNothing()
{
    // Kind 1 has no duplicate kind, and proForma + 100 names no row. The loop checks both
    // refusals.
    const int proForma = document(1, 0, 1);
    const int before = MTestDatabase::count(QStringLiteral("invoice"));
    for (int parent : {proForma + 100, proForma}) {
        // A refusal differs from a failure: result.refused is set and errorText stays empty.
        // Nothing is written, so the invoice count does not change.
        const MInvoiceDuplicate::Result result = MInvoiceDuplicate::insert(parent, QDate(2024, 6, 7), QString());
        QVERIFY(!result.ok());
        QVERIFY(result.refused);
        QVERIFY(result.errorText.isEmpty());
    }
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), before);
}

void TestDocumentActions::duplicateUpdateKeepsItsKind()
{
    // The duplicate of a kind 2 is a kind 6, built directly with the parent link and the helper's
    // dates.
    const int parent = document(2, 0, 1);
    const int id = document(6, parent);
    MInvoiceDuplicate duplicate;
    QVERIFY(MInvoiceDuplicate::load(id, &duplicate));
    QCOMPARE(duplicate.kind, 6);
    QCOMPARE(duplicate.datePut, QDate(2024, 3, 5));

    // update rewrites only date_put and the text. date_sell stays at the helper's 2024-03-05, and
    // the kind and parent stay as they were.
    const MInvoiceDuplicate::Result result =
        MInvoiceDuplicate::update(id, duplicate.kind, QDate(2025, 1, 2), QStringLiteral("Druga uwaga"));
    QVERIFY2(result.ok(), qPrintable(result.errorText));
    QCOMPARE(result.id, id);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_kind, id_parent_invoice, date_put, date_sell, additional "
                                                "FROM invoice WHERE id = %1").arg(id)),
             QStringList{QStringLiteral("6|%1|2025-01-02 00:00:00|2024-03-05 00:00:00|Druga uwaga").arg(parent)});
}

void TestDocumentActions::duplicateUpdateOfMissingRowFails()
{
    MInvoiceDuplicate duplicate;
    // init emptied the invoice table, so id 77 has no row and load reports false.
    QVERIFY(!MInvoiceDuplicate::load(77, &duplicate));
    // Unlike a refused insert, a failed update reports an error text. The count of 0 shows update
    // does not insert the missing row.
    const MInvoiceDuplicate::Result result = MInvoiceDuplicate::update(77, 5, QDate(2025, 1, 2), QString());
    QVERIFY(!result.ok());
    QVERIFY(!result.errorText.isEmpty());
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 0);
}

void TestDocumentActions::paymentAgreement_data()
{
    // An empty date_payed field is stored as NULL. "missing" stands for an id with no row.
    QTest::addColumn<QStringList>("documents"); // "kind;is_payed;date_payed;is_cancelled" in id order
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("last");          // "payed|date|cancelled" of the last document

    // "last" is the state left after the final document in id order. For example, paid then unpaid
    // disagrees and leaves "0||0" from the unpaid one.
    QTest::newRow("same date") << QStringList{"0;1;2024-05-01;0", "3;1;2024-05-01;0", "27;1;2024-05-01;0"} << true
                               << "1|2024-05-01|0";
    QTest::newRow("paid and unpaid") << QStringList{"0;1;2024-05-01;0", "0;0;;0"} << false << "0||0";
    QTest::newRow("paid without a date") << QStringList{"0;1;;0", "2;1;;0"} << true << "1||0";
    QTest::newRow("other date") << QStringList{"0;1;2024-05-01;0", "0;1;2024-05-02;0"} << false
                                << "1|2024-05-02|0";
    // Both documents are cancelled, but is_payed differs (0 then 1), so they disagree. Only the
    // last one's values remain.
    QTest::newRow("cancelled") << QStringList{"0;0;;1", "9;1;;1"} << false << "1||1";
    QTest::newRow("all cancelled") << QStringList{"0;0;;1", "9;0;;1"} << true << "0||1";
    // The third compares with the duplicate's own (unpaid) values.
    QTest::newRow("duplicate between paid") << QStringList{"0;1;2024-05-01;0", "5;0;;0", "0;1;2024-05-01;0"}
                                            << false << "1|2024-05-01|0";
    // The duplicate's unpaid values do not break agreement with the paid document before it, yet
    // they become the state, giving "0||0". The row above shows the next document is then compared
    // with those values.
    QTest::newRow("duplicate after paid") << QStringList{"0;1;2024-05-01;0", "5;0;;0"} << true << "0||0";
    // An id with no row does not break agreement; the state keeps the first document's "0||0". An
    // empty list agrees with the default state.
    QTest::newRow("missing document") << QStringList{"0;0;;0", "missing"} << true << "0||0";
    QTest::newRow("none") << QStringList{} << true << "0||0";
}

void TestDocumentActions::paymentAgreement()
{
    QFETCH(QStringList, documents);
    QFETCH(bool, agree);
    QFETCH(QString, last);
    QList<int> ids;
    for (const QString& text : documents) {
        if (text == QLatin1String("missing")) {
            // 999 is expected to match no row, since init emptied the table.
            ids << 999;
            continue;
        }
        const QStringList parts = text.split(QLatin1Char(';'));
        // An empty date becomes the SQL keyword NULL; any other date is quoted as a string
        // literal.
        const QString date = parts.at(2).isEmpty() ? QStringLiteral("NULL") : "'" + parts.at(2) + "'";
        ids << document(parts.at(0).toInt(), 0, 0,
                        QStringLiteral("is_payed = %1, date_payed = %2, is_cancelled = %3")
                            .arg(parts.at(1), date, parts.at(3)));
    }
    // The dialog gets the documents in any order and works in id order.
    std::reverse(ids.begin(), ids.end());
    MPaymentControl::State state;
    QCOMPARE(MPaymentControl::agree(ids, &state), agree);
    // payed and cancelled print as 0 or 1, and an empty date prints as nothing between the bars,
    // as in "1||0".
    QCOMPARE(QStringLiteral("%1|%2|%3").arg(int(state.payed)).arg(state.datePayed).arg(int(state.cancelled)), last);
}

void TestDocumentActions::paymentWriteSkipsDuplicatesPaidFields()
{
    // invoice is a kind 0 and margin a kind 28. duplicate is a kind 5 of invoice with its own paid
    // flag and a 2020-01-01 date, so leaving its fields untouched shows up in the rows.
    const int invoice = document(0, 0, 1, QStringLiteral("is_payed = 0"));
    const int margin = document(28, 0, 2, QStringLiteral("is_payed = 1"));
    const int duplicate = document(5, invoice, 0, QStringLiteral("is_payed = 1, date_payed = '2020-01-01'"));
    const QList<int> ids{duplicate, margin, invoice};
    const QString read = QStringLiteral("SELECT id, is_payed, IFNULL(date_payed, 'NULL'), is_cancelled FROM invoice "
                                        "ORDER BY id");

    MPaymentControl::Choice choice;
    choice.payed = true;
    choice.withDate = true;
    choice.datePayed = QDate(2024, 7, 8);
    // withDate stores the chosen date with the paid flag. The duplicate keeps its 2020-01-01 row
    // even though it is listed first in ids.
    QVERIFY(MPaymentControl::write(ids, choice).isClean());
    // The extra parentheses keep the commas inside the braces from splitting the QCOMPARE macro's
    // arguments.
    QCOMPARE(MTestDatabase::rows(read),
             (QStringList{QStringLiteral("%1|1|2024-07-08|0").arg(invoice), QStringLiteral("%1|1|2024-07-08|0").arg(margin),
                          QStringLiteral("%1|1|2020-01-01|0").arg(duplicate)}));

    // A date is kept only for a paid choice; the cancel flag goes to every document.
    choice.payed = false;
    // With payed false, date_payed becomes NULL on both non-duplicates. The duplicate keeps its
    // paid flag and date but still takes is_cancelled = 1.
    choice.cancelled = true;
    QVERIFY(MPaymentControl::write(ids, choice).isClean());
    QCOMPARE(MTestDatabase::rows(read),
             (QStringList{QStringLiteral("%1|0|NULL|1").arg(invoice), QStringLiteral("%1|0|NULL|1").arg(margin),
                          QStringLiteral("%1|1|2020-01-01|1").arg(duplicate)}));
}

void TestDocumentActions::paymentWriteFailingLeavesEverything()
{
    const int first = document(0, 0, 1);
    const int second = document(0, 0, 2);
    // The trigger fires only for the second id, so the first document's update has already run
    // when the write aborts. The unchanged rows then show that update was rolled back too.
    QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER fail_late BEFORE UPDATE OF is_payed ON invoice "
                                               "WHEN NEW.id = %1 BEGIN SELECT RAISE(ABORT, 'zablokowane'); END")
                                    .arg(second)));
    const QString read = QStringLiteral("SELECT id, is_payed, is_cancelled FROM invoice ORDER BY id");
    const QStringList before = MTestDatabase::rows(read);

    MPaymentControl::Choice choice;
    choice.payed = true;
    choice.cancelled = true;
    // Both flags are set so the write changes is_payed and reaches the trigger.
    const MSqlCommit written = MPaymentControl::write({first, second}, choice);
    QCOMPARE(written.outcome(), MSqlCommit::Outcome::NotStored);
    QVERIFY2(written.reason().contains(QStringLiteral("zablokowane")), qPrintable(written.reason()));
    QCOMPARE(MTestDatabase::rows(read), before);
}

void TestDocumentActions::errorRunStoresFindingsInIdOrder()
{
    // first and clean get numbers 7 and 8. duplicate, a kind 5 of first, has no number of its own
    // and is named by its parent's "FV 7/2024".
    const int first = document(0, 0, 7);
    const int clean = document(0, 0, 8);
    const int duplicate = document(5, first);
    // QMap keeps its keys in id order, so the insertion order here does not decide the stored
    // order. clean's empty text means no finding for it and no row.
    QMap<int, QString> findings;
    findings.insert(duplicate, QStringLiteral("Brak numeru rachunku"));
    findings.insert(clean, QString());
    findings.insert(first, QStringLiteral("Brak NIP sprzedawcy"));

    // Every stored row takes the new run number in its id column. invoice_index_string holds the
    // kind name followed by the isolated number.
    const int run = MInvoiceErrorRun::store(findings);
    QVERIFY(run > 0);
    // One number, two documents: the kind tells them apart.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, id_invoice, invoice_index_string, error_content "
                                                "FROM __invoice_error")),
             (QStringList{QStringLiteral("%1|%2|%3|Brak NIP sprzedawcy")
                              .arg(run)
                              .arg(first)
                              .arg(named("Faktura VAT", "FV 7/2024")),
                          QStringLiteral("%1|%2|%3|Brak numeru rachunku")
                              .arg(run)
                              .arg(duplicate)
                              .arg(named("Faktura VAT (Duplikat)", "FV 7/2024"))}));
    // Each check makes a new run.
    QVERIFY(MInvoiceErrorRun::store(findings) > run);
}

void TestDocumentActions::errorRunWithoutFindingsStoresNothing()
{
    const int id = document(0, 0, 1);
    // Neither call stores a run; with only empty findings, or none, store returns 0 and no run
    // number is taken.
    QCOMPARE(MInvoiceErrorRun::store({{id, QString()}}), 0);
    QCOMPARE(MInvoiceErrorRun::store({}), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_error_id")), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_error")), 0);
}

void TestDocumentActions::documentNamedByKindAndNumber_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("named");

    // U+202E is the right-to-left override. The expected text keeps it inside the isolates that
    // wrap the number, so it cannot reverse the kind name before it.
    const QChar rightToLeft(0x202e);
    // The document is numbered 3, so [nr] becomes 3 and [rrrr] becomes 2024. [mm] comes from the
    // helper's March dates and gives "03".
    QTest::newRow("VAT invoice") << 0 << "FV [nr]/[rrrr]" << named("Faktura VAT", "FV 3/2024");
    QTest::newRow("bill") << 9 << "R [nr]" << named("Rachunek", "R 3");
    QTest::newRow("margin correction") << 28 << "[nr]/[mm]" << named("Faktura korygująca VAT marża", "3/03");
    QTest::newRow("duplicate of an RR invoice, by the parent's number")
        << 13 << "RR [nr]" << named("Faktura VAT RR (Duplikat)", "RR 2");
    // A mark that turns the text's direction stays inside the number.
    QTest::newRow("direction mark in the pattern")
        << 0 << QString(rightToLeft + QStringLiteral("FV [nr]"))
        << named("Faktura VAT", QString(rightToLeft + QStringLiteral("FV 3")));
    // Seventy x's plus "3" make 71 characters; the number is cut to 63 x's followed by U+2026, the
    // ellipsis.
    QTest::newRow("long number cut short")
        << 0 << QString(QString(70, QLatin1Char('x')) + QStringLiteral("[nr]"))
        << named("Faktura VAT", QString(QString(63, QLatin1Char('x')) + QChar(0x2026)));
    // An empty pattern gives no number, and the name is just the kind without isolates.
    QTest::newRow("no number") << 0 << "" << QStringLiteral("Faktura VAT");
}

void TestDocumentActions::documentNamedByKindAndNumber()
{
    QFETCH(int, kind);
    QFETCH(QString, pattern);
    QFETCH(QString, named);
    QSqlQuery seller;
    // The pattern is bound rather than spliced into the statement, so quotes and direction marks
    // reach the column unchanged.
    seller.prepare(QStringLiteral("UPDATE invoice_seller SET invoice_index_format_text = :pattern WHERE id = 1"));
    seller.bindValue(QStringLiteral(":pattern"), pattern);
    QVERIFY(seller.exec());
    // For kind 13 the parent is a kind 11 numbered 2. The duplicate itself has index 0 and no
    // seller, so its "RR 2" can only come from the parent.
    const int parent = document(kind == 13 ? 11 : 0, 0, 2);
    const int id = kind == 13 ? document(kind, parent) : document(kind, 0, 3);
    // For a single document, documentsText gives the same text as kindNumberText, with no count
    // before it.
    QCOMPARE(MDocumentActions::kindNumberText(id), named);
    QCOMPARE(MDocumentActions::documentsText({id}), named);
}

void TestDocumentActions::documentsNamedByCountAndFirstThree_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("named");
    // Documents 1 to 3 are the first three ids, so only their names are listed; from four
    // documents on, ", …" follows them.
    const QString two = named("Faktura VAT", "FV 1/2024") + QStringLiteral(", ") + named("Faktura VAT", "FV 2/2024");
    const QString three = two + QStringLiteral(", ") + named("Faktura VAT", "FV 3/2024");
    const QString more = three + QStringLiteral(", …");
    // No documents give an empty text rather than "0 dokumentów".
    QTest::newRow("none") << 0 << QString();
    // The count word follows Polish plural forms: "dokumenty" when the last digit is 2 to 4,
    // except 12 to 14, and "dokumentów" otherwise. So 22 and 124 take "dokumenty", while 12, 14,
    // 21 and 112 take "dokumentów".
    QTest::newRow("2") << 2 << QString(QStringLiteral("2 dokumenty: ") + two);
    QTest::newRow("3") << 3 << QString(QStringLiteral("3 dokumenty: ") + three);
    QTest::newRow("4") << 4 << QString(QStringLiteral("4 dokumenty: ") + more);
    QTest::newRow("5") << 5 << QString(QStringLiteral("5 dokumentów: ") + more);
    QTest::newRow("12") << 12 << QString(QStringLiteral("12 dokumentów: ") + more);
    QTest::newRow("14") << 14 << QString(QStringLiteral("14 dokumentów: ") + more);
    QTest::newRow("21") << 21 << QString(QStringLiteral("21 dokumentów: ") + more);
    QTest::newRow("22") << 22 << QString(QStringLiteral("22 dokumenty: ") + more);
    QTest::newRow("112") << 112 << QString(QStringLiteral("112 dokumentów: ") + more);
    QTest::newRow("124") << 124 << QString(QStringLiteral("124 dokumenty: ") + more);
}

void TestDocumentActions::documentsNamedByCountAndFirstThree()
{
    QFETCH(int, count);
    QFETCH(QString, named);
    QList<int> ids;
    // Each document is a kind 0 with number index, so ids[0..2] are named "FV 1/2024" to "FV
    // 3/2024".
    for (int index = 1; index <= count; ++index)
        ids << document(0, 0, index);
    QCOMPARE(MDocumentActions::documentsText(ids), named);
}

INVOICE_TEST_MAIN(TestDocumentActions)
#include "tst_documentactions.moc"
