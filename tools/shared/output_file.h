#pragma once
// A file a program writes as its output, written as it goes, whose first
// failure is kept with its reason, so a program can finish its other outputs
// and still report this one.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tools {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or truncates the file. False when it cannot be opened.
    bool open(const std::filesystem::path& path);
    bool is_open() const { return file_ != nullptr; }
    void write(std::string_view text);
    // Flushes and closes; false when anything written since open was lost.
    bool close();
    // Why the file failed, empty while it has not.
    const std::string& failure() const { return failure_; }

  private:
    void fail();

    std::FILE* file_ = nullptr;
    std::string failure_;
};

// Writes `text` as the whole file; false with `reason` set when it fails.
bool write_whole_file(const std::filesystem::path& path, std::string_view text,
                      std::string& reason);

}  // namespace tools
