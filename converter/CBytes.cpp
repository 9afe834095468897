#include "CBytes.h"

#include <algorithm>

void CBytes::grow(size_t size)
{
    const size_t capacity = std::max({m_size + size, m_capacity * 2, size_t(256)});
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}
