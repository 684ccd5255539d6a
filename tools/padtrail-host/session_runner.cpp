#include "session_runner.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "command_line.h"
#include "plugin_host.h"
#include "raster.h"
#include "session_script.h"
#include "settings_window.h"

namespace padtrail_host {

namespace fs = std::filesystem;

namespace {

bool read_file(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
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

class Session {
  public:
    Session(const Options& options, std::ostream& out, std::ostream& err)
        : options_(options), out_(out), err_(err), host_(options.data) {
        host_.game.screen_size = options.screen;
        host_.game.mode = host::GameMode::training;
        host_.game.set_match_ended(false);
        host_.game.local_car_present = true;
        host_.game.car_count = 1;
        host_.console.echo = [this](const std::string& line) { out_ << line << "\n"; };
    }

    int run(const std::vector<Directive>& directives) {
        if (options_.trace) {
            trace_.open(*options_.trace, std::ios::binary | std::ios::trunc);
            if (!trace_)
                return fail("cannot write the trace " + options_.trace->string());
        }
        if (!load())
            return 1;
        for (const Directive& d : directives)
            if (!step(d))
                return 1;
        return finish();
    }

  private:
    int fail(const std::string& message) {
        err_ << "padtrail-host: " << message << "\n";
        return 1;
    }

    bool load() {
        std::string error;
        plugin_ = host_.load(options_.plugin, error);
        if (!plugin_)
            err_ << "padtrail-host: cannot load the plugin: " << error << "\n";
        return plugin_ != nullptr;
    }

    bool step(const Directive& d) {
        switch (d.kind) {
        case Directive::Kind::tick:
            host_.game.local_input = ControllerInput{};
            host_.game.local_input.Steer = d.steer;
            host_.game.local_input.Pitch = d.pitch;
            host_.game.local_input.Jump = d.jump ? 1 : 0;
            for (int i = 0; i < d.count; ++i)
                host_.game.tick();
            return true;
        case Directive::Kind::wait:
            host_.game.advance(d.seconds);
            return true;
        case Directive::Kind::frame:
            for (int i = 0; i < d.count; ++i)
                if (!frame())
                    return false;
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

    bool frame() {
        const host::Frame frame = host_.game.frame();
        if (trace_.is_open()) {
            trace_ << host::trace_lines(frame);
            if (!trace_) {
                fail("cannot write the trace " + options_.trace->string());
                return false;
            }
        }
        if (options_.png_dir) {
            const host::Image image = host::rasterize(frame, options_.screen.X, options_.screen.Y);
            const fs::path path = *options_.png_dir / fmt::format("frame-{:06}.png", frame.index);
            std::string error;
            if (!host::write_png(image, path, error)) {
                fail("cannot write " + error);
                return false;
            }
            pictures_.push_back(path);
        }
        return true;
    }

    int finish() {
        if (options_.settings_png || options_.settings_text) {
            auto* page = plugin_ ? dynamic_cast<PluginSettingsWindow*>(plugin_->object) : nullptr;
            if (!page)
                return fail("the plugin is not loaded at the end of the session: no settings "
                            "page to show");
            host::SettingsWindow window;
            if (options_.settings_text) {
                std::ofstream text(*options_.settings_text, std::ios::binary | std::ios::trunc);
                text << window.draw(*page);
                if (!text)
                    return fail("cannot write " + options_.settings_text->string());
            }
            if (options_.settings_png) {
                std::string error;
                if (!window.render_png(*page, *options_.settings_png, error))
                    return fail("cannot write the settings picture: " + error);
            }
        }
        // As the game closing: the plugin unloads and its storage saves a last time.
        if (plugin_)
            host_.unload(plugin_);
        plugin_ = nullptr;
        if (options_.log) {
            std::ofstream log(*options_.log, std::ios::binary | std::ios::trunc);
            for (const std::string& line : host_.console.plugin_lines())
                log << line << "\n";
            if (!log)
                return fail("cannot write the log " + options_.log->string());
        }
        if (trace_.is_open()) {
            trace_.close();
            if (!trace_)
                return fail("cannot write the trace " + options_.trace->string());
        }
        return 0;
    }

  public:
    const std::vector<fs::path>& pictures() const { return pictures_; }

  private:
    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    host::Host host_;
    host::LoadedPlugin* plugin_ = nullptr;
    std::ofstream trace_;
    std::vector<fs::path> pictures_;
};

}  // namespace

int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err) {
    Options options;
    options.plugin = fs::path(program_dir) / "Padtrail.so";
    if (const int status = parse_options(args, options, out, err))
        return status < 0 ? 0 : status;

    std::vector<Directive> directives;
    const bool demo = !options.session;
    if (demo) {
        directives = demo_session();
        if (!options.png_dir)
            options.png_dir = "padtrail-out";
        if (!options.settings_png)
            options.settings_png = *options.png_dir / "settings.png";
    } else {
        std::string text;
        if (!read_file(*options.session, text)) {
            err << "padtrail-host: cannot read the session script " << options.session->string()
                << "\n";
            return 2;
        }
        std::optional<ScriptError> error;
        directives = parse_script(text, error);
        if (error) {
            err << options.session->string() << ":" << error->line << ": " << error->message
                << "\n";
            return 2;
        }
    }

    if (!fs::exists(options.plugin)) {
        err << "padtrail-host: no plugin module at " << options.plugin.string()
            << " (build it, or name it with --plugin)\n";
        return 1;
    }
    if (options.png_dir && !make_folder(*options.png_dir, err))
        return 1;
    if (!make_folder(options.data, err))
        return 1;

    Session session(options, out, err);
    const int status = session.run(directives);
    if (status == 0 && demo) {
        out << "\nDemo pictures written to " << fs::absolute(*options.png_dir).string() << ":\n";
        for (const fs::path& picture : session.pictures())
            out << "  " << picture.filename().string() << "\n";
        out << "  " << options.settings_png->filename().string()
            << "  (the plugin's settings page)\n";
    }
    return status;
}

}  // namespace padtrail_host
