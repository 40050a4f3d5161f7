// TempFolder and ArchiveFixture.
#include "support/ArchiveFixture.h"

#include "lang/Exception.h"
#include "lang/ResourceFile.h"
#include "lang/String.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {

// Sets up files on disk for a test and takes them away again. TempFolder makes a unique directory
// and deletes it with its contents; ArchiveFixture writes its archive there, closes the current
// resource chain and opens the new file as the only source.
TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tk-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::write(const std::string& name, std::string_view bytes) const
{
    std::string full = m_path + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

ArchiveFixture::ArchiveFixture(const tools::ArchiveWriter& writer)
{
    m_path = m_folder.path() + "/fixture.bin";
    writer.writeFile(m_path);
    lang::ResourceFile::closeResourceFiles();
    lang::ResourceFile::addResourceFile(lang::String(m_path.c_str()));
}

ArchiveFixture::~ArchiveFixture()
{
    // This runs before m_folder is destroyed, so the archive is closed before its file is deleted.
    lang::ResourceFile::closeResourceFiles();
}

} // namespace testsupport
