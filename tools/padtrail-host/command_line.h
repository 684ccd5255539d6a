#pragma once
// padtrail-host's command line: its options and their help text.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/wrapperstructs.h"
#include "raster.h"
#include "common_options.h"

namespace padtrail_host {

using command_line::kMaxScreenPixels;
using command_line::kMaxScreenSide;

struct Options : command_line::CommonOptions {
    std::optional<std::filesystem::path> session;
    Vector2 screen{1920, 1080};
    std::optional<std::filesystem::path> png_dir;
    std::optional<std::filesystem::path> log;
    std::optional<std::filesystem::path> settings_png;
    std::optional<std::filesystem::path> settings_text;
    std::optional<std::filesystem::path> animation;
    std::optional<pictures::Crop> crop;
    std::uint32_t background = pictures::kBackground;  // behind the view in every picture
};

// 0 to go on; -1 when --help or --version answered; otherwise the exit status
// (2), with the reason on `err`. `default_plugin` is where the module is
// looked for without --plugin.
int parse_options(const std::vector<std::string>& args, const std::filesystem::path& default_plugin,
                  Options& options, std::ostream& out, std::ostream& err);

}  // namespace padtrail_host
