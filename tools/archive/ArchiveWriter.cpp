// ArchiveWriter: lays out the directory, then the items' bytes, with every
// offset counted from the start of the file.
#include "tools/archive/ArchiveWriter.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>

namespace tools {

namespace {

// Gathers named items in memory and serialises them as one archive. Items come from strings,
// single files or whole folders, and all of these routes end in addItem, which enforces the name
// limit. Nothing is laid out until build, which sizes the directory first so that it can write
// each item's final offset ahead of the item bytes. The command runner adds its inputs in argument
// order and opens the output only once they have all been read.
constexpr std::string_view kTextExtension = ".txt";

bool endsWith(const std::string& text, std::string_view suffix)
{
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void appendU32(std::vector<unsigned char>& out, uint64_t value)
{
    // Callers pass 64-bit sums, so a value past the field's range throws here instead of losing
    // its upper bits.
    if (value > std::numeric_limits<uint32_t>::max())
        throw std::runtime_error("archive larger than 4 GB");
    // Lowest byte first: 258 is stored as 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

std::string readWholeFile(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw std::runtime_error("cannot read " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

std::string withoutExtension(const std::string& fileName)
{
    // Only the last dot counts, so "a.tar.gz" becomes "a.tar"; a name whose only dot comes first
    // is kept whole.
    size_t dot = fileName.rfind('.');
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

} // namespace

void ArchiveWriter::addItem(const std::string& name, std::string_view bytes)
{
    // build stores the length in one byte, where 256 would wrap to 0.
    if (name.size() > kMaxNameLength)
        throw std::invalid_argument("item name longer than 255 bytes: " + name);
    m_items.push_back({ name, std::string(bytes) });
}

void ArchiveWriter::addText(const std::string& name, std::string_view text)
{
    std::string bytes(text);
    bytes.push_back('\0');
    addItem(name, bytes);
}

void ArchiveWriter::addFile(const std::string& name, const std::string& path)
{
    std::string bytes = readWholeFile(path);
    // The test looks at the path, not the item name, and is case-sensitive: "A.TXT" is stored raw.
    if (endsWith(path, kTextExtension))
        addText(name, bytes);
    else
        addItem(name, bytes);
}

void ArchiveWriter::addFolder(const std::string& folder)
{
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        throw std::runtime_error("cannot read folder " + folder);
    std::vector<std::string> names;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name.empty() || name.front() == '.')
            continue;
        struct stat info;
        // stat follows symbolic links, so a link to a regular file is included; an entry that
        // cannot be examined is skipped silently.
        if (stat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    closedir(directory);
    // readdir promises no order, so sorting keeps the item order repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        addFile(withoutExtension(name), folder + "/" + name);
}

void ArchiveWriter::setHeaderBlock(std::string_view block)
{
    m_headerBlock = block;
}

std::vector<unsigned char> ArchiveWriter::build() const
{
    uint64_t directorySize = 4;
    for (const Item& item : m_items)
        directorySize += 1 + item.name.size() + 4 + 4;
    // The 8 covers the two words before the header block. With no block and one 10-byte item
    // "logo", the directory takes 4 + 1 + 4 + 4 + 4 = 17 bytes, so the item starts at 25.
    uint64_t offset = 8 + m_headerBlock.size() + directorySize;

    std::vector<unsigned char> out;
    appendU32(out, 0);
    appendU32(out, m_headerBlock.size());
    out.insert(out.end(), m_headerBlock.begin(), m_headerBlock.end());
    appendU32(out, m_items.size());
    for (const Item& item : m_items) {
        out.push_back(static_cast<unsigned char>(item.name.size()));
        out.insert(out.end(), item.name.begin(), item.name.end());
        appendU32(out, offset);
        appendU32(out, item.bytes.size());
        offset += item.bytes.size();
    }
    // Must visit the items in the same order as the directory loop, which computed the offsets
    // from it.
    for (const Item& item : m_items)
        out.insert(out.end(), item.bytes.begin(), item.bytes.end());
    return out;
}

void ArchiveWriter::writeFile(const std::string& path) const
{
    std::vector<unsigned char> bytes = build();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check below also catches a late write failure.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

int runMkArchive(const std::vector<std::string>& args, std::ostream& err)
{
    if (args.size() < 2) {
        err << "usage: mkarchive OUTPUT (NAME=FILE | FOLDER)...\n"
               "  NAME=FILE  stores FILE as the item NAME\n"
               "  FOLDER     stores every file of FOLDER, named without its extension\n"
               "  a .txt file is a text item, stored with a terminating zero\n";
        return 2;
    }
    try {
        ArchiveWriter writer;
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // The first equals sign splits the argument, so a file path may contain more of them,
            // but a folder path may not contain one.
            size_t equals = arg.find('=');
            if (equals == std::string::npos)
                writer.addFolder(arg);
            else
                writer.addFile(arg.substr(0, equals), arg.substr(equals + 1));
        }
        writer.writeFile(args[0]);
    } catch (const std::exception& e) {
        err << "mkarchive: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace tools
