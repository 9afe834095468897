#include "MDocumentSave.h"
#include "../db/MSqliteHandle.h"
#include <data/db/MOptions.h>
