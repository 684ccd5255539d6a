#pragma once
#include <filesystem>
#include <string>

// Replaces `target` with a file holding `text`, so that every reader sees
// either the whole old file or the whole new one. The text is written to a
// temporary file of this writer's own beside the target, created new (never
// opened through a name that already stands there), given the old file's
// permissions, then renamed over the target. A target that is read-only is
// left alone. False with `reason` set when the file was not replaced; no
// temporary file is left behind then.
bool ReplaceFile(const std::filesystem::path& target, const std::string& text, std::string& reason);
