#include "MTestDataEnvironment.h"
#include "MTestDatabase.h"
#include "data/db/MBuyerOrderKeys.h"
#include "data/documents/MInvoiceDuplicate.h"
#include "data/lists/MInvoiceListQuery.h"
#include "data/db/MSqlTransaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <algorithm>
#include <memory>

// The product-name search of the sales list on documents of every family with zero to
// several lines, some of one product twice: the searched list must be the unsearched
// list, row for row and column for column, less the rows whose documents have no
// matching product (a correction also its corrected document's, a duplicate its
// parent's), whatever the other conditions and the order. The ids-only and count forms
// must give the list's ids and number of rows.
class TestInvoiceListQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void productSearchKeepsTheListRows_data();
    void productSearchKeepsTheListRows();
    void idsAndCountFollowTheList_data();
    void idsAndCountFollowTheList();
    void mergedArmsKeepTheOrder_data();
    void mergedArmsKeepTheOrder();
    void indexedSortsReadTheArmsInOrder_data();
    void indexedSortsReadTheArmsInOrder();
    void keyedSidesFollowTheList_data();
    void keyedSidesFollowTheList();
    void keyedSidesReadTheArmsFromTheKey_data();
    void keyedSidesReadTheArmsFromTheKey();
    void buyerSearchListsWhatTheBuyerColumnsMatch_data();
    void buyerSearchListsWhatTheBuyerColumnsMatch();
    // Last: it changes the fixture.
    void duplicatesFollowTheirParentsDates_data();
    void duplicatesFollowTheirParentsDates();
    void buyerOrderFollowsTheBuyersShown_data();
    void buyerOrderFollowsTheBuyersShown();

private:
    std::unique_ptr<MTestDatabase> m_db;
    QHash<int, QStringList> m_productsOf; // document id -> names of its lines' products
    QHash<int, int> m_parentOf;
    QHash<int, int> m_kindOf;
};

namespace {

const QStringList productNames = {
    QStringLiteral("Śruba M6"),        QStringLiteral("ŚRUBOKRĘT"),      QStringLiteral("Zasuwa"),
    QStringLiteral("Łożysko kulkowe"), QStringLiteral("Usługa 50% taniej"), QStringLiteral("klej_szybki"),
    QStringLiteral("Wkręt \"drewno\""), QStringLiteral("Taśma O'Brien"),  QStringLiteral("Klej 5 0 %"),
};

// Kinds of the sales list by family: documents, corrections, duplicates, duplicates of corrections.
const QList<QList<int>> salesKinds = {
    {0, 1, 3, 9, 15, 19, 23, 27}, {2, 4, 16, 20, 24, 28}, {5, 7, 10, 17, 21, 25, 29}, {6, 8, 18, 22, 26, 30}};

int familyOf(int kind)
{
    for (int family = 0; family < salesKinds.size(); ++family) {
        if (salesKinds.at(family).contains(kind))
            return family;
    }
    return -1;
}

// The LIKE term on `expression` of a search text as the list's search writes it.
QString likeTerm(const QString& text, const QString& expression = QStringLiteral("p.name"))
{
    QString like = text.toLower();
    like.replace(QLatin1Char('\''), QStringLiteral("''"))
        .replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return expression + QStringLiteral(" LIKE '%") + like + QStringLiteral("%' ESCAPE '\\' COLLATE POLISH ");
}

// The rows of `sql`, each value as text, without the days overdue: they grow at
// midnight, which may pass between two reads that a test compares. They stand at the
// end of a payment text and alone in the second key of the sort by payment.
QList<QStringList> rows(const QString& sql)
{
    static const QRegularExpression days(QStringLiteral(" \\(\\d+ (dni|dzień)\\)$"));
    QList<QStringList> rows;
    QSqlQuery query;
    if (!query.exec(sql))
        return rows;
    const int columns = query.record().count();
    const int daysColumn = query.record().indexOf(QStringLiteral("_date_payed_2_"));
    while (query.next()) {
        QStringList row;
        for (int column = 0; column < columns; ++column) {
            if (query.isNull(column))
                row << QStringLiteral("<NULL>");
            else if (column == daysColumn)
                row << QStringLiteral("<dni>");
            else
                row << query.value(column).toString().remove(days);
        }
        rows << row;
    }
    return rows;
}

// Dates, numbers, amounts, places and buyers that repeat, so that every sort meets ties;
// issue times that differ within a day, sale dates shown as a month, one date that is no date.
bool insertDocument(int id, int kind, int parent)
{
    QSqlQuery query;
    query.prepare(QStringLiteral(
        "INSERT INTO invoice (id, invoice_kind, id_parent_invoice, invoice_index_string, invoice_index, date_put, "
        "date_sell, date_sell_in_months, date_pay, is_payed, date_payed, is_cancelled, global_netto, "
        "global_brutto, id_buyer, place_put, time_create, time_modify) VALUES (:id, :kind, :parent, :number, "
        ":index, :put, :sell, :months, :pay, :payed, :payedOn, :cancelled, :netto, :brutto, :buyer, :place, "
        ":created, :modified)"));
    query.bindValue(QStringLiteral(":id"), id);
    query.bindValue(QStringLiteral(":kind"), kind);
    query.bindValue(QStringLiteral(":parent"), parent);
    query.bindValue(QStringLiteral(":number"), QStringLiteral("F %1/%2").arg(id % 7).arg(2023 + id % 2));
    query.bindValue(QStringLiteral(":index"), id % 7);
    const QString day = QStringLiteral("%1-0%2-1%3").arg(2023 + id % 2).arg(1 + id % 9).arg(id % 3);
    const QString time = QStringLiteral(" %1:00:00").arg(id * 7 % 24, 2, 10, QLatin1Char('0'));
    query.bindValue(QStringLiteral(":put"), id == 29 ? QStringLiteral("nie wiadomo kiedy") : day + time);
    query.bindValue(QStringLiteral(":sell"), QStringLiteral("%1-0%2-%3 00:00:00").arg(2023 + id % 2).arg(1 + id % 4).arg(10 + id % 19));
    query.bindValue(QStringLiteral(":months"), id % 4 == 1 ? 1 : 0);
    query.bindValue(QStringLiteral(":pay"), QStringLiteral("2024-0%1-1%2 00:00:00").arg(1 + id % 5).arg(id % 4));
    query.bindValue(QStringLiteral(":payed"), id % 3 == 0 ? 1 : 0);
    query.bindValue(QStringLiteral(":payedOn"), id % 6 == 0 ? QVariant(QStringLiteral("2024-02-0%1").arg(id % 4)) : QVariant());
    query.bindValue(QStringLiteral(":cancelled"), id % 5 == 0 ? 1 : 0);
    query.bindValue(QStringLiteral(":netto"), 100 * (id % 6));
    query.bindValue(QStringLiteral(":brutto"), 123 * (id % 6));
    query.bindValue(QStringLiteral(":buyer"), id % 5);
    query.bindValue(QStringLiteral(":place"), id % 4 == 0 ? QStringLiteral("Kraków") : QStringLiteral("Łódź"));
    const QString created = QStringLiteral("2024-01-0%1 1%2:00:00").arg(1 + id % 3).arg(id % 2);
    query.bindValue(QStringLiteral(":created"), created);
    query.bindValue(QStringLiteral(":modified"), id % 2 ? created : QStringLiteral("2024-03-01 08:00:00"));
    return query.exec();
}

// The list of `viewKind` with `condition`, the product-name search `product` and the
// buyer search `buyer` (of the first buyer alone with `firstBuyerOnly`), sorted.
MInvoiceListQuery sortedList(int viewKind, const QString& condition, const QString& product, const QString& buyer,
                           int column, bool descending, bool firstBuyerOnly = false)
{
    MInvoiceListQuery sql;
    sql.viewKind = viewKind;
    sql.mainCondition = condition;
    sql.productTerm = product;
    if (!buyer.isEmpty())
        sql.searchBuyers(buyer, firstBuyerOnly);
    sql.sortColumn = column;
    sql.descending = descending;
    return sql;
}

QStringList ids(const QList<QStringList>& rows)
{
    QStringList ids;
    for (const QStringList& row : rows)
        ids << row.first();
    return ids;
}

} // namespace

