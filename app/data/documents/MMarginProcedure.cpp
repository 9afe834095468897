/*
 * Finds which margin procedures a text names. named() turns typed dashes into hyphens and collects
 * each table entry the text contains, in table order; find() takes the first of them.
 */
#include "data/documents/MMarginProcedure.h"

#include <array>

namespace {

const std::array<MMarginProcedure::Procedure, 4> procedures{
    {{"procedura marży dla biur podróży", "P_106E_2"},
     {"procedura marży - towary używane", "P_106E_3"},
     {"procedura marży - dzieła sztuki", "P_106E_3"},
     {"procedura marży - przedmioty kolekcjonerskie i antyki", "P_106E_3"}}};

} // namespace

const MMarginProcedure::Procedure* MMarginProcedure::find(const QString& text)
{
    // value(0, nullptr) turns an empty match list into nullptr.
    return named(text).value(0, nullptr);
}

QList<const MMarginProcedure::Procedure*> MMarginProcedure::named(const QString& text)
{
    QString plain = text;
    // En and em dashes become hyphens so that a typed dash still matches the table's hyphenated
    // texts.
    plain.replace(QChar(0x2013), QLatin1Char('-')).replace(QChar(0x2014), QLatin1Char('-'));
    QList<const Procedure*> found;
    for (const Procedure& procedure : procedures) {
        if (plain.contains(QString::fromUtf8(procedure.text), Qt::CaseInsensitive))
            found << &procedure;
    }
    return found;
}
