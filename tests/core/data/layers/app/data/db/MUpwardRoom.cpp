#include "MUpwardRoom.h"
#include "data/db/MSqliteHandle.h"
#include "data/documents/MDocumentSave.h"
