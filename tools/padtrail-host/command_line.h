#pragma once
// padtrail-host's command line: its options and their help text.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/wrapperstructs.h"

namespace padtrail_host {

struct Options {
    std::optional<std::filesystem::path> session;
    std::filesystem::path plugin;
    std::filesystem::path data = "padtrail-data";
    Vector2 screen{1920, 1080};
    std::optional<std::filesystem::path> png_dir;
    std::optional<std::filesystem::path> trace;
    std::optional<std::filesystem::path> log;
    std::optional<std::filesystem::path> settings_png;
    std::optional<std::filesystem::path> settings_text;
};

// 0 to go on; -1 when --help or --version answered; otherwise the exit status
// (2), with the reason on `err`.
int parse_options(const std::vector<std::string>& args, Options& options, std::ostream& out,
                  std::ostream& err);

}  // namespace padtrail_host
