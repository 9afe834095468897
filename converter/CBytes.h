#pragma once

#include <QtGlobal>

#include <cstring>
#include <memory>

// A growing run of bytes in which records and statements are built: room is
// made ahead of a write and the writes into it are not checked one by one,
// so that a value costs its bytes and little more. Clearing keeps the room.
class CBytes
{
public:
    const char* data() const { return m_data.get(); }
    char* data() { return m_data.get(); }
    size_t size() const { return m_size; }
    void clear() { m_size = 0; }
    void truncate(size_t size) { m_size = size; }

    // Room for `size` more bytes past the end; what is written there counts
    // once took() is told how much of it was written.
    char* room(size_t size)
    {
        if (m_capacity - m_size < size)
            grow(size);
        return m_data.get() + m_size;
    }
    void took(size_t written) { m_size += written; }

    void append(const char* data, size_t size)
    {
        std::memcpy(room(size), data, size);
        m_size += size;
    }
    void append(char c)
    {
        *room(1) = c;
        ++m_size;
    }

private:
    void grow(size_t size);

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
