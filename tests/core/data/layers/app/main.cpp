#include "core/MAppWnd.h"
#include "parties/MBuyerDlg.h"
#include "catalog/MProductDlg.h"
