#include "parties/MSellerDlg.h"
#include "printing/MDocTemplate.h"
