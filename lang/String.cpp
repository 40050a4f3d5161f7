// String: capacity rules, borrowing, comparisons, number text and hashing.
#include "lang/String.h"

#include "host/CodePage.h"
#include "lang/Synchronized.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lang {

namespace {

// Every reallocation of an existing string's buffer runs under this monitor.
Object& bufferLock()
{
    static Object* lock = new Object; // lives to the end of the process
    return *lock;
}

// A new owned copy of n bytes: the smallest multiple of 16 above n.
int copyCapacity(int length)
{
    return (length + 16) & ~15;
}

int roundUp16(int minimum)
{
    return (minimum + 15) & ~15;
}

// Room for a string that outgrows its buffer: at least what the text needs,
// and at least twice the old capacity, so a text built one piece at a time is
// copied O(log n) times instead of once every 16 bytes. Doubling a multiple of
// 16 keeps it one; the doubling stops where it would leave the int range.
int grownCapacity(int capacity, int minimum)
{
    constexpr int kLargestDoubling = 1 << 29;
    int needed = roundUp16(minimum);
    int doubled = capacity > 0 && capacity <= kLargestDoubling ? capacity * 2 : 0;
    return doubled > needed ? doubled : needed;
}

int textLength(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

char* allocate(int capacity)
{
    return static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
}

} // namespace

String::String() = default;

String::String(const String& other)
    : Object()
{
    m_length = other.m_length;
    m_capacity = copyCapacity(m_length);
    m_text = allocate(m_capacity);
    std::memcpy(m_text, other.c_str(), static_cast<size_t>(m_length) + 1);
}

String::String(const char* text, bool borrow)
{
    if (!text)
        return;
    m_length = textLength(text);
    if (borrow) {
        m_text = const_cast<char*>(text);
        return;
    }
    m_capacity = copyCapacity(m_length);
    m_text = allocate(m_capacity);
    std::memcpy(m_text, text, static_cast<size_t>(m_length) + 1);
}

String::String(const String& other, int minCapacity)
{
    m_length = other.m_length;
    m_capacity = copyCapacity(m_length);
    if (roundUp16(minCapacity) > m_capacity)
        m_capacity = roundUp16(minCapacity);
    m_text = allocate(m_capacity);
    std::memcpy(m_text, other.c_str(), static_cast<size_t>(m_length) + 1);
}

String::String(const void* bytes, int start, int end)
{
    if (start < 0)
        start = 0;
    if (end < start)
        end = start;
    m_length = end - start;
    m_capacity = copyCapacity(m_length);
    m_text = allocate(m_capacity);
    if (m_length > 0)
        std::memcpy(m_text, static_cast<const char*>(bytes) + start, static_cast<size_t>(m_length));
    m_text[m_length] = 0;
}

String::String(char c, int minCapacity)
{
    m_capacity = minCapacity > 16 ? roundUp16(minCapacity) : 16;
    m_text = allocate(m_capacity);
    m_text[0] = c;
    m_text[1] = 0;
    m_length = 1;
}

String::String(int value)
    : String(formatInt(value))
{
}

String::String(double value)
    : String(formatDouble(value))
{
}

String::~String()
{
    if (m_capacity > 0)
        std::free(m_text);
}

// Replaces the buffer by one of the given capacity. The new buffer is made
// and filled before the old one is freed, so a source that lies inside the old
// buffer stays readable while it is copied.
void String::adopt(char* buffer, int capacity)
{
    if (m_capacity > 0)
        std::free(m_text);
    m_text = buffer;
    m_capacity = capacity;
}

String& String::assign(const String& other)
{
    if (&other == this)
        return *this;
    return assign(other.c_str());
}

String& String::assign(const char* text)
{
    if (!text) {
        if (m_capacity > 0) {
            m_text[0] = 0;
        } else {
            m_text = nullptr;
        }
        m_length = 0;
        return *this;
    }
    if (text == m_text)
        return *this;
    int length = textLength(text);
    if (!m_text || m_capacity < length + 1) {
        Synchronized guard(&bufferLock(), true);
        int capacity = copyCapacity(length);
        char* buffer = allocate(capacity);
        std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
        adopt(buffer, capacity);
    } else {
        std::memmove(m_text, text, static_cast<size_t>(length) + 1);
    }
    m_length = length;
    return *this;
}

void String::setInt(int value)
{
    String digits = formatInt(value);
    assign(digits.c_str());
}

void String::ensureCapacity(int minimum)
{
    Synchronized guard(&bufferLock(), true);
    int capacity = roundUp16(minimum);
    if (capacity < m_length + 1)
        capacity = copyCapacity(m_length);
    char* buffer = allocate(capacity);
    std::memcpy(buffer, c_str(), static_cast<size_t>(m_length) + 1);
    adopt(buffer, capacity);
}

void String::makeOwned()
{
    if (m_capacity == 0)
        ensureCapacity(m_length + 1);
}

String& String::append(const char* text)
{
    if (!text)
        return *this;
    int count = textLength(text);
    if (m_length + count >= m_capacity) {
        // The appended text may lie in our own buffer: copy it out first.
        String source(text);
        ensureCapacity(grownCapacity(m_capacity, m_length + count + 1));
        std::memcpy(m_text + m_length, source.c_str(), static_cast<size_t>(count) + 1);
    } else {
        std::memmove(m_text + m_length, text, static_cast<size_t>(count) + 1);
    }
    m_length += count;
    return *this;
}

String& String::append(const String& other)
{
    if (other.isEmpty())
        return *this;
    return append(other.c_str());
}

String& String::append(int value)
{
    String digits = formatInt(value);
    return append(digits.c_str());
}

String& String::append(char c)
{
    if (m_length + 1 >= m_capacity)
        ensureCapacity(grownCapacity(m_capacity, m_length + 2));
    m_text[m_length] = c;
    m_text[m_length + 1] = 0;
    m_length += 1;
    return *this;
}

void String::setCharAt(int index, char c)
{
    if (index < 0 || index >= m_length)
        return;
    makeOwned();
    m_text[index] = c;
}

String String::substring(int start) const
{
    return substring(start, m_length);
}

String String::substring(int start, int end) const
{
    if (start < 0)
        start = 0;
    if (end > m_length)
        end = m_length;
    if (start > end)
        start = end;
    return String(c_str(), start, end);
}

bool String::startsWith(const char* prefix) const
{
    int count = textLength(prefix);
    return count <= m_length && std::memcmp(c_str(), prefix ? prefix : "", static_cast<size_t>(count)) == 0;
}

bool String::endsWith(const char* suffix) const
{
    int count = textLength(suffix);
    if (count > m_length)
        return false;
    return std::memcmp(c_str() + m_length - count, suffix ? suffix : "", static_cast<size_t>(count)) == 0;
}

int String::indexOf(char c) const
{
    for (int i = 0; i < m_length; ++i) {
        if (m_text[i] == c)
            return i;
    }
    return -1;
}

int String::lastIndexOf(char c) const
{
    for (int i = m_length - 1; i >= 0; --i) {
        if (m_text[i] == c)
            return i;
    }
    return -1;
}

bool String::equals(Object* other)
{
    if (!other || !other->instanceOf("String"))
        return false;
    return equals(static_cast<String*>(other)->c_str());
}

bool String::equals(const char* text) const
{
    return compareText(c_str(), text) == 0;
}

bool String::equalsIgnoreCase(const char* text) const
{
    return compareTextIgnoreCase(c_str(), text) == 0;
}

int String::compareToIgnoreCase(const String& other) const
{
    return compareTextIgnoreCase(c_str(), other.c_str());
}

// Each byte, sign-extended, is shifted by 0, 8, 16, 24, 0, ... and ORed in.
// Computed unsigned so the wrap-around is defined; the result is the same bits.
int String::hashCode()
{
    uint32_t hash = 0;
    int shift = 0;
    for (int i = 0; i < m_length; ++i) {
        uint32_t widened = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(m_text[i])));
        hash |= widened << shift;
        shift += 8;
        if (shift > 24)
            shift = 0;
    }
    return static_cast<int>(hash);
}

