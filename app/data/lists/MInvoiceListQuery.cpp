#include "MInvoiceListQuery.h"

#include "data/db/MBuyerOrderKeys.h"
#include "data/lists/MDuplicateDates.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

const char* const collate = " COLLATE POLISH";

QString tr(const char* text)
{
    return QCoreApplication::translate("MInvoiceDbView", text);
}

// The four families: the row's own document, and where its shown data come from.
enum Family { Documents = 0, Corrections = 1, Duplicates = 2, CorrectionDuplicates = 3 };

const QStringList columnNames = {
    QStringLiteral("idx"),
    QStringLiteral("_invoice_index_string_"),
    QStringLiteral("_doc_kind_"),
    QStringLiteral("_seller_base_firm_"),
    QStringLiteral("_seller_firm_"),
    QStringLiteral("_buyer_firm_"),
    QStringLiteral("_buyer2_firm_"),
    QStringLiteral("_place_put_"),
    QStringLiteral("_date_put_"),
    QStringLiteral("_date_sell_"),
    QStringLiteral("_basic_form_"),
    QStringLiteral("_date_pay_"),
    QStringLiteral("_date_payed_"),
    QStringLiteral("_count_from_netto_"),
    QStringLiteral("_global_netto_currency_"),
    QStringLiteral("_global_brutto_currency_"),
    QStringLiteral("_id_parent_invoice_"),
    QStringLiteral("_time_create_"),
    QStringLiteral("_time_modify_"),
};

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString overdue()
{
    return QStringLiteral("i.is_payed = '0' AND i.date_pay < ") + MInvoiceListQuery::localToday();
}

QString daysOverdue()
{
    return QStringLiteral("julianday(") + MInvoiceListQuery::localToday() + QStringLiteral(") - julianday(date(i.date_pay))");
}

// The text of column "Data zapłaty" for documents and corrections.
QString paymentText()
{
    return QStringLiteral("CASE WHEN i.is_cancelled = 1 THEN ") + quoted(tr("anulowane"))
        + QStringLiteral(" ELSE (CASE WHEN i.is_payed = 1 THEN IFNULL(strftime('%Y-%m-%d', i.date_payed), ")
        + quoted(tr("zapłacone")) + QStringLiteral(") ELSE (CASE WHEN ") + overdue() + QStringLiteral(" THEN ")
        + quoted(tr("przeterminowane")) + QStringLiteral(" || ' (' || replace(") + daysOverdue()
        + QStringLiteral(", '.0', '') || (CASE WHEN ") + daysOverdue() + QStringLiteral(" = 1 THEN ")
        + quoted(QLatin1Char(' ') + tr("dzień")) + QStringLiteral(" ELSE ") + quoted(QLatin1Char(' ') + tr("dni"))
        + QStringLiteral(" END) || ')' ELSE ") + quoted(tr("niezapłacone")) + QStringLiteral(" END) END) END");
}

QString duplicatePaymentText()
{
    return QStringLiteral("CASE WHEN i.is_cancelled = 1 THEN ") + quoted(tr("anulowane")) + QStringLiteral(" ELSE ")
        + quoted(tr("nie dotyczy")) + QStringLiteral(" END");
}

QString amount(Family family, const QString& column)
{
    switch (family) {
    case Documents:
        return QStringLiteral("i.") + column;
    case Corrections:
        return QStringLiteral("round(i.%1 - i2.%1 + 0.0000000001, 2)").arg(column);
    case Duplicates:
        return QStringLiteral("i2.") + column;
    case CorrectionDuplicates:
        return QStringLiteral("round(i2.%1 - i3.%1 + 0.0000000001, 2)").arg(column);
    }
    return QString();
}

