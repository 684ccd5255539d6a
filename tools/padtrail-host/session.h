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
#include "session_script.h"

namespace runner {

// The files a run writes, each claimed before the session and put in place
// at its end.
struct OutputFiles {
    tools::OutputFile trace;
    tools::OutputFile log;
    tools::OutputFile settings_png;
    tools::OutputFile settings_text;
    tools::OutputFile animation;
};

// The run's outputs with the options that name them: one table for the
// output rule, the claims and the commits.
std::vector<tools::Output> output_table(const Options& options, OutputFiles& files);

class Session {
  public:
    // `files`: claimed, as output_table names them.
    Session(const Options& options, std::ostream& out, std::ostream& err, bool show_progress,
            OutputFiles& files);

    // 0, 1 when anything failed (said on err), or tools::kExitInterrupted.
    int run(const std::vector<script::Directive>& directives);

  private:
    // An output that failed: the session goes on and the others are written;
    // the exit status says it at the end.
    void failed(const char* option, const std::filesystem::path& path, const std::string& reason);
    bool load();
    bool step(const script::Directive& d);
    void show_progress();
    std::int64_t frame_units() const;
    void frame(const script::Directive& d);
    void commit(tools::OutputFile& file);
    void write_settings_page();
    int finish();

    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    bool show_progress_;
    OutputFiles& files_;
    std::vector<tools::Output> outputs_;
    std::vector<std::string> failures_;
    AnimationAssembly animation_;
    host::Host host_;
    host::LoadedPlugin* plugin_ = nullptr;
    tools::Progress* progress_ = nullptr;
    bool pictures_failed_ = false;
    std::int64_t ticks_done_ = 0, ticks_total_ = 0;
    std::int64_t frames_done_ = 0, frames_total_ = 0;
};

}  // namespace runner
