// Hashtable: shadowing of equal keys (also across rehashes), the bucket and
// rehash rules, enumeration order and the references it holds.
#include "lang/Hashtable.h"
#include "lang/Integer.h"
#include "lang/Synchronized.h"
#include "lang/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lang;

namespace {

Object* get(Hashtable& table, const char* key)
{
    String name(key);
    return table.get(&name);
}

void remove(Hashtable& table, const char* key)
{
    String name(key);
    table.remove(&name);
}

// Drains an enumeration (which the caller hands over) into the hash codes of
// its items, which for Integer items are their values.
std::vector<int> drain(Enumeration* enumeration)
{
    ObjectRef<Enumeration> owned(enumeration);
    std::vector<int> result;
    while (enumeration->hasMoreElements())
        result.push_back(enumeration->nextElement()->hashCode());
    return result;
}

std::vector<int> keyOrder(Hashtable& table)
{
    return drain(table.keys());
}

// Fills the table with distinct filler keys "f0", "f1", ... up to `total`
// entries; `next` carries the filler number across calls.
void fillTo(Hashtable& table, int total, int& next, Object* value)
{
    while (table.count() < total) {
        std::string name = "f" + std::to_string(next++);
        table.put(name.c_str(), value);
    }
}

// A key whose equals accepts any String: shows that the argument's equals is
// the one asked.
struct AnyStringKey : Object {
    explicit AnyStringKey(int hash)
        : m_hash(hash)
    {
    }
    int hashCode() override { return m_hash; }
    bool equals(Object* other) override { return other && other->instanceOf("String"); }
    int m_hash;
    LANG_CLASS(AnyStringKey, Object)
};

} // namespace

TEST(Hashtable, PutNeverReplacesAndRemoveUncovers)
{
    Hashtable table;
    String x("x"), y("y");
    table.put("a", &x);
    table.put("a", &y);
    EXPECT_EQ(get(table, "a"), &y);
    EXPECT_EQ(table.count(), 2);
    remove(table, "a");
    EXPECT_EQ(get(table, "a"), &x);
    EXPECT_EQ(table.count(), 1);
    remove(table, "a");
    EXPECT_EQ(get(table, "a"), nullptr);
    remove(table, "a"); // nothing left: nothing happens
    EXPECT_EQ(table.count(), 0);
    String a("a");
    EXPECT_FALSE(table.containsKey(&a));
    EXPECT_EQ(x.referenceCount(), 1);
    EXPECT_EQ(y.referenceCount(), 1);
}

TEST(Hashtable, KeysCompareCaseSensitivelyAndByTheArgument)
{
    String value("v");
    Hashtable table;
    table.put("Name", &value);
    EXPECT_EQ(get(table, "Name"), &value);
    EXPECT_EQ(get(table, "name"), nullptr);

    String name("Name");
    AnyStringKey anyString(name.hashCode());
    EXPECT_EQ(table.get(&anyString), &value);
    EXPECT_TRUE(table.containsKey(&anyString));
}

TEST(Hashtable, RehashesWhenTwiceTheCountPassesTheBuckets)
{
    struct Case {
        int entries;
        int buckets;
    } cases[] = { { 0, 100 }, { 50, 100 }, { 51, 204 }, { 102, 204 }, { 103, 412 }, { 206, 412 }, { 207, 828 } };
    for (const Case& c : cases) {
        Integer value(0);
        Hashtable table;
        int next = 0;
        fillTo(table, c.entries, next, &value);
        EXPECT_EQ(table.bucketCount(), c.buckets) << c.entries;
        EXPECT_EQ(table.count(), c.entries) << c.entries;
        table.clear();
        EXPECT_EQ(table.count(), 0) << c.entries;
        EXPECT_EQ(table.bucketCount(), c.buckets) << c.entries; // clear keeps the buckets
        EXPECT_EQ(value.referenceCount(), 1) << c.entries;
    }
}

TEST(Hashtable, NewestEqualKeyWinsAcrossRehashes)
{
    // Three entries named "k" go in at the given points; the table is then
    // filled to `total` entries. get must answer the newest and each remove
    // must uncover the next older one, however often the chains were
    // relinked in between.
    struct Case {
        const char* name;
        int before[3]; // entries in the table before each "k" is put
        int total;
        int buckets;
    } cases[] = {
        { "no rehash", { 0, 1, 2 }, 40, 100 },
        { "one rehash after all three", { 0, 1, 2 }, 51, 204 },
        { "two rehashes after all three", { 0, 1, 2 }, 103, 412 },
        { "one rehash between them", { 10, 60, 70 }, 80, 204 },
        { "two rehashes between them", { 10, 60, 110 }, 120, 412 },
        { "three rehashes after all three", { 0, 1, 2 }, 207, 828 },
    };
    for (const Case& c : cases) {
        Integer filler(-1);
        Integer versions[3] = { Integer(0), Integer(1), Integer(2) };
        Hashtable table;
        int next = 0;
        for (int version = 0; version < 3; ++version) {
            fillTo(table, c.before[version], next, &filler);
            table.put("k", &versions[version]);
        }
        fillTo(table, c.total, next, &filler);
        ASSERT_EQ(table.bucketCount(), c.buckets) << c.name;

        for (int version = 2; version >= 0; --version) {
            EXPECT_EQ(get(table, "k"), &versions[version]) << c.name << " version " << version;
            remove(table, "k");
        }
        EXPECT_EQ(get(table, "k"), nullptr) << c.name;
        for (const Integer& version : versions)
            EXPECT_EQ(const_cast<Integer&>(version).referenceCount(), 1) << c.name;
    }
}

