// StreamTokenizer: the text syntax of the data scripts and layout files, as a
// table of inputs and the tokens they give under the readers' common set-up.
#include "lang/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lang/StreamTokenizer.h"
#include "lang/Synchronized.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using lang::ByteArrayInputStream;
using lang::ObjectRef;
using lang::StreamTokenizer;

namespace {

// One expected or actual token. `type` is a TT_ constant or a character code; `text` counts for
// words and `number` for numbers, and both keep neutral values otherwise.
struct Token {
    int type;
    std::string text;
    double number;
};

Token word(std::string text) { return { StreamTokenizer::TT_WORD, std::move(text), 0 }; }
Token number(double value) { return { StreamTokenizer::TT_NUMBER, "", value }; }
const Token kEol { StreamTokenizer::TT_EOL, "", 0 };

// The set-up every reader of the system uses.
void setUpLikeReaders(StreamTokenizer& tokenizer)
{
    // Line ends are plain white space in this set-up. Tests that want EOL tokens must switch them
    // on after this call, or it turns them off again.
    tokenizer.eolIsSignificant(false);
    tokenizer.commentChar(';');
    tokenizer.quoteChar('"');
    tokenizer.parseNumbers();
}

// Text for failure messages only. std::to_string prints six decimals, so two numbers that differ
// further down can look alike here although the comparison tells them apart.
std::string describe(const Token& token)
{
    switch (token.type) {
    case StreamTokenizer::TT_WORD:
        return "word \"" + token.text + "\"";
    case StreamTokenizer::TT_NUMBER:
        return "number " + std::to_string(token.number);
    case StreamTokenizer::TT_EOL:
        return "EOL";
    case StreamTokenizer::TT_EOF:
        return "EOF";
    default:
        return "char " + std::to_string(token.type);
    }
}

// Every token up to the end, then checks the end repeats.
std::vector<Token> tokenize(const std::string& input, bool eolIsSignificant = false, bool readerSetUp = true)
{
    // Pointer and length are passed because the constructor that takes a String would look for an
    // archive item of that name.
    ObjectRef<ByteArrayInputStream> stream(new ByteArrayInputStream(input.data(), static_cast<int>(input.size())));
    ObjectRef<StreamTokenizer> tokenizer(new StreamTokenizer(stream.get()));
    if (readerSetUp)
        setUpLikeReaders(*tokenizer);
    // Comes after the set-up, which switches line ends off; in the other order the argument would
    // have no effect.
    tokenizer->eolIsSignificant(eolIsSignificant);
    std::vector<Token> tokens;
    // The limit turns a tokenizer that never reaches the end into a failed check below instead of
    // a test that hangs.
    for (int guard = 0; guard < 1000; ++guard) {
        int type = tokenizer->nextToken();
        if (type == StreamTokenizer::TT_EOF)
            break;
        std::string text;
        // The length is passed along so that a zero byte inside a word would not cut the copy
        // short.
        if (type == StreamTokenizer::TT_WORD)
            text.assign(tokenizer->sval.c_str(), static_cast<size_t>(tokenizer->sval.length()));
        // nval is read for number tokens alone, so a value left from an earlier token cannot slip
        // into a word or an EOL.
        tokens.push_back({ type, text, type == StreamTokenizer::TT_NUMBER ? tokenizer->nval : 0 });
    }
    EXPECT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_EOF) << "end of input repeats";
    return tokens;
}

// One input with the tokens it must give. The final TT_EOF is not listed, since tokenize() checks
// it itself.
struct Case {
    const char* name;
    std::string input;
    std::vector<Token> expected;
};

void expectTokens(const Case& c, const std::vector<Token>& actual)
{
    // ASSERT leaves this function alone, not the whole test: it keeps the loop from indexing past
    // the shorter list, and the remaining cases still run.
    ASSERT_EQ(actual.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < actual.size(); ++i) {
        const Token& want = c.expected[i];
        const Token& got = actual[i];
        EXPECT_EQ(got.type, want.type) << c.name << " token " << i << ": " << describe(got);
        if (want.type == StreamTokenizer::TT_WORD) {
            EXPECT_EQ(got.text, want.text) << c.name << " token " << i;
        }
        if (want.type == StreamTokenizer::TT_NUMBER) {
            EXPECT_DOUBLE_EQ(got.number, want.number) << c.name << " token " << i;
            // EXPECT_DOUBLE_EQ treats 0.0 and -0.0 as equal, so the sign is compared on its own.
            // The "lone minus" case, which expects -0.0, depends on this line.
            EXPECT_EQ(std::signbit(got.number), std::signbit(want.number)) << c.name << " sign of token " << i;
        }
    }
}

} // namespace

