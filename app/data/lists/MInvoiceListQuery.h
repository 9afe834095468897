#pragma once

#include "data/lists/MListKeyset.h"

#include <QString>
#include <QVector>

// The SQL of the document lists (sales and purchases): one UNION ALL over the four
// families of documents. Corrections show their amounts as the difference to the
// document they correct; duplicates show the data of the document they duplicate.
// A sorted list has one arm per kind of document, each sorted on its own and merged
// with the others, so that the first rows of the list do not wait for the whole
// union: by id, number, issue, sale or due date every arm reads its rows in the order
// of an index; the duplicates, whose sale and due dates are their parents', in the
// order of the connection's table of those dates (MDuplicateDates). By buyer, every arm
// reads the documents' buyer keys (MBuyerOrderKeys) in the order of their index.
struct MInvoiceListQuery
{
    // KeyOnly: the values of the order's terms, unsorted.
    enum Head { FullList, IdsOnly, CountOnly, KeyOnly };

    int viewKind = 7;             // 7 sales, 8 purchases
    QString mainCondition;        // on the inner names, for every family
    // A LIKE term on `p.name` (the product-name search): only documents with a line
    // of such a product are listed, a correction also for the lines of the document
    // it corrects, a duplicate for those of the document it duplicates.
    QString productTerm;
    // The tax-number and buyer-name searches: only documents whose buyer or second buyer
    // is one of the buyers' copies (`invoice_buyer`) that `term`, a condition on their
    // columns (unaliased), matches are listed (only the buyer with `firstOnly`), a
    // duplicate for those of the document it duplicates. The copies are found here, once
    // for every statement built from this list, on the default connection; the documents
    // are found from them through the indexes on their buyers, so that a search does not
    // read every document's buyer, nor every copy again for each page, count or key.
    void searchBuyers(const QString& term, bool firstOnly);
    int sortColumn = 0;
    bool descending = false;
    // The whole union built and sorted before its first row: the plain form of the
    // list's order, which the merged form must give row for row (tests and benchmarks).
    bool sortWholeUnion = false;

    // The ids-only, count and key forms select only the columns that their conditions and
    // order name.
    QString statement(Head head) const;
    // The terms of the order on the inner names, each with its collation ("idx" last);
    // `descending` gives their direction. Empty for a list in no order.
    QStringList orderTerms() const;

    // Whether the arms read the list's order from indexes (by id, number, issue, sale or
    // due date, and by buyer while every document has its buyer key); any other order is
    // sorted whole.
    bool orderHasIndex() const;
    // Whether the list is in its buyers' order and reads it by their keys: every document
    // had its key when first asked (on the default connection), which a list's statements
    // then keep.
    bool byBuyerKeys() const;
    // The ids in the list's order, all its rows sorted at once.
    QString orderStatement() const;
    // The list's columns of the documents whose ids are `ids` (SQL literals separated by
    // commas), in no particular order.
    QString rowsStatement(const QString& ids) const;

    // The values of the order's terms for the document bound as ":seek_id"; no row when
    // the list does not show it.
    QString keyStatement() const;
    // The order cut at a key row's values.
    MListKeyset keyset(const QVariantList& key) const;
    // One statement per segment of `side` of `keyset`: with `count` the number of its
    // rows, else its rows in the list's columns, nearest to the key row first. Each
    // segment is one more condition on every arm, which still reads its kind in the
    // order of its index, from the key on.
    QStringList sideStatements(const MListKeyset& keyset, MListKeyset::Side side, bool count) const;

    // A table whose rows the list shows beside the documents, joined as `alias` by its id to
    // the document's column `key`: a duplicate's parent's, unless `byOwnDocument`. The
    // document journal (MDocumentChanges) watches these tables, which a list kept in its
    // order depends on.
    struct ShownTable
    {
        const char* table;
        const char* alias;
        const char* key;
        bool byOwnDocument;
        // A row is a document's own copy, which few documents name: its change is a
        // change of those documents. A row of another table many documents show: its
        // change is a change of all.
        bool documentCopy;
    };
    // In the order of the list's joins.
    static const QVector<ShownTable>& shownTables();

    // The kind sets of one list: documents, corrections, duplicates, duplicates of corrections.
    static QString kindSet(int viewKind, int family);
    // The inner name of list column `column` (0-18), empty outside.
    static QString columnName(int column);
    // Today's date in local time as SQL; stored due dates are compared with it.
    static QString localToday();
    // The list's texts of the sale and due dates of the document aliased `alias`.
    static QString saleDate(const QString& alias);
    static QString dueDate(const QString& alias);

private:
    QString orderBy() const;
    MInvoiceListQuery withCondition(const QString& condition) const;

    // The rows of the buyers' copies that the search found, as a SELECT of their ids;
    // empty without a buyer search.
    QString m_foundBuyers;
    bool m_firstBuyerOnly = false;
    // byBuyerKeys() once asked: 1 or 0; -1 before.
    mutable int m_buyerKeys = -1;
};
