#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// Memory for the converter's large arrays and blocks. A piece of the size of
// a large page or more is placed on the system's large pages where it has
// them, so that taking it costs one fault a large page instead of one for
// every small page; a smaller one of 64 KB or more has its pages made at
// once. What every record costs counts for much at a million.
namespace CLargePages {

constexpr size_t pageSize = 2 * 1024 * 1024;

// `size` bytes (more for a large piece, up to a whole large page); released
// with std::free. Throws std::bad_alloc when there is no memory.
void* allocate(size_t size);

// The allocator of std::vector on these pieces.
template <typename T>
struct Allocator
{
    using value_type = T;

    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept
    {
    }

    T* allocate(size_t count) { return static_cast<T*>(CLargePages::allocate(count * sizeof(T))); }
    void deallocate(T* data, size_t) noexcept { std::free(data); }

    template <typename U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const Allocator<U>&) const noexcept
    {
        return false;
    }
};

} // namespace CLargePages