// The first character decides the kind of token: a digit, "-" or "." starts a number, and other
// ordinary characters start a word. So "abc12" stays one word, while "12abc" splits into the
// number 12 and the word "abc".
TEST(StreamTokenizer, ReaderSyntax)
{
    // "5-3" collects the digits 53, and the minus makes it -53. "1.2.3" collects 123 and places
    // the point where the last one stood, giving 12.3. Hex needs a leading zero: "0x1F" is 1 * 16
    // + 15 = 31, but in "1x2" the x ends the number. 0xFF804020 must come out as the positive
    // 4286595104, so it may not pass through a signed 32-bit value. "a\x01" "b" is split because
    // "\x01b" would be read as one escape.
    const Case cases[] = {
        { "empty input", "", {} },
        { "white space only", " \t\n\r\x01 ", {} },
        { "one word", "abc", { word("abc") } },
        { "words split by white space", "  abc\tdef\r\nghi ", { word("abc"), word("def"), word("ghi") } },
        { "control bytes are white space", "a\x01" "b\x1f" "c", { word("a"), word("b"), word("c") } },
        { "punctuation belongs to words", "a=b {x} #1", { word("a=b"), word("{x}"), word("#1") } },
        { "words go on through digits, '-' and '.'", "abc12 a-b.c", { word("abc12"), word("a-b.c") } },
        { "bytes above 127 are word characters", "\xe9t\xe9", { word("\xe9t\xe9") } },
        { "integer", "12", { number(12) } },
        { "negative decimal", "-3.25", { number(-3.25) } },
        { "'-' anywhere negates", "5-3", { number(-53) } },
        { "the last point counts", "1.2.3", { number(12.3) } },
        { "hex", "0x1F", { number(31) } },
        { "hex lower case", "0xff", { number(255) } },
        { "hex 0x10", "0x10", { number(16) } },
        { "hex colour keeps 32 bits of value", "0xFF804020", { number(4286595104.0) } },
        { "lone point", ".", { number(0) } },
        { "lone minus is negative zero", "-", { number(-0.0) } },
        { "minus point five", "-.5", { number(-0.5) } },
        { "x without leading zero is a word", "x1", { word("x1") } },
        { "a bare 0x", "0x", { number(0) } },
        { "x after a non-zero digit ends the number", "1x2", { number(1), word("x2") } },
        { "hex letters end a decimal number", "12abc", { number(12), word("abc") } },
        { "no exponent", "1e5", { number(1), word("e5") } },
        { "numbers and words alternate", "3 apples -2", { number(3), word("apples"), number(-2) } },
        { "comment to carriage return", ";note\rabc", { word("abc") } },
        { "comment to line feed", ";note\nabc", { word("abc") } },
        { "comment to CR LF", ";note\r\nabc", { word("abc") } },
        { "comment after a word", "abc;note\ndef", { word("abc"), word("def") } },
        { "comment after a number", "3;note\n4", { number(3), number(4) } },
        { "comment lines in a row", "; one\n; two\r\n;three\rx", { word("x") } },
        { "comment to the end", "; only a comment", {} },
        { "empty comment", ";\nx", { word("x") } },
        { "quoted string", "\"a b\"c", { word("a b"), word("c") } },
        { "unterminated string", "\"abc", { word("abc") } },
        { "empty string", "\"\"", { word("") } },
        { "string keeps ';' and line ends", "\"a;b\r\nc\"", { word("a;b\r\nc") } },
        { "string of digits is a word", "12 \"34\"", { number(12), word("34") } },
        { "quote ends a word", "abc\"def\"", { word("abc"), word("def") } },
        { "quote ends a number", "12\"x\"", { number(12), word("x") } },
        { "semicolon ends a word", "abc;x\ny", { word("abc"), word("y") } },
        { "line from a script", "image \"+logo\" 10 20 0xFF00FF ; the logo\r\n",
            { word("image"), word("+logo"), number(10), number(20), number(0xFF00FF) } },
        { "Unix script lines", "a 1 ; first\nb 2 ; second\nc 3\n",
            { word("a"), number(1), word("b"), number(2), word("c"), number(3) } },
    };
    // tokenize() builds a new stream and tokenizer for each case, so no set-up or pushed-back
    // token carries over.
    for (const Case& c : cases)
        expectTokens(c, tokenize(c.input));
}