void TestInvoiceListQuery::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));

    for (int product = 0; product < productNames.size(); ++product) {
        QVERIFY(MTestDatabase::insert(QStringLiteral("invoice_product"),
                                      {{"id", product + 1}, {"name", productNames.at(product)}, {"unit", "szt."},
                                       {"vat_text", "23%"}, {"time_create", 0}, {"time_modify", 0}}) > 0);
    }

    // Buyers whose names tie in Polish order or differ only in case; then names with the
    // characters that a search text must find literally, each beside one that they would
    // find if taken for wildcards or escapes.
    const QStringList buyers = {QStringLiteral("Łukasz"), QStringLiteral("łukasz"), QStringLiteral("Lukasz"),
                                QStringLiteral("Ćma"), QStringLiteral("Rabat 50% Sp. z o.o."),
                                QStringLiteral("Rabat 500 Sp. z o.o."), QStringLiteral("Kod_1 s.c."),
                                QStringLiteral("Kodx1 s.c."), QStringLiteral("Dział C:\\dane"),
                                QStringLiteral("Dział C:dane"), QStringLiteral("Pub O'Brien"),
                                QStringLiteral("Skład \"DĄB\""),
                                // Names that byte order puts elsewhere than Polish order does.
                                QStringLiteral("Łódź Sp."), QStringLiteral("Lublin"), QStringLiteral("łąka"),
                                QStringLiteral("Cyna"), QStringLiteral("Żaba"), QStringLiteral("Źdźbło"),
                                QStringLiteral("Zorza"), QStringLiteral("abc"), QStringLiteral("ABC"),
                                QStringLiteral("Ąb"), QStringLiteral("10 Kotów"), QStringLiteral("2 Psy"), QStringLiteral("")};
    for (int buyer = 0; buyer < buyers.size(); ++buyer)
        QVERIFY(MTestDatabase::insert(QStringLiteral("invoice_buyer"), {{"id", buyer + 1}, {"firm", buyers.at(buyer)}}) > 0);

    // Purchases: 71-74 RR invoices, 75-76 their corrections, 77-78 duplicates, 79 a duplicate of a correction.
    const int purchases[][3] = {{71, 11, 0}, {72, 11, 0}, {73, 11, 0}, {74, 11, 0}, {75, 12, 71},
                                {76, 12, 72}, {77, 13, 73}, {78, 13, 71}, {79, 14, 76}};
    for (const auto& purchase : purchases)
        QVERIFY(insertDocument(purchase[0], purchase[1], purchase[2]));

    // 1-30 documents, 31-48 corrections (of documents, one of a document that is gone),
    // 49-60 duplicates, 61-70 duplicates of corrections (the last of each of a document
    // that is gone).
    int line = 0;
    for (int id = 1; id <= 70; ++id) {
        int family = id <= 30 ? 0 : id <= 48 ? 1 : id <= 60 ? 2 : 3;
        int parent = 0;
        if (family == 1)
            parent = id == 48 ? 999 : id - 30;
        else if (family == 2)
            parent = id == 60 ? 998 : id - 46;
        else if (family == 3)
            parent = id == 70 ? 997 : id - 30;
        const QList<int>& kinds = salesKinds.at(family);
        const int kind = kinds.at(id % kinds.size());
        QVERIFY(insertDocument(id, kind, parent));
        m_kindOf.insert(id, kind);
        m_parentOf.insert(id, parent);
        if (family >= 2)
            continue; // duplicates hold no lines
        // Zero to four lines; with four, the first product again.
        const int count = id % 5;
        for (int n = 0; n < count; ++n) {
            const int product = (n == 3 ? id * 2 : id * 2 + n * 5) % productNames.size();
            QVERIFY(MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                                          {{"id", ++line}, {"id_invoice", id}, {"id_product", product + 1}}) > 0);
            m_productsOf[id] << productNames.at(product);
        }
    }
    // Every third document to one of the buyers of the names searched literally, every
    // seventh other sale to one of the Polish names.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET id_buyer = 5 + id / 3 % 8 WHERE id % 3 = 0")));
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET id_buyer = 13 + id / 7 % 13 "
                                               "WHERE id <= 70 AND id % 7 = 1 AND id % 3 <> 0")));
    // The buyer keys, as the start writes them: the lists read the buyer order by them.
    QCOMPARE(MBuyerOrderKeys::fill(), QString());
}

