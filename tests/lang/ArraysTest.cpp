// The object arrays and their kinds, the int and byte blocks, Integer, and
// the case-insensitive sort that orders the layout names.
#include "lang/ByteArray.h"
#include "lang/Exception.h"
#include "lang/Hashtable.h"
#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Integer.h"
#include "lang/ObjectArray.h"
#include "lang/SpriteArray.h"
#include "lang/String.h"
#include "lang/StringArray.h"
#include "lang/Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace lang;

namespace {

// Returns the message of the exception that the operation throws, or an empty string if it throws
// none. Exceptions are thrown as pointers and whoever catches one releases it. The text is copied
// first, since it may go away with the exception.
template<typename Operation>
std::string thrownMessage(Operation operation)
{
    try {
        operation();
    } catch (Exception* e) {
        std::string message = e->getMessage().c_str();
        e->release();
        return message;
    }
    return "";
}

std::vector<int> values(const IntArray& array)
{
    // An empty array has null data and length 0. Null plus 0 is still null, so the range is empty
    // and so is the vector.
    return std::vector<int>(array.data, array.data + array.length);
}

// Owns the Strings of a StringArray (the array holds no references).
struct Names {
    explicit Names(const std::vector<const char*>& texts)
    {
        array.setLength(static_cast<int>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i) {
            // A null text becomes a String made without any text, which is not the same as one
            // made from "".
            strings.push_back(texts[i] ? std::make_unique<String>(texts[i]) : std::make_unique<String>());
            // Each String has its own heap block, so this pointer stays good when the strings
            // vector grows and moves its elements.
            array.items[i] = strings.back().get();
        }
    }
    // Sorts the array itself, then copies the texts out. Only the pointers in the array change
    // places; the strings vector keeps its order.
    std::vector<std::string> sorted()
    {
        array.sortIgnoreCase();
        std::vector<std::string> result;
        for (int i = 0; i < array.length; ++i)
            result.push_back(static_cast<String*>(array.items[i])->c_str());
        return result;
    }
    std::vector<std::unique_ptr<String>> strings;
    StringArray array;
};

} // namespace

TEST(ObjectArray, SetLengthKeepsTheFrontAndReleasesNothing)
{
    struct Case {
        int from;
        int to;
    } cases[] = { { 0, 0 }, { 0, 3 }, { 3, 3 }, { 3, 5 }, { 5, 2 }, { 4, 0 } };
    // These live on the stack with the one reference they start with. The array must neither add
    // nor release any, so each count has to be 1 after the resize, even for objects that were cut
    // off.
    Integer objects[5] = { Integer(0), Integer(1), Integer(2), Integer(3), Integer(4) };
    for (const Case& c : cases) {
        ObjectArray array;
        array.setLength(c.from);
        for (int i = 0; i < c.from; ++i)
            array.items[i] = &objects[i];
        array.setLength(c.to);
        ASSERT_EQ(array.length, c.to);
        // Slots beyond the old length must be null: from 3 to 5, items 3 and 4 are.
        for (int i = 0; i < c.to; ++i)
            EXPECT_EQ(array.items[i], i < c.from ? &objects[i] : nullptr) << c.from << "->" << c.to << " at " << i;
        for (Integer& object : objects)
            EXPECT_EQ(object.referenceCount(), 1);
    }
}

TEST(ObjectArray, AssignCopiesPointersWithoutReferences)
{
    Integer a(1), b(2);
    ObjectArray source;
    source.setLength(2);
    source.items[0] = &a;
    source.items[1] = &b;
    ObjectArray target;
    // Longer than the source, so that assign has to shorten the target.
    target.setLength(5);
    target.assign(source);
    ASSERT_EQ(target.length, 2);
    EXPECT_EQ(target.items[0], &a);
    EXPECT_EQ(target.items[1], &b);
    EXPECT_EQ(a.referenceCount(), 1);
}

TEST(ObjectArray, CheckedAccessRefusesIndicesOutsideTheArray)
{
    Integer a(1), b(2);
    ObjectArray array;
    array.setLength(2);
    array.set(0, &a);
    EXPECT_EQ(array.get(0), &a);
    EXPECT_EQ(array.get(1), nullptr);
    // Reading and writing differ here: get answers null outside the array, while set throws.
    // IntArray and ByteArray throw for both.
    for (int index : { -1, 2, 1000000 }) {
        EXPECT_EQ(array.get(index), nullptr) << index;
        EXPECT_EQ(thrownMessage([&] { array.set(index, &b); }), "Index out of range") << index;
    }
    EXPECT_EQ(thrownMessage([&] { array.setLength(-1); }), "Index out of range");
    // The refused calls must leave both length and contents as they were.
    EXPECT_EQ(array.length, 2);
    EXPECT_EQ(array.items[0], &a);
}

