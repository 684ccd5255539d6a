#pragma once
// One run of a session script: the plugin loaded into the simulated host, the
// directives played in order, each frame traced, pictured and animated as the
// options ask, then every output written and checked.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "animation_assembly.h"
#include "command_line.h"
#include "plugin_host.h"
#include "pre_run_check.h"
#include "progress.h"
#include "player.h"
#include "session_script.h"

namespace padtrail_host {

// The files a run writes, each claimed before the session and put in place
// at its end.
struct OutputFiles {
    outputs::OutputFile trace;
    outputs::OutputFile log;
    outputs::OutputFile settings_png;
    outputs::OutputFile settings_text;
    outputs::OutputFile animation;
};

// The run's outputs with the options that name them: one table for the
// output rule, the claims and the commits.
std::vector<command_line::Output> output_table(const Options& options, OutputFiles& files);

class Session : private script::Stage {
  public:
    // `files`: claimed, as output_table names them.
    Session(const Options& options, std::ostream& out, std::ostream& err, bool show_progress,
            OutputFiles& files);

    // 0, 1 when anything failed (said on err), or command_line::kExitInterrupted.
    int run(const std::vector<script::Directive>& directives);

  private:
    // An output that failed: the session goes on and the others are written;
    // the exit status says it at the end.
    void failed(const char* option, const std::filesystem::path& path, const std::string& reason);
    // What the script's player leaves to this program: the progress and
    // the interrupt's check between ticks, each frame's pictures, the module.
    bool ticked(const script::Directive& d, int index) override;
    bool frame(const script::Directive& d) override;
    bool load() override;
    void unload() override;
    void show_progress();
    std::int64_t frame_units() const;
    void draw_frame(const script::Directive& d);
    void commit(outputs::OutputFile& file);
    void write_settings_page();
    int finish();

    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    bool show_progress_;
    OutputFiles& files_;
    std::vector<command_line::Output> outputs_;
    std::vector<std::string> failures_;
    AnimationAssembly animation_;
    host::Host host_;
    host::LoadedPlugin* plugin_ = nullptr;
    messages::Progress* progress_ = nullptr;
    bool pictures_failed_ = false;
    std::int64_t ticks_done_ = 0, ticks_total_ = 0;
    std::int64_t frames_done_ = 0, frames_total_ = 0;
};

}  // namespace padtrail_host