TEST(Hashtable, EnumeratesBucketsUpwardAndChainsFromTheHead)
{
    // Integer keys hash to their value: the chain is |value % buckets|.
    struct Case {
        const char* name;
        std::vector<int> keys; // in the order put
        std::vector<int> order;
    } cases[] = {
        { "empty", {}, {} },
        { "newest first within a chain", { 5, 3, 105, -3 }, { -3, 3, 105, 5 } },
        { "negative hash uses the magnitude of the remainder", { -205, 4, 6 }, { 4, -205, 6 } },
        { "shadowed keys are listed too", { 7, 7, 7 }, { 7, 7, 7 } },
    };
    for (const Case& c : cases) {
        Hashtable table;
        std::vector<Integer*> made;
        for (int key : c.keys) {
            made.push_back(new Integer(key));
            table.put(made.back(), made.back());
        }
        EXPECT_EQ(keyOrder(table), c.order) << c.name;
        EXPECT_EQ(drain(table.elements()), c.order) << c.name;
        for (Integer* key : made)
            key->release();
    }
}

TEST(Hashtable, RehashReversesEntriesThatMeetInOneChain)
{
    // 0 and 5100 share chain 0 with both 100 and 204 buckets; 100 joins chain
    // 0 at first and moves to chain 100 after the rehash.
    Hashtable table;
    std::vector<Integer*> made;
    auto putKey = [&](int key) {
        made.push_back(new Integer(key));
        table.put(made.back(), made.back());
    };
    putKey(0);
    putKey(100);
    putKey(5100);
    std::vector<int> before = keyOrder(table);
    EXPECT_EQ(std::vector<int>(before.begin(), before.begin() + 3), (std::vector<int> { 5100, 100, 0 }));
    for (int key = 1; key <= 48; ++key)
        putKey(key);
    EXPECT_EQ(table.bucketCount(), 204);
    std::vector<int> after = keyOrder(table);
    ASSERT_EQ(after.size(), 51u);
    EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + 3), (std::vector<int> { 0, 5100, 1 }));
    EXPECT_EQ(after.back(), 100);
    for (Integer* key : made)
        key->release();
}

TEST(Hashtable, EnumerationHoldsItsItems)
{
    Hashtable table;
    auto* value = new Integer(9);
    table.put("only", value);
    value->release(); // the table holds the last reference
    Enumeration* values = table.elements();
    table.clear();
    ASSERT_TRUE(values->hasMoreElements());
    Object* item = values->nextElement();
    EXPECT_EQ(item, value);
    EXPECT_EQ(item->hashCode(), 9); // still alive through the enumeration
    EXPECT_FALSE(values->hasMoreElements());
    EXPECT_EQ(values->nextElement(), nullptr);
    values->release();

    Enumeration* keys = table.keys();
    EXPECT_FALSE(keys->hasMoreElements());
    keys->release();
}

TEST(Hashtable, HoldsReferencesToKeysAndValues)
{
    Integer key(3), value(4);
    {
        Hashtable table;
        table.put(&key, &value);
        table.put(&key, &value);
        EXPECT_EQ(key.referenceCount(), 3);
        EXPECT_EQ(value.referenceCount(), 3);
        table.remove(&key);
        EXPECT_EQ(key.referenceCount(), 2);
        EXPECT_EQ(value.referenceCount(), 2);
    }
    EXPECT_EQ(key.referenceCount(), 1);
    EXPECT_EQ(value.referenceCount(), 1);

    Hashtable table;
    String text("copied");
    table.put(text, &value);
    Enumeration* keys = table.keys();
    Object* stored = keys->nextElement();
    EXPECT_NE(stored, &text);
    EXPECT_TRUE(stored->equals(&text));
    EXPECT_EQ(stored->referenceCount(), 2); // the table and the enumeration
    keys->release();
    EXPECT_EQ(text.referenceCount(), 1);
}

TEST(Hashtable, ClassNames)
{
    Hashtable table;
    EXPECT_STREQ(table.getClassName(), "Hashtable");
    EXPECT_TRUE(table.instanceOf("Object"));
    Enumeration* keys = table.keys();
    EXPECT_STREQ(keys->getClassName(), "Enumeration");
    EXPECT_TRUE(keys->instanceOf("Object"));
    keys->release();
}