void TestInvoiceListQuery::cleanupTestCase()
{
    m_db.reset();
}

void TestInvoiceListQuery::productSearchKeepsTheListRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<bool>("descending");

    const QString noCancelled = QStringLiteral("(_is_payed_ NOT IN (4))");
    const QString not2023 = QStringLiteral("(_date_put_year_ NOT IN ('2023'))");
    QTest::newRow("Polish lower case, by id") << "śrub" << QString() << 0 << false;
    QTest::newRow("Polish capitals, by number descending") << "ŁOŻYSKO" << QString() << 1 << true;
    QTest::newRow("percent literally, by gross") << "50%" << QString() << 15 << false;
    QTest::newRow("underscore literally, by payment text") << "klej_" << QString() << 12 << false;
    QTest::newRow("a quote") << "o'brien" << QString() << 0 << true;
    QTest::newRow("double quotes, by place") << "\"drewno\"" << QString() << 7 << false;
    QTest::newRow("in many documents, not cancelled") << "a" << noCancelled << 1 << false;
    QTest::newRow("one product, not 2023") << "zasuwa" << not2023 << 0 << false;
    QTest::newRow("both conditions, by kind") << "k" << noCancelled + QStringLiteral(" AND ") + not2023 << 2 << true;
    QTest::newRow("no product of the name") << "młotek" << QString() << 0 << false;
}

void TestInvoiceListQuery::productSearchKeepsTheListRows()
{
    QFETCH(QString, text);
    QFETCH(QString, condition);
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);

    MInvoiceListQuery sql;
    sql.mainCondition = condition;
    sql.sortColumn = sortColumn;
    sql.descending = descending;
    const QList<QStringList> all = rows(sql.statement(MInvoiceListQuery::FullList));
    QVERIFY(!all.isEmpty());

    const QString wanted = text.toLower();
    const auto matches = [&](int id) {
        for (const QString& name : m_productsOf.value(id)) {
            if (name.toLower().contains(wanted))
                return true;
        }
        return false;
    };
    QList<QStringList> expected;
    for (const QStringList& row : all) {
        const int id = row.first().toInt();
        const int parent = m_parentOf.value(id);
        bool found = false;
        switch (familyOf(m_kindOf.value(id))) {
        case 0:
            found = matches(id);
            break;
        case 1:
            found = matches(id) || matches(parent);
            break;
        case 2:
            found = matches(parent);
            break;
        case 3:
            found = matches(parent) || matches(m_parentOf.value(parent));
            break;
        }
        if (found)
            expected << row;
    }

    sql.productTerm = likeTerm(text);
    const QList<QStringList> searched = rows(sql.statement(MInvoiceListQuery::FullList));
    QCOMPARE(searched, expected);

    QStringList expectedIds;
    for (const QStringList& row : expected)
        expectedIds << row.first();
    QStringList ids;
    for (const QStringList& row : rows(sql.statement(MInvoiceListQuery::IdsOnly)))
        ids << row.first();
    QCOMPARE(ids, expectedIds);
    QCOMPARE(rows(sql.statement(MInvoiceListQuery::CountOnly)).value(0).value(0), QString::number(expected.size()));
}

