/*
 * Plays a list of directives against the simulated game and collects the outputs. run() loads the
 * plugin and hands each directive to script::play(), which calls back into this object for ticks
 * and frames; each frame feeds the trace, the animation and the stills as it is drawn. Failed
 * outputs are gathered in failures_ while the session goes on, and finish() writes what can only
 * be made at the end, then reports them all. An interrupt or a failed directive ends run() without
 * finish().
 */
#include "session.h"

#include <fmt/format.h>

#include <cmath>
#include <ostream>

#include "exit_status.h"
#include "frame_pictures.h"
#include "interrupts.h"
#include "printable.h"
#include "system_file.h"
#include "raster.h"
#include "player.h"
#include "settings_picture.h"

namespace padtrail_host {

namespace fs = std::filesystem;
using script::Directive;

namespace {

// Units of work for the progress line: a tick is one, a frame one, a frame
// drawn as a picture far more.
constexpr std::int64_t kPictureUnits = 200;

// Rounds the clock itself and not the steps between frames, so errors do not add up: ticks of
// 1/120 s give 8, 17 and 25 ms.
long long clock_ms(const host::Game& game) {
    return std::llround(game.clock() * 1000);
}

}  // namespace

// Ties each option to its path and its file, for messages and for commit(). --png-dir is a folder
// and has no single file, hence the null.
std::vector<command_line::Output> output_table(const Options& options, OutputFiles& files) {
    return {{"--trace", options.trace, &files.trace},
            {"--log", options.log, &files.log},
            {"--settings-png", options.settings_png, &files.settings_png},
            {"--settings-text", options.settings_text, &files.settings_text},
            {"--animation", options.animation, &files.animation},
            {"--png-dir", options.png_dir, nullptr}};
}

// Dereferences options.data, so the caller must have settled the data folder. The game starts as a
// training session with one local car, which directives may change later.
Session::Session(const Options& options, std::ostream& out, std::ostream& err, bool show_progress,
                 OutputFiles& files)
    : options_(options), out_(out), err_(err), show_progress_(show_progress), files_(files),
      outputs_(output_table(options, files)),
      animation_(files.animation, options.animation.value_or(fs::path()), options.crop,
                 options.screen, options.background, failures_),
      host_(*options.data) {
    host_.game.screen_size = options.screen;
    host_.game.mode = host::GameMode::training;
    host_.game.set_match_ended(false);
    host_.game.local_car_present = true;
    host_.game.car_count = 1;
    // The plugin's log goes to stdout, but to stderr when an output is written
    // there: a program reading a trace from a pipe reads nothing else.
    std::ostream* log = &out_;
    for (const command_line::Output& output : outputs_)
        if (output.path && atomic_file::system::is_standard_output(*output.path))
            log = &err_;
    // Runs for each echoed line, also while no progress line exists, hence the test of progress_.
    host_.console.echo = [this, log](const std::string& line) {
        if (progress_)
            progress_->clear();  // a line of its own, not after the progress
        *log << messages::printable(line, 300) << "\n";
    };
}

int Session::run(const std::vector<Directive>& directives) {
    if (!load())
        return command_line::kExitFailure;

    // The totals are needed before the first directive plays, since the progress line shows a
    // share of the whole.
    for (const Directive& d : directives) {
        if (d.kind == Directive::Kind::tick)
            ticks_total_ += d.count;
        else if (d.kind == Directive::Kind::frame)
            frames_total_ += d.count;
    }
    // With pictures, 1000 ticks and 60 frames make 1000 + 60 * 200 = 13000 units.
    messages::Progress progress(err_, show_progress_, "padtrail-host",
                                ticks_total_ + frames_total_ * frame_units());
    // Points at a local object, so it must be null again on every way out of this function; the
    // echo above may still be called afterwards, for instance while the plugin unloads in
    // finish().
    progress_ = &progress;
    for (const Directive& d : directives) {
        // An interrupt is looked at even when play() succeeded, because ticked() checks for one
        // only now and then. It also decides the exit status, ahead of a plain failure.
        if (!script::play(d, host_, *this) || outputs::interrupted()) {
            progress_ = nullptr;
            return outputs::interrupted() ? command_line::kExitInterrupted
                                          : command_line::kExitFailure;
        }
        show_progress();
    }
    progress.finish();
    progress_ = nullptr;
    return finish();
}

void Session::failed(const char* option, const fs::path& path, const std::string& reason) {
    failures_.push_back(command_line::cannot_write(option, path, reason));
}

// The line says what is done of what; its text is made only when it is drawn,
// not for each of the millions of ticks between.
void Session::show_progress() {
    if (progress_->due())
        progress_->update(ticks_done_ + frames_done_ * frame_units(),
                          fmt::format("frame {} of {}, tick {} of {}", frames_done_, frames_total_,
                                      ticks_done_, ticks_total_));
}

// The reason goes to `err_` at once and not to failures_, as finish() is not reached when the
// first load fails.
bool Session::load() {
    std::string error;
    plugin_ = host_.load(options_.plugin, error);
    if (!plugin_)
        err_ << "padtrail-host: cannot load the plugin: " << messages::printable(error, 500)
             << "\n";
    return plugin_ != nullptr;
}

bool Session::ticked(const Directive&, int index) {
    ++ticks_done_;
    // True for index 4095, 8191 and so on, once in 4096 ticks, which keeps the check cheap in long
    // runs. run() checks again after each directive, so shorter ones are covered too.
    if ((index & 0xFFF) == 0xFFF) {
        if (outputs::interrupted())
            return false;
        show_progress();
    }
    return true;
}

// The frame is drawn and counted before the check, so an interrupt never leaves one half done.
bool Session::frame(const Directive& d) {
    draw_frame(d);
    ++frames_done_;
    if (outputs::interrupted())
        return false;
    show_progress();
    return true;
}

void Session::unload() {
    host_.unload(plugin_);
    plugin_ = nullptr;
}

std::int64_t Session::frame_units() const {
    return options_.png_dir || files_.animation.is_prepared() ? kPictureUnits : 1;
}

void Session::draw_frame(const Directive& d) {
    // Taken once and shared, so that trace, animation and still show the same frame.
    const host::Frame frame = host_.game.frame();
    if (files_.trace.is_prepared())
        files_.trace.write(host::trace_lines(frame));
    if (animation_.active())
        animation_.add(frame, clock_ms(host_.game));
    // Frames that are not stills go only to the trace and the animation.
    if (d.still && options_.png_dir && !pictures_failed_) {
        // A named still shows the plugin's view, as the animation does.
        const pictures::Crop whole{0, 0, options_.screen.X, options_.screen.Y};
        // --crop wins for all stills. Without it a named still is cropped to the view if the frame
        // drew one, and a numbered one shows the whole screen.
        std::optional<pictures::Crop> crop = options_.crop;
        if (!crop && !d.name.empty())
            crop = view_region(frame);
        const pictures::Image image =
            pictures::rasterize(frame, crop.value_or(whole), options_.background);
        // picture_conflict() predicts these names from the directives, so a change to the naming
        // has to be made there as well.
        const fs::path path = *options_.png_dir /
                              (d.name.empty() ? frame_picture_name(frame.index) : d.name + ".png");
        std::string bytes, error;
        if (!pictures::encode_png(image, bytes, error) ||
            !outputs::write_whole_file(path, marked_picture(bytes), error)) {
            failed("--png-dir", path, error);
            pictures_failed_ = true;  // one message, not one a frame
        }
    }
}

// Looks the file up in the table only to learn its option and path for the message. A file that is
// not prepared, because it was not asked for or was abandoned, is passed over.
void Session::commit(outputs::OutputFile& file) {
    for (const command_line::Output& output : outputs_)
        if (output.file == &file && file.is_prepared() && !file.commit())
            failed(output.option, *output.path, file.failure());
}

// Needs the plugin still loaded, so finish() calls it before the unload. After an `unload`
// directive there is no page: both files are abandoned and the session counts as failed.
void Session::write_settings_page() {
    auto* page = plugin_ ? dynamic_cast<PluginSettingsWindow*>(plugin_->object) : nullptr;
    if (!page) {
        failures_.push_back("the plugin is not loaded at the end of the session: no settings "
                            "page to show");
        files_.settings_text.abandon();
        files_.settings_png.abandon();
        return;
    }
    host::SettingsWindow window;
    if (files_.settings_text.is_prepared()) {
        files_.settings_text.write(window.draw(*page));
        commit(files_.settings_text);
    }
    if (files_.settings_png.is_prepared()) {
        pictures::Image image;
        std::string bytes, error;
        if (pictures::render_settings_window(window, *page, image, error) &&
            pictures::encode_png(image, bytes, error)) {
            files_.settings_png.write(bytes);
            commit(files_.settings_png);
        } else {
            // The picture is encoded in full before anything is written, so a failure here leaves
            // nothing of it in the output.
            failures_.push_back("--settings-png: cannot make the settings picture: " +
                                messages::printable(error));
            files_.settings_png.abandon();
        }
    }
}

// Every output is written and checked, also after another one failed, before
// the exit status is decided.
int Session::finish() {
    animation_.finish(clock_ms(host_.game));
    if (options_.settings_png || options_.settings_text)
        write_settings_page();
    // As the game closing: the plugin unloads and its storage saves a last time.
    if (plugin_)
        host_.unload(plugin_);
    plugin_ = nullptr;
    // Comes after the unload, so that lines the plugin logs while closing can be included. They
    // are written as they are, while the echo on the console passes them through printable().
    if (files_.log.is_prepared()) {
        for (const std::string& line : host_.console.plugin_lines())
            files_.log.write(line + "\n");
        commit(files_.log);
    }
    commit(files_.trace);
    // Printed last, when no step is left that could add a failure; a single one makes the status
    // 1.
    for (const std::string& failure : failures_)
        err_ << "padtrail-host: " << failure << "\n";
    return failures_.empty() ? 0 : 1;
}

}  // namespace padtrail_host
