// Builds image packs: one file of named images, each payload scrambled with
// the pack constant the game's loader undoes. All integers are big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class ImagePackWriter {
public:
    // The one-byte constant every payload byte is XORed with.
    static constexpr uint8_t kScramble = 0xA7;
    // Names are stored with a length byte that counts their terminating zero.
    static constexpr size_t kMaxNameLength = 254;

    // An encoded PNG, JPEG or GIF image under `name`. Throws
    // std::invalid_argument for a name that is too long.
    void addImage(const std::string& name, std::string_view encoded);

    // The whole pack: count, total (the bytes of the header and of every
    // entry but its length byte, the bound the reader checks), the entries.
    std::vector<unsigned char> build() const;
    // Writes build() to path; throws std::runtime_error on failure.
    void writeFile(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::string payload;
    };

    std::vector<Entry> m_entries;
};

} // namespace tools
