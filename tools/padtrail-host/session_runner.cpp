#include "session_runner.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <ostream>

#include "exit_status.h"
#include "animation.h"
#include "command_line.h"
#include "demo_session.h"
#include "frame_pictures.h"
#include "output_file.h"
#include "pre_run_check.h"
#include "printable.h"
#include "scratch_folder.h"
#include "session.h"
#include "session_writer.h"

namespace padtrail_host {

namespace fs = std::filesystem;
using script::Directive;

namespace {

// Seconds of game time the session lasts, for the animation's clock.
double session_seconds(const std::vector<Directive>& directives) {
    // Only ticks and waits move this clock; frames add nothing. 240 ticks of 1/120 s and a wait of
    // 0.5 make 2.5 seconds.
    double seconds = 0;
    for (const Directive& d : directives) {
        if (d.kind == Directive::Kind::tick)
            seconds += d.count * host::kTickSeconds;
        else if (d.kind == Directive::Kind::wait)
            seconds += d.seconds;
    }
    return seconds;
}

// A picture folder: made when missing, and written in, before the session.
bool claim_folder(const fs::path& folder, std::ostream& err) {
    std::error_code error;
    fs::create_directories(folder, error);
    std::string reason = error ? error.message() : "";
    if (reason.empty()) {
        outputs::OutputFile probe;
        if (!probe.prepare(folder / "padtrail-probe"))
            reason = probe.failure();
    }
    if (reason.empty())
        return true;
    err << "padtrail-host: --png-dir: cannot write in " << messages::printable(folder.string())
        << ": " << reason << "\n";
    return false;
}

}  // namespace

int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err, bool show_progress) {
    Options options;
    std::string passed_over;
    const fs::path default_plugin = command_line::default_module(program_dir, &passed_over);
    if (const int status = parse_options(args, default_plugin, options, out, err))
        return status < 0 ? 0 : status;
    command_line::say_passed_over("padtrail-host", options.plugin, default_plugin, passed_over,
                                  err);

    std::vector<Directive> directives;
    const bool demo = !options.session;
    if (demo) {
        directives = demo_session();
        if (!options.png_dir)
            options.png_dir = "padtrail-out";
        if (!options.settings_png)
            options.settings_png = *options.png_dir / "settings.png";
        if (!options.animation)
            options.animation = *options.png_dir / "demo.webp";
    } else {
        std::string message;
        if (!script::load_script(*options.session, directives, message)) {
            // FILE:LINE: what is wrong, or the program's own word on the file.
            err << (message.starts_with("cannot read") ? "padtrail-host: " : "") << message << "\n";
            return command_line::kExitUsage;
        }
    }

    // The demo keeps to a data folder of its own, fresh each time, so its
    // pictures are the same on every machine.
    const bool fresh_data = demo && !options.data;
    // A padtrail-live recording holds every setting it was played with: on a
    // data folder of its own, so no saved settings load over them (and the
    // player's are not changed); --data names one to use.
    outputs::ScratchFolder replay_data;
    if (!options.data && !demo && script::is_recording(*options.session)) {
        std::string message;
        if (!replay_data.create("padtrail-host-replay", message)) {
            err << "padtrail-host: no data folder for the recording: " << message << "\n";
            return command_line::kExitFailure;
        }
        options.data = replay_data.path();
    }
    const fs::path out_folder = options.png_dir.value_or("padtrail-out");
    if (!options.data)
        options.data = demo ? out_folder / "demo-data" : fs::path("padtrail-data");
    const fs::path cfg = *options.data / "cfg" / "Padtrail.cfg";

    OutputFiles files;
    const std::vector<command_line::Output> outputs = output_table(options, files);
    outputs::OutputRule rule;
    rule.host_inputs(options.plugin, *options.data);
    if (options.session)
        rule.input("the session script", *options.session);
    command_line::add_outputs(rule, outputs);
    std::optional<std::string> conflict = rule.conflict();
    if (!conflict && options.png_dir)
        conflict = picture_conflict(*options.png_dir, directives, rule);
    if (conflict) {
        err << "padtrail-host: " << *conflict << "\n";
        return command_line::kExitUsage;
    }
    if (options.animation && session_seconds(directives) * 1000 > pictures::kLongestAnimationMs) {
        err << "padtrail-host: --animation: the session lasts longer than an animation can "
               "show (about 596 hours of game time)\n";
        return command_line::kExitUsage;
    }

    // Every place is claimed before the session runs; the picture folder
    // (the demo's too, which holds its other outputs) first.
    if (options.png_dir && !claim_folder(*options.png_dir, err))
        return command_line::kExitUsage;
    if (!command_line::claim_outputs("padtrail-host", outputs, err))
        return command_line::kExitUsage;
    if (!command_line::host_inputs_usable("padtrail-host", options.plugin, *options.data, err))
        return command_line::kExitFailure;
    if (fresh_data) {
        std::error_code ignored;
        fs::remove(cfg, ignored);
    }
    if (options.png_dir && !remove_old_frames(*options.png_dir, rule, out, err))
        return command_line::kExitFailure;

    Session session(options, out, err, show_progress, files);
    const int status = session.run(directives);
    if (status == 0 && demo) {
        out << "\nDemo pictures written to "
            << messages::printable(fs::absolute(out_folder).string()) << ":\n";
        for (const DemoStill& still : kDemoStills)
            out << fmt::format("  {:<18}{}\n", std::string(still.name) + ".png", still.shows);
        out << fmt::format("  {:<18}{}\n", options.settings_png->filename().string(),
                           "the plugin's settings page");
        out << fmt::format("  {:<18}{}\n", options.animation->filename().string(),
                           "the whole session, animated");
    }
    return status;
}

}  // namespace padtrail_host
