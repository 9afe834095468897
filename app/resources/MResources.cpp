/*
 * Registers the Qt resource bundles linked into the program, together with those of the data
 * layer.
 */
#include "MResources.h"

#include "data/db/MDataResources.h"

#include <QtGlobal>

void initInvoiceResources()
{
    Q_INIT_RESOURCE(resource);
    Q_INIT_RESOURCE(register_templates);
    initDataResources();
    Q_INIT_RESOURCE(translation);
}
