// The one text reader: splits a byte stream into words, numbers and quoted
// strings. It defines the syntax of the data scripts, the layout files and the
// canvas's tables, which every reader sets up the same way:
// eolIsSignificant(false), commentChar(';'), quoteChar('"'), parseNumbers().
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace lang {

class InputStream;

class StreamTokenizer : public Object {
public:
    // Token kinds; any other ttype is the character of an ordinary token.
    static constexpr int TT_WORD = -4; // words and quoted strings; text in sval
    static constexpr int TT_NUMBER = -3; // value in nval
    static constexpr int TT_EOL = -2;
    static constexpr int TT_EOF = -1;

    // Character types.
    static constexpr unsigned char kWord = 0;
    static constexpr unsigned char kWhiteSpace = 1;
    static constexpr unsigned char kNumeric = 2;
    static constexpr unsigned char kCommentStart = 3;
    static constexpr unsigned char kOrdinary = 4;
    static constexpr unsigned char kEndOfLine = 5;
    static constexpr unsigned char kQuote = 6;

    // The longest word or quoted string read; a longer one throws "Token too
    // long", so a file of one endless word is refused instead of filling memory.
    static constexpr int kMaxTokenLength = 1 << 16;

    // Holds a reference to `in` (null reads as an empty stream); the
    // destructor releases it without closing it.
    explicit StreamTokenizer(InputStream* in);
    ~StreamTokenizer() override;

    StreamTokenizer(const StreamTokenizer&) = delete;
    StreamTokenizer& operator=(const StreamTokenizer&) = delete;

    void eolIsSignificant(bool b) { m_eolIsSignificant = b; }
    void commentChar(int c);
    void quoteChar(int c);
    void wordChars(int lo, int hi);
    // '0' to '9', '-' and '.' become numeric.
    void parseNumbers();

    int nextToken();
    // The next nextToken answers the current token again.
    void pushBack() { m_pushedBack = true; }

    // sval for a word, the number's text, "EOL", "EOF", else the character.
    String toString() override;

    LANG_CLASS(StreamTokenizer, Object)

    int lineno { 1 };
    String sval;
    double nval { 0 };
    int ttype { TT_EOF };

private:
    void read();
    bool atEnd() const { return m_peekc < 0; }
    unsigned char typeOfPeek() const { return m_ctype[m_peekc]; }
    bool endsComment() const;
    void skipComment();
    void scanNumber();
    void appendToToken(int c);
    void setType(int c, unsigned char type);

    bool m_eolIsSignificant { false };
    bool m_pushedBack { false };
    unsigned char m_ctype[256];
    int m_peekc { -1 };
    InputStream* m_input;
};

} // namespace lang
