// The system's text type: 8-bit Windows-1252 text with a terminating zero,
// an owned buffer whose capacity is a multiple of 16, or a borrowed constant.
#pragma once

#include "lang/Object.h"

namespace lang {

class String : public Object {
public:
    String();
    String(const String& other);
    String(const char* text, bool borrow = false);
    String(const String& other, int minCapacity);
    String(const void* bytes, int start, int end);
    String(char c, int minCapacity);
    explicit String(int value);
    explicit String(double value);
    ~String() override;

    String& operator=(const String& other) { return assign(other); }
    String& operator=(const char* text) { return assign(text); }
    String& assign(const String& other);
    String& assign(const char* text);
    void setInt(int value);
    void ensureCapacity(int minimum);

    String& append(const char* text);
    void appendChars(const char* text) { append(text); }
    String& append(const String& other);
    String& append(int value);
    String& append(char c);
    void setCharAt(int index, char c);

    String substring(int start) const;
    String substring(int start, int end) const;
    bool startsWith(const char* prefix) const;
    bool endsWith(const char* suffix) const;
    int indexOf(char c) const;
    int lastIndexOf(char c) const;

    bool equals(Object* other) override;
    bool equals(const char* text) const;
    bool equals(const String& other) const { return equals(other.c_str()); }
    bool equalsIgnoreCase(const String& other) const { return equalsIgnoreCase(other.c_str()); }
    bool equalsIgnoreCase(const char* text) const;
    int compareToIgnoreCase(const String& other) const;
    int hashCode() override;
    String toString() override;

    // The text of the resource item `name`, converted from UTF-8.
    static String loadText(const String& name);

    // The text, or null when the string was never given one.
    const char* text() const { return m_text; }
    // The text, or "" when there is none: always safe to read.
    const char* c_str() const { return m_text ? m_text : ""; }
    int length() const { return m_length; }
    int capacity() const { return m_capacity; }
    bool isEmpty() const { return m_length == 0; }
    char charAt(int index) const { return index >= 0 && index < m_length ? m_text[index] : 0; }

    LANG_CLASS(String, Object)

private:
    void adopt(char* buffer, int capacity);
    void makeOwned();

    char* m_text { nullptr };
    int m_capacity { 0 };
    int m_length { 0 };
};

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* text);
String operator+(const String& a, int value);

int parseInt(const char* text);

// Windows-style comparisons: lstrcmpA is a byte comparison here, lstrcmpiA a
// comparison with Windows-1252 case folding. Null counts as "".
int compareText(const char* a, const char* b);
int compareTextIgnoreCase(const char* a, const char* b);

// Formatting shared by the string constructors.
String formatInt(int value);
String formatDouble(double value);

} // namespace lang