String String::toString()
{
    return *this;
}

String operator+(const String& a, const String& b)
{
    String result(a, a.length() + b.length() + 1);
    result.append(b);
    return result;
}

String operator+(const String& a, const char* text)
{
    String result(a, a.length() + textLength(text) + 1);
    result.append(text);
    return result;
}

String operator+(const String& a, int value)
{
    String result(a, a.length() + 10);
    result.append(value);
    return result;
}

// Leading white space, an optional sign, decimal digits. Overflow wraps in
// 32 bits, as the original's unchecked arithmetic did on its platform.
int parseInt(const char* text)
{
    if (!text)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

int compareText(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "");
}

int compareTextIgnoreCase(const char* a, const char* b)
{
    return host::CodePage::compareIgnoreCase(a ? a : "", b ? b : "");
}

String formatInt(int value)
{
    char buffer[16];
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char* end = buffer + sizeof buffer;
    char* p = end;
    *--p = 0;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    return String(p);
}

// The general format with 9 significant digits, keeping the decimal point:
// fixed notation for exponents -1 to 8, otherwise d.dddddddde+XXX. Built from
// std::to_chars, which never depends on the process locale.
String formatDouble(double value)
{
    if (std::isnan(value))
        return String("nan");
    if (std::isinf(value))
        return String(value < 0 ? "-inf" : "inf");

    char scientific[64];
    auto result = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, 8);
    *result.ptr = 0;

    // scientific is [-]d.dddddddde[+-]xx
    const char* p = scientific;
    bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[9];
    digits[0] = p[0];
    std::memcpy(digits + 1, p + 2, 8);
    const char* exponentText = std::strchr(p, 'e') + 1;
    int exponent = std::atoi(exponentText);
    if (value == 0)
        exponent = -1;

    int significant = 9;
    while (significant > 1 && digits[significant - 1] == '0')
        --significant;

    String text;
    if (negative)
        text.append('-');
    if (exponent >= -1 && exponent <= 8) {
        if (value == 0) {
            text.append("0.");
            return text;
        }
        if (exponent == -1) {
            text.append("0.");
            for (int i = 0; i < significant; ++i)
                text.append(digits[i]);
        } else {
            for (int i = 0; i <= exponent; ++i)
                text.append(digits[i]);
            text.append('.');
            for (int i = exponent + 1; i < significant; ++i)
                text.append(digits[i]);
        }
        return text;
    }
    text.append(digits[0]);
    text.append('.');
    for (int i = 1; i < significant; ++i)
        text.append(digits[i]);
    char exponentPart[16];
    std::snprintf(exponentPart, sizeof exponentPart, "e%c%03d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    text.append(exponentPart);
    return text;
}

} // namespace lang
