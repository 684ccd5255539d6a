#pragma once
// The pictures --png-dir writes: each carries a mark of this program (a PNG
// text chunk), so the clean-up of an earlier run's frames removes only
// pictures it wrote, never another file that happens to share the name; and
// every name a run will write there is checked before the run against what it
// reads and its other outputs.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "output_rule.h"
#include "session_script.h"

namespace padtrail_host {

// `png` (a whole PNG file) with the mark added after its header.
std::string marked_picture(const std::string& png);
// Whether the file at `path` is a picture this program marked.
bool carries_mark(const std::filesystem::path& path);

// frame-NNNNNN.png
std::string frame_picture_name(long long index);

// The first input or output in `rule` that a picture the session writes into
// `folder` would overwrite, said plainly.
std::optional<std::string> picture_conflict(const std::filesystem::path& folder,
                                            const std::vector<script::Directive>& directives,
                                            const outputs::OutputRule& rule);

// Removes the frame pictures an earlier run wrote into `folder` (marked, named
// frame-NNNNNN.png, neither read nor written by this run) and says how many.
bool remove_old_frames(const std::filesystem::path& folder, const outputs::OutputRule& rule,
                       std::ostream& out, std::ostream& err);

}  // namespace padtrail_host
