#pragma once
// --animation: the session's frames assembled into one animated picture as
// they come, cropped to the plugin's view (or to --crop), each lasting as
// long as the game's clock ran until the next, written to the output as it
// goes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "animation.h"
#include "canvas_recorder.h"
#include "output_file.h"

namespace padtrail_host {

// The plugin's view and a margin around it, from the frame's outline: where
// a picture looks when --crop does not say. None when the frame drew no view.
std::optional<pictures::Crop> view_region(const host::Frame& frame);

class AnimationAssembly {
  public:
    // Into `file` (prepared, or not asked for), named `path` in messages,
    // which go to `failures`.
    AnimationAssembly(outputs::OutputFile& file, const std::filesystem::path& path,
                      std::optional<pictures::Crop> crop, Vector2 screen, std::uint32_t background,
                      std::vector<std::string>& failures);

    // Asked for, and nothing has failed.
    bool active() const { return file_.is_prepared() && !failed_; }
    // A frame drawn when the game's clock said `clock_ms`.
    void add(const host::Frame& frame, long long clock_ms);
    // The session ended at `clock_ms`: the last frame's length, and the file
    // put in place. Abandoned when it failed or showed nothing.
    void finish(long long clock_ms);

  private:
    // The bytes go to the output's temporary file as they are made, and the
    // header's size is written over at the end. An output written in place
    // (a device, a FIFO) cannot go back: it gets them whole at the end.
    class Sink : public pictures::AnimationSink {
      public:
        explicit Sink(outputs::OutputFile& file) : file_(file) {}
        void write(std::string_view bytes) override;
        bool overwrite(std::uint64_t offset, std::string_view bytes) override;
        void write_held() { file_.write(held_.bytes()); }

      private:
        outputs::OutputFile& file_;
        pictures::AnimationBytes held_;
    };

    void add_picture(const pictures::Image& image, long long clock_ms);
    void fail(const std::string& reason);

    outputs::OutputFile& file_;
    std::filesystem::path path_;
    std::optional<pictures::Crop> crop_;
    std::uint32_t background_;
    Vector2 screen_;
    std::vector<std::string>& failures_;
    Sink sink_{file_};
    pictures::AnimationWriter writer_{sink_};
    bool failed_ = false;
    std::optional<long long> first_waiting_;
    std::optional<long long> origin_;
};

}  // namespace padtrail_host
