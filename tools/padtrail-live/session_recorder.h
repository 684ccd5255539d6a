#pragma once
// Writes what is played as a padtrail-host session script: runs of equal
// input collapse into one `tick N ...` line; frames, console lines, game-state
// changes, unload and load follow in order. Replayed by padtrail-host, it
// gives the same canvas trace as the live session.
#include <filesystem>
#include <string>

#include "output_file.h"

namespace padtrail_live {

class SessionRecorder {
  public:
    // Starts a recording; false with `error` set when FILE cannot be written.
    bool start(const std::filesystem::path& path, const std::string& header, std::string& error);
    // Ends it; false with `error` set when anything was lost.
    bool stop(std::string& error);
    bool recording() const { return file_.is_prepared(); }
    const std::filesystem::path& path() const { return path_; }

    void tick(float steer, float pitch, bool jump);
    void line(const std::string& directive);  // frame 1, mode ..., unload, load
    // A console line, written so that the script reader reads the same words
    // back: each in double quotes, so a '#' is no comment and blanks stay.
    void console(const std::string& console_line);

  private:
    void flush_ticks();

    tools::OutputFile file_;
    std::filesystem::path path_;
    int run_ = 0;
    float steer_ = 0;
    float pitch_ = 0;
    bool jump_ = false;
};

}  // namespace padtrail_live
