#pragma once

#include <QString>

// Products of the catalog as the tests' sales need them.
class MTestProducts
{
public:
    // A product sold at 23 % and priced net, its gross price the net one with the tax; its id.
    static int addAt23(const QString& name, double netto);
};
