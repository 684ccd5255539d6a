#include "session_runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

#include "animation.h"
#include "command_line.h"
#include "data_folder.h"
#include "frame_pictures.h"
#include "interrupts.h"
#include "output_file.h"
#include "output_rule.h"
#include "plugin_host.h"
#include "printable.h"
#include "progress.h"
#include "raster.h"
#include "demo_session.h"
#include "session_apply.h"
#include "settings_picture.h"

namespace runner {

namespace fs = std::filesystem;
using script::Directive;

namespace {

// ============================================================================
// Checks before anything runs
// ============================================================================

bool make_folder(const fs::path& folder, std::ostream& err) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        err << "padtrail-host: cannot create " << tools::printable(folder.string()) << ": "
            << error.message() << "\n";
        return false;
    }
    return true;
}

// Seconds of game time the session lasts, for the animation's clock.
double session_seconds(const std::vector<Directive>& directives) {
    double seconds = 0;
    for (const Directive& d : directives) {
        if (d.kind == Directive::Kind::tick)
            seconds += d.count * host::kTickSeconds;
        else if (d.kind == Directive::Kind::wait)
            seconds += d.seconds;
    }
    return seconds;
}

// The outputs of a run, each claimed before the session and put in place at
// its end.
struct Outputs {
    tools::OutputFile trace;
    tools::OutputFile log;
    tools::OutputFile settings_png;
    tools::OutputFile settings_text;
    tools::OutputFile animation;
};

// ============================================================================
// The session
// ============================================================================

// Units of work for the progress line: a tick is one, a frame one, a frame
// drawn as a picture far more.
constexpr std::int64_t kPictureUnits = 200;

// The plugin's view and a margin around it, from the frame's outline: where
// the animation looks when --crop does not say.
std::optional<pictures::Crop> view_region(const host::Frame& frame) {
    Vector2 position{};
    for (const host::CanvasCall& call : frame.calls) {
        if (call.op == host::CanvasCall::Op::SetPosition)
            position = call.a;
        if (call.op == host::CanvasCall::Op::DrawBox && call.a.X > 0 && call.a.Y > 0) {
            const int margin = std::max(8, std::max(call.a.X, call.a.Y) / 8);
            pictures::Crop crop{position.X - margin, position.Y - margin, call.a.X + 2 * margin,
                            call.a.Y + 2 * margin};
            crop.width = std::min(crop.width, kMaxScreenSide);
            crop.height = std::min(crop.height, kMaxScreenSide);
            return crop;
        }
    }
    return std::nullopt;
}

// The animation's bytes go to its temporary file as they are made, and the
// header's size is written over at the end. An output written in place (a
// device, a FIFO) cannot go back: it gets them whole at the end.
class AnimationOutput : public pictures::AnimationSink {
  public:
    explicit AnimationOutput(tools::OutputFile& file) : file_(file) {}
    void write(std::string_view bytes) override {
        if (file_.in_place())
            held_.write(bytes);
        else
            file_.write(bytes);
    }
    bool overwrite(std::uint64_t offset, std::string_view bytes) override {
        return file_.in_place() ? held_.overwrite(offset, bytes) : file_.overwrite(offset, bytes);
    }
    void write_held() { file_.write(held_.bytes()); }

  private:
    tools::OutputFile& file_;
    pictures::AnimationBytes held_;
};

class Session {
  public:
    Session(const Options& options, std::ostream& out, std::ostream& err, bool show_progress,
            Outputs& outputs)
        : options_(options), out_(out), err_(err), show_progress_(show_progress), outputs_(outputs),
          host_(*options.data) {
        host_.game.screen_size = options.screen;
        host_.game.mode = host::GameMode::training;
        host_.game.set_match_ended(false);
        host_.game.local_car_present = true;
        host_.game.car_count = 1;
        host_.console.echo = [this](const std::string& line) {
            if (progress_)
                progress_->clear();  // a line of its own, not after the progress
            out_ << tools::printable(line, 300) << "\n";
        };
    }

