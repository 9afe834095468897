#include "MDocumentSave.h"
#include "../db/MSqliteHandle.h"
#include <data/program/MOptions.h>
