// Vector: growth, the moving start of a queue, insertion and removal on the
// shorter side, the index checks and the references it holds.
#include "lang/Exception.h"
#include "lang/ObjectArray.h"
#include "lang/String.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace lang;

namespace {

// A pool of distinct elements that outlive the vectors under test; each
// element's reference count shows how many references a vector holds.
class Pool {
public:
    // The pool's own hold counts as one reference, so a count of 1 means that no vector holds the
    // element. The unique_ptr deletes elements whatever their count, so a pool has to be declared
    // before the vectors that use it.
    explicit Pool(int size)
    {
        for (int i = 0; i < size; ++i)
            m_objects.push_back(std::make_unique<String>(std::to_string(i).c_str()));
    }
    String* operator[](int i) const { return m_objects[static_cast<size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<String>> m_objects;
};

// Turns the vector into pool numbers so that a failed comparison prints readable lists. Elements
// are matched by address, not by text, and a null or foreign element shows up as -1.
std::vector<int> contents(Vector& vector, const Pool& pool, int poolSize)
{
    std::vector<int> result;
    for (int i = 0; i < vector.count; ++i) {
        Object* element = vector.elementAt(i);
        int found = -1;
        for (int p = 0; p < poolSize; ++p) {
            if (pool[p] == element)
                found = p;
        }
        result.push_back(found);
    }
    return result;
}

// Runs operation and answers the message of the Exception it throws, or ""
// when it throws none.
template<typename Operation>
std::string thrownMessage(Operation operation)
{
    try {
        operation();
    } catch (Exception* e) {
        // The message is copied out before the release, which may destroy the exception and its
        // text with it.
        std::string message = e->getMessage().c_str();
        e->release();
        return message;
    }
    return "";
}

} // namespace

// A full vector grows to capacity + capacity / 2, or to the size needed when that is larger. From
// 10 this gives 15 and from 15 it gives 22; from 1 the half rounds to 0, so the need for 2 slots
// decides.
TEST(Vector, GrowsByHalfOrByWhatIsNeeded)
{
    struct Case {
        int capacity;
        int grown;
    } cases[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 10, 15 }, { 15, 22 }, { 22, 33 } };
    Pool pool(40);
    for (const Case& c : cases) {
        Vector vector(c.capacity);
        // Fills the vector to exactly its capacity, which must not grow it yet; the append after
        // the loop is the one that does.
        for (int i = 0; i < c.capacity; ++i)
            vector.addElement(pool[i]);
        EXPECT_EQ(vector.capacity(), c.capacity) << c.capacity;
        vector.addElement(pool[c.capacity]);
        EXPECT_EQ(vector.capacity(), c.grown) << c.capacity;
        EXPECT_EQ(vector.start(), 0) << c.capacity;
        std::vector<int> expected;
        for (int i = 0; i <= c.capacity; ++i)
            expected.push_back(i);
        EXPECT_EQ(contents(vector, pool, 40), expected) << c.capacity;
    }
}

TEST(Vector, InsertionGrowsLikeAppending)
{
    Pool pool(11);
    Vector vector(10);
    for (int i = 0; i < 10; ++i)
        vector.addElement(pool[i]);
    // The buffer is full, so the insertion grows it by half, from 10 to 15, and must still open
    // the gap at index 5 in the right place.
    vector.insertElementAt(pool[10], 5);
    EXPECT_EQ(vector.capacity(), 15);
    EXPECT_EQ(contents(vector, pool, 11), (std::vector<int> { 0, 1, 2, 3, 4, 10, 5, 6, 7, 8, 9 }));
}

TEST(Vector, RemovingTheFirstElementMovesTheStartWithoutCopying)
{
    Pool pool(13);
    Vector vector(10);
    for (int i = 0; i < 3; ++i)
        vector.addElement(pool[i]);
    // Only the start moves, from slot 0 to slot 1; the two remaining elements keep their slots.
    vector.removeElementAt(0);
    EXPECT_EQ(vector.elementAt(0), pool[1]);
    EXPECT_EQ(vector.start(), 1);
    EXPECT_EQ(vector.count, 2);

    // A queue: the start walks up until the buffer's end forces one slide.
    for (int i = 3; i < 13; ++i) {
        // Two live elements sit at slots 1 and 2 when the loop begins, and each round moves them
        // up by one. After i = 9 they fill slots 8 and 9, so the append for i = 10 slides them
        // down to slot 0. The rounds left end with the start at 3 and the capacity still 10.
        vector.addElement(pool[i]);
        vector.removeElementAt(0);
    }
    EXPECT_EQ(contents(vector, pool, 13), (std::vector<int> { 11, 12 }));
    EXPECT_EQ(vector.capacity(), 10);
}

TEST(Vector, AppendSlidesTheLivePartDownOnlyAtTheBufferEnd)
{
    Pool pool(10);
    Vector vector(4);
    for (int i = 0; i < 4; ++i)
        vector.addElement(pool[i]);
    vector.removeElementAt(0);
    vector.removeElementAt(0);
    EXPECT_EQ(vector.start(), 2);
    vector.addElement(pool[4]); // no free slot after the live part: slide
    EXPECT_EQ(vector.start(), 0);
    // The two slots freed at the front are reused, so a vector with room anywhere in its buffer
    // does not grow.
    EXPECT_EQ(vector.capacity(), 4);
    EXPECT_EQ(contents(vector, pool, 10), (std::vector<int> { 2, 3, 4 }));
}

// Each case fills the vector, removes from the front to leave free slots there, and inserts once.
// In the first case the live part is slots 2 to 5. Index 1 has one element before it and three
// after, so element 2 moves down to slot 1, the new one takes slot 2 and the start becomes 1.
TEST(Vector, InsertMovesTheShorterSideWhereThereIsRoom)
{
    struct Case {
        const char* name;
        int capacity;
        int appended;
        int removedFromFront;
        int index;
        std::vector<int> expected; // pool numbers; 99 is the inserted element
        int start;
    } cases[] = {
        { "front part shorter, room before", 10, 6, 2, 1, { 2, 99, 3, 4, 5 }, 1 },
        { "at the front, room before", 10, 6, 2, 0, { 99, 2, 3, 4, 5 }, 1 },
        { "front part shorter, no room before", 10, 4, 0, 1, { 0, 99, 1, 2, 3 }, 0 },
        { "back part shorter", 10, 6, 2, 3, { 2, 3, 4, 99, 5 }, 2 },
        { "tie moves the back part", 10, 6, 2, 2, { 2, 3, 99, 4, 5 }, 2 },
        { "append at count", 10, 6, 2, 4, { 2, 3, 4, 5, 99 }, 2 },
        { "no room after the live part", 6, 6, 2, 3, { 2, 3, 4, 99, 5 }, 1 },
        { "append with no room after", 6, 6, 2, 4, { 2, 3, 4, 5, 99 }, 1 },
    };
    Pool pool(100);
    for (const Case& c : cases) {
        Vector vector(c.capacity);
        for (int i = 0; i < c.appended; ++i)
            vector.addElement(pool[i]);
        for (int i = 0; i < c.removedFromFront; ++i)
            vector.removeElementAt(0);
        // Where the shorter side has no free slot next to it, the longer side moves instead. With
        // capacity 6 and the live part at slots 2 to 5, an insertion at index 3 moves the three
        // front elements down by one. Unlike addElement, which slides the live part to slot 0,
        // this leaves the start at 1.
        vector.insertElementAt(pool[99], c.index);
        EXPECT_EQ(contents(vector, pool, 100), c.expected) << c.name;
        EXPECT_EQ(vector.start(), c.start) << c.name;
        // Each case has a free slot on one side at least, so none may reallocate.
        EXPECT_EQ(vector.capacity(), c.capacity) << c.name;
    }
}

// Index i has i elements before it and 6 - i after it. For index 2 the two in front move up and
// the start becomes 1; for index 3 both sides have three, and the back part moves down with the
// start still at 0.
TEST(Vector, RemoveMovesTheShorterSide)
{
    struct Case {
        int index;
        std::vector<int> expected;
        int start;
    } cases[] = {
        // Elements 0 to 6 from slot 0; n = 6 after the removal.
        { 0, { 1, 2, 3, 4, 5, 6 }, 1 },
        { 1, { 0, 2, 3, 4, 5, 6 }, 1 },
        { 2, { 0, 1, 3, 4, 5, 6 }, 1 },
        { 3, { 0, 1, 2, 4, 5, 6 }, 0 }, // a tie moves the back part
        { 5, { 0, 1, 2, 3, 4, 6 }, 0 },
        { 6, { 0, 1, 2, 3, 4, 5 }, 0 },
    };
    Pool pool(7);
    for (const Case& c : cases) {
        Vector vector(10);
        for (int i = 0; i < 7; ++i)
            vector.addElement(pool[i]);
        vector.removeElementAt(c.index);
        EXPECT_EQ(contents(vector, pool, 7), c.expected) << c.index;
        EXPECT_EQ(vector.start(), c.start) << c.index;
        // The removed element is down to the pool's own reference, so the vector gave its one
        // back.
        EXPECT_EQ(pool[c.index]->referenceCount(), 1) << c.index;
    }
}

TEST(Vector, BadIndicesThrowAndChangeNothing)
{
    struct Case {
        const char* name;
        int operation; // 0 elementAt, 1 removeElementAt, 2 insertElementAt
        int index;     // relative to count when relative is set
        bool relative;
        const char* message;
    } cases[] = {
        { "elementAt(-1)", 0, -1, false, "Index out of range" },
        { "elementAt(count)", 0, 0, true, "Index out of range" },
        { "removeElementAt(-1)", 1, -1, false, "Index out of range" },
        { "removeElementAt(count)", 1, 0, true, "Index out of range" },
        { "insertElementAt(-1)", 2, -1, false, "Index out of bounds" },
        { "insertElementAt(count + 1)", 2, 1, true, "Index out of bounds" },
    };
    Pool pool(4);
    for (const Case& c : cases) {
        Vector vector(3);
        for (int i = 0; i < 3; ++i)
            vector.addElement(pool[i]);
        // Leaves two elements with the start at slot 1. Index -1 would then land on slot 0, inside
        // the buffer, so the check has to be made on the index and not on the slot.
        vector.removeElementAt(0);
        // The count is 2 here, so the relative cases become index 2 for elementAt and
        // removeElementAt, and 3 for insertElementAt, where index 2 would be a valid append.
        int index = c.relative ? vector.count + c.index : c.index;
        std::string message = thrownMessage([&] {
            if (c.operation == 0)
                vector.elementAt(index);
            else if (c.operation == 1)
                vector.removeElementAt(index);
            else
                vector.insertElementAt(pool[3], index);
        });
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(contents(vector, pool, 4), (std::vector<int> { 1, 2 })) << c.name;
        EXPECT_EQ(vector.start(), 1) << c.name;
        // A refused insertion must not have taken a reference to its element.
        EXPECT_EQ(pool[3]->referenceCount(), 1) << c.name;
        // The monitor was let go: another thread can take it.
        std::thread other([&] {
            // The monitor is re-entrant, so this thread could take it even if the exception had
            // left it held. A second thread would block, and the join below would never return.
            Synchronized guard(&vector, true);
        });
        other.join();
    }
}

TEST(Vector, HoldsOneReferenceToEachElement)
{
    Pool pool(3);
    {
        Vector vector(2);
        // A vector holds one reference per entry, not per distinct object. Element 0 is added
        // twice, which with the pool's own reference makes 3.
        vector.addElement(pool[0]);
        vector.insertElementAt(pool[1], 0);
        vector.addElement(pool[0]);
        // Null is a legal element and counts like the others. This fourth entry also takes the
        // capacity from 3 to 4, the value checked after removeAllElements.
        vector.addElement(nullptr);
        EXPECT_EQ(vector.count, 4);
        EXPECT_EQ(vector.elementAt(3), nullptr);
        EXPECT_EQ(pool[0]->referenceCount(), 3);
        EXPECT_EQ(pool[1]->referenceCount(), 2);

        ObjectArray copy;
        // copyInto takes a new reference for each entry it copies, so element 0 goes from 3 to 5.
        // The loop below gives these back by hand, and without it the count of 1 expected further
        // down would not be reached.
        vector.copyInto(&copy);
        ASSERT_EQ(copy.length, 4);
        EXPECT_EQ(copy.items[0], pool[1]);
        EXPECT_EQ(copy.items[3], nullptr);
        EXPECT_EQ(pool[0]->referenceCount(), 5);
        for (int i = 0; i < copy.length; ++i)
            lang::release(copy.items[i]);

        vector.removeAllElements();
        EXPECT_EQ(vector.count, 0);
        EXPECT_EQ(vector.start(), 0);
        EXPECT_EQ(vector.capacity(), 4); // the buffer stays
        EXPECT_EQ(pool[0]->referenceCount(), 1);

        // Leaves one element in the vector on purpose, so that the end of the scope tests the
        // destructor and not removeAllElements.
        vector.addElement(pool[2]);
        EXPECT_EQ(pool[2]->referenceCount(), 2);
    }
    EXPECT_EQ(pool[2]->referenceCount(), 1); // the destructor released it
}

// The search goes by equals, not by address: b and otherB both read "b", and b at index 2 comes
// first. Removing &otherB therefore takes out b and leaves otherB itself at index 2.
TEST(Vector, IndexOfAsksEachElementAndSkipsNulls)
{
    Vector vector(10);
    String a("a"), b("b"), otherB("b"), missing("z");
    vector.addElement(nullptr);
    vector.addElement(&a);
    vector.addElement(&b);
    vector.addElement(&otherB);

    EXPECT_EQ(vector.indexOf(&otherB), 2); // equal text, the first one wins
    EXPECT_EQ(vector.indexOf(&missing), -1);
    EXPECT_EQ(vector.indexOf(nullptr), -1);
    EXPECT_FALSE(vector.removeElement(&missing));
    EXPECT_TRUE(vector.removeElement(&otherB));
    EXPECT_EQ(vector.count, 3);
    EXPECT_EQ(vector.elementAt(2), &otherB);
    EXPECT_EQ(b.referenceCount(), 1);
    // The Strings are locals declared after the vector, so they are destroyed before it. Emptying
    // the vector here keeps its destructor from releasing objects that are already gone.
    vector.removeAllElements();
}

// Applies the same edits to a vector and to a deque of pool numbers and compares them after each
// step. The fixed seed makes a failing step repeatable.
TEST(Vector, MatchesAModelUnderRandomEdits)
{
    constexpr int kPoolSize = 64;
    Pool pool(kPoolSize);
    std::mt19937 random(1234);
    Vector vector(10);
    std::deque<int> model;
    for (int step = 0; step < 5000; ++step) {
        // Choices 0 and 1 add while 2, 3 and 4 remove, so the vector runs empty again and again
        // and its start keeps moving.
        int choice = static_cast<int>(random() % 5);
        int element = static_cast<int>(random() % kPoolSize);
        int size = static_cast<int>(model.size());
        // An empty vector gets an append whatever was drawn, because the removals below need an
        // element and the modulus by size must not be zero.
        if (choice == 0 || size == 0) {
            vector.addElement(pool[element]);
            model.push_back(element);
        } else if (choice == 1) {
            int index = static_cast<int>(random() % static_cast<unsigned>(size + 1));
            vector.insertElementAt(pool[element], index);
            model.insert(model.begin() + index, element);
        } else if (choice == 2) {
            vector.removeElementAt(0);
            model.pop_front();
        } else {
            int index = static_cast<int>(random() % static_cast<unsigned>(size));
            vector.removeElementAt(index);
            model.erase(model.begin() + index);
        }
        ASSERT_EQ(vector.count, static_cast<int>(model.size())) << step;
        ASSERT_GE(vector.start(), 0) << step;
        // The live part, from the start over count slots, must stay inside the buffer. This is
        // checked before the unchecked reads below rely on it.
        ASSERT_LE(vector.start() + vector.count, vector.capacity()) << step;
        for (int i = 0; i < vector.count; ++i)
            ASSERT_EQ(vector.elementAtUnchecked(i), pool[model[static_cast<size_t>(i)]]) << step;
    }
    // The same element may be in the vector several times, so the expected count is the pool's one
    // reference plus one per occurrence in the model.
    std::vector<int> held(kPoolSize, 0);
    for (int element : model)
        ++held[static_cast<size_t>(element)];
    for (int p = 0; p < kPoolSize; ++p)
        EXPECT_EQ(pool[p]->referenceCount(), 1 + held[static_cast<size_t>(p)]) << p;
    vector.removeAllElements();
}

// The producer relies on addElement taking the monitor itself. If it did not, the two threads
// could change count and start at once and lose elements, and the final counts would be off.
TEST(Vector, OneThreadAppendsWhileAnotherTakesTheFirst)
{
    constexpr int kItems = 2000;
    Pool pool(1);
    Vector queue(10);
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i)
            queue.addElement(pool[0]);
    });
    int taken = 0;
    while (taken < kItems) {
        // The guard covers both the look at count and the removal, and removeElementAt can take
        // the monitor again because it is re-entrant. It is let go at the end of each round, so
        // the producer gets in even while this loop spins on an empty queue.
        Synchronized guard(&queue, true);
        if (queue.count > 0) {
            queue.removeElementAt(0);
            ++taken;
        }
    }
    producer.join();
    EXPECT_EQ(queue.count, 0);
    EXPECT_EQ(pool[0]->referenceCount(), 1);
}
