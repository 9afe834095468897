#include "parties/MBuyerDlg.h"
#include "catalog/MProductDlg.h"
