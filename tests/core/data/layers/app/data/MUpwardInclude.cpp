#include "views/MTableView.h"