// With `keptDates` (duplicates only) the id and the sale and due dates come from the
// table of the duplicates' dates, aliased dk.
QStringList selectList(Family family, bool sortByPayment, bool keptDates = false)
{
    const bool duplicate = family == Duplicates || family == CorrectionDuplicates;
    const QString src = duplicate ? QStringLiteral("i2.") : QStringLiteral("i.");
    const QString source = src.left(src.size() - 1);
    const QString netto = amount(family, QStringLiteral("global_netto"));
    const QString brutto = amount(family, QStringLiteral("global_brutto"));
    QStringList columns = {
        keptDates ? QStringLiteral("dk.id AS idx") : QStringLiteral("i.id AS idx"),
        src + QStringLiteral("invoice_index_string AS _invoice_index_string_"),
        QStringLiteral("ik.basic_form || CASE WHEN ik.second_form = '' THEN '' ELSE ' (' || ik.second_form || ')' "
                       "END AS _doc_kind_"),
        QStringLiteral("IFNULL(s2.firm, ") + quoted(tr("[usunięty]")) + QStringLiteral(" || ' (' || ") + src
            + QStringLiteral("id_seller_base || ')') AS _seller_base_firm_"),
        QStringLiteral("s.firm AS _seller_firm_"),
        QStringLiteral("b.firm AS _buyer_firm_"),
        QStringLiteral("b2.firm AS _buyer2_firm_"),
        src + QStringLiteral("place_put AS _place_put_"),
        QStringLiteral("strftime('%Y-%m-%d', i.date_put) AS _date_put_"),
        (keptDates ? QStringLiteral("dk.date_sell") : MInvoiceListQuery::saleDate(source))
            + QStringLiteral(" AS _date_sell_"),
        QStringLiteral("CASE WHEN ") + src + QStringLiteral("payed = 1 THEN ") + quoted(tr("zapłacono"))
            + QStringLiteral(" || (CASE WHEN pf.id > 0 THEN ' ' || pf.second_form ELSE '' END) "
                             "ELSE pf.basic_form END AS _basic_form_"),
        (keptDates ? QStringLiteral("dk.date_pay") : MInvoiceListQuery::dueDate(source))
            + QStringLiteral(" AS _date_pay_"),
        (duplicate ? duplicatePaymentText() : paymentText()) + QStringLiteral(" AS _date_payed_"),
        QStringLiteral("CASE WHEN ") + src
            + QStringLiteral("count_from_netto = 1 THEN 'netto' ELSE 'brutto' END AS _count_from_netto_"),
        netto + QStringLiteral(" || ' ' || c.symbol AS _global_netto_currency_"),
        brutto + QStringLiteral(" || ' ' || c.symbol AS _global_brutto_currency_"),
        QStringLiteral("i.id_parent_invoice AS _id_parent_invoice_"),
        QStringLiteral("datetime(i.time_create, 'localtime') AS _time_create_"),
        QStringLiteral("datetime(i.time_modify, 'localtime') AS _time_modify_"),
        src + QStringLiteral("id_seller_base AS _id_seller_base_"),
        QStringLiteral("i.invoice_kind AS _id_doc_kind_"),
        QStringLiteral("strftime('%Y', i.date_put) AS _date_put_year_"),
        QStringLiteral("strftime('%Y,%m', i.date_put) AS _date_put_month_"),
        src + QStringLiteral("invoice_index AS _invoice_index_"),
        duplicate ? QStringLiteral("CASE WHEN i.is_cancelled = 1 THEN 4 ELSE 2 END AS _is_payed_")
                  : QStringLiteral("CASE WHEN i.is_cancelled = 1 THEN 4 ELSE (CASE WHEN ") + overdue()
                + QStringLiteral(" THEN 3 ELSE i.is_payed END) END AS _is_payed_"),
        netto + QStringLiteral(" AS _global_netto_"),
        brutto + QStringLiteral(" AS _global_brutto_"),
        // The key of the buyer shown, kept on the row itself, a duplicate's too
        // (MBuyerOrderKeys): by it each kind is read in its buyers' order from an index.
        QStringLiteral("i.buyer_order AS _buyer_order_"),
    };
    if (sortByPayment) {
        if (duplicate) {
            columns << duplicatePaymentText() + QStringLiteral(" AS _date_payed_1_")
                    << QStringLiteral("0 AS _date_payed_2_");
        } else {
            columns << QStringLiteral("CASE WHEN i.is_cancelled = 1 THEN ") + quoted(tr("anulowane"))
                    + QStringLiteral(" ELSE (CASE WHEN i.is_payed = 1 THEN IFNULL(strftime('%Y-%m-%d', i.date_payed), ")
                    + quoted(tr("zapłacone")) + QStringLiteral(") ELSE (CASE WHEN ") + overdue()
                    + QStringLiteral(" THEN ") + quoted(tr("przeterminowane")) + QStringLiteral(" ELSE ")
                    + quoted(tr("niezapłacone")) + QStringLiteral(" END) END) END AS _date_payed_1_");
            columns << QStringLiteral("CASE WHEN i.is_cancelled = 1 THEN 0 ELSE (CASE WHEN i.is_payed = 1 THEN 0 "
                                      "ELSE (CASE WHEN ")
                    + overdue() + QStringLiteral(" THEN ") + daysOverdue()
                    + QStringLiteral(" ELSE 0 END) END) END AS _date_payed_2_");
        }
    }
    return columns;
}

