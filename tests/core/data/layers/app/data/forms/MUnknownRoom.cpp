#include "data/db/MOptions.h"
