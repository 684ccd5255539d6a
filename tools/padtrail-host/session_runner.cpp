#include "session_runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>

#include "animation.h"
#include "command_line.h"
#include "output_file.h"
#include "plugin_host.h"
#include "printable.h"
#include "progress.h"
#include "raster.h"
#include "session_script.h"
#include "settings_window.h"

namespace padtrail_host {

namespace fs = std::filesystem;

namespace {

// ============================================================================
// Checks before anything runs
// ============================================================================

// Where writing `path` would land: links followed, also one whose target does
// not exist yet.
fs::path landing_place(fs::path path) {
    std::error_code error;
    path = fs::absolute(path, error);
    for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return fs::weakly_canonical(path, error);
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;  // one file under two names, hard links included
    return landing_place(a) == landing_place(b);
}

struct NamedFile {
    std::string name;
    fs::path path;
};

// An output that would overwrite an input or another output, said plainly.
std::optional<std::string> overlapping_output(const Options& options, const fs::path& cfg) {
    std::vector<NamedFile> outputs;
    auto add = [&](const char* name, const std::optional<fs::path>& path) {
        if (path)
            outputs.push_back({name, *path});
    };
    add("--trace", options.trace);
    add("--log", options.log);
    add("--settings-png", options.settings_png);
    add("--settings-text", options.settings_text);
    add("--animation", options.animation);

    std::vector<NamedFile> inputs = {{"the plugin module", options.plugin}, {"the cfg file", cfg}};
    if (options.session)
        inputs.push_back({"the session script", *options.session});

    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (const NamedFile& input : inputs)
            if (same_file(outputs[i].path, input.path))
                return fmt::format("{} names {} ({}); it would be overwritten", outputs[i].name,
                                   input.name, tools::printable(input.path.string()));
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (same_file(outputs[i].path, outputs[j].path))
                return fmt::format("{} and {} name the same file ({})", outputs[i].name,
                                   outputs[j].name, tools::printable(outputs[i].path.string()));
    }
    return std::nullopt;
}

// The data folder must hold a "cfg" folder this program can write in, or the
// plugin's settings would be lost without a word.
bool usable_data_folder(const fs::path& data, std::string& reason) {
    const fs::path cfg = data / "cfg";
    std::error_code error;
    fs::create_directories(cfg, error);
    if (error || !fs::is_directory(cfg)) {
        reason = fmt::format("cannot create {}: {}", cfg.string(),
                             error ? error.message() : "something else stands there");
        return false;
    }
    std::mt19937_64 random(std::random_device{}());
    const fs::path probe = cfg / fmt::format(".padtrail-host-{:016x}", random());
    std::FILE* file = std::fopen(probe.string().c_str(), "wx");
    if (!file) {
        reason = fmt::format("cannot write in {}", cfg.string());
        return false;
    }
    std::fclose(file);
    fs::remove(probe, error);
    return true;
}

bool make_folder(const fs::path& folder, std::ostream& err) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        err << "padtrail-host: cannot create " << folder.string() << ": " << error.message()
            << "\n";
        return false;
    }
    return true;
}

bool is_frame_picture(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() == 16 && name.starts_with("frame-") && name.ends_with(".png") &&
           name.find_first_not_of("0123456789", 6) == 12;
}

// Frames of an earlier run would sit among this run's as if they were its own.
bool remove_old_frames(const fs::path& folder, std::ostream& out, std::ostream& err) {
    std::error_code error;
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && is_frame_picture(entry.path()) &&
            fs::remove(entry.path(), error))
            ++removed;
        if (error)
            break;
    }
    if (error) {
        err << "padtrail-host: cannot clear " << folder.string() << ": " << error.message() << "\n";
        return false;
    }
    if (removed)
        out << "padtrail-host: removed " << removed << " frame pictures of an earlier run from "
            << folder.string() << "\n";
    return true;
}

// ============================================================================
// The session
// ============================================================================

// Units of work for the progress line: a tick is one, a frame one, a frame
// drawn as a picture far more.
constexpr std::int64_t kPictureUnits = 200;

