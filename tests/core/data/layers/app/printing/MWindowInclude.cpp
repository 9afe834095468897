#include "core/MAppWnd.h"
