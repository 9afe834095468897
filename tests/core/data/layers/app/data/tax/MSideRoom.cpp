#include "data/db/MSqliteHandle.h"
#include "data/documents/MRecompute.h"
#include "data/lists/MInvoiceListSql.h"
#include "data/tax/MTaxRows.h"