void TestInvoiceListQuery::idsAndCountFollowTheList_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<bool>("descending");

    const QString like = QStringLiteral(" LIKE '%%1%' ESCAPE '\\' COLLATE POLISH)");
    QTest::newRow("no condition, by id") << QString() << 0 << false;
    QTest::newRow("by number descending") << QString() << 1 << true;
    QTest::newRow("place, by payment text")
        << QStringLiteral("(_place_put_") + like.arg(QStringLiteral("łódź")) << 12 << false;
    QTest::newRow("month, by gross descending") << "(_date_put_month_ NOT IN ('2024,02'))" << 15 << true;
    QTest::newRow("kind, by net") << "(_id_doc_kind_ NOT IN (5,6))" << 14 << false;
    QTest::newRow("payment state, by issue date") << "(_is_payed_ NOT IN (3,4))" << 8 << false;
    QTest::newRow("year and gross text, by parent")
        << QStringLiteral("(_date_put_year_ NOT IN ('2024')) AND (_global_brutto_currency_")
            + like.arg(QStringLiteral("2"))
        << 16 << false;
    QTest::newRow("payment text, by creation descending")
        << QStringLiteral("(_date_payed_") + like.arg(QStringLiteral("nie")) << 17 << true;
    QTest::newRow("base seller, by kind") << "(_id_seller_base_ NOT IN (1))" << 2 << false;
}

void TestInvoiceListQuery::idsAndCountFollowTheList()
{
    QFETCH(QString, condition);
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);

    MInvoiceListQuery sql;
    sql.mainCondition = condition;
    sql.sortColumn = sortColumn;
    sql.descending = descending;
    QStringList listIds;
    for (const QStringList& row : rows(sql.statement(MInvoiceListQuery::FullList)))
        listIds << row.first();
    QVERIFY(!listIds.isEmpty());

    QStringList ids;
    for (const QStringList& row : rows(sql.statement(MInvoiceListQuery::IdsOnly)))
        ids << row.first();
    QCOMPARE(ids, listIds);
    QCOMPARE(rows(sql.statement(MInvoiceListQuery::CountOnly)).value(0).value(0), QString::number(listIds.size()));
}

// Each list, sorted by every column both ways, with and without conditions: the arms
// read kind by kind and merged give the rows of the whole union sorted at once, in the
// same order, ties included; so do the ids-only forms.
void TestInvoiceListQuery::mergedArmsKeepTheOrder_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("buyer");

    const QString like = QStringLiteral(" LIKE '%%1%' ESCAPE '\\' COLLATE POLISH)");
    QTest::newRow("sales") << 7 << QString() << QString() << QString();
    QTest::newRow("purchases") << 8 << QString() << QString() << QString();
    QTest::newRow("sales, not cancelled, not 2023")
        << 7 << "(_is_payed_ NOT IN (4)) AND (_date_put_year_ NOT IN ('2023'))" << QString() << QString();
    QTest::newRow("sales, place searched") << 7 << QStringLiteral("(_place_put_") + like.arg(QStringLiteral("łódź"))
                                          << QString() << QString();
    QTest::newRow("sales, product searched, kinds left out")
        << 7 << "(_id_doc_kind_ NOT IN (0,5))" << likeTerm(QStringLiteral("a")) << QString();
    QTest::newRow("purchases, payment text searched")
        << 8 << QStringLiteral("(_date_payed_") + like.arg(QStringLiteral("nie")) << QString() << QString();
    // Two of the four buyers, so that duplicates of documents of either and of neither meet.
    QTest::newRow("sales, buyers searched, not cancelled")
        << 7 << "(_is_payed_ NOT IN (4))" << QString() << "firm LIKE 'ł%' ESCAPE '\\' COLLATE POLISH";
    QTest::newRow("purchases, buyers searched")
        << 8 << QString() << QString() << "firm LIKE 'ł%' ESCAPE '\\' COLLATE POLISH";
}

void TestInvoiceListQuery::mergedArmsKeepTheOrder()
{
    QFETCH(int, viewKind);
    QFETCH(QString, condition);
    QFETCH(QString, product);
    QFETCH(QString, buyer);

    for (int column = 0; column <= 18; ++column) {
        for (const bool descending : {false, true}) {
            MInvoiceListQuery sql = sortedList(viewKind, condition, product, buyer, column, descending);
            // By buyer the arms read the keys, which the whole union's sort does not.
            QCOMPARE(sql.byBuyerKeys(), column == 5);
            const QList<QStringList> merged = rows(sql.statement(MInvoiceListQuery::FullList));
            const QStringList mergedIds = ids(rows(sql.statement(MInvoiceListQuery::IdsOnly)));
            sql.sortWholeUnion = true;
            const QList<QStringList> whole = rows(sql.statement(MInvoiceListQuery::FullList));
            const QByteArray where = QByteArray("sort column ") + QByteArray::number(column)
                + (descending ? " descending" : " ascending");
            QVERIFY2(whole.size() > 1, where.constData());
            QVERIFY2(merged == whole, where.constData());
            QVERIFY2(mergedIds == ids(whole), where.constData());
        }
    }
}

