#include "../tax/MTaxPoint.h"
#include "../../views/MTableView.h"
#include "MUpwardRoom.h"
