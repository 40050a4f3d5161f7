// Fuzzes the tokenizer with the readers' set-up; the first byte chooses
// whether line ends are tokens.
#include "lang/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lang/StreamTokenizer.h"
#include "lang/Synchronized.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (8 << 20))
        return 0;
    bool eolIsSignificant = data[0] & 1;
    using lang::StreamTokenizer;
    lang::ObjectRef<lang::ByteArrayInputStream> stream(
        new lang::ByteArrayInputStream(data + 1, static_cast<int>(size - 1)));
    lang::ObjectRef<StreamTokenizer> tokenizer(new StreamTokenizer(stream.get()));
    tokenizer->eolIsSignificant(eolIsSignificant);
    tokenizer->commentChar(';');
    tokenizer->quoteChar('"');
    tokenizer->parseNumbers();
    try {
        // Every token but the end consumes at least one byte.
        for (size_t tokens = 0; tokens <= size; ++tokens) {
            int type = tokenizer->nextToken();
            tokenizer->toString();
            if (type == StreamTokenizer::TT_EOF)
                break;
            if (tokens % 7 == 0) {
                tokenizer->pushBack();
                tokenizer->nextToken();
            }
        }
        if (tokenizer->nextToken() != StreamTokenizer::TT_EOF)
            __builtin_trap();
    } catch (lang::Exception* e) {
        e->release();
    }
    return 0;
}
