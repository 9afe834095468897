#include "parties/MSellerDlg.h"
