#include "../documents/MInvoiceDbView.h"
