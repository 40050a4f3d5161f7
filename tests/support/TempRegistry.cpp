/*
 * Creates a uniquely named folder, points the process's current registry at a database in it, and
 * on destruction switches the registry away before deleting the folder.
 */
#include "support/TempRegistry.h"

#include "host/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempRegistry::TempRegistry()
{
    std::string folderTemplate = (std::filesystem::temp_directory_path() / "tk-registry-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string holds the real folder name only after this
    // call.
    if (!mkdtemp(folderTemplate.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_folder = folderTemplate;
    m_databasePath = m_folder + "/registry.sqlite3";
    host::Registry::current().useDatabase(m_databasePath);
}

TempRegistry::~TempRegistry()
{
    host::Registry::current().useDatabase(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

} // namespace testsupport
