// Builds resource archives: the layout the game's ResourceFileHeader reads,
// with items in the order added (a later item shadows an earlier one of the
// same name). mkarchive and the tests' fixture archives share this code.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class ArchiveWriter {
public:
    // Item names are at most this long (the directory stores a length byte).
    static constexpr size_t kMaxNameLength = 255;

    // A raw item. Throws std::invalid_argument for a name that is too long.
    void addItem(const std::string& name, std::string_view bytes);
    // A text item: the bytes and a terminating zero counted in its size.
    void addText(const std::string& name, std::string_view text);
    // An item read from a file; a ".txt" file becomes a text item. Throws
    // std::runtime_error when the file cannot be read.
    void addFile(const std::string& name, const std::string& path);
    // Every regular, non-hidden file of the folder in name order, named by
    // its file name without the extension ("logo.png" is the item "logo",
    // "GAMENAME.txt" the text item "GAMENAME"). Throws std::runtime_error when
    // the folder cannot be read.
    void addFolder(const std::string& folder);
    // The bytes stored after the length field; nothing reads them.
    void setHeaderBlock(std::string_view block);

    size_t itemCount() const { return m_items.size(); }

    // The whole archive file.
    std::vector<unsigned char> build() const;
    // Writes build() to path; throws std::runtime_error on failure.
    void writeFile(const std::string& path) const;

private:
    struct Item {
        std::string name;
        std::string bytes;
    };

    std::string m_headerBlock;
    std::vector<Item> m_items;
};

// The mkarchive command: args are the output path, then any number of
// "name=file" pairs and folders. Answers the exit status; reports errors on
// err.
int runMkArchive(const std::vector<std::string>& args, std::ostream& err);

} // namespace tools
