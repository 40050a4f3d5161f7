// ImagePackWriter: the pack layout the data loader reads.
#include "tools/archive/ImagePackWriter.h"

#include <fstream>
#include <stdexcept>

namespace tools {

namespace {

// Collects encoded images in memory and serialises them as one pack: an image count and a total,
// then each image's payload size, name and masked bytes. Images enter through addImage, which
// enforces the name limit, and writeFile takes the finished buffer from build before it opens the
// output. putInt writes the highest byte first, so 258 becomes 00 00 01 02.
void putInt(std::vector<unsigned char>& out, uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

} // namespace

void ImagePackWriter::addImage(const std::string& name, std::string_view encoded)
{
    if (name.size() > kMaxNameLength)
        throw std::invalid_argument("image name too long: " + name);
    m_entries.push_back({ name, std::string(encoded) });
}

std::vector<unsigned char> ImagePackWriter::build() const
{
    constexpr size_t kHeaderSize = 8;
    size_t total = kHeaderSize;
    // One image named "ab" with a 10-byte payload gives 8 + 4 + 2 + 1 + 10 = 25, while the buffer
    // holds 26 bytes.
    for (const Entry& entry : m_entries)
        total += 4 + entry.name.size() + 1 + entry.payload.size();

    std::vector<unsigned char> out;
    putInt(out, static_cast<uint32_t>(m_entries.size()));
    putInt(out, static_cast<uint32_t>(total));
    for (const Entry& entry : m_entries) {
        putInt(out, static_cast<uint32_t>(entry.payload.size()));
        // At the 254-byte name limit this is 255, the most one byte can hold.
        out.push_back(static_cast<unsigned char>(entry.name.size() + 1));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back(0);
        for (char byte : entry.payload)
            out.push_back(static_cast<unsigned char>(static_cast<unsigned char>(byte) ^ kScramble));
    }
    return out;
}

void ImagePackWriter::writeFile(const std::string& path) const
{
    std::vector<unsigned char> bytes = build();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

} // namespace tools
