#pragma once
// Session scripts written: each directive as the line the reader reads back as
// the same directive. padtrail-live records what is played through it; runs
// of ticks of the same input collapse into one `tick N ...` line.
#include <filesystem>
#include <string>
#include <string_view>

#include "output_file.h"
#include "session_script.h"

namespace script {

// The line `d` is written as (a tick's input in {fmt}'s shortest form, which
// reads back to the same float; a console line's words each in double
// quotes, their quotes and backslashes escaped, so a '#' is no comment and
// the reader gets exactly the words typed). Empty for a console directive
// without words, which the console would ignore too.
std::string format_directive(const Directive& d);

// How a padtrail-live recording's first line starts: padtrail-host replays such
// a script on a data folder of its own, so the recorded settings are drawn
// and no saved ones load over them.
inline constexpr std::string_view kRecordingMark = "# recorded by padtrail-live";

// Whether the script at `path` starts as a recording (after a byte-order mark).
bool is_recording(const std::filesystem::path& path);

class SessionWriter {
  public:
    // Starts a script; false with `error` set when FILE cannot be written.
    bool start(const std::filesystem::path& path, std::string& error);
    // Its first lines, before any directive: what made it and how to replay it.
    void header(const std::string& text) { file_.write(text); }
    // Ends it; false with `error` set when anything was lost.
    bool stop(std::string& error);
    bool recording() const { return file_.is_prepared(); }
    const std::filesystem::path& path() const { return path_; }

    void write(const Directive& d);

  private:
    void flush_ticks();

    outputs::OutputFile file_;
    std::filesystem::path path_;
    Directive run_;  // ticks of one input not yet written; count 0 when none
};

}  // namespace script
