#pragma once
// The temporary folder, one of the test's own while it lives: what is found
// there is this program's, not that of another test program running beside.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class OwnTemporaryFolder {
  public:
    explicit OwnTemporaryFolder(const std::string& folder) {
        std::filesystem::create_directories(folder);
        if (const char* value = std::getenv(kName))
            kept_ = value;
        Set(folder.c_str());
    }
    ~OwnTemporaryFolder() { Set(kept_ ? kept_->c_str() : nullptr); }

  private:
#ifdef _WIN32
    static constexpr const char* kName = "TMP";
    static void Set(const char* value) {
        _putenv_s(kName, value ? value : "");
    }
#else
    static constexpr const char* kName = "TMPDIR";
    static void Set(const char* value) {
        value ? setenv(kName, value, 1) : unsetenv(kName);
    }
#endif
    std::optional<std::string> kept_;
};
