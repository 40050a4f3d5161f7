// A synchronized chained hash map from object to object, in practice keyed by
// String names. put never replaces: a newer entry with an equal key shadows
// the older one, and remove uncovers it again.
#pragma once

#include "lang/Enumeration.h"
#include "lang/Object.h"

#include <cstdint>

namespace lang {

class String;

class Hashtable : public Object {
public:
    // 100 empty buckets.
    Hashtable();
    // Releases every key and value.
    ~Hashtable() override;

    Hashtable(const Hashtable&) = delete;
    Hashtable& operator=(const Hashtable&) = delete;

    // Adds an entry holding a reference to key and value (neither null).
    void put(Object* key, Object* value);
    // The same with a new heap copy of key, which only the table references.
    void put(const String& key, Object* value);
    void put(const char* key, Object* value);
    // The value of the newest entry whose key key->equals, borrowed; null if
    // none.
    Object* get(Object* key);
    bool containsKey(Object* key);
    // Unlinks the newest entry with an equal key and releases its key and
    // value; nothing when there is none.
    void remove(Object* key);
    // Releases every key and value; the bucket count stays.
    void clear();
    // New enumerations (the caller releases them) of every key or value, in
    // bucket order and, within a bucket, chain order from the head.
    Enumeration* keys();
    Enumeration* elements();

    // Entries, shadowed ones included.
    int count();
    int bucketCount();

    LANG_CLASS(Hashtable, Object)

private:
    struct Entry {
        Object* key;
        Object* value;
        Entry* next;
        // The order of put: among equal keys the highest is the newest,
        // wherever a rehash has left it in its chain.
        uint64_t serial;
    };

    int indexFor(Object* key, int buckets) const;
    Entry** findNewest(Object* key);
    void rehash();
    Enumeration* enumerate(bool wantKeys);

    int m_bucketCount;
    Entry** m_buckets;
    int m_count { 0 };
    uint64_t m_nextSerial { 0 };
};

} // namespace lang