// The plans of the sorts that indexes serve: no arm sorts its rows whole or reads a
// table out of an index's order. By sale or due date the duplicates, whose dates
// are their parents', are read from the connection's table of those dates.
void TestInvoiceListQuery::indexedSortsReadTheArmsInOrder_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("keptDates");

    QTest::newRow("id") << 0 << false << false;
    QTest::newRow("id descending") << 0 << true << false;
    QTest::newRow("number") << 1 << false << false;
    QTest::newRow("number descending") << 1 << true << false;
    QTest::newRow("issue date") << 8 << false << false;
    QTest::newRow("sale date descending") << 9 << true << true;
    QTest::newRow("due date") << 11 << false << true;
    QTest::newRow("buyer") << 5 << false << false;
    QTest::newRow("buyer descending") << 5 << true << false;
}

// The steps of a plan that sort rows, that read a table whole and that search the
// duplicates' dates; `fromKey` counts only searches that start at a key.
struct MPlanSteps
{
    int sorts = 0;
    int scans = 0;
    int searches = 0;
    int keptDates = 0;
    int parents = 0;
    int buyerKeys = 0;

    void add(const QString& step, bool fromKey = false)
    {
        buyerKeys += step.startsWith(QLatin1String("SEARCH i USING COVERING INDEX invoice__invoice_kind_buyer_order "))
                || step.startsWith(QLatin1String("SEARCH i USING INDEX invoice__invoice_kind_buyer_order "))
            ? 1
            : 0;
        sorts += step.contains(QLatin1String("TEMP B-TREE FOR ORDER BY")) ? 1 : 0;
        scans += step.startsWith(QLatin1String("SCAN i")) || step.startsWith(QLatin1String("SCAN dk")) ? 1 : 0;
        const bool keyed = !fromKey || step.contains(QLatin1Char('<')) || step.contains(QLatin1Char('>'));
        searches += step.startsWith(QLatin1String("SEARCH ")) && keyed ? 1 : 0;
        keptDates += step.startsWith(QLatin1String("SEARCH dk USING")) && keyed ? 1 : 0;
        parents += step.startsWith(QLatin1String("SEARCH i2 ")) ? 1 : 0;
    }
};

void TestInvoiceListQuery::indexedSortsReadTheArmsInOrder()
{
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);
    QFETCH(bool, keptDates);

    MInvoiceListQuery sql;
    sql.sortColumn = sortColumn;
    sql.descending = descending;
    QSqlQuery plan;
    QVERIFY(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.statement(MInvoiceListQuery::FullList)));
    MPlanSteps steps;
    while (plan.next())
        steps.add(plan.value(3).toString());
    QCOMPARE(steps.sorts, 0);
    QCOMPARE(steps.scans, 0);
    QCOMPARE(steps.keptDates > 0, keptDates);
    QCOMPARE(steps.buyerKeys > 0, sortColumn == 5);
}

// Each list, sorted by every column both ways: for rows at its ends and inside, the count of the rows
// before it is its row number, and the rows before it (nearest first), from it and after
// it, read segment by segment, are those of the whole list sorted at once. The fixture's
// sorts meet NULLs (a date that is no date, buyers and parents that are gone) and ties.
void TestInvoiceListQuery::keyedSidesFollowTheList_data()
{
    mergedArmsKeepTheOrder_data();
}

void TestInvoiceListQuery::keyedSidesFollowTheList()
{
    QFETCH(int, viewKind);
    QFETCH(QString, condition);
    QFETCH(QString, product);
    QFETCH(QString, buyer);

    const auto sideIds = [](const QStringList& statements, const QVariantMap& values) {
        QStringList ids;
        for (const QString& sql : statements) {
            QSqlQuery query;
            query.prepare(sql);
            for (auto value = values.cbegin(); value != values.cend(); ++value) {
                if (sql.contains(value.key()))
                    query.bindValue(value.key(), value.value());
            }
            if (!query.exec())
                return QStringList{query.lastError().text()};
            while (query.next())
                ids << query.value(0).toString();
        }
        return ids;
    };
    for (int column = 0; column <= 18; ++column) {
        for (const bool descending : {false, true}) {
            const MInvoiceListQuery sql = sortedList(viewKind, condition, product, buyer, column, descending);
            MInvoiceListQuery whole = sql;
            whole.sortWholeUnion = true;
            const QStringList listed = ids(rows(whole.statement(MInvoiceListQuery::FullList)));
            const QByteArray where = QByteArray("sort column ") + QByteArray::number(column)
                + (descending ? " descending" : " ascending");
            QVERIFY2(listed.size() > 1, where.constData());

            // The ends, their neighbours and a row between them that moves with the sort.
            const int between = 2 + (column * 7 + (descending ? 3 : 0)) % qMax(1, listed.size() - 4);
            for (const int row : {0, 1, between, listed.size() - 2, listed.size() - 1}) {
                const QByteArray at = where + ", row " + QByteArray::number(row);
                QSqlQuery key;
                key.prepare(sql.keyStatement());
                key.bindValue(QStringLiteral(":seek_id"), listed.at(row).toInt());
                QVERIFY2(key.exec() && key.next(), at.constData());
                QVariantList values;
                for (int term = 0; term < key.record().count(); ++term)
                    values << key.value(term);
                const MListKeyset keyset = sql.keyset(values);

                QStringList counts = sql.sideStatements(keyset, MListKeyset::Before, true);
                int before = 0;
                for (const QString& count : sideIds(counts, keyset.values()))
                    before += count.toInt();
                QVERIFY2(before == row, at.constData());

                QStringList nearestFirst = listed.mid(0, row);
                std::reverse(nearestFirst.begin(), nearestFirst.end());
                QVERIFY2(sideIds(sql.sideStatements(keyset, MListKeyset::Before, false), keyset.values())
                             == nearestFirst,
                         at.constData());
                QVERIFY2(sideIds(sql.sideStatements(keyset, MListKeyset::From, false), keyset.values())
                             == listed.mid(row),
                         at.constData());
                QVERIFY2(sideIds(sql.sideStatements(keyset, MListKeyset::After, false), keyset.values())
                             == listed.mid(row + 1),
                         at.constData());
            }

            // A document that the list does not show has no keys.
            QSqlQuery hidden;
            hidden.prepare(sql.keyStatement());
            hidden.bindValue(QStringLiteral(":seek_id"), 12345);
            QVERIFY2(hidden.exec() && !hidden.next(), where.constData());
        }
    }
}