    int run(const std::vector<Directive>& directives) {
        if (!load())
            return 1;

        std::int64_t frames = 0, ticks = 0;
        for (const Directive& d : directives) {
            if (d.kind == Directive::Kind::tick)
                ticks += d.count;
            else if (d.kind == Directive::Kind::frame)
                frames += d.count;
        }
        tools::Progress progress(err_, show_progress_, "padtrail-host",
                                 ticks + frames * frame_units());
        progress_ = &progress;
        for (const Directive& d : directives) {
            if (!step(d) || tools::interrupted()) {
                progress_ = nullptr;
                return tools::interrupted() ? kInterrupted : 1;
            }
            progress.update(ticks_done_ + frames_done_ * frame_units(),
                            fmt::format("frame {} of {}, tick {} of {}", frames_done_, frames,
                                        ticks_done_, ticks));
        }
        progress.finish();
        progress_ = nullptr;
        return finish();
    }

    const std::vector<fs::path>& pictures() const { return pictures_; }

  private:
    // An output that failed: the session goes on and the others are written;
    // the exit status says it at the end.
    void failed(const char* option, const fs::path& path, const std::string& reason) {
        failures_.push_back(fmt::format("{}: cannot write {}: {}", option,
                                        tools::printable(path.string()), reason));
    }

    bool load() {
        std::string error;
        plugin_ = host_.load(options_.plugin, error);
        if (!plugin_)
            err_ << "padtrail-host: cannot load the plugin: " << tools::printable(error, 500)
                 << "\n";
        return plugin_ != nullptr;
    }

    bool step(const Directive& d) {
        switch (d.kind) {
        case Directive::Kind::tick:
            for (int i = 0; i < d.count; ++i) {
                script::apply(d, host_);
                ++ticks_done_;
                if ((i & 0xFFF) == 0xFFF) {
                    if (tools::interrupted())
                        return false;
                    progress_->update(ticks_done_);
                }
            }
            return true;
        case Directive::Kind::frame:
            for (int i = 0; i < d.count; ++i) {
                frame(d);
                ++frames_done_;
                if (tools::interrupted())
                    return false;
                progress_->update(ticks_done_ + frames_done_ * frame_units());
            }
            return true;
        case Directive::Kind::unload:
            host_.unload(plugin_);
            plugin_ = nullptr;
            return true;
        case Directive::Kind::load:
            return load();
        default:
            script::apply(d, host_);
            return true;
        }
    }

    bool animating() const { return outputs_.animation.is_prepared() && !animation_failed_; }

    std::int64_t frame_units() const {
        return options_.png_dir || outputs_.animation.is_prepared() ? kPictureUnits : 1;
    }

    void frame(const Directive& d) {
        const host::Frame frame = host_.game.frame();
        if (outputs_.trace.is_prepared())
            outputs_.trace.write(host::trace_lines(frame));
        if (animating())
            animate(frame);
        if (d.still && options_.png_dir && !pictures_failed_) {
            // A named still shows the plugin's view, as the animation does.
            const pictures::Crop whole{0, 0, options_.screen.X, options_.screen.Y};
            std::optional<pictures::Crop> crop = options_.crop;
            if (!crop && !d.name.empty())
                crop = view_region(frame);
            const pictures::Image image = pictures::rasterize(frame, crop.value_or(whole));
            const fs::path path =
                *options_.png_dir /
                (d.name.empty() ? frame_picture_name(frame.index) : d.name + ".png");
            std::string bytes, error;
            if (pictures::encode_png(image, bytes, error) &&
                tools::write_whole_file(path, marked_picture(bytes), error)) {
                pictures_.push_back(path);
            } else {
                failed("--png-dir", path, error);
                pictures_failed_ = true;  // one message, not one a frame
            }
        }
    }

    // Frames before the first that shows the view wait, as times only, until
    // the region to show is known; they show the empty scene.
    void animate(const host::Frame& frame) {
        const long long now = std::llround(host_.game.clock() * 1000);
        if (!animation_crop_) {
            animation_crop_ = options_.crop ? options_.crop : view_region(frame);
            if (!animation_crop_) {
                // Waiting frames are all the same empty picture: the first
                // one's time is all that shows.
                if (!first_waiting_)
                    first_waiting_ = now;
                return;
            }
            if (first_waiting_)
                add_to_animation(pictures::rasterize(host::Frame{}, *animation_crop_), *first_waiting_);
            first_waiting_.reset();
        }
        add_to_animation(pictures::rasterize(frame, *animation_crop_), now);
    }

