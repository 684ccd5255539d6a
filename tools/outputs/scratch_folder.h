#pragma once
// A folder of a run's own in the temporary folder (padtrail-live's data folder
// for a replay), removed when the run ends. A temporary file beside it that
// the run holds (temporary_file.h) marks it as in use: a folder whose mark is
// gone was left by a killed run, and the next ScratchFolder of the same name
// removes it.
#include <cstdio>
#include <filesystem>
#include <string>

namespace outputs {

class ScratchFolder {
  public:
    ScratchFolder() = default;
    ~ScratchFolder() { remove(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Makes TEMPORARY/NAME.<16 hex digits>.tmp.d; false with `error` set.
    bool create(const std::string& name, std::string& error);
    // Removes the folder and all it holds, then its mark.
    void remove();
    const std::filesystem::path& path() const { return folder_; }

  private:
    std::filesystem::path mark_;
    std::filesystem::path folder_;
    std::FILE* held_ = nullptr;
};

}  // namespace outputs