TEST(StreamTokenizer, SignificantLineEnds)
{
    // Only the carriage return gives an EOL. In CR LF the line feed that follows is skipped as
    // white space, so there is one token and not two. A comment stops before a carriage return and
    // leaves it to be read: ";c\rb" gives EOL and "b", while ";c\nb" gives just "b".
    const Case cases[] = {
        { "carriage return is a token", "a\rb", { word("a"), kEol, word("b") } },
        { "line feed stays white space", "a\nb", { word("a"), word("b") } },
        { "CR LF gives one EOL", "a\r\nb", { word("a"), kEol, word("b") } },
        { "comment ends before the EOL", ";c\rb", { kEol, word("b") } },
        { "comment ending at LF gives no EOL", ";c\nb", { word("b") } },
        { "two line ends", "\r\r", { kEol, kEol } },
    };
    for (const Case& c : cases)
        expectTokens(c, tokenize(c.input, true));
}

TEST(StreamTokenizer, DefaultTypesWithoutSetUp)
{
    // Number parsing, quotes and comments each have to be switched on. Without that, "12" and "-3"
    // are words and the quotes and semicolon stay inside the token, though a space still separates
    // tokens.
    const Case cases[] = {
        { "digits are word characters", "12 -3", { word("12"), word("-3") } },
        { "quote and semicolon are word characters", "\"a;b\"", { word("\"a;b\"") } },
    };
    // The last argument skips the readers' set-up, so the tokenizer runs with the types its
    // constructor gave it.
    for (const Case& c : cases)
        expectTokens(c, tokenize(c.input, false, false));
}

TEST(StreamTokenizer, LineNumbersCountCarriageReturns)
{
    // Holds the three ways a line can end here: a lone carriage return, CR LF, which counts once
    // because the line feed is not counted, and a carriage return that ends a comment.
    std::string input = "a\rb\r\nc ;x\rd";
    ObjectRef<ByteArrayInputStream> stream(new ByteArrayInputStream(input.data(), static_cast<int>(input.size())));
    ObjectRef<StreamTokenizer> tokenizer(new StreamTokenizer(stream.get()));
    setUpLikeReaders(*tokenizer);
    EXPECT_EQ(tokenizer->lineno, 1);
    const int expectedLines[] = { 1, 2, 3, 4 };
    for (int line : expectedLines) {
        EXPECT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_WORD);
        EXPECT_EQ(tokenizer->lineno, line) << tokenizer->sval.c_str();
    }
}

TEST(StreamTokenizer, PushBackReturnsTheSameToken)
{
    std::string input = "abc 7";
    ObjectRef<ByteArrayInputStream> stream(new ByteArrayInputStream(input.data(), static_cast<int>(input.size())));
    ObjectRef<StreamTokenizer> tokenizer(new StreamTokenizer(stream.get()));
    setUpLikeReaders(*tokenizer);
    ASSERT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_WORD);
    // The next call must give "abc" again with its text still in sval, and the call after that
    // goes on to 7, so one push-back repeats one token.
    tokenizer->pushBack();
    ASSERT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_WORD);
    EXPECT_STREQ(tokenizer->sval.c_str(), "abc");
    ASSERT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_NUMBER);
    EXPECT_EQ(tokenizer->nval, 7);
    EXPECT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_EOF);
}

TEST(StreamTokenizer, TokenAsText)
{
    struct TextCase {
        std::string input;
        bool eolIsSignificant;
        const char* expected;
    };
    // A whole number keeps its decimal point, so 5 prints as "5.", while -2.5 gets no trailing
    // zeros. The carriage return reads as "EOL" because that case makes line ends significant.
    const TextCase cases[] = {
        { "abc", false, "abc" },
        { "5", false, "5." },
        { "-2.5", false, "-2.5" },
        { "\r", true, "EOL" },
        { "", false, "EOF" },
    };
    for (const TextCase& c : cases) {
        ObjectRef<ByteArrayInputStream> stream(new ByteArrayInputStream(c.input.data(), static_cast<int>(c.input.size())));
        ObjectRef<StreamTokenizer> tokenizer(new StreamTokenizer(stream.get()));
        setUpLikeReaders(*tokenizer);
        tokenizer->eolIsSignificant(c.eolIsSignificant);
        // The returned type is ignored, because toString() describes the token the tokenizer now
        // stands on.
        tokenizer->nextToken();
        EXPECT_STREQ(tokenizer->toString().c_str(), c.expected) << c.input;
    }
}

