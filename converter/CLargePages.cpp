#include "CLargePages.h"

#include <QtGlobal>

#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#ifdef Q_OS_LINUX
namespace {

constexpr size_t smallPage = 4096;
constexpr size_t populatedSize = 64 * 1024;

} // namespace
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
#ifdef Q_OS_LINUX
        // The converter fills what it takes soon: one call faults the pages in, not a trap each.
        if (data && size >= populatedSize) {
            const uintptr_t first = (uintptr_t(data) + smallPage - 1) / smallPage * smallPage;
            const uintptr_t end = (uintptr_t(data) + size) / smallPage * smallPage;
            if (end > first)
                madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
        }
#endif
    }
    if (!data)
        throw std::bad_alloc();
    return data;
}