// The plans of the sides of the sorts that indexes serve: each arm is searched in its
// index from the key on, none sorts its rows whole or reads its table out of order; the counts
// read no document's parent, the duplicates' dates being kept with them.
void TestInvoiceListQuery::keyedSidesReadTheArmsFromTheKey_data()
{
    indexedSortsReadTheArmsInOrder_data();
}

void TestInvoiceListQuery::keyedSidesReadTheArmsFromTheKey()
{
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);
    QFETCH(bool, keptDates);

    MInvoiceListQuery sql;
    sql.sortColumn = sortColumn;
    sql.descending = descending;
    QSqlQuery key;
    key.prepare(sql.keyStatement());
    key.bindValue(QStringLiteral(":seek_id"), 17);
    QVERIFY(key.exec() && key.next());
    QVariantList values;
    for (int term = 0; term < key.record().count(); ++term)
        values << key.value(term);
    const MListKeyset keyset = sql.keyset(values);

    for (const MListKeyset::Side side : {MListKeyset::Before, MListKeyset::From, MListKeyset::After}) {
        for (const bool count : {false, true}) {
            const QStringList statements = sql.sideStatements(keyset, side, count);
            QVERIFY(!statements.isEmpty());
            // The first segment holds the rows next to the key; the others (NULLs) are read only when it runs out.
            QSqlQuery plan;
            plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statements.first());
            const QVariantMap bound = keyset.values();
            for (auto value = bound.cbegin(); value != bound.cend(); ++value)
                plan.bindValue(value.key(), value.value());
            QVERIFY(plan.exec());
            MPlanSteps steps;
            while (plan.next())
                steps.add(plan.value(3).toString(), true);
            QCOMPARE(steps.sorts, 0);
            QCOMPARE(steps.scans, 0);
            QVERIFY(steps.searches > 0);
            // By buyer, each arm reads (or counts) its kind's keys from the key on.
            QCOMPARE(steps.buyerKeys == steps.searches, sortColumn == 5);
            QCOMPARE(steps.keptDates > 0, keptDates);
            if (count)
                QCOMPARE(steps.parents, 0);
        }
    }
}

// The buyer search, which finds the matching buyers' copies first, lists row for row what
// a condition on the list's buyer column lists (on both buyers' columns when the second
// buyer is searched too), in every order; a duplicate by its parent's buyers. Some
// documents have a second buyer here, other than their first. The texts with characters
// that the search must take literally are tried in the order by id and by buyer.
void TestInvoiceListQuery::buyerSearchListsWhatTheBuyerColumnsMatch_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("everyOrder");

    QTest::newRow("sales, Polish capital") << 7 << "Ł" << true;
    QTest::newRow("sales, a name in either case") << 7 << "ukasz" << true;
    QTest::newRow("sales, small Polish letter") << 7 << "ćma" << true;
    QTest::newRow("purchases, a name in either case") << 8 << "UKASZ" << true;
    QTest::newRow("sales, percent sign") << 7 << "50%" << false;
    QTest::newRow("sales, underscore") << 7 << "d_1" << false;
    QTest::newRow("sales, backslash") << 7 << "c:\\d" << false;
    QTest::newRow("sales, apostrophe") << 7 << "o'brien" << false;
    QTest::newRow("sales, double quotes and Polish capitals") << 7 << "\"dąb\"" << false;
    QTest::newRow("purchases, full stops and capitals") << 8 << "SP. Z O.O." << false;
}