TEST(StreamTokenizer, WordCharsAndQuoteChars)
{
    std::string input = "a;b 'x y\" z";
    ObjectRef<ByteArrayInputStream> stream(new ByteArrayInputStream(input.data(), static_cast<int>(input.size())));
    ObjectRef<StreamTokenizer> tokenizer(new StreamTokenizer(stream.get()));
    setUpLikeReaders(*tokenizer);
    tokenizer->quoteChar('\'');
    // Turns the comment character back into a word character, so "a;b" stays whole. It has to
    // follow the set-up, which would otherwise make ";" start a comment again.
    tokenizer->wordChars(';', ';');
    tokenizer->wordChars(10, 5); // lo > hi changes nothing
    ASSERT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_WORD);
    EXPECT_STREQ(tokenizer->sval.c_str(), "a;b");
    // Any quote character closes a string, not only the opening one.
    ASSERT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_WORD);
    EXPECT_STREQ(tokenizer->sval.c_str(), "x y");
    ASSERT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_WORD);
    EXPECT_STREQ(tokenizer->sval.c_str(), "z");
}

TEST(StreamTokenizer, HoldsAndReleasesItsStream)
{
    std::string input = "x";
    // Plain pointers instead of ObjectRef, because this test counts the references and releases
    // them by hand.
    auto* stream = new ByteArrayInputStream(input.data(), 1);
    auto* tokenizer = new StreamTokenizer(stream);
    // One reference belongs to this test and one to the tokenizer, which takes its own in the
    // constructor.
    EXPECT_EQ(stream->referenceCount(), 2);
    tokenizer->release();
    // The tokenizer's last release must give back its hold on the stream but leave the test's own,
    // which goes in the final line.
    EXPECT_EQ(stream->referenceCount(), 1);
    stream->release();
}

TEST(StreamTokenizer, ClassNames)
{
    // A null stream is allowed: the object can be built and asked for its class, and its first
    // token is the end of input.
    ObjectRef<StreamTokenizer> tokenizer(new StreamTokenizer(nullptr));
    EXPECT_STREQ(tokenizer->getClassName(), "StreamTokenizer");
    EXPECT_TRUE(tokenizer->instanceOf("StreamTokenizer"));
    EXPECT_TRUE(tokenizer->instanceOf("Object"));
    EXPECT_FALSE(tokenizer->instanceOf("InputStream"));
    EXPECT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_EOF);
}

// A word or quoted string up to the limit reads whole; one byte more is refused
// with an exception the readers catch, so an endless word cannot fill memory.
TEST(StreamTokenizer, TokensLongerThanTheLimitAreRefused)
{
    // The inputs are built from the constant, so the cases stay on both sides of the boundary if
    // the limit changes.
    const int limit = StreamTokenizer::kMaxTokenLength;
    struct Case {
        const char* name;
        std::string input;
        bool refused;
    } cases[] = {
        { "word at the limit", std::string(limit, 'w') + " next", false },
        { "quoted at the limit", "\"" + std::string(limit, 'q') + "\" next", false },
        { "word over the limit", std::string(limit + 1, 'w') + " next", true },
        { "quoted over the limit", "\"" + std::string(limit + 1, 'q') + "\" next", true },
        { "unterminated quote of 4 MiB", "\"" + std::string(4 << 20, 'q'), true },
    };
    for (const Case& c : cases) {
        ObjectRef<ByteArrayInputStream> stream(new ByteArrayInputStream(c.input.data(), static_cast<int>(c.input.size())));
        ObjectRef<StreamTokenizer> tokenizer(new StreamTokenizer(stream.get()));
        setUpLikeReaders(*tokenizer);
        try {
            EXPECT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_WORD) << c.name;
            EXPECT_EQ(tokenizer->sval.length(), limit) << c.name;
            EXPECT_EQ(tokenizer->nextToken(), StreamTokenizer::TT_WORD) << c.name;
            // The word after the long one must come out whole, which shows that reading stopped at
            // the right place and that the limit starts afresh for each token.
            EXPECT_STREQ(tokenizer->sval.c_str(), "next") << c.name;
            // Reached when nothing was thrown, so a case that should have been refused fails here.
            EXPECT_FALSE(c.refused) << c.name;
        } catch (lang::Exception* e) {
            EXPECT_TRUE(c.refused) << c.name;
            EXPECT_STREQ(e->getMessage().c_str(), "Token too long") << c.name;
            // The handler owns the exception it caught and must release it once the message has
            // been compared.
            e->release();
        }
    }
}
