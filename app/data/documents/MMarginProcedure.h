#pragma once

#include <QList>
#include <QString>

// The margin procedures a margin invoice names in its additional text, as the
// editor's procedure list puts them there, and the JPK_FA field each one sets.
namespace MMarginProcedure {

struct Procedure
{
    const char* text;  // lower case, as JPK_FA writes it
    const char* field; // "P_106E_2" or "P_106E_3"
};

// The first procedure that `text` contains, whatever the letter case and
// whether its dash is a hyphen or a typed en or em dash; nullptr for none.
const Procedure* find(const QString& text);
// Every procedure that `text` contains, in the order of find's table.
QList<const Procedure*> named(const QString& text);

} // namespace MMarginProcedure
