#include "CRecordStore.h"

#include "CLargePages.h"

#include <algorithm>
#include <cstring>

namespace {

// Blocks grow to a large page, so that a small document takes little and a
// large one few allocations; a piece of a quarter of it or more gets a block
// of its own.
constexpr size_t largestBlock = CLargePages::pageSize;

CRecordStore::Block allocate(size_t size)
{
    return CRecordStore::Block(static_cast<char*>(CLargePages::allocate(size)));
}

} // namespace

const char* CRecordStore::keep(const char* data, size_t size)
{
    if (size > m_left) {
        if (size >= largestBlock / 4) {
            m_blocks.push_back(allocate(size));
            std::memcpy(m_blocks.back().get(), data, size);
            return m_blocks.back().get();
        }
        while (m_nextBlock < size)
            m_nextBlock *= 2;
        m_blocks.push_back(allocate(m_nextBlock));
        m_free = m_blocks.back().get();
        m_left = m_nextBlock;
        m_nextBlock = std::min(m_nextBlock * 2, largestBlock);
    }
    char* kept = m_free;
    std::memcpy(kept, data, size);
    m_free += size;
    m_left -= size;
    return kept;
}
