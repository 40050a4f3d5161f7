// StreamTokenizer: character classes, comments, quoted strings and the number
// rule the system's text files rely on.
#include "lang/StreamTokenizer.h"

#include "lang/Exception.h"
#include "lang/InputStream.h"

#include <cstdint>

namespace lang {

namespace {

// Turns bytes into tokens with one character of lookahead: m_peekc holds the next unread
// character, or -1 when none is loaded or the input has ended. The table m_ctype gives each byte a
// class, so callers set up the syntax before the first nextToken. nextToken skips white space and
// comments, then picks a scan by the class of the first character and leaves its result in ttype
// with sval or nval.
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kLastWhiteSpace = 32;

int hexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

bool isHexLetter(int c)
{
    return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

StreamTokenizer::StreamTokenizer(InputStream* in)
    : m_input(in)
{
    if (m_input)
        m_input->addRef();
    for (int c = 0; c < 256; ++c)
        m_ctype[c] = c <= kLastWhiteSpace ? kWhiteSpace : kWord;
    // Line feed stays in the white-space range, so a CR LF pair counts as one line end.
    m_ctype[kCarriageReturn] = kEndOfLine;
}

StreamTokenizer::~StreamTokenizer()
{
    lang::release(m_input);
}

void StreamTokenizer::setType(int c, unsigned char type)
{
    if (c >= 0 && c < 256)
        m_ctype[c] = type;
}

void StreamTokenizer::commentChar(int c)
{
    setType(c, kCommentStart);
}

void StreamTokenizer::quoteChar(int c)
{
    setType(c, kQuote);
}

void StreamTokenizer::wordChars(int lo, int hi)
{
    if (lo < 0)
        lo = 0;
    if (hi > 255)
        hi = 255;
    for (int c = lo; c <= hi; ++c)
        m_ctype[c] = kWord;
}

void StreamTokenizer::parseNumbers()
{
    for (int c = '0'; c <= '9'; ++c)
        m_ctype[c] = kNumeric;
    // Words also take in numeric characters, so a-1 is still one word, while -1 on its own is a
    // number.
    m_ctype[static_cast<unsigned char>('-')] = kNumeric;
    m_ctype[static_cast<unsigned char>('.')] = kNumeric;
}

void StreamTokenizer::read()
{
    m_peekc = m_input ? m_input->read() : -1;
    // Keeps m_peekc either negative or a valid index into the 256 entries of m_ctype.
    if (m_peekc > 255)
        m_peekc = -1;
}

// A comment ends at a carriage return or a line feed, so files with Unix line
// ends read like Windows ones; the character that ends it stays in peekc.
bool StreamTokenizer::endsComment() const
{
    // The end test must come first, because typeOfPeek would index the table with -1.
    return atEnd() || m_peekc == kLineFeed || typeOfPeek() == kEndOfLine;
}

// Starts on the comment character itself, which is never an end.
void StreamTokenizer::skipComment()
{
    do
        read();
    while (!endsComment());
}

int StreamTokenizer::nextToken()
{
    // sval and nval still hold the token's value, so only the flag needs clearing.
    if (m_pushedBack) {
        m_pushedBack = false;
        return ttype;
    }
    // Loads the first character, or the one after a line end or ordinary token, since those leave
    // m_peekc at -1.
    if (atEnd())
        read();
    if (!atEnd() && typeOfPeek() == kCommentStart)
        skipComment();

    while (!atEnd() && (typeOfPeek() == kWhiteSpace || (typeOfPeek() == kEndOfLine && !m_eolIsSignificant))) {
        if (typeOfPeek() == kEndOfLine)
            ++lineno;
        read();
        if (!atEnd() && typeOfPeek() == kCommentStart)
            skipComment();
    }

    if (atEnd()) {
        ttype = TT_EOF;
        return ttype;
    }

    int c = m_peekc;
    switch (typeOfPeek()) {
    case kWord:
        ttype = TT_WORD;
        sval = String(static_cast<char>(c), 0);
        read();
        while (!atEnd() && (typeOfPeek() == kWord || typeOfPeek() == kNumeric)) {
            appendToToken(m_peekc);
            read();
        }
        break;
    case kNumeric:
        scanNumber();
        ttype = TT_NUMBER;
        break;
    case kQuote:
        ttype = TT_WORD;
        sval = "";
        read();
        // White space, line ends and comment characters are plain text here; a missing closing
        // quote ends the string at the end of input.
        while (!atEnd() && typeOfPeek() != kQuote) {
            appendToToken(m_peekc);
            read();
        }
        if (!atEnd())
            read();
        break;
    case kEndOfLine:
        ++lineno;
        ttype = TT_EOL;
        m_peekc = -1;
        break;
    case kOrdinary:
        ttype = c;
        m_peekc = -1;
        break;
    default:
        throw new Exception("Invalid character type");
    }
    return ttype;
}

void StreamTokenizer::appendToToken(int c)
{
    // Tested before appending, so a token of exactly 65536 characters passes and the next
    // character throws.
    if (sval.length() >= kMaxTokenLength)
        throw new Exception("Token too long");
    sval.append(static_cast<char>(c));
}

// The number rule: '-' anywhere negates, the last '.' marks the point, an 'x'
// while the value is still 0 switches to hex; every other character is a digit.
void StreamTokenizer::scanNumber()
{
    long double value = 0.0L;
    int64_t digits = 0;
    int64_t point = -1;
    bool hex = false;
    bool negative = false;

    for (;;) {
        int c = m_peekc;
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            // Remembers how many digits came before the point; for -12.5 that is 2 of 3.
            point = digits;
        } else if (c == 'x') {
            hex = true;
        } else {
            ++digits;
            if (hex)
                value = value * 16 + hexValue(c);
            else
                value = value * 10 + (c - '0');
        }
        read();
        if (atEnd())
            break;
        // Hex letters are of word class and need their own test. 0x1F goes 0, switch to hex, 1,
        // then 1 * 16 + 15 = 31.
        bool goesOn = typeOfPeek() == kNumeric || (m_peekc == 'x' && value == 0.0L)
            || (hex && isHexLetter(m_peekc));
        if (!goesOn)
            break;
    }

    if (point >= 0) {
        // Scales once per digit after the point: -12.5 was gathered as 125, becomes 12.5 here and
        // is negated below.
        for (int64_t i = point; i < digits; ++i)
            value *= 0.1L;
    }
    if (negative)
        value = -value;
    nval = static_cast<double>(value);
}

String StreamTokenizer::toString()
{
    switch (ttype) {
    case TT_WORD:
        return sval;
    case TT_NUMBER:
        // Goes through formatDouble, which keeps 9 significant digits and the point, so 5 gives
        // "5.".
        return String(nval);
    case TT_EOL:
        return String("EOL");
    case TT_EOF:
        return String("EOF");
    default:
        return String(static_cast<char>(ttype), 0);
    }
}

} // namespace lang