TEST(IntArray, SetLengthZeroFillsAndKeepsTheFront)
{
    struct Case {
        std::vector<int> before;
        int length;
        std::vector<int> after;
    } cases[] = {
        { { 1, 2 }, 3, { 1, 2, 0 } },
        { { 1, 2, 3 }, 1, { 1 } },
        { { 1, 2 }, 2, { 1, 2 } },
        { {}, 2, { 0, 0 } },
        { { 7 }, 0, {} },
    };
    for (const Case& c : cases) {
        IntArray array;
        array.setLength(static_cast<int>(c.before.size()));
        // The length is set first, because data has room only after that. With an empty case
        // nothing is copied, so the null data is not touched.
        std::copy(c.before.begin(), c.before.end(), array.data);
        array.setLength(c.length);
        EXPECT_EQ(values(array), c.after) << c.length;
    }
    IntArray zeros(4);
    EXPECT_EQ(values(zeros), (std::vector<int> { 0, 0, 0, 0 }));
    IntArray empty;
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.length, 0);
}

TEST(IntArray, AssignCopiesTheValues)
{
    IntArray source(3);
    source.data[0] = 5;
    source.data[2] = -9;
    IntArray target(7);
    target.assign(source);
    EXPECT_EQ(values(target), (std::vector<int> { 5, 0, -9 }));
    // The values were copied, so a later change in the source must not reach the target.
    source.data[0] = 1;
    EXPECT_EQ(target.data[0], 5);
}

TEST(IntArray, CheckedAccessThrowsOutsideTheArray)
{
    IntArray array(2);
    array.set(1, 42);
    EXPECT_EQ(array.get(1), 42);
    // 1 << 30 ints of 4 bytes are 2^32 bytes, an offset that would wrap to 0 in 32 bits. The index
    // itself has to be checked, not the address made from it.
    for (int index : { -1, 2, 1 << 30 }) {
        EXPECT_EQ(thrownMessage([&] { array.get(index); }), "Index out of range") << index;
        EXPECT_EQ(thrownMessage([&] { array.set(index, 1); }), "Index out of range") << index;
    }
    EXPECT_EQ(thrownMessage([&] { array.setLength(-5); }), "Index out of range");
    EXPECT_EQ(thrownMessage([] { IntArray negative(-1); }), "Index out of range");
    EXPECT_EQ(values(array), (std::vector<int> { 0, 42 }));
}

TEST(ByteArray, SetLengthAndCheckedAccess)
{
    ByteArray array;
    EXPECT_EQ(array.data, nullptr);
    array.setLength(2);
    // Both values are above 127, so they would come back negative, 0xAB as -85, if the elements
    // were signed.
    array.data[0] = 0xAB;
    array.data[1] = 0xCD;
    array.setLength(3);
    ASSERT_EQ(array.length, 3);
    EXPECT_EQ(array.data[0], 0xAB);
    EXPECT_EQ(array.data[1], 0xCD);
    EXPECT_EQ(array.data[2], 0);
    array.setLength(1);
    EXPECT_EQ(array.get(0), 0xAB);
    array.set(0, 7);
    EXPECT_EQ(array.data[0], 7);
    // Index 1 was valid before the array shrank. The check has to follow the current length.
    for (int index : { -1, 1 }) {
        EXPECT_EQ(thrownMessage([&] { array.get(index); }), "Index out of range") << index;
        EXPECT_EQ(thrownMessage([&] { array.set(index, 1); }), "Index out of range") << index;
    }
    EXPECT_EQ(thrownMessage([&] { array.setLength(-1); }), "Index out of range");
    EXPECT_EQ(array.length, 1);
}

TEST(Integer, EqualsOnlyAnIntegerOfTheSameValue)
{
    Integer five(5), otherFive(5), six(6);
    String text("5");
    // The String "5" reads the same but is another class, so it is not equal, and null is not
    // equal either.
    struct Case {
        Object* other;
        bool equal;
    } cases[] = { { &otherFive, true }, { &five, true }, { &six, false }, { &text, false }, { nullptr, false } };
    for (const Case& c : cases)
        EXPECT_EQ(five.equals(c.other), c.equal);
    EXPECT_EQ(five.hashCode(), 5);
    EXPECT_EQ(Integer(-7).hashCode(), -7);
}