// The columns of `columns` ("expression AS alias") that the ids-only and count forms
// need: the id and those whose alias `usedBy` names. The others would only cost their
// joins and expressions on every row.
QStringList usedColumns(const QStringList& columns, const QString& usedBy)
{
    QStringList used;
    for (const QString& column : columns) {
        const QString alias = column.mid(column.lastIndexOf(QLatin1String(" AS ")) + 4);
        if (alias == QLatin1String("idx") || usedBy.contains(alias))
            used << column;
    }
    return used;
}

// The inner names of order terms, without their collations.
QString keyColumns(const QStringList& terms)
{
    QStringList names;
    for (const QString& term : terms)
        names << term.section(QLatin1Char(' '), 0, 0);
    return names.join(QStringLiteral(", "));
}

// Whether `text` names a column of the table aliased `alias` ("alias.column").
bool namesAlias(const QString& text, const QString& alias)
{
    const QString qualifier = alias + QLatin1Char('.');
    for (int at = text.indexOf(qualifier); at >= 0; at = text.indexOf(qualifier, at + 1)) {
        const QChar before = at > 0 ? text.at(at - 1) : QChar(QLatin1Char(' '));
        if (!before.isLetterOrNumber() && before != QLatin1Char('_'))
            return true;
    }
    return false;
}

// With `keptDates` (duplicates only) the rows are reached from the table of the
// duplicates' dates, in the order of its index. Given `usedBy`, the joins that it does
// not name are left out: each joins a table by its key, so it never adds or removes a
// row, but a count would still read it.
QString fromClause(Family family, bool keptDates = false, const QString& usedBy = QString())
{
    const bool duplicate = family == Duplicates || family == CorrectionDuplicates;
    const QString src = duplicate ? QStringLiteral("i2.") : QStringLiteral("i.");
    const auto used = [&usedBy](const QString& alias) { return usedBy.isEmpty() || namesAlias(usedBy, alias); };
    QString joined;
    for (const MInvoiceListQuery::ShownTable& shown : MInvoiceListQuery::shownTables()) {
        const QString alias = QLatin1String(shown.alias);
        if (used(alias))
            joined += QStringLiteral("LEFT JOIN %1 %2 ON %2.id = %3%4 ")
                          .arg(QLatin1String(shown.table), alias, shown.byOwnDocument ? QStringLiteral("i.") : src,
                               QLatin1String(shown.key));
    }
    const bool withI3 = family == CorrectionDuplicates && used(QStringLiteral("i3"));
    const bool withI2 = family != Documents && (used(QStringLiteral("i2")) || withI3 || namesAlias(joined, QStringLiteral("i2")));
    QString from;
    if (!keptDates)
        from = QStringLiteral("FROM invoice i ");
    else if (withI2 || used(QStringLiteral("i")) || namesAlias(joined, QStringLiteral("i")))
        from = QStringLiteral("FROM temp.duplicate_date dk CROSS JOIN invoice i ON i.id = dk.id ");
    else
        from = QStringLiteral("FROM temp.duplicate_date dk ");
    if (withI2)
        from += QStringLiteral("LEFT JOIN invoice i2 ON i2.id = i.id_parent_invoice ");
    if (withI3)
        from += QStringLiteral("LEFT JOIN invoice i3 ON i3.id = i2.id_parent_invoice ");
    from += joined;
    return from;
}

