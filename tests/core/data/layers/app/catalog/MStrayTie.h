#pragma once

#include "records/MRecordDlg.h"
#include "parties/MBuyerDlg.h"
