#pragma once

#include <QList>
#include <QString>

// What the document lists may do with a saved document of a given kind, and how
// they name it. A duplicate carries no data of its own: it is named by the
// document it duplicates.
namespace MDocumentActions {

// Duplicates: kinds 5-8, 10, 13, 14, 17, 18, 21, 22, 25, 26, 29, 30.
bool isDuplicate(int kind);
// Documents proper and corrections, which have a paid flag and a payment date.
bool isPayable(int kind);
// A copy is made of documents and corrections (a correction's copy corrects the
// same document), never of a duplicate.
bool canCopy(int kind);
// The kind of a new correction of a document of `kind`; -1 when it cannot be corrected.
int correctionKind(int kind);
// The kind of a new duplicate of a document of `kind`; -1 when it cannot be duplicated.
int duplicateKind(int kind);

// The stored kind and parent of document `id`; false (kind -1, parent 0) when no row
// is found.
bool readKind(int id, int* kind, int* idParent = nullptr);
// The number text of document `id`, of its parent for a duplicate.
QString numberText(int id);
// The name of `kind` as the lists show it: the basic form of table invoice_kind with the
// second form in parentheses ("Faktura VAT (Duplikat)"); empty for an unknown kind.
QString kindName(int kind);
// Document `id` as a box names it: its kind and its number text ("Faktura VAT 1/2026",
// "Faktura VAT (Duplikat) 1/2026"), the number between the isolates U+2068 and U+2069 and
// cut to 64 characters; empty when the document is not found.
QString kindNumberText(int id);
// The documents a box acts on: one by kindNumberText, several by their count and the
// first three in the order given ("5 dokumentów: Faktura VAT 1/2026, …"); empty for none.
QString documentsText(const QList<int>& ids);

} // namespace MDocumentActions