// Whether one of the documents whose lines the row stands for has a line of a product
// that `term` matches. Each document is tested on its own, so a row is listed once
// however many of its lines match; the products that match are found once for the
// statement, not once for every line.
QString productCondition(Family family, const QString& term)
{
    QStringList documents;
    switch (family) {
    case Documents:
        documents << QStringLiteral("i");
        break;
    case Corrections:
        documents << QStringLiteral("i") << QStringLiteral("i2");
        break;
    case Duplicates:
        documents << QStringLiteral("i2");
        break;
    case CorrectionDuplicates:
        documents << QStringLiteral("i2") << QStringLiteral("i3");
        break;
    }
    QStringList tests;
    for (const QString& document : documents) {
        tests << QStringLiteral("EXISTS (SELECT 1 FROM invoice_product_misc pm WHERE pm.id_invoice = %1.id AND "
                                "pm.id_product IN (SELECT p.id FROM invoice_product p WHERE ")
                     .arg(document)
                + term + QStringLiteral("))");
    }
    return QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The name of the buyers' copies that match a statement's buyer term, found once before
// its arms.
const QLatin1String foundBuyers("found_buyer");

// Whether the buyer (or, unless `firstOnly`, the second buyer) of the document whose data
// the row shows is one of the copies found: the row's own for documents and corrections,
// the parent's for the duplicates, reached through the index on the parents.
QString buyerCondition(Family family, bool firstOnly)
{
    const auto buyers = [firstOnly](const QString& prefix) {
        const QString first = prefix + QStringLiteral("id_buyer IN ") + foundBuyers;
        return firstOnly ? first : first + QStringLiteral(" OR ") + prefix + QStringLiteral("id_buyer2 IN ") + foundBuyers;
    };
    if (family == Duplicates || family == CorrectionDuplicates)
        return QStringLiteral("i.id_parent_invoice IN (SELECT id FROM invoice WHERE %1)").arg(buyers(QString()));
    return QLatin1Char('(') + buyers(QStringLiteral("i.")) + QLatin1Char(')');
}

} // namespace

const QVector<MInvoiceListQuery::ShownTable>& MInvoiceListQuery::shownTables()
{
    static const QVector<ShownTable> tables = {
        {"invoice_seller", "s", "id_seller", false, true},
        {"seller", "s2", "id_seller_base", false, false},
        {"invoice_buyer", "b", "id_buyer", false, true},
        {"invoice_buyer", "b2", "id_buyer2", false, true},
        {"pay_form", "pf", "id_pay_form", false, false},
        // A duplicate shows its own kind.
        {"invoice_kind", "ik", "invoice_kind", true, false},
        {"currency", "c", "id_currency", false, false},
    };
    return tables;
}

QString MInvoiceListQuery::kindSet(int viewKind, int family)
{
    static const char* const sales[] = {"0,1,3,9,15,19,23,27", "2,4,16,20,24,28", "5,7,10,17,21,25,29",
                                        "6,8,18,22,26,30"};
    static const char* const purchases[] = {"11", "12", "13", "14"};
    if (family < 0 || family > 3)
        return QString();
    return QLatin1String(viewKind == 8 ? purchases[family] : sales[family]);
}

QString MInvoiceListQuery::columnName(int column)
{
    return column >= 0 && column < columnNames.size() ? columnNames.at(column) : QString();
}

QString MInvoiceListQuery::localToday()
{
    return QStringLiteral("date('now', 'localtime')");
}

QString MInvoiceListQuery::saleDate(const QString& alias)
{
    return QStringLiteral("CASE WHEN %1.date_sell_in_months = 1 THEN strftime('%Y-%m', %1.date_sell) "
                          "ELSE strftime('%Y-%m-%d', %1.date_sell) END")
        .arg(alias);
}

QString MInvoiceListQuery::dueDate(const QString& alias)
{
    return QStringLiteral("strftime('%Y-%m-%d', %1.date_pay)").arg(alias);
}

