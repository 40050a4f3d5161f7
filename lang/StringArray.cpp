// StringArray: the in-place quicksort that orders names without regard to
// case, folding case as Windows-1252 does (never the C library's locale).
#include "lang/StringArray.h"

#include "lang/String.h"

#include <utility>

namespace lang {

namespace {

// A null item or a string without text compares as "".
int compareItems(Object* a, Object* b)
{
    const char* textA = a ? static_cast<String*>(a)->text() : nullptr;
    const char* textB = b ? static_cast<String*>(b)->text() : nullptr;
    return compareTextIgnoreCase(textA, textB);
}

void quickSort(Object** items, int low, int high)
{
    while (low < high) {
        // The pivot is the object, not its slot: it keeps its identity while
        // the elements around it are swapped.
        Object* pivot = items[(low + high) / 2];
        int i = low;
        int j = high;
        while (j >= i) {
            while (i < high && compareItems(items[i], pivot) < 0)
                ++i;
            while (j > low && compareItems(items[j], pivot) > 0)
                --j;
            if (j < i)
                break;
            std::swap(items[i], items[j]);
            ++i;
            --j;
        }
        if (low < j)
            quickSort(items, low, j);
        low = i;
    }
}

} // namespace

StringArray::StringArray() = default;

StringArray::~StringArray() = default;

void StringArray::sortIgnoreCase()
{
    quickSort(items, 0, length - 1);
}

} // namespace lang
