// Points the registry hive at a fresh database in a temporary folder for the
// life of a test, so no test reads or writes the user's own settings.
#pragma once

#include <string>

namespace testsupport {

class TempRegistry {
public:
    TempRegistry();
    ~TempRegistry();
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& folder() const { return m_folder; }
    const std::string& databasePath() const { return m_databasePath; }

private:
    std::string m_folder;
    std::string m_databasePath;
};

} // namespace testsupport
