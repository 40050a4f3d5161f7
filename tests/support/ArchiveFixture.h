// Test helpers for files and archives: a temporary folder removed with
// everything in it, and a resource archive built with the archive writer and
// opened as the resource chain for one test.
#pragma once

#include "tools/archive/ArchiveWriter.h"

#include <string>
#include <string_view>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a trailing "/".
    const std::string& path() const { return m_path; }
    // Writes bytes to path()/name and answers the full path.
    std::string write(const std::string& name, std::string_view bytes) const;

private:
    std::string m_path;
};

// Writes the archive into a temporary folder and makes it the only source of
// the resource chain; the destructor closes the chain.
class ArchiveFixture {
public:
    explicit ArchiveFixture(const tools::ArchiveWriter& writer);
    ~ArchiveFixture();

    ArchiveFixture(const ArchiveFixture&) = delete;
    ArchiveFixture& operator=(const ArchiveFixture&) = delete;

    const std::string& path() const { return m_path; }

private:
    TempFolder m_folder;
    std::string m_path;
};

} // namespace testsupport
