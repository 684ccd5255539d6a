/*
 * Claims the places of the outputs asked for on the command line, then fills and commits them as
 * the session goes. The claim comes first, since it settles the paths and prepares the files that
 * later writes go into. What goes wrong with --trace or --screenshot after that is gathered as
 * text in one shared list, while a numbered screenshot hands its outcome back to the caller.
 */
#include "live_outputs.h"

#include <ostream>

#include "numbered_file.h"
#include "output_rule.h"
#include "pre_run_check.h"
#include "printable.h"

namespace padtrail_live {

namespace fs = std::filesystem;

bool LiveOutputs::claim(const Options& options, const fs::path& state_file, std::ostream& err) {
    outputs::OutputRule rule;
    rule.host_inputs(options.plugin, *options.data);
    rule.input("the window's state file", state_file);
    if (options.replay)
        rule.input("the replayed script", *options.replay);
    // --record is listed so that the rule sees its path, but with no file to fill here: the
    // session recorder opens that path itself.
    const command_line::Output outputs[] = {{"--trace", options.trace, &trace_},
                                            {"--record", options.record, nullptr},
                                            {"--screenshot", options.screenshot, &screenshot_}};
    command_line::add_outputs(rule, outputs);
    if (const auto conflict = rule.conflict()) {
        err << "padtrail-live: " << *conflict << "\n";
        return false;
    }
    // Kept for the failure messages later on; empty when the option was not given.
    trace_path_ = options.trace.value_or(fs::path());
    screenshot_path_ = options.screenshot.value_or(fs::path());
    return command_line::claim_outputs("padtrail-live", outputs, err);
}

bool LiveOutputs::write_screenshot(const pictures::Image& image) {
    std::string bytes, error;
    if (!pictures::encode_png(image, bytes, error)) {
        failures_.push_back("--screenshot: cannot make the picture: " + error);
        screenshot_.abandon();
        return false;
    }
    screenshot_.write(bytes);
    if (!screenshot_.commit()) {
        failures_.push_back(
            command_line::cannot_write("--screenshot", screenshot_path_, screenshot_.failure()));
        return false;
    }
    return true;
}

std::string
LiveOutputs::write_numbered_screenshot(const std::function<pictures::Image()>& picture) {
    const fs::path path = next_numbered_file("padtrail-live-screenshot-", ".png");
    outputs::OutputFile file;
    std::string bytes, error;
    if (file.prepare(path)) {
        if (pictures::encode_png(picture(), bytes, error))
            file.write(bytes);
        else
            file.abandon();
    }
    // The encoding error is tested first, so a file abandoned above is never committed. When
    // prepare fails, the picture is not made and the error stays empty, which leaves the reason to
    // the file's own failure text.
    if (!error.empty() || !file.commit())
        return "screenshot: cannot write " + messages::printable(path.string()) + ": " +
               (error.empty() ? file.failure() : error);
    return "screenshot " + fs::absolute(path).string();
}

void LiveOutputs::finish() {
    if (trace_.is_prepared() && !trace_.commit())
        failures_.push_back(command_line::cannot_write("--trace", trace_path_, trace_.failure()));
}

}  // namespace padtrail_live
