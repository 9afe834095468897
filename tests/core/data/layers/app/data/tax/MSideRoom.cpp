#include "data/db/MSqliteHandle.h"
#include "data/documents/MRecompute.h"
#include "data/lists/MInvoiceListQuery.h"
#include "data/tax/MTaxRows.h"
