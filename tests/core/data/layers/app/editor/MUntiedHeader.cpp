#include "parties/MSellerLogo.h"