void TestInvoiceListQuery::buyerSearchListsWhatTheBuyerColumnsMatch()
{
    QFETCH(int, viewKind);
    QFETCH(QString, text);
    QFETCH(bool, everyOrder);

    QSqlQuery secondBuyers;
    QVERIFY2(secondBuyers.exec(QStringLiteral("UPDATE invoice SET id_buyer2 = (id + 2) % 5 WHERE id % 2 = 0")),
             qPrintable(secondBuyers.lastError().text()));
    QVERIFY(secondBuyers.numRowsAffected() > 0);
    const QString first = likeTerm(text, QStringLiteral("_buyer_firm_"));
    const QString second = likeTerm(text, QStringLiteral("_buyer2_firm_"));
    for (const bool firstOnly : {true, false}) {
        const QString shown = QLatin1Char('(') + (firstOnly ? first : first + QStringLiteral(" OR ") + second)
            + QLatin1Char(')');
        for (int column = 0; column <= 18; ++column) {
            if (!everyOrder && column != 0 && column != 5)
                continue;
            for (const bool descending : {false, true}) {
                const MInvoiceListQuery searched = sortedList(viewKind, QString(), QString(),
                                                              likeTerm(text, QStringLiteral("firm")), column,
                                                              descending, firstOnly);
                MInvoiceListQuery filtered = sortedList(viewKind, shown, QString(), QString(), column, descending);
                filtered.sortWholeUnion = true;
                const QList<QStringList> expected = rows(filtered.statement(MInvoiceListQuery::FullList));
                const QByteArray where = QByteArray(firstOnly ? "first buyer" : "both buyers") + ", sort column "
                    + QByteArray::number(column) + (descending ? " descending" : " ascending");
                QVERIFY2(expected.size() > 1, where.constData());
                QVERIFY2(rows(searched.statement(MInvoiceListQuery::FullList)) == expected, where.constData());
                QVERIFY2(ids(rows(searched.statement(MInvoiceListQuery::IdsOnly))) == ids(expected), where.constData());
                const QList<QStringList> count = rows(searched.statement(MInvoiceListQuery::CountOnly));
                QVERIFY2(count.size() == 1 && count.first().first().toInt() == expected.size(), where.constData());
            }
        }
    }
    QVERIFY(secondBuyers.exec(QStringLiteral("UPDATE invoice SET id_buyer2 = 0")));
}

// The lists sorted by sale or due date read the duplicates' dates from the connection's
// table of them: after each change of a document, made here, by another program or in a
// transaction that is then undone, the lists give the rows of the whole union sorted at
// once, which reads the dates from the parents themselves.
void TestInvoiceListQuery::duplicatesFollowTheirParentsDates_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("elsewhere"); // written by another program, on a connection of its own
    QTest::addColumn<bool>("undone");    // written in a transaction that is rolled back after the lists are read

    // 49-59 duplicate 3-13, 61-69 duplicate the corrections 31-39, which correct 1-9.
    QTest::newRow("parent's sale date moved")
        << QStringList{QStringLiteral("UPDATE invoice SET date_sell = '2022-12-31 00:00:00', date_sell_in_months = 0 "
                                      "WHERE id = 4")}
        << false << false;
    QTest::newRow("parent's sale date shown as a month")
        << QStringList{QStringLiteral("UPDATE invoice SET date_sell_in_months = 1 - date_sell_in_months WHERE id = 6")}
        << false << false;
    QTest::newRow("parent's due date moved")
        << QStringList{QStringLiteral("UPDATE invoice SET date_pay = '2025-06-01 00:00:00' WHERE id = 5")} << false
        << false;
    QTest::newRow("correction's dates moved, its duplicate follows")
        << QStringList{QStringLiteral("UPDATE invoice SET date_sell = '2021-01-01 00:00:00', date_pay = "
                                      "'2021-02-01 00:00:00' WHERE id = 33")}
        << false << false;
    QTest::newRow("duplicate given another parent")
        << QStringList{QStringLiteral("UPDATE invoice SET id_parent_invoice = 20 WHERE id = 52")} << false << false;
    QTest::newRow("parent deleted")
        << QStringList{QStringLiteral("DELETE FROM invoice WHERE id = 7")} << false << false;
    QTest::newRow("parent made again")
        << QStringList{QStringLiteral("INSERT INTO invoice (id, invoice_kind, date_put, date_sell, date_pay, "
                                      "time_create, time_modify) VALUES (7, 0, '2024-01-01 00:00:00', "
                                      "'2020-07-07 00:00:00', '2020-08-08 00:00:00', '2024-01-01 10:00:00', "
                                      "'2024-01-01 10:00:00')")}
        << false << false;
    QTest::newRow("duplicate added")
        << QStringList{QStringLiteral("INSERT INTO invoice (id, invoice_kind, id_parent_invoice, date_put, date_sell, "
                                      "date_pay, time_create, time_modify) VALUES (80, 5, 10, '2024-01-01 00:00:00', "
                                      "'', '', '2024-01-01 10:00:00', '2024-01-01 10:00:00')")}
        << false << false;
    QTest::newRow("payment form renamed: everything written again")
        << QStringList{QStringLiteral("UPDATE pay_form SET basic_form = basic_form"),
                       QStringLiteral("UPDATE invoice SET date_sell = '2019-03-03 00:00:00' WHERE id = 8")}
        << false << false;
    QTest::newRow("another program moves a parent's dates")
        << QStringList{QStringLiteral("UPDATE invoice SET date_sell = '2018-05-05 00:00:00', date_pay = "
                                      "'2018-06-06 00:00:00' WHERE id = 9")}
        << true << false;
    QTest::newRow("parent's dates moved in a transaction that is undone")
        << QStringList{QStringLiteral("UPDATE invoice SET date_sell = '2017-01-01 00:00:00', date_pay = "
                                      "'2017-02-02 00:00:00' WHERE id = 10")}
        << false << true;
}

