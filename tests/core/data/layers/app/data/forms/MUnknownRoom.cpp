#include "data/program/MOptions.h"
