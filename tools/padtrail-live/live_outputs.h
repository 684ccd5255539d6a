#pragma once
// What padtrail-live writes besides the plugin's own files: --trace's canvas
// calls, --screenshot's picture and F12's numbered ones, under the one rule
// of the outputs; and the failures said at exit.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "canvas_recorder.h"
#include "live_options.h"
#include "output_file.h"
#include "raster.h"

namespace padtrail_live {

class LiveOutputs {
  public:
    // Checks every output against the inputs (the module, the data folder,
    // `state_file`, a replayed script) and claims its place, before a window
    // opens. False with the reason on `err` (exit status 2).
    bool claim(const Options& options, const std::filesystem::path& state_file, std::ostream& err);
    void trace(const host::Frame& frame) {
        if (trace_.is_prepared())
            trace_.write(host::trace_lines(frame));
    }
    // --screenshot: the picture, committed; a failure is kept for exit.
    bool write_screenshot(const pictures::Image& image);
    // F12: `picture` to a new numbered PNG in the current folder, the number
    // claimed before the picture is made, as F9's is (another window's F12
    // at the same moment takes the next). What the console says: where, or
    // why not.
    std::string write_numbered_screenshot(const std::function<pictures::Image()>& picture);
    // Commits --trace; what failed is added to the failures.
    void finish();
    std::vector<std::string>& failures() { return failures_; }

  private:
    outputs::OutputFile trace_;
    outputs::OutputFile screenshot_;
    std::filesystem::path trace_path_;
    std::filesystem::path screenshot_path_;
    std::vector<std::string> failures_;
};

}  // namespace padtrail_live
