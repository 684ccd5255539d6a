#pragma once
// Session scripts written: each directive as the line the reader reads back as
// the same directive. padtrail-live records what is played through it; runs
// of ticks of the same input collapse into one `tick N ...` line.
#include <filesystem>
#include <string>

#include "output_file.h"
#include "session_script.h"

namespace script {

// The line `d` is written as (a tick's input in {fmt}'s shortest form, which
// reads back to the same float; a console line's words each in double
// quotes, their quotes and backslashes escaped, so a '#' is no comment and
// the reader gets exactly the words typed). Empty for a console directive
// without words, which the console would ignore too.
std::string format_directive(const Directive& d);

class SessionWriter {
  public:
    // Starts a script; false with `error` set when FILE cannot be written.
    bool start(const std::filesystem::path& path, const std::string& header, std::string& error);
    // Ends it; false with `error` set when anything was lost.
    bool stop(std::string& error);
    bool recording() const { return file_.is_prepared(); }
    const std::filesystem::path& path() const { return path_; }

    void write(const Directive& d);

  private:
    void flush_ticks();

    tools::OutputFile file_;
    std::filesystem::path path_;
    Directive run_;  // ticks of one input not yet written; count 0 when none
};

}  // namespace script
