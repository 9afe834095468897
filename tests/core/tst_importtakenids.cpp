/*
 * Checks how an SQL file is imported into a database that already holds data: file rows whose ids
 * the database already uses are brought over under new ids with their links, and one question is
 * asked before anything is committed. Each test starts from a database that init builds in the
 * test folder and that cleanup clears afterwards. MMessageBox stands in for the user: a test sets
 * the next answer before the import and reads the boxes shown afterwards with takeShown. The
 * helpers write the converter's file as a list of statements and read ids, rows, counts and file
 * hashes back through MTestDatabase.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestImportFolder.h"
#include "core/MSqlImport.h"
#include "data/program/MDbOpening.h"
#include "data/documents/MDataRepair.h"
#include "views/MMessageBox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QtTest>

// The one question an import asks before it is committed: rows of the file
// whose ids other data hold, brought over under new ids with their links,
// and the settings a file adds or changes.
class TestImportTakenIds : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oldRecordsArriveUnderNewIdsWithTheirLinks();
    void refusedImportLeavesTheDatabaseAsItWas();
    void sameFileTwiceIntoAnEmptyDatabaseAddsNothing();
    void settingsAreAskedFirst_data();
    void settingsAreAskedFirst();

private:
    // The user's first week: documents 1-8 (the third a bill) with their
    // lines, parties, products and closing text, repaired as after a save.
    void storeWeekOfWork();
    // Every import reads its file and is given the test folder's path as its second argument.
    MSqlImport::Report import(const QString& path) { return MSqlImport::importFile(path, m_folder.path()); }

    // The folder holds the database and each file a test writes; init rebuilds it for every test
    // and cleanup empties it.
    MTestImportFolder m_folder;
};

namespace {

// The tables of the converter's file and of the user's week, with the user's ids.
const QStringList userTables{"buyer",          "seller",          "product",          "end_text",
                             "invoice",        "invoice_buyer",   "invoice_seller",   "invoice_end_text",
                             "invoice_product", "invoice_product_misc", "invoice_correct_misc"};

// Two quoted values in one text, so a single placeholder fills both time_create and time_modify.
const QString oldStamp = QStringLiteral("'2009-02-03 10:11:12', '2009-02-04 08:00:00'");

// QString::arg replaces the lowest remaining placeholder, so the table goes into %1 and the id
// into %2, and the three-argument call fills %3 to %5. Province 7 and country 1 are dictionary
// ids, which the import keeps as they are.
QString party(const char* table, int id, const QString& firm, const QString& city)
{
    return QStringLiteral("INSERT INTO %1 (id, id_province, id_country, time_create, time_modify, firm, city) "
                          "VALUES (%2, 7, 1, %3, '%4', '%5');")
        .arg(QLatin1String(table))
        .arg(id)
        .arg(oldStamp, firm, city);
}

// The buyer fills both id_buyer and id_buyer_base, and invoice_index repeats the id. A parent of 0
// joins no document, which the first test reads back as '-'. For example, document(2, 2, 1, 1,
// ...) is the file's document whose parent is document 1.
QString document(int id, int kind, int parent, int buyer, const QString& place)
{
    return QStringLiteral("INSERT INTO invoice (id, id_seller, id_seller_base, id_buyer, id_buyer_base, id_pay_form, "
                          "id_end_text, invoice_index, invoice_kind, id_parent_invoice, time_create, time_modify, "
                          "date_put, date_sell, date_pay, place_put, payed, global_netto, global_brutto) VALUES "
                          "(%1, 1, 1, %2, %2, 1, 1, %1, %3, %4, %5, '2009-02-03 00:00:00', '2009-02-03 00:00:00', "
                          "'2009-02-17 00:00:00', '%6', 0, 0, 0);")
        .arg(id)
        .arg(buyer)
        .arg(kind)
        .arg(parent)
        .arg(oldStamp, place);
}

// The price goes in unquoted and is read as a number. The stamp fills two columns, so the ten
// columns get ten values.
QString product(const char* table, int id, const QString& name, const QString& price)
{
    return QStringLiteral("INSERT INTO %1 (id, netto_price, vat, vat_text, time_create, time_modify, name, code, "
                          "unit, additional) VALUES (%2, %3, 22, '22%', %4, '%5', '', 'szt.', '');")
        .arg(QLatin1String(table))
        .arg(id)
        .arg(price, oldStamp, name);
}

// The amount goes in unquoted, so "-2" is stored as a negative number.
QString line(int id, int invoice, int productId, const QString& amount)
{
    return QStringLiteral("INSERT INTO invoice_product_misc (id, id_invoice, id_product, amount, reduct) "
                          "VALUES (%1, %2, %3, %4, 0);")
        .arg(id)
        .arg(invoice)
        .arg(productId)
        .arg(amount);
}

// What the converter writes for an old folder: plain INSERTs, table after
// table in the order of their names, every row with its own id. Its buyer 3
// is the user's buyer 3, row for row.
QStringList converterFile()
{
    // There are 23 statements and each writes one row, which the third test relies on. Buyer 3 has
    // the same columns and stamp as the user's buyer 3, so it matches that row and is not moved.
    return {
        party("buyer", 1, "Stary Odbiorca Jeden", "Radom"),
        party("buyer", 2, "Stary Odbiorca Dwa", "Kielce"),
        "INSERT INTO buyer (id, firm, city, time_create, time_modify) VALUES (3, 'Wspólny Odbiorca', 'Opole', "
        "'2024-03-04 09:00:00', '2024-03-04 09:00:00');",
        "INSERT INTO end_text (id, time_create, time_modify, content) VALUES (1, " + oldStamp + ", 'Stara stopka');",
        document(1, 0, 0, 1, "Radom faktura"),
        document(2, 2, 1, 1, "Radom korekta"),
        document(12, 0, 0, 2, "Kielce faktura"),
        party("invoice_buyer", 1, "Stary Odbiorca Jeden", "Radom"),
        party("invoice_buyer", 2, "Stary Odbiorca Dwa", "Kielce"),
        "INSERT INTO invoice_correct_misc (id, id_invoice, correct_reason) VALUES (1, 2, 'Błędna cena');",
        "INSERT INTO invoice_end_text (id, time_create, time_modify, content) VALUES (1, " + oldStamp
            + ", 'Stara stopka');",
        product("invoice_product", 1, "Stara śruba", "1.50"),
        product("invoice_product", 2, "Stara nakrętka", "0.40"),
        product("invoice_product", 9, "Stary klucz", "25.00"),
        line(1, 1, 1, "10"),
        line(2, 1, 2, "5"),
        line(3, 2, 1, "-2"),
        line(9, 12, 1, "4"),
        line(12, 12, 9, "1"),
        party("invoice_seller", 1, "Stara Firma", "Radom"),
        product("product", 1, "Stara śruba", "1.50"),
        product("product", 2, "Stara nakrętka", "0.40"),
        party("seller", 1, "Stara Firma", "Radom"),
    };
}

// The hash covers every byte of the file, so an unchanged hash means the import wrote nothing to
// the database file.
QByteArray fileMd5(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
                                          : QByteArray();
}

// The highest id of each table the file writes.
QHash<QString, qint64> lastIds()
{
    // coalesce turns an empty table's NULL maximum into 0, so rowsUpTo then selects no rows for
    // that table.
    QHash<QString, qint64> ids;
    for (const QString& table : userTables)
        ids.insert(table, MTestDatabase::value("SELECT coalesce(max(id), 0) FROM " + table).toLongLong());
    return ids;
}

// The rows of every table the file writes up to the given ids.
QStringList rowsUpTo(const QHash<QString, qint64>& ids)
{
    // Each table's name goes before its rows, so a row that moved to another table changes the
    // list. Stopping at the user's last ids leaves out the rows the import adds above them.
    QStringList rows;
    for (const QString& table : userTables)
        rows << table + ':'
             << MTestDatabase::rows(QStringLiteral("SELECT * FROM %1 WHERE id <= %2 ORDER BY id")
                                        .arg(table)
                                        .arg(ids.value(table)));
    return rows;
}

// This is the total number of rows over the file's tables.
int rowCount()
{
    int count = 0;
    for (const QString& table : userTables)
        count += MTestDatabase::count(table);
    return count;
}

} // namespace

// Boxes recorded by earlier tests are dropped, so each test's takeShown sees only the boxes its
// own imports showed.
void TestImportTakenIds::init()
{
    QVERIFY(m_folder.buildDatabase());
    MMessageBox::takeShown();
}

void TestImportTakenIds::cleanup()
{
    QVERIFY(m_folder.clear());
}

void TestImportTakenIds::storeWeekOfWork()
{
    // This is the same stamp as the file's buyer 3, so that row is equal to the user's buyer 3 in
    // every column.
    const QString stamp = QStringLiteral("'2024-03-04 09:00:00', '2024-03-04 09:00:00'");
    QStringList statements{
        "INSERT INTO buyer (id, firm, city, time_create, time_modify) VALUES (1, 'Nowy Klient', 'Łódź', " + stamp + ")",
        "INSERT INTO buyer (id, firm, city, time_create, time_modify) VALUES (2, 'Drugi Klient', 'Gdynia', " + stamp
            + ")",
        "INSERT INTO buyer (id, firm, city, time_create, time_modify) VALUES (3, 'Wspólny Odbiorca', 'Opole', " + stamp
            + ")",
        "INSERT INTO seller (id, firm, city, time_create, time_modify) VALUES (1, 'Nowa Firma', 'Łódź', " + stamp + ")",
        "INSERT INTO invoice_seller (id, firm, city, time_create, time_modify) VALUES (1, 'Nowa Firma', 'Łódź', "
            + stamp + ")",
        "INSERT INTO end_text (id, content, time_create, time_modify) VALUES (1, 'Nowa stopka', " + stamp + ")",
        "INSERT INTO invoice_end_text (id, content, time_create, time_modify) VALUES (1, 'Nowa stopka', " + stamp + ")",
    };
    for (int id = 1; id <= 2; ++id)
        statements << QStringLiteral("INSERT INTO product (id, name, unit, netto_price, vat, vat_text, time_create, "
                                     "time_modify) VALUES (%1, 'Usługa %1', 'godz.', 100, 23, '23%', %2)")
                          .arg(id)
                          .arg(stamp);
    // The document buyers are copies of buyers 1 to 3.
    for (int id = 1; id <= 3; ++id)
        statements << QStringLiteral("INSERT INTO invoice_buyer (id, firm, city, time_create, time_modify) "
                                     "SELECT id, firm, city, time_create, time_modify FROM buyer WHERE id = %1")
                          .arg(id);
    for (int id = 1; id <= 4; ++id)
        statements << QStringLiteral("INSERT INTO invoice_product (id, name, unit, netto_price, vat, vat_text, "
                                     "time_create, time_modify) VALUES (%1, 'Usługa %1', 'godz.', 100, 23, '23%', %2)")
                          .arg(id)
                          .arg(stamp);
    // Document 3 is a bill; every document has one line.
    for (int id = 1; id <= 8; ++id) {
        // Buyers go 1, 2, 3, 1, 2, 3, 1, 2 over documents 1 to 8.
        const int buyer = 1 + (id - 1) % 3;
        // The index is id for ids 1 and 2, 1 for the bill (kind 9), and id - 1 above 3. So
        // document 8 gets index 7 and the dates '2024-03-07' and '2024-03-17'. The index stays a
        // single digit, which keeps these dates valid.
        statements << QStringLiteral("INSERT INTO invoice (id, id_seller, id_seller_base, id_buyer, id_buyer_base, "
                                     "id_pay_form, id_end_text, invoice_index, invoice_kind, date_put, date_sell, "
                                     "date_pay, place_put, time_create, time_modify) VALUES (%1, 1, 1, %2, %2, 1, 1, "
                                     "%3, %4, '2024-03-0%3 00:00:00', '2024-03-0%3 00:00:00', "
                                     "'2024-03-1%3 00:00:00', 'Łódź', %5)")
                          .arg(id)
                          .arg(buyer)
                          .arg(id == 3 ? 1 : id - (id > 3 ? 1 : 0))
                          .arg(id == 3 ? 9 : 0)
                          .arg(stamp);
        // Each document's single line has the same id as the document, and its product ids cycle
        // 1, 2, 3, 4, 1, 2, 3, 4.
        statements << QStringLiteral("INSERT INTO invoice_product_misc (id, id_invoice, id_product, amount) "
                                     "VALUES (%1, %1, %2, 1)")
                          .arg(id)
                          .arg(1 + (id - 1) % 4);
    }
    for (const QString& statement : statements)
        QVERIFY(MTestDatabase::exec(statement));
    // The repair is passed the schema version as major * 1000 + minor; for example, major 2 and
    // minor 5 give 2005. The test stops with the repair's first error if the repair fails.
    const MDataRepair::Result repair =
        MDataRepair::run(MDbOpening::dbNumMajor() * 1000 + MDbOpening::dbNumMinor(), m_folder.path());
    QVERIFY2(repair.ok(), qPrintable(repair.firstError));
}

// After "Tak" the user's records stay as they were, and every old record
// arrives under a new id with the links it had in the file: an old line
// belongs to its old document, the old correction reason to the old
// correction, never to the user's document that holds the old id.
void TestImportTakenIds::oldRecordsArriveUnderNewIdsWithTheirLinks()
{
    storeWeekOfWork();
    // Taken before the import: the user's highest id in each table bounds the rows that must not
    // change.
    const QHash<QString, qint64> users = lastIds();
    const QStringList before = rowsUpTo(users);
    MMessageBox::setNextAnswer(QMessageBox::Yes);

    const MSqlImport::Report report = import(m_folder.writeLines(converterFile()));
    // The report box follows the question, which makes two boxes.
    MSqlImport::showReport(nullptr, report);

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 2);
    const QString question = shown.first().text;
    QCOMPARE(shown.first().icon, QMessageBox::Question);
    QVERIFY2(question.contains(QStringLiteral("Identyfikatory tych wierszy pliku zajmują w bazie inne dane")),
             qPrintable(question));
    for (const char* moved : {"<br>buyer: 1 → \\d+, 2 → \\d+<", "<br>invoice: 1 → \\d+, 2 → \\d+<",
                              "<br>invoice_product_misc: 1 → \\d+, 2 → \\d+, 3 → \\d+<", "<br>seller: 1 → \\d+<"})
        QVERIFY2(question.contains(QRegularExpression(QString::fromUtf8(moved))), qPrintable(question));
    // The file has no _options statements, so the question does not mention settings.
    QVERIFY2(!question.contains(QStringLiteral("ustawienia")), qPrintable(question));
    QVERIFY2(report.ok(), qPrintable(report.message()));
    // Counted by hand in the file: 17 rows whose ids the user's records hold, one the user's own buyer 3.
    QCOMPARE(report.movedRows, 17);
    QCOMPARE(report.sameRows, 1);
    QVERIFY2(shown.last().text.contains(QStringLiteral("Pominięte polecenia, których dane już są w bazie: 1.")),
             qPrintable(shown.last().text));
    QVERIFY2(shown.last().text.contains(QStringLiteral("zapisane pod nowymi identyfikatorami: 17.")),
             qPrintable(shown.last().text));

    QCOMPARE(rowsUpTo(users), before);
    // There are five buyers: the user's three and the file's two others, with the shared buyer 3
    // stored once.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT firm FROM buyer ORDER BY firm")),
             (QStringList{"Drugi Klient", "Nowy Klient", "Stary Odbiorca Dwa", "Stary Odbiorca Jeden",
                          "Wspólny Odbiorca"}));
    // The user's documents end at 8, so only the file's three documents are selected. The
    // correction's parent resolves to the new id of the Radom invoice, not to the user's document
    // that kept id 1.
    QCOMPARE(MTestDatabase::rows(QStringLiteral(
                 "SELECT i.place_put, b.firm, ib.firm, s.firm, si.firm, e.content, coalesce(p.place_put, '-') "
                 "FROM invoice i JOIN buyer b ON b.id = i.id_buyer_base JOIN invoice_buyer ib ON ib.id = i.id_buyer "
                 "JOIN seller s ON s.id = i.id_seller_base JOIN invoice_seller si ON si.id = i.id_seller "
                 "JOIN invoice_end_text e ON e.id = i.id_end_text LEFT JOIN invoice p ON p.id = i.id_parent_invoice "
                 "WHERE i.id > 8 ORDER BY i.place_put")),
             (QStringList{
                 "Kielce faktura|Stary Odbiorca Dwa|Stary Odbiorca Dwa|Stara Firma|Stara Firma|Stara stopka|-",
                 "Radom faktura|Stary Odbiorca Jeden|Stary Odbiorca Jeden|Stara Firma|Stara Firma|Stara stopka|-",
                 "Radom korekta|Stary Odbiorca Jeden|Stary Odbiorca Jeden|Stara Firma|Stara Firma|Stara stopka|"
                 "Radom faktura"}));
    QCOMPARE(MTestDatabase::rows(QStringLiteral(
                 "SELECT i.place_put, p.name, printf('%g', m.amount) FROM invoice_product_misc m "
                 "JOIN invoice i ON i.id = m.id_invoice JOIN invoice_product p ON p.id = m.id_product "
                 "WHERE i.id > 8 ORDER BY i.place_put, p.name")),
             (QStringList{"Kielce faktura|Stara śruba|4", "Kielce faktura|Stary klucz|1",
                          "Radom faktura|Stara nakrętka|5", "Radom faktura|Stara śruba|10",
                          "Radom korekta|Stara śruba|-2"}));
    // The one correction reason is the old correction's; the user's bill has none.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT i.place_put, c.correct_reason FROM invoice_correct_misc c "
                                                "JOIN invoice i ON i.id = c.id_invoice")),
             QStringList{"Radom korekta|Błędna cena"});
    // The user's two products and the file's two are all kept; the names differ, so none matched.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT name FROM product ORDER BY name")),
             (QStringList{"Stara nakrętka", "Stara śruba", "Usługa 1", "Usługa 2"}));
}

void TestImportTakenIds::refusedImportLeavesTheDatabaseAsItWas()
{
    storeWeekOfWork();
    // This is the file behind the default connection that the import writes to.
    const QString database = QSqlDatabase::database().databaseName();
    const QByteArray before = fileMd5(database);
    MMessageBox::setNextAnswer(QMessageBox::No);

    const MSqlImport::Report report = import(m_folder.writeLines(converterFile()));

    // The "Nie" answer ends the import before commit.
    QVERIFY(report.run.declined);
    QVERIFY(!report.run.committed);
    QCOMPARE(fileMd5(database), before);
    // Only the question was shown, since the test does not call showReport.
    QCOMPARE(MMessageBox::takeShown().size(), 1);
    // SQLite refuses BEGIN while a transaction is open, so a BEGIN that succeeds shows the refused
    // import left none behind.
    QVERIFY(MTestDatabase::exec(QStringLiteral("BEGIN")));
    QVERIFY(MTestDatabase::exec(QStringLiteral("ROLLBACK")));
}

// The same converter file imported again finds every row already there,
// as the repair after the first import left it: nothing is asked or added.
void TestImportTakenIds::sameFileTwiceIntoAnEmptyDatabaseAddsNothing()
{
    // The database is empty, so no id is taken and the first import moves nothing.
    const QString path = m_folder.writeLines(converterFile());
    const MSqlImport::Report first = import(path);
    QVERIFY2(first.ok(), qPrintable(first.message()));
    QCOMPARE(first.movedRows, 0);
    const QStringList tables = MTestDatabase::tableRows(userTables);
    const int rows = rowCount();
    // Each of the 23 statements wrote exactly one row.
    QCOMPARE(rows, converterFile().size());

    const MSqlImport::Report second = import(path);

    QVERIFY2(second.ok(), qPrintable(second.message()));
    // The init call cleared the box list, so an empty list means neither import showed a box.
    QCOMPARE(MMessageBox::takeShown().size(), 0);
    QCOMPARE(second.movedRows, 0);
    // On the second import, each statement either failed as a repeat or found an equal row already
    // stored, so the two counts add up to the number of statements.
    QCOMPARE(second.run.repeatFailures + second.sameRows, converterFile().size());
    QCOMPARE(MTestDatabase::tableRows(userTables), tables);
}

// The columns are: the stored server before the import (empty for none), the file's settings
// statements, the text the question must contain, and the value stored after "Tak".
void TestImportTakenIds::settingsAreAskedFirst_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("afterYes");

    QTest::newRow("a new mail server")
        << QString() << QStringList{"INSERT INTO _options (id, content) VALUES ('EMAIL_SMTP_SERVER', 'smtp.obcy.pl');"}
        << "EMAIL_SMTP_SERVER = „smtp.obcy.pl” (nowe)"
        << "smtp.obcy.pl";
    QTest::newRow("a server changed")
        << "smtp.moj.pl"
        << QStringList{"UPDATE _options SET content = 'smtp.obcy.pl' WHERE id = 'EMAIL_SMTP_SERVER';"}
        << "EMAIL_SMTP_SERVER = „smtp.obcy.pl” (było: „smtp.moj.pl”)"
        << "smtp.obcy.pl";
    // In the question the markup is escaped and the line break is shown as a space, while after
    // "Tak" the value is stored exactly as the file gives it.
    QTest::newRow("a value with markup and a line break")
        << QString()
        << QStringList{"INSERT INTO _options (id, content) VALUES ('EMAIL_SMTP_SERVER', '<b>zly</b>' || char(10) || "
                       "'x');"}
        << "EMAIL_SMTP_SERVER = „&lt;b&gt;zly&lt;/b&gt; x” (nowe)"
        << "<b>zly</b>\nx";
}

// Settings are no data: a file that adds or changes any is asked about,
// each key named with its value, and "Nie" keeps every setting and every
// row of the file out.
void TestImportTakenIds::settingsAreAskedFirst()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, statements);
    QFETCH(QString, told);
    QFETCH(QString, afterYes);

    // An empty value means no EMAIL_SMTP_SERVER row exists before the import.
    if (!stored.isEmpty())
        MTestDatabase::insert(QStringLiteral("_options"), {{"id", "EMAIL_SMTP_SERVER"}, {"content", stored}});
    // Buyer 5 is added to every file, so the answer must also decide whether ordinary rows arrive.
    const QString path =
        m_folder.writeLines(statements + QStringList{"INSERT INTO buyer (id, firm, time_create, time_modify) VALUES "
                                           "(5, 'Piąta', '2010-05-01', '2010-05-01');"});
    const QString before = MTestDatabase::storedOption(QStringLiteral("EMAIL_SMTP_SERVER"));

    // "Nie" comes first and must change nothing, so the following "Tak" imports the same file into
    // the same database and is asked the same question.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        MMessageBox::setNextAnswer(answer);
        import(path);
        const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
        // The test shows no report, so the only box is the settings question.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.contains(QStringLiteral("Import dodaje lub zmienia ustawienia programu:<br>") + told),
                 qPrintable(shown.first().text));
        QCOMPARE(MTestDatabase::storedOption(QStringLiteral("EMAIL_SMTP_SERVER")),
                 answer == QMessageBox::No ? before : afterYes);
        // No buyer after "Nie" shows the whole file was kept out, not just the setting.
        QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), answer == QMessageBox::No ? 0 : 1);
    }
}

INVOICE_TEST_MAIN(TestImportTakenIds)
#include "tst_importtakenids.moc"
