#include "MTestDataEnvironment.h"
#include "MTestDatabase.h"
#include "data/import/MImportKeys.h"

#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The rows an import brings over under new ids and the links that follow
// them are listed by hand beside the schema: a column added later that holds
// the id of a moved row would keep the old id without any failure. Read
// against a database made by the schema script, every id_ column is either
// such a link or a reference to a dictionary whose rows keep their ids.
class TestImportKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyIdColumnIsFollowedOrADictionary();
    void listsNameTheSchema();

private:
    // "table.column" of every id_ column of the main schema's own tables.
    static QStringList idColumns();

    QTemporaryDir m_dir;
};

namespace {

// The dictionaries whose rows an import never moves, by the columns that
// refer to them; no table for the values that refer to none.
const QList<QPair<const char*, const char*>> dictionaries {
    {"id_province", "province"},
    {"id_country", "country"},
    {"id_kind", nullptr}, // the older generation's seller kind, written by the legacy import
    {"id_invoice_index_format", "invoice_index_format"},
    {"id_currency", "currency"},
    {"id_currency_from", "currency"},
    {"id_currency_to", "currency"},
    {"id_pay_form", "pay_form"},
    {"id_pay_form_part", "pay_form"},
    {"id_vat", "vat"},
    {"id_md5", nullptr}, // a fingerprint text
};

QString linkName(const MImportKeys::Link& link)
{
    return QLatin1String(link.table) + QLatin1Char('.') + QLatin1String(link.column);
}

} // namespace

void TestImportKeys::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(MTestDatabase::build(m_dir.filePath(QStringLiteral("Invoice.db3"))));
}

void TestImportKeys::cleanupTestCase()
{
    MTestDatabase::close();
}

QStringList TestImportKeys::idColumns()
{
    // The working and scratch tables ("__...") hold copies the import never writes.
    return MTestDatabase::rows(QStringLiteral(
        "SELECT t.name || '.' || c.name FROM main.sqlite_master t, pragma_table_info(t.name, 'main') c "
        "WHERE t.type = 'table' AND substr(t.name, 1, 2) <> '__' AND t.name NOT LIKE 'sqlite%' "
        "AND substr(c.name, 1, 3) = 'id_' ORDER BY 1"));
}

void TestImportKeys::everyIdColumnIsFollowedOrADictionary()
{
    QSet<QString> followed;
    for (const MImportKeys::Link& link : MImportKeys::followedLinks())
        followed.insert(linkName(link));
    QSet<QString> dictionaryColumns;
    for (const auto& dictionary : dictionaries)
        dictionaryColumns.insert(QLatin1String(dictionary.first));

    const QStringList columns = idColumns();
    QStringList unknown;
    for (const QString& column : columns) {
        if (!followed.contains(column) && !dictionaryColumns.contains(column.section(QLatin1Char('.'), 1)))
            unknown << column;
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("neither a link the import follows nor a dictionary: ")
                                           + unknown.join(QStringLiteral(", "))));
    // Each followed link is one of the columns read: the reading saw the whole schema.
    QSet<QString> read(columns.cbegin(), columns.cend());
    for (const QString& link : qAsConst(followed))
        QVERIFY2(read.contains(link), qPrintable(link));
}

// The names of the lists stand in the schema: a moved table keyed by an id of
// its own, a link from a column there to a moved table, a dictionary whose
// rows the import keeps.
void TestImportKeys::listsNameTheSchema()
{
    const QStringList moved = MImportKeys::movedTableNames();
    QVERIFY(!moved.isEmpty());
    for (const QString& table : moved) {
        QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT pk FROM pragma_table_info('%1', 'main') "
                                                     "WHERE name = 'id'")
                                          .arg(table))
                     .toInt(),
                 1);
        QVERIFY2(MImportKeys::holds(table, QStringLiteral("id")), qPrintable(table));
    }
    for (const MImportKeys::Link& link : MImportKeys::followedLinks()) {
        QVERIFY2(moved.contains(QLatin1String(link.parent)), qPrintable(linkName(link)));
        // A moved child comes after its parent, whose new ids it takes when set aside.
        if (moved.contains(QLatin1String(link.table)))
            QVERIFY2(moved.indexOf(QLatin1String(link.table)) >= moved.indexOf(QLatin1String(link.parent)),
                     qPrintable(linkName(link)));
    }
    for (const auto& dictionary : dictionaries) {
        if (!dictionary.second)
            continue;
        const QString table = QLatin1String(dictionary.second);
        QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' "
                                                     "AND name = '%1'")
                                          .arg(table))
                     .toInt(),
                 1);
        QVERIFY2(!moved.contains(table) && !MImportKeys::holds(table, QStringLiteral("id")), qPrintable(table));
    }
}

INVOICE_TEST_MAIN(TestImportKeys)
#include "tst_importkeys.moc"
