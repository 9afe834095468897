/*
 * Classifies document kinds by fixed id lists and builds the names the document lists show,
 * reading tables invoice and invoice_kind on Qt's default connection. Naming one document goes
 * through readKind, then numberText, which takes a duplicate's number from its parent through
 * invoiceNumberById, then kindName. documentsText puts up to three such names after a Polish count
 * of all the ids.
 */
#include "MDocumentActions.h"

#include "data/documents/MDocumentNumber.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

bool MDocumentActions::isDuplicate(int kind)
{
    switch (kind) {
    case 5: case 6: case 7: case 8: case 10: case 13: case 14: case 17: case 18:
    case 21: case 22: case 25: case 26: case 29: case 30:
        return true;
    default:
        return false;
    }
}

bool MDocumentActions::isPayable(int kind)
{
    // Only kinds 0 to 30 count, and any of them that is not a duplicate passes: 11 passes, 13 does
    // not, and 31 does not.
    return kind >= 0 && kind <= 30 && !isDuplicate(kind);
}

bool MDocumentActions::canCopy(int kind)
{
    return isPayable(kind);
}

int MDocumentActions::correctionKind(int kind)
{
    switch (kind) {
    case 0: return 2;
    case 3: return 4;
    case 11: return 12;
    case 15: return 16;
    case 27: return 28;
    default: return -1;
    }
}

int MDocumentActions::duplicateKind(int kind)
{
    switch (kind) {
    case 0: return 5;
    case 2: return 6;
    case 3: return 7;
    case 4: return 8;
    case 9: return 10;
    case 11: case 12: case 15: case 16: case 19: case 20: case 23: case 24: case 27: case 28:
        // Each of these kinds has its duplicate two ids above it: 19 gives 21, and 28 gives 30.
        return kind + 2;
    default:
        return -1;
    }
}

bool MDocumentActions::readKind(int id, int* kind, int* idParent)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT invoice_kind, id_parent_invoice FROM invoice WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    // Both exec and next must succeed, so a failed query reads as not found and the outputs fall
    // back to kind -1 and parent 0. A null output pointer is skipped.
    const bool found = query.exec() && query.next();
    if (kind)
        *kind = found ? query.value(0).toInt() : -1;
    if (idParent)
        *idParent = found ? query.value(1).toInt() : 0;
    return found;
}

QString MDocumentActions::numberText(int id)
{
    int kind = -1;
    int idParent = 0;
    // A duplicate's own row gives no number: the parent's sequence number, seller snapshot and
    // issue date do. If the row cannot be read, the id itself is tried.
    if (readKind(id, &kind, &idParent) && isDuplicate(kind))
        return invoiceNumberById(idParent);
    return invoiceNumberById(id);
}

QString MDocumentActions::kindName(int kind)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT basic_form, second_form FROM invoice_kind WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), kind);
    if (!query.exec() || !query.next())
        return QString();
    const QString second = query.value(1).toString();
    return second.isEmpty() ? query.value(0).toString()
                            : query.value(0).toString() + QStringLiteral(" (") + second + QLatin1Char(')');
}

namespace {

// A number made from a seller's pattern is the user's text: cut short, and isolated, so
// that a direction mark in it cannot turn the sentence around it.
QString isolatedNumber(const QString& number)
{
    const int longest = 64;
    if (number.isEmpty())
        return number;
    // A longer number keeps 63 characters plus an ellipsis, so at most 64 characters sit between
    // the two isolate marks.
    const QString shown = number.size() > longest ? QString(number.left(longest - 1) + QChar(0x2026)) : number;
    return QChar(0x2068) + shown + QChar(0x2069);
}

// "3 dokumenty", "5 dokumentów" for two or more: 2 to 4 in the last place, but not 12 to 14,
// take the first form.
QString documentsCounted(int count)
{
    // Example: 22 has last digit 2 and 22 % 100 lies outside 12 to 14, so it takes "dokumenty". 12
    // and 25 take "dokumentów".
    const bool few = count % 10 >= 2 && count % 10 <= 4 && (count % 100 < 12 || count % 100 > 14);
    return (few ? QCoreApplication::translate("MDocumentActions", "%1 dokumenty")
                : QCoreApplication::translate("MDocumentActions", "%1 dokumentów"))
        .arg(count);
}

} // namespace

QString MDocumentActions::kindNumberText(int id)
{
    int kind = -1;
    if (!readKind(id, &kind))
        return QString();
    // trimmed drops the separating space when the kind name or the number text comes back empty.
    return QString(kindName(kind) + QLatin1Char(' ') + isolatedNumber(numberText(id))).trimmed();
}

QString MDocumentActions::documentsText(const QList<int>& ids)
{
    if (ids.size() < 2)
        return ids.isEmpty() ? QString() : kindNumberText(ids.first());
    const int named = 3;
    QStringList names;
    for (int i = 0; i < named && i < ids.size(); ++i) {
        const QString name = kindNumberText(ids.at(i));
        // An id that is not found is left out of the names but still counted: three ids with one
        // missing give "3 dokumenty: A, B".
        if (!name.isEmpty())
            names << name;
    }
    // An ellipsis follows the three names when more ids were passed. Five ids give three names and
    // "…".
    if (ids.size() > named)
        names << QString(QChar(0x2026));
    return documentsCounted(ids.size()) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
}
