#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

// The bytes of a document's keys and records, kept for the document's life
// in blocks that never move: what is kept stays where it was put however much
// follows it, without an allocation of its own. Blocks grow to a large page
// (CLargePages).
class CRecordStore
{
public:
    CRecordStore() = default;
    // The maps keep where it is.
    CRecordStore(const CRecordStore&) = delete;
    CRecordStore& operator=(const CRecordStore&) = delete;

    // A copy of `size` bytes of `data`.
    const char* keep(const char* data, size_t size);

    struct Free
    {
        void operator()(char* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<char, Free>;

private:
    std::vector<Block> m_blocks;
    char* m_free = nullptr;
    size_t m_left = 0;
    size_t m_nextBlock = 4096;
};