// A frame drawn with no game time after the one before lasts one display
// frame at 60 Hz (browsers stretch shorter ones).
constexpr long long kShortestFrameMs = 17;

// The plugin's view and a margin around it, from the frame's outline: where
// the animation looks when --crop does not say.
std::optional<host::Crop> view_region(const host::Frame& frame) {
    Vector2 position{};
    for (const host::CanvasCall& call : frame.calls) {
        if (call.op == host::CanvasCall::Op::SetPosition)
            position = call.a;
        if (call.op == host::CanvasCall::Op::DrawBox && call.a.X > 0 && call.a.Y > 0) {
            const int margin = std::max(8, std::max(call.a.X, call.a.Y) / 8);
            host::Crop crop{position.X - margin, position.Y - margin, call.a.X + 2 * margin,
                            call.a.Y + 2 * margin};
            crop.width = std::min(crop.width, kMaxScreenSide);
            crop.height = std::min(crop.height, kMaxScreenSide);
            return crop;
        }
    }
    return std::nullopt;
}

class Session {
  public:
    Session(const Options& options, std::ostream& out, std::ostream& err, bool show_progress,
            host::AnimationWriter* animation)
        : options_(options), out_(out), err_(err), show_progress_(show_progress),
          animation_(animation), host_(options.data) {
        host_.game.screen_size = options.screen;
        host_.game.mode = host::GameMode::training;
        host_.game.set_match_ended(false);
        host_.game.local_car_present = true;
        host_.game.car_count = 1;
        host_.console.echo = [this](const std::string& line) {
            out_ << tools::printable(line, 300) << "\n";
        };
    }

