// Every test program keeps what the library writes to its sandbox (book folders, downloads,
// stores in Documents and Library) in a folder of its own, removed when the program ends.
// CTest runs the shards of one program side by side: sharing the user's data folder, one
// shard's copy of a book was edited or removed under another's feet, and a test run wrote
// into the home folder of whoever ran it.

#include "platform/base/FileManager.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TestProgramSandbox {
public:
    TestProgramSandbox()
    {
        // GoogleTest's death tests run the program again: that run keeps its parent's folder.
        if (const char* inherited = std::getenv("XDG_DATA_HOME");
            inherited && std::string(inherited).find("/lectoro-tests-") != std::string::npos)
            return;
        std::error_code error;
        auto base = std::filesystem::temp_directory_path(error);
        std::string pattern = ((error ? std::filesystem::path("/tmp") : base) / "lectoro-tests-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            m_root = pattern;
            ::setenv("XDG_DATA_HOME", m_root.c_str(), 1);
            // The library's static objects may have asked for the sandbox before this one ran.
            base::FileManager::defaultManager().setSandboxRoot({});
        }
    }
    ~TestProgramSandbox()
    {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::string m_root;
};

const TestProgramSandbox testProgramSandbox;

} // namespace