QString MInvoiceListQuery::statement(Head head) const
{
    QString sql;
    if (head == CountOnly)
        sql = QStringLiteral("SELECT ");
    else if (head == IdsOnly)
        sql = QStringLiteral("SELECT idx FROM (");
    else if (head == KeyOnly)
        sql = QStringLiteral("SELECT ") + keyColumns(orderTerms()) + QStringLiteral(" FROM (");
    else
        sql = QStringLiteral("SELECT ") + columnNames.join(QStringLiteral(", ")) + QStringLiteral(" FROM (");

    const QString order = head == CountOnly || head == KeyOnly ? QString() : orderBy();
    const QString named = mainCondition + (head == CountOnly ? QString() : orderBy());
    // The count form keeps the sort's columns for a condition on them.
    const bool sortByPayment = sortColumn == 12;
    // Sorted inside the union, each arm is one kind read in the order of an index on
    // that kind, and the arms are merged: the first rows come without the others being
    // read. Sorted outside, the whole union is built and sorted before its first row.
    const bool merged = !order.isEmpty() && !sortWholeUnion;
    // A duplicate's sale and due dates are its parent's: sorted or counted by them, its
    // family is read in their order from the table of those dates, when it can be had.
    const bool byParentsDate = (sortColumn == 9 || sortColumn == 11) && (merged || head == CountOnly);
    const bool keptDates = byParentsDate && MDuplicateDates::refresh(QSqlDatabase::database());
    QStringList arms;
    for (int family = Documents; family <= CorrectionDuplicates; ++family) {
        const Family f = static_cast<Family>(family);
        const bool fromKeptDates = keptDates && (f == Duplicates || f == CorrectionDuplicates);
        QStringList columns = selectList(f, sortByPayment, fromKeptDates);
        if (head != FullList)
            columns = usedColumns(columns, named);
        const QString select = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QLatin1Char(' ');
        QStringList conditions;
        if (!productTerm.isEmpty())
            conditions << productCondition(f, productTerm);
        if (!m_foundBuyers.isEmpty())
            conditions << buyerCondition(f, m_firstBuyerOnly);
        if (!mainCondition.isEmpty())
            conditions << mainCondition;
        const QString condition = conditions.isEmpty()
            ? QString()
            : QStringLiteral(" AND (") + conditions.join(QStringLiteral(" AND ")) + QStringLiteral(") ");
        const QString kinds = kindSet(viewKind, family);
        QString kindColumn = fromKeptDates ? QStringLiteral("dk.kind") : QStringLiteral("i.invoice_kind");
        // The few documents of the buyers found are read through the buyers' indexes;
        // SQLite would rather read the whole kind in the order of its index.
        if (!m_foundBuyers.isEmpty())
            kindColumn.prepend(QLatin1Char('+'));
        if (head == CountOnly) {
            // Counted arm by arm, each count reads only the index of its condition and the
            // tables it names, instead of handing every row on through the union.
            arms << QStringLiteral("(SELECT COUNT(*) FROM (") + select
                    + fromClause(f, fromKeptDates, select + condition) + QStringLiteral("WHERE ") + kindColumn
                    + QStringLiteral(" IN (") + kinds + QStringLiteral(") ") + condition + QStringLiteral("))");
            continue;
        }
        for (const QString& kind : merged ? kinds.split(QLatin1Char(',')) : QStringList{kinds})
            arms << select + fromClause(f, fromKeptDates) + QStringLiteral("WHERE ") + kindColumn
                    + QStringLiteral(" IN (") + kind + QStringLiteral(") ") + condition;
    }
    if (!m_foundBuyers.isEmpty())
        sql.prepend(QStringLiteral("WITH %1 AS (%2) ").arg(foundBuyers, m_foundBuyers));
    if (head == CountOnly)
        return sql + arms.join(QStringLiteral(" + "));
    if (merged) {
        // SQLite merges each arm into the merge of the arms before it, so a row passes
        // one merge for each arm after its own: the commonest kinds, each family's first
        // and the documents themselves, go last.
        std::reverse(arms.begin(), arms.end());
        return sql + arms.join(QStringLiteral("UNION ALL ")) + order + QLatin1Char(')');
    }
    sql += arms.join(QStringLiteral("UNION ALL "));
    return sql + QLatin1Char(')') + order;
}

void MInvoiceListQuery::searchBuyers(const QString& term, bool firstOnly)
{
    m_firstBuyerOnly = firstOnly;
    const QString copies = QStringLiteral("SELECT id FROM invoice_buyer WHERE ") + term;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(copies)) {
        // The list's statements then fail as the search does, and tell why.
        m_foundBuyers = copies;
        return;
    }
    QStringList ids;
    while (query.next())
        ids << QString::number(query.value(0).toLongLong());
    // One literal, however many copies were found: the list's statements stay short to
    // prepare, and each reads the ids once.
    m_foundBuyers = QStringLiteral("SELECT value AS id FROM json_each('[") + ids.join(QLatin1Char(','))
        + QStringLiteral("]')");
}

