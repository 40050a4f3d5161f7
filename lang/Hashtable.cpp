// Hashtable: chains with the newest entry at the head, a rehash that keeps
// the load at or below one half, and an insertion number that lets the newest
// of several equal keys win even after a rehash reversed their order.
#include "lang/Hashtable.h"

#include "lang/String.h"
#include "lang/Synchronized.h"

#include <cstdlib>

namespace lang {

namespace {

constexpr int kInitialBucketCount = 100;
// A rehash gives four buckets per entry.
constexpr int kBucketsPerEntry = 4;

} // namespace

Hashtable::Hashtable()
    : m_bucketCount(kInitialBucketCount)
    , m_buckets(new Entry*[kInitialBucketCount]())
{
}

Hashtable::~Hashtable()
{
    clear();
    delete[] m_buckets;
}

// The remainder takes the sign of the hash (truncating division); its
// absolute value is the chain.
int Hashtable::indexFor(Object* key, int buckets) const
{
    int hash = key->hashCode();
    return std::abs(hash % buckets);
}

void Hashtable::put(Object* key, Object* value)
{
    Synchronized guard(this, true);
    int index = indexFor(key, m_bucketCount);
    key->addRef();
    value->addRef();
    m_buckets[index] = new Entry { key, value, m_buckets[index], m_nextSerial++ };
    ++m_count;
    if (2 * static_cast<long long>(m_count) > m_bucketCount)
        rehash();
}

void Hashtable::put(const String& key, Object* value)
{
    ObjectRef<String> copy(new String(key));
    put(copy.get(), value);
}

void Hashtable::put(const char* key, Object* value)
{
    ObjectRef<String> copy(new String(key));
    put(copy.get(), value);
}

// Every old chain is walked from its head and each entry relinked in front of
// its new chain, so entries of one old chain that meet again come out
// reversed; findNewest does not depend on their order.
void Hashtable::rehash()
{
    int newBucketCount = kBucketsPerEntry * m_count;
    Entry** newBuckets = new Entry*[newBucketCount]();
    for (int bucket = 0; bucket < m_bucketCount; ++bucket) {
        Entry* entry = m_buckets[bucket];
        while (entry) {
            Entry* next = entry->next;
            int index = indexFor(entry->key, newBucketCount);
            entry->next = newBuckets[index];
            newBuckets[index] = entry;
            entry = next;
        }
    }
    delete[] m_buckets;
    m_buckets = newBuckets;
    m_bucketCount = newBucketCount;
}

// The link that points at the newest entry whose key the argument finds
// equal, or null when there is none. Equal keys share a chain, so one chain
// holds every candidate.
Hashtable::Entry** Hashtable::findNewest(Object* key)
{
    Entry** newest = nullptr;
    for (Entry** link = &m_buckets[indexFor(key, m_bucketCount)]; *link; link = &(*link)->next) {
        if (key->equals((*link)->key) && (!newest || (*link)->serial > (*newest)->serial))
            newest = link;
    }
    return newest;
}

Object* Hashtable::get(Object* key)
{
    Synchronized guard(this, true);
    Entry** link = findNewest(key);
    return link ? (*link)->value : nullptr;
}

bool Hashtable::containsKey(Object* key)
{
    Synchronized guard(this, true);
    return findNewest(key) != nullptr;
}

void Hashtable::remove(Object* key)
{
    Synchronized guard(this, true);
    Entry** link = findNewest(key);
    if (!link)
        return;
    Entry* entry = *link;
    *link = entry->next;
    --m_count;
    entry->key->release();
    entry->value->release();
    delete entry;
}

void Hashtable::clear()
{
    Synchronized guard(this, true);
    for (int bucket = 0; bucket < m_bucketCount; ++bucket) {
        Entry* entry = m_buckets[bucket];
        m_buckets[bucket] = nullptr;
        while (entry) {
            Entry* next = entry->next;
            entry->key->release();
            entry->value->release();
            delete entry;
            entry = next;
        }
    }
    m_count = 0;
}

Enumeration* Hashtable::enumerate(bool wantKeys)
{
    Synchronized guard(this, true);
    Enumeration* enumeration = new Enumeration(m_count);
    for (int bucket = 0; bucket < m_bucketCount; ++bucket) {
        for (Entry* entry = m_buckets[bucket]; entry; entry = entry->next) {
            Object* item = wantKeys ? entry->key : entry->value;
            item->addRef();
            enumeration->m_items[enumeration->m_filled++] = item;
        }
    }
    return enumeration;
}

Enumeration* Hashtable::keys()
{
    return enumerate(true);
}

Enumeration* Hashtable::elements()
{
    return enumerate(false);
}

int Hashtable::count()
{
    Synchronized guard(this, true);
    return m_count;
}

int Hashtable::bucketCount()
{
    Synchronized guard(this, true);
    return m_bucketCount;
}

} // namespace lang