void TestInvoiceListQuery::duplicatesFollowTheirParentsDates()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, elsewhere);
    QFETCH(bool, undone);

    // The ids with the sale and due dates shown: the other columns do not hang on the
    // table, and the days overdue grow at midnight.
    const auto datedRows = [](const QString& sql) {
        QList<QStringList> dated;
        for (const QStringList& row : rows(sql))
            dated << QStringList{row.at(0), row.at(9), row.at(11)};
        return dated;
    };
    const auto listsFollow = [&datedRows] {
        for (const int column : {9, 11}) {
            for (const bool descending : {false, true}) {
                MInvoiceListQuery sql = sortedList(7, QString(), QString(), QString(), column, descending);
                const QString merged = sql.statement(MInvoiceListQuery::FullList);
                sql.sortWholeUnion = true;
                const QByteArray where = QByteArray("sort column ") + QByteArray::number(column)
                    + (descending ? " descending" : " ascending");
                if (!merged.contains(QLatin1String("temp.duplicate_date")) || datedRows(merged).isEmpty()
                    || datedRows(merged) != datedRows(sql.statement(MInvoiceListQuery::FullList)))
                    return where;
            }
        }
        return QByteArray();
    };
    // The table of dates as it stands before the change.
    QCOMPARE(listsFollow(), QByteArray());
    if (undone)
        QCOMPARE(MSqlTransaction::begin(), QString());
    if (elsewhere) {
        const QString error = MTestDatabase::writeApart(m_db->path(QStringLiteral("Invoice.db3")),
                                                        changes.join(QStringLiteral(";\n")));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    for (const QString& change : elsewhere ? QStringList() : changes)
        QVERIFY2(MTestDatabase::exec(change), qPrintable(change));
    QCOMPARE(listsFollow(), QByteArray());
    if (undone) {
        QCOMPARE(MSqlTransaction::rollback(), QString());
        QCOMPARE(listsFollow(), QByteArray());
    }
}

// After a change that leaves documents without their buyer keys the list sorts by the names
// themselves; once the keys are written (by the program's own writes, or as the start and
// the repair write them) it reads them again. Either way its order is the names' order,
// row for row. The changes stay: this runs last.
void TestInvoiceListQuery::buyerOrderFollowsTheBuyersShown_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("byProgram"); // a duplicate added by the program, its key with it

    QTest::newRow("copy renamed by another program")
        << QStringLiteral("UPDATE invoice_buyer SET firm = 'Aaa' WHERE id = 13") << false;
    QTest::newRow("document written by another program")
        << QStringLiteral("INSERT INTO invoice (id, invoice_kind, id_buyer, date_put, date_sell, date_pay, "
                          "time_create, time_modify) SELECT max(id) + 1, 3, 17, '2024-01-01', '', '', '', '' "
                          "FROM invoice")
        << false;
    QTest::newRow("duplicated document given another buyer")
        << QStringLiteral("UPDATE invoice SET id_buyer = 25 WHERE id = 3") << false;
    QTest::newRow("correction's copy renamed")
        << QStringLiteral("UPDATE invoice_buyer SET firm = 'Żółw' WHERE id = (SELECT id_buyer FROM invoice "
                          "WHERE id = 36)")
        << false;
    QTest::newRow("duplicate added by the program") << QString() << true;
}

void TestInvoiceListQuery::buyerOrderFollowsTheBuyersShown()
{
    QFETCH(QString, change);
    QFETCH(bool, byProgram);

    // The keys of the duplicates' rows are their parents' buyers', as the lists' families say.
    const QStringList duplicates = QString::fromLatin1(MBuyerOrderKeys::duplicateKinds).split(QLatin1Char(','));
    for (int viewKind : {7, 8}) {
        for (int family = 0; family < 4; ++family) {
            for (const QString& kind : MInvoiceListQuery::kindSet(viewKind, family).split(QLatin1Char(',')))
                QCOMPARE(duplicates.contains(kind), family >= 2);
        }
    }

    // The earlier cases change documents by SQL too.
    QCOMPARE(MBuyerOrderKeys::fill(), QString());
    QVERIFY(MBuyerOrderKeys::complete(QSqlDatabase::database()));
    if (byProgram) {
        const MInvoiceDuplicate::Result added = MInvoiceDuplicate::insert(5, QDate(2024, 5, 1), QStringLiteral(""));
        QVERIFY2(added.id > 0, qPrintable(added.errorText));
    } else {
        QVERIFY(MTestDatabase::exec(change));
    }
    for (const bool written : {false, true}) {
        if (written)
            QCOMPARE(MBuyerOrderKeys::fill(), QString());
        for (const bool descending : {false, true}) {
            const MInvoiceListQuery sql = sortedList(7, QString(), QString(), QString(), 5, descending);
            const QByteArray where = QByteArray(written ? "keys written" : "as changed")
                + (descending ? ", descending" : ", ascending");
            QVERIFY2(sql.orderHasIndex() == (written || byProgram), where.constData());
            MInvoiceListQuery whole = sql;
            whole.sortWholeUnion = true;
            const QList<QStringList> listed = rows(whole.statement(MInvoiceListQuery::FullList));
            QVERIFY2(listed.size() > 60, where.constData());
            QVERIFY2(rows(sql.statement(MInvoiceListQuery::FullList)) == listed, where.constData());
            QVERIFY2(ids(rows(sql.statement(MInvoiceListQuery::IdsOnly))) == ids(listed), where.constData());
        }
    }
}

INVOICE_TEST_MAIN(TestInvoiceListQuery)
#include "tst_invoicelistquery.moc"