    void add_to_animation(const pictures::Image& image, long long clock_ms) {
        if (animation_failed_)
            return;
        if (!animation_origin_)
            animation_origin_ = clock_ms;
        // The game's clock, rounded once: the animation lasts what the
        // session lasts.
        std::string error;
        if (!animation_.add(image, clock_ms - *animation_origin_, error)) {
            failed("--animation", *options_.animation, error);
            animation_failed_ = true;
            outputs_.animation.abandon();
            return;
        }
    }

    void finish_animation() {
        if (!animating())
            return;
        if (first_waiting_) {  // no frame showed the view: the whole screen
            animation_crop_ = pictures::Crop{0, 0, options_.screen.X, options_.screen.Y};
            add_to_animation(pictures::rasterize(host::Frame{}, *animation_crop_), *first_waiting_);
        }
        if (animation_failed_)
            return;
        if (animation_.empty()) {
            failures_.push_back("--animation: the session drew no frame to animate");
            outputs_.animation.abandon();
            return;
        }
        const long long now = std::llround(host_.game.clock() * 1000);
        std::string error;
        if (!animation_.finish(now - *animation_origin_, error)) {
            failed("--animation", *options_.animation, error);
            outputs_.animation.abandon();
            return;
        }
        animation_output_.write_held();
        commit(outputs_.animation, "--animation", options_.animation);
    }

    void commit(tools::OutputFile& file, const char* option, const std::optional<fs::path>& path) {
        if (file.is_prepared() && !file.commit())
            failed(option, *path, file.failure());
    }

    void write_settings_page() {
        auto* page = plugin_ ? dynamic_cast<PluginSettingsWindow*>(plugin_->object) : nullptr;
        if (!page) {
            failures_.push_back("the plugin is not loaded at the end of the session: no settings "
                                "page to show");
            outputs_.settings_text.abandon();
            outputs_.settings_png.abandon();
            return;
        }
        host::SettingsWindow window;
        if (outputs_.settings_text.is_prepared()) {
            outputs_.settings_text.write(window.draw(*page));
            commit(outputs_.settings_text, "--settings-text", options_.settings_text);
        }
        if (outputs_.settings_png.is_prepared()) {
            pictures::Image image;
            std::string bytes, error;
            if (pictures::render_settings_window(window, *page, image, error) &&
                pictures::encode_png(image, bytes, error)) {
                outputs_.settings_png.write(bytes);
                commit(outputs_.settings_png, "--settings-png", options_.settings_png);
            } else {
                failures_.push_back("--settings-png: cannot make the settings picture: " +
                                    tools::printable(error));
                outputs_.settings_png.abandon();
            }
        }
    }

    // Every output is written and checked, also after another one failed,
    // before the exit status is decided.
    int finish() {
        finish_animation();
        if (options_.settings_png || options_.settings_text)
            write_settings_page();
        // As the game closing: the plugin unloads and its storage saves a last time.
        if (plugin_)
            host_.unload(plugin_);
        plugin_ = nullptr;
        if (outputs_.log.is_prepared()) {
            for (const std::string& line : host_.console.plugin_lines())
                outputs_.log.write(line + "\n");
            commit(outputs_.log, "--log", options_.log);
        }
        commit(outputs_.trace, "--trace", options_.trace);
        for (const std::string& failure : failures_)
            err_ << "padtrail-host: " << failure << "\n";
        return failures_.empty() ? 0 : 1;
    }

    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    bool show_progress_;
    Outputs& outputs_;
    AnimationOutput animation_output_{outputs_.animation};
    pictures::AnimationWriter animation_{animation_output_};
    bool animation_failed_ = false;
    std::optional<pictures::Crop> animation_crop_;
    std::optional<long long> first_waiting_;
    std::optional<long long> animation_origin_;
    host::Host host_;
    host::LoadedPlugin* plugin_ = nullptr;
    tools::Progress* progress_ = nullptr;
    std::vector<fs::path> pictures_;
    bool pictures_failed_ = false;
    std::vector<std::string> failures_;
    std::int64_t ticks_done_ = 0;
    std::int64_t frames_done_ = 0;
};

// Claims an output's place before the session: refused (exit 2) when it
// cannot be written there, with the system's reason.
bool claim(tools::OutputFile& file, const char* option, const std::optional<fs::path>& path,
           std::ostream& err) {
    if (!path || file.prepare(*path))
        return true;
    err << "padtrail-host: " << option << ": cannot write " << tools::printable(path->string())
        << ": " << file.failure() << "\n";
    return false;
}

