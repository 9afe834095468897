#include "MOwnFolder.h"
#include "parties/MPartyDlg.h"
#include "records/MFormPage.h"
#include "views/MMessageBox.h"
#include "data/program/MOptions.h"

#include <QWidget>
#include <sys/stat.h>