    int run(const std::vector<Directive>& directives) {
        if (options_.trace && !trace_.open(*options_.trace))
            failed("--trace", *options_.trace, trace_.failure());
        if (!load())
            return 1;

        std::int64_t total = 0, frames = 0, ticks = 0;
        for (const Directive& d : directives) {
            if (d.kind == Directive::Kind::tick)
                ticks += d.count;
            else if (d.kind == Directive::Kind::frame)
                frames += d.count;
        }
        total = ticks + frames * frame_units();
        tools::Progress progress(err_, show_progress_, "padtrail-host", total);
        for (const Directive& d : directives) {
            if (!step(d, progress))
                return 1;
            progress.update(ticks_done_ + frames_done_ * frame_units(),
                            fmt::format("frame {} of {}, tick {} of {}", frames_done_, frames,
                                        ticks_done_, ticks));
        }
        progress.finish();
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

    bool step(const Directive& d, tools::Progress& progress) {
        switch (d.kind) {
        case Directive::Kind::tick:
            host_.game.local_input = ControllerInput{};
            host_.game.local_input.Steer = d.steer;
            host_.game.local_input.Pitch = d.pitch;
            host_.game.local_input.Jump = d.jump ? 1 : 0;
            for (int i = 0; i < d.count; ++i) {
                host_.game.tick();
                ++ticks_done_;
                if ((i & 0xFFF) == 0xFFF)
                    progress.update(ticks_done_);
            }
            return true;
        case Directive::Kind::wait:
            host_.game.advance(d.seconds);
            return true;
        case Directive::Kind::frame:
            for (int i = 0; i < d.count; ++i) {
                frame(d.still);
                ++frames_done_;
                progress.update(ticks_done_ + frames_done_ * frame_units());
            }
            return true;
        case Directive::Kind::console:
            host_.console.execute(d.text);
            return true;
        case Directive::Kind::mode:
            host_.game.mode = d.mode;
            return true;
        case Directive::Kind::match:
            host_.game.set_match_ended(d.flag);
            return true;
        case Directive::Kind::car:
            host_.game.local_car_present = d.flag;
            return true;
        case Directive::Kind::cars:
            host_.game.car_count = d.count;
            return true;
        case Directive::Kind::unload:
            host_.unload(plugin_);
            plugin_ = nullptr;
            return true;
        case Directive::Kind::load:
            return load();
        }
        return true;
    }

    std::int64_t frame_units() const { return options_.png_dir || animation_ ? kPictureUnits : 1; }

    void frame(bool still) {
        const host::Frame frame = host_.game.frame();
        if (trace_.is_open())
            trace_.write(host::trace_lines(frame));
        if (animation_ && !animation_failed_)
            animate(frame);
        if (still && options_.png_dir && !pictures_failed_) {
            const host::Crop whole{0, 0, options_.screen.X, options_.screen.Y};
            const host::Image image = host::rasterize(frame, options_.crop.value_or(whole));
            const fs::path path = *options_.png_dir / fmt::format("frame-{:06}.png", frame.index);
            std::string error;
            if (host::write_png(image, path, error)) {
                pictures_.push_back(path);
            } else {
                failures_.push_back("--png-dir: cannot write " + tools::printable(error));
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
                waiting_frames_.push_back(now);
                return;
            }
            const host::Image empty = host::rasterize(host::Frame{}, *animation_crop_);
            for (const long long waited : waiting_frames_)
                add_to_animation(empty, waited);
            waiting_frames_.clear();
        }
        add_to_animation(host::rasterize(frame, *animation_crop_), now);
    }

    void add_to_animation(const host::Image& image, long long clock_ms) {
        if (animation_failed_)
            return;
        if (!animation_origin_)
            animation_origin_ = clock_ms;
        const long long start =
            animation_->frames() == 0
                ? 0
                : std::max(clock_ms - *animation_origin_, last_frame_start_ + kShortestFrameMs);
        std::string error;
        if (!animation_->add(image, start, error)) {
            failures_.push_back("--animation: cannot write " + tools::printable(error));
            animation_failed_ = true;
            animation_->abandon();
            return;
        }
        last_frame_start_ = start;
    }

    void finish_animation() {
        if (!animation_ || animation_failed_)
            return;
        if (!waiting_frames_.empty()) {  // no frame showed the view: the whole screen
            animation_crop_ = host::Crop{0, 0, options_.screen.X, options_.screen.Y};
            const host::Image empty = host::rasterize(host::Frame{}, *animation_crop_);
            for (const long long waited : waiting_frames_)
                add_to_animation(empty, waited);
        }
        if (animation_->frames() == 0) {
            failures_.push_back("--animation: the session drew no frame to animate");
            animation_->abandon();
            return;
        }
        const long long now = std::llround(host_.game.clock() * 1000);
        const long long end =
            std::max(now - *animation_origin_, last_frame_start_ + kShortestFrameMs);
        std::string error;
        if (!animation_->finish(end, error))
            failures_.push_back("--animation: cannot write " + tools::printable(error));
    }

    void write_settings_page() {
        auto* page = plugin_ ? dynamic_cast<PluginSettingsWindow*>(plugin_->object) : nullptr;
        if (!page) {
            failures_.push_back("the plugin is not loaded at the end of the session: no settings "
                                "page to show");
            return;
        }
        host::SettingsWindow window;
        if (options_.settings_text) {
            std::string reason;
            if (!tools::write_whole_file(*options_.settings_text, window.draw(*page), reason))
                failed("--settings-text", *options_.settings_text, reason);
        }
        if (options_.settings_png) {
            std::string error;
            if (!window.render_png(*page, *options_.settings_png, error))
                failures_.push_back("--settings-png: cannot write the settings picture: " +
                                    tools::printable(error));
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
        if (options_.log) {
            std::string text;
            for (const std::string& line : host_.console.plugin_lines())
                text += line + "\n";
            std::string reason;
            if (!tools::write_whole_file(*options_.log, text, reason))
                failed("--log", *options_.log, reason);
        }
        if (trace_.is_open() && !trace_.close())
            failed("--trace", *options_.trace, trace_.failure());
        for (const std::string& failure : failures_)
            err_ << "padtrail-host: " << failure << "\n";
        return failures_.empty() ? 0 : 1;
    }

    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    bool show_progress_;
    host::AnimationWriter* animation_;
    bool animation_failed_ = false;
    std::optional<host::Crop> animation_crop_;
    std::vector<long long> waiting_frames_;
    std::optional<long long> animation_origin_;
    long long last_frame_start_ = 0;
    host::Host host_;
    host::LoadedPlugin* plugin_ = nullptr;
    tools::OutputFile trace_;
    std::vector<fs::path> pictures_;
    bool pictures_failed_ = false;
    std::vector<std::string> failures_;
    std::int64_t ticks_done_ = 0;
    std::int64_t frames_done_ = 0;
};

}  // namespace

int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err, bool show_progress) {
    Options options;
    const fs::path default_plugin = fs::path(program_dir) / tools::default_module_name();
    if (const int status = parse_options(args, default_plugin, options, out, err))
        return status < 0 ? 0 : status;

    std::vector<Directive> directives;
    const bool demo = !options.session;
    const bool wants_pictures =
        options.png_dir || options.settings_png || options.animation || options.crop;
    if (demo) {
        directives = demo_session();
        if (host::pictures_available()) {
            if (!options.png_dir)
                options.png_dir = "padtrail-out";
            if (!options.settings_png)
                options.settings_png = *options.png_dir / "settings.png";
            if (!options.animation)
                options.animation = *options.png_dir / "demo.webp";
        } else if (!wants_pictures) {
            // No pictures here: what the demo drew, and what the plugin said.
            if (!options.trace)
                options.trace = fs::path("padtrail-out") / "demo-trace.jsonl";
            if (!options.log)
                options.log = fs::path("padtrail-out") / "demo-log.txt";
            if (!make_folder("padtrail-out", err))
                return 1;
        }
    } else {
        std::string message;
        if (!load_script(*options.session, directives, message)) {
            // FILE:LINE: what is wrong, or the program's own word on the file.
            err << (message.starts_with("cannot read") ? "padtrail-host: " : "") << message << "\n";
            return 2;
        }
    }

    if (wants_pictures && !host::pictures_available()) {
        err << "padtrail-host: this build has no pictures: --png-dir, --settings-png, "
               "--animation and --crop are not available (--trace, --log and --settings-text "
               "are)\n";
        return 2;
    }

    const fs::path cfg = options.data / "cfg" / "Padtrail.cfg";
    if (const auto overlap = overlapping_output(options, cfg)) {
        err << "padtrail-host: " << *overlap << "\n";
        return 2;
    }

    // Claimed now, so an animation that cannot be written is known before the
    // session runs; the demo's folder is made for it first.
    host::AnimationWriter animation;
    if (options.animation) {
        std::string error;
        if (demo && !make_folder(*options.png_dir, err))
            return 1;
        if (!animation.open(*options.animation, error)) {
            err << "padtrail-host: --animation: cannot write " << tools::printable(error) << "\n";
            return 2;
        }
    }

    if (!tools::module_present("padtrail-host", options.plugin, err))
        return 1;
    std::string reason;
    if (!usable_data_folder(options.data, reason)) {
        err << "padtrail-host: cannot use the data folder " << options.data.string() << ": "
            << reason << "\n";
        return 1;
    }
    if (options.png_dir &&
        (!make_folder(*options.png_dir, err) || !remove_old_frames(*options.png_dir, out, err)))
        return 1;

    Session session(options, out, err, show_progress, options.animation ? &animation : nullptr);
    const int status = session.run(directives);
    if (status == 0 && demo && !host::pictures_available()) {
        out << "\nThis build has no pictures; the demo's canvas trace and log are in "
            << fs::absolute("padtrail-out").string() << ".\n";
    } else if (status == 0 && demo) {
        out << "\nDemo pictures written to " << fs::absolute(*options.png_dir).string() << ":\n";
        for (const fs::path& picture : session.pictures())
            out << "  " << picture.filename().string() << "\n";
        out << "  " << options.settings_png->filename().string()
            << "  (the plugin's settings page)\n";
        out << "  " << options.animation->filename().string()
            << "  (the whole session, animated)\n";
    }
    return status;
}

}  // namespace padtrail_host
