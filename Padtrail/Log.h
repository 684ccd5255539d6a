#pragma once
#include <memory>
#include <string_view>

#include "TextFormat.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"

// Set first thing in onLoad; every log line of the module goes through it.
extern std::shared_ptr<CVarManagerWrapper> globalCvarManager;

// One console line; "{}" in `format` takes the next argument.
template <typename... Args> void Log(std::string_view format, const Args&... args) {
    globalCvarManager->log(textfmt::vformat(format, textfmt::make_format_args(args...)));
}
