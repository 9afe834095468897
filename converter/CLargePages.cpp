#include "CLargePages.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

void* CLargePages::allocate(size_t size)
{
    void* data = nullptr;
    if (size >= pageSize) {
        const size_t whole = (size + pageSize - 1) / pageSize * pageSize;
        data = std::aligned_alloc(pageSize, whole);
#ifdef Q_OS_LINUX
        if (data)
            madvise(data, whole, MADV_HUGEPAGE);
#endif
    } else {
        data = std::malloc(size > 0 ? size : 1);
    }
    if (!data)
        throw std::bad_alloc();
    return data;
}
