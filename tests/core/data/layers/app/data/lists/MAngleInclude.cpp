#include <data/documents/MDocKinds.h>
#include <data/paper/MQuickViewHtml.h>