TEST(Containers, ClassNamesFollowTheirBases)
{
    Vector vector(1);
    Hashtable table;
    ObjectArray objects;
    StringArray strings;
    SpriteArray sprites;
    ImageArray images;
    IntArray ints;
    ByteArray bytes;
    Integer integer(0);
    // instanceOf has to accept a class and each of its bases by name but not a sibling: a
    // StringArray is an ObjectArray and an Object, yet no ImageArray.
    struct Case {
        Object* object;
        const char* name;
        std::vector<const char*> isA;
        std::vector<const char*> isNot;
    } cases[] = {
        { &vector, "Vector", { "Vector", "Object" }, { "Hashtable" } },
        { &table, "Hashtable", { "Hashtable", "Object" }, { "Vector" } },
        { &objects, "ObjectArray", { "ObjectArray", "Object" }, { "StringArray" } },
        { &strings, "StringArray", { "StringArray", "ObjectArray", "Object" }, { "ImageArray" } },
        { &sprites, "SpriteArray", { "SpriteArray", "ObjectArray", "Object" }, { "StringArray" } },
        { &images, "ImageArray", { "ImageArray", "ObjectArray", "Object" }, { "SpriteArray" } },
        { &ints, "IntArray", { "IntArray", "Object" }, { "ObjectArray", "ByteArray" } },
        { &bytes, "ByteArray", { "ByteArray", "Object" }, { "IntArray" } },
        { &integer, "Integer", { "Integer", "Object" }, { "String" } },
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.object->getClassName(), c.name);
        for (const char* name : c.isA)
            EXPECT_TRUE(c.object->instanceOf(name)) << c.name << " is " << name;
        for (const char* name : c.isNot)
            EXPECT_FALSE(c.object->instanceOf(name)) << c.name << " is not " << name;
    }
}

TEST(StringArray, SortIgnoreCaseFoldsWindows1252)
{
    // The distance between a capital and its small letter is not constant in Windows-1252: 0x20
    // from C9 to E9, 0x10 from 8A to 9A and 0x60 from 9F to FF. One fixed offset would therefore
    // miss some of them. Literals such as "\xE9" "a" are split because a hex escape takes in all
    // hex digits that follow, and a and b are hex digits.
    struct Case {
        const char* name;
        std::vector<const char*> input;
        std::vector<std::string> expected;
    } cases[] = {
        { "empty", {}, {} },
        { "one", { "x" }, { "x" } },
        { "two reversed", { "b", "A" }, { "A", "b" } },
        { "case is ignored", { "level10.dat", "Level02.dat", "LEVEL01.dat" }, { "LEVEL01.dat", "Level02.dat", "level10.dat" } },
        { "a prefix sorts first", { "abc", "AB", "a" }, { "a", "AB", "abc" } },
        { "a string without text is the empty string", { "b", nullptr, "a" }, { "", "a", "b" } },
        // Accented capitals fold to their small letters: a byte comparison or
        // the C locale would put \xC9 (E acute) before \xE9 (e acute).
        { "E acute folds", { "\xC9t", "\xE9" "a" }, { "\xE9" "a", "\xC9t" } },
        { "S caron folds", { "\x8Az", "\x9A" "a" }, { "\x9A" "a", "\x8Az" } },
        { "Y diaeresis folds", { "\x9F" "b", "\xFF" "a" }, { "\xFF" "a", "\x9F" "b" } },
        { "letters before accented letters", { "\xE0", "Z", "a" }, { "a", "Z", "\xE0" } },
    };
    for (const Case& c : cases) {
        Names names(c.input);
        EXPECT_EQ(names.sorted(), c.expected) << c.name;
    }
}

TEST(StringArray, SortIgnoreCaseGroupsEqualNames)
{
    Names names({ "b", "A", "a", "C" });
    std::vector<std::string> sorted = names.sorted();
    ASSERT_EQ(sorted.size(), 4u);
    // Names that differ only in case compare as equal, and the sort does not promise which of them
    // comes first.
    EXPECT_TRUE((sorted[0] == "A" && sorted[1] == "a") || (sorted[0] == "a" && sorted[1] == "A"));
    EXPECT_EQ(sorted[2], "b");
    EXPECT_EQ(sorted[3], "C");
}

TEST(StringArray, SortIgnoreCaseOrdersAnyInput)
{
    // The fixed seed gives the same names in each run, so a failure can be repeated.
    std::mt19937 random(77);
    const char alphabet[] = "aAbBzZ\xE9\xC9_0";
    for (int size : { 2, 3, 7, 16, 100, 257 }) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::string> texts;
            for (int i = 0; i < size; ++i) {
                std::string text;
                // Zero to three letters from a small alphabet produce many equal and empty names,
                // which is where a sort is most likely to go wrong.
                int length = static_cast<int>(random() % 4);
                // The minus one leaves out the terminating zero of the literal.
                for (int k = 0; k < length; ++k)
                    text += alphabet[random() % (sizeof alphabet - 1)];
                texts.push_back(text);
            }
            // Collected only after texts is complete, because a growing vector moves its strings
            // and would leave earlier c_str pointers dangling.
            std::vector<const char*> pointers;
            for (const std::string& text : texts)
                pointers.push_back(text.c_str());
            Names names(pointers);
            std::vector<std::string> sorted = names.sorted();
            for (size_t i = 1; i < sorted.size(); ++i)
                ASSERT_LE(compareTextIgnoreCase(sorted[i - 1].c_str(), sorted[i].c_str()), 0) << size;
            // Names equal but for case may come out in either order, so both lists are put into
            // plain byte order before they are compared.
            std::sort(texts.begin(), texts.end());
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(sorted, texts) << size; // the same strings, none lost
        }
    }
}