MInvoiceListQuery MInvoiceListQuery::withCondition(const QString& condition) const
{
    MInvoiceListQuery list = *this;
    list.mainCondition = mainCondition.isEmpty()
        ? condition
        : QLatin1Char('(') + mainCondition + QStringLiteral(") AND ") + condition;
    return list;
}

bool MInvoiceListQuery::orderHasIndex() const
{
    switch (sortColumn) {
    case 0:
    case 1:
    case 8:
    case 9:
    case 11:
        return true;
    case 5:
        return byBuyerKeys();
    default:
        return false;
    }
}

bool MInvoiceListQuery::byBuyerKeys() const
{
    if (sortColumn != 5)
        return false;
    if (m_buyerKeys < 0)
        m_buyerKeys = MBuyerOrderKeys::complete(QSqlDatabase::database()) ? 1 : 0;
    return m_buyerKeys == 1;
}

QString MInvoiceListQuery::orderStatement() const
{
    // One sort of the whole union costs less than a sort of every arm and their merge.
    MInvoiceListQuery list = *this;
    list.sortWholeUnion = true;
    return list.statement(IdsOnly);
}

QString MInvoiceListQuery::rowsStatement(const QString& ids) const
{
    MInvoiceListQuery list;
    list.viewKind = viewKind;
    list.sortColumn = -1;
    list.mainCondition = QStringLiteral("idx IN (") + ids + QLatin1Char(')');
    return list.statement(FullList);
}

QString MInvoiceListQuery::keyStatement() const
{
    return withCondition(QStringLiteral("idx = :seek_id")).statement(KeyOnly);
}

MListKeyset MInvoiceListQuery::keyset(const QVariantList& key) const
{
    return MListKeyset(orderTerms(), descending, key);
}

QStringList MInvoiceListQuery::sideStatements(const MListKeyset& keyset, MListKeyset::Side side, bool count) const
{
    QStringList statements;
    for (const QString& segment : keyset.segments(side, count)) {
        MInvoiceListQuery list = withCondition(segment);
        // The rows before the key are read nearest first: in the reverse order.
        if (side == MListKeyset::Before)
            list.descending = !descending;
        statements << list.statement(count ? CountOnly : FullList);
    }
    return statements;
}

QString MInvoiceListQuery::orderBy() const
{
    const QStringList terms = orderTerms();
    if (terms.isEmpty())
        return QString();
    const QString order = descending ? QStringLiteral(" DESC") : QString();
    return QStringLiteral(" ORDER BY ") + terms.join(order + QStringLiteral(", ")) + order;
}

QStringList MInvoiceListQuery::orderTerms() const
{
    if (sortColumn < 0 || sortColumn > 18)
        return {};
    const QString c = QLatin1String(collate);
    // The dates are digits and dashes in fixed places, which sort alike in Polish and
    // byte by byte; by bytes, the arms read them in the order of the indexes on them.
    const QString dateCollate = sortWholeUnion ? c : QString();
    QStringList terms;
    switch (sortColumn) {
    case 0:
        break;
    case 1:
        terms << QStringLiteral("_date_put_") + dateCollate << QStringLiteral("_invoice_index_");
        break;
    case 8:
    case 9:
    case 11:
        terms << columnName(sortColumn) + dateCollate;
        break;
    case 5:
        // The buyers' keys order the rows as their names in Polish do; while a document
        // lacks its key, the names themselves.
        terms << (byBuyerKeys() && !sortWholeUnion ? QStringLiteral("_buyer_order_") : columnName(sortColumn) + c);
        break;
    case 12:
        terms << QStringLiteral("_date_payed_1_") + c << QStringLiteral("_date_payed_2_");
        break;
    case 14:
        terms << QStringLiteral("_global_netto_") << QStringLiteral("_global_netto_currency_") + c;
        break;
    case 15:
        terms << QStringLiteral("_global_brutto_") << QStringLiteral("_global_brutto_currency_") + c;
        break;
    default:
        terms << columnName(sortColumn) + c;
        break;
    }
    terms << QStringLiteral("idx");
    return terms;
}