// A picture folder: made when missing, and written in, before the session.
bool claim_folder(const fs::path& folder, std::ostream& err) {
    std::error_code error;
    fs::create_directories(folder, error);
    std::string reason = error ? error.message() : "";
    if (!error && !fs::is_directory(folder, error))
        reason = "it is not a folder";
    if (reason.empty()) {
        tools::OutputFile probe;
        if (!probe.prepare(folder / "padtrail-probe"))
            reason = probe.failure();
    }
    if (reason.empty())
        return true;
    err << "padtrail-host: --png-dir: cannot write in " << tools::printable(folder.string()) << ": "
        << reason << "\n";
    return false;
}

}  // namespace

int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err, bool show_progress) {
    Options options;
    const fs::path default_plugin = tools::default_module(program_dir);
    if (const int status = parse_options(args, default_plugin, options, out, err))
        return status < 0 ? 0 : status;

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
            return 2;
        }
    }

    // The demo keeps to a data folder of its own, fresh each time, so its
    // pictures are the same on every machine.
    const bool fresh_data = demo && !options.data;
    const fs::path out_folder = options.png_dir.value_or("padtrail-out");
    if (!options.data)
        options.data = demo ? out_folder / "demo-data" : fs::path("padtrail-data");
    const fs::path cfg = *options.data / "cfg" / "Padtrail.cfg";

    tools::OutputRule rule;
    rule.host_inputs(options.plugin, *options.data);
    if (options.session)
        rule.input("the session script", *options.session);
    auto output = [&](const char* option, const std::optional<fs::path>& path) {
        if (path)
            rule.output(option, *path);
    };
    output("--trace", options.trace);
    output("--log", options.log);
    output("--settings-png", options.settings_png);
    output("--settings-text", options.settings_text);
    output("--animation", options.animation);
    output("--png-dir", options.png_dir);
    std::optional<std::string> conflict = rule.conflict();
    if (!conflict && options.png_dir)
        conflict = picture_conflict(*options.png_dir, directives, rule);
    if (conflict) {
        err << "padtrail-host: " << *conflict << "\n";
        return 2;
    }
    if (options.animation && session_seconds(directives) * 1000 > pictures::kLongestAnimationMs) {
        err << "padtrail-host: --animation: the session lasts longer than an animation can "
               "show (about 596 hours of game time)\n";
        return 2;
    }

    // Every place is claimed before the session runs; the demo's folder is
    // made for its outputs first.
    if (demo && !make_folder(out_folder, err))
        return 1;
    if (options.png_dir && !claim_folder(*options.png_dir, err))
        return 2;
    Outputs outputs;
    if (!claim(outputs.trace, "--trace", options.trace, err) ||
        !claim(outputs.log, "--log", options.log, err) ||
        !claim(outputs.settings_png, "--settings-png", options.settings_png, err) ||
        !claim(outputs.settings_text, "--settings-text", options.settings_text, err) ||
        !claim(outputs.animation, "--animation", options.animation, err))
        return 2;

    if (!tools::module_present("padtrail-host", options.plugin, err))
        return 1;
    std::string reason;
    if (!tools::usable_data_folder(*options.data, reason)) {
        err << "padtrail-host: cannot use the data folder "
            << tools::printable(options.data->string()) << ": " << reason << "\n";
        return 1;
    }
    if (fresh_data) {
        std::error_code ignored;
        fs::remove(cfg, ignored);
    }
    if (options.png_dir && !remove_old_frames(*options.png_dir, rule, out, err))
        return 1;

    Session session(options, out, err, show_progress, outputs);
    const int status = session.run(directives);
    if (status == 0 && demo) {
        out << "\nDemo pictures written to " << tools::printable(fs::absolute(out_folder).string())
            << ":\n";
        for (const DemoStill& still : kDemoStills)
            out << fmt::format("  {:<18}{}\n", std::string(still.name) + ".png", still.shows);
        out << fmt::format("  {:<18}{}\n", options.settings_png->filename().string(),
                           "the plugin's settings page");
        out << fmt::format("  {:<18}{}\n", options.animation->filename().string(),
                           "the whole session, animated");
    }
    return status;
}

}  // namespace runner
