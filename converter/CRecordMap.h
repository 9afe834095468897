#pragma once

#include "CBytes.h"
#include "CLargePages.h"

#include <QByteArray>

#include <vector>

class CArchiveReader;
class CRecordClass;
class CRecordStore;

// The string-keyed map of records that one old data file holds. Elements keep
// the order in which their keys were first read; a later element with the same
// key replaces the value, as the map that wrote the file did. The keys and
// records live in a store that the maps of a document share.
class CRecordMap
{
public:
    struct Element
    {
        const char* key;    // its length in 4 bytes, then its bytes
        const char* record; // the record's data (see CRecord); null for a null value

        QByteArray keyText() const;
    };

    CRecordMap(const CRecordClass& recordClass, CRecordStore& store);

    const CRecordClass& recordClass() const { return *m_class; }
    const std::vector<Element, CLargePages::Allocator<Element>>& elements() const { return m_elements; }

    // Reads the element count, then a key and a record reference per element.
    // An element is added only once it has been read completely, so a failure
    // keeps every element before it.
    void Serialize(CArchiveReader& ar);

private:
    struct Slot
    {
        quint32 hash;
        quint32 element; // its index + 1; 0 for an empty slot
    };

    void setAt(const CBytes& key, const char* record);
    void reserve(size_t count);
    void rehash(size_t slots);
    size_t slotOf(const char* key, size_t size, quint32 hash) const;

    const CRecordClass* m_class;
    CRecordStore* m_store;
    std::vector<Element, CLargePages::Allocator<Element>> m_elements;
    // Open addressing over m_elements by the hash of their keys.
    std::vector<Slot, CLargePages::Allocator<Slot>> m_slots;
    CBytes m_key;
};
