#include "CRecordMap.h"

#include "CArchiveReader.h"
#include "CRecordStore.h"

#include <QHash>

#include <cstring>

namespace {

constexpr size_t keyLengthBytes = sizeof(quint32);

quint32 keySize(const char* key)
{
    quint32 size;
    std::memcpy(&size, key, sizeof size);
    return size;
}

// The hash of a key of `size` bytes, its length included.
quint32 keyHash(const char* key, size_t size)
{
    return qHashBits(key + keyLengthBytes, size - keyLengthBytes);
}

} // namespace

QByteArray CRecordMap::Element::keyText() const
{
    return QByteArray(key + keyLengthBytes, int(keySize(key)));
}

CRecordMap::CRecordMap(const CRecordClass& recordClass, CRecordStore& store)
    : m_class(&recordClass)
    , m_store(&store)
{
}

void CRecordMap::Serialize(CArchiveReader& ar)
{
    const quint32 count = ar.readCount();
    reserve(m_elements.size() + ar.reserveElements(count));
    for (quint32 i = 0; i < count; ++i) {
        m_key.clear();
        m_key.room(keyLengthBytes);
        m_key.took(keyLengthBytes);
        ar.appendString(m_key);
        const quint32 size = quint32(m_key.size() - keyLengthBytes);
        std::memcpy(m_key.data(), &size, sizeof size);
        const char* record = ar.readObject(*m_class, *m_store);
        setAt(m_key, record);
    }
}

size_t CRecordMap::slotOf(const char* key, size_t size, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& entry = m_slots[slot];
        if (entry.element == 0)
            return slot;
        if (entry.hash != hash)
            continue;
        const char* held = m_elements[entry.element - 1].key;
        if (keySize(held) == size - keyLengthBytes && std::memcmp(held, key, size) == 0)
            return slot;
    }
}

void CRecordMap::reserve(size_t count)
{
    m_elements.reserve(count);
    // At most half of the slots taken, so that a look-up seldom goes past its slot.
    size_t slots = 16;
    while (slots < count * 2)
        slots *= 2;
    if (slots > m_slots.size())
        rehash(slots);
}

void CRecordMap::rehash(size_t slots)
{
    m_slots.assign(slots, Slot{0, 0});
    for (size_t i = 0; i < m_elements.size(); ++i) {
        const char* key = m_elements[i].key;
        const size_t size = keyLengthBytes + keySize(key);
        const quint32 hash = keyHash(key, size);
        m_slots[slotOf(key, size, hash)] = Slot{hash, quint32(i + 1)};
    }
}

void CRecordMap::setAt(const CBytes& key, const char* record)
{
    if ((m_elements.size() + 1) * 2 > m_slots.size())
        rehash(qMax(size_t(16), m_slots.size() * 2));
    const quint32 hash = keyHash(key.data(), key.size());
    const size_t slot = slotOf(key.data(), key.size(), hash);
    if (m_slots[slot].element != 0) {
        m_elements[m_slots[slot].element - 1].record = record;
        return;
    }
    m_elements.push_back(Element{m_store->keep(key.data(), key.size()), record});
    m_slots[slot] = Slot{hash, quint32(m_elements.size())};
}
