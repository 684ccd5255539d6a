#include "animation_assembly.h"

#include <algorithm>

#include "command_line.h"  // kMaxScreenSide
#include "pre_run_check.h"
#include "view_margin.h"

namespace padtrail_host {

std::optional<pictures::Crop> view_region(const host::Frame& frame) {
    Vector2 position{};
    for (const host::CanvasCall& call : frame.calls) {
        if (call.op == host::CanvasCall::Op::SetPosition)
            position = call.a;
        if (call.op == host::CanvasCall::Op::DrawBox && call.a.X > 0 && call.a.Y > 0) {
            const int margin = pictures::view_margin(std::max(call.a.X, call.a.Y));
            pictures::Crop crop{position.X - margin, position.Y - margin, call.a.X + 2 * margin,
                                call.a.Y + 2 * margin};
            crop.width = std::min(crop.width, kMaxScreenSide);
            crop.height = std::min(crop.height, kMaxScreenSide);
            return crop;
        }
    }
    return std::nullopt;
}

// Bytes held here stay in memory, where overwrite can still patch them, until finish sends them
// out.
void AnimationAssembly::Sink::write(std::string_view bytes) {
    if (file_.in_place())
        held_.write(bytes);
    else
        file_.write(bytes);
}

bool AnimationAssembly::Sink::overwrite(std::uint64_t offset, std::string_view bytes) {
    return file_.in_place() ? held_.overwrite(offset, bytes) : file_.overwrite(offset, bytes);
}

AnimationAssembly::AnimationAssembly(outputs::OutputFile& file, const std::filesystem::path& path,
                                     std::optional<pictures::Crop> crop, Vector2 screen,
                                     std::uint32_t background, std::vector<std::string>& failures)
    : file_(file), path_(path), crop_(crop), background_(background), screen_(screen),
      failures_(failures) {}

// Frames before the first that shows the view wait, as times only, until the
// region to show is known; they show the empty scene.
void AnimationAssembly::add(const host::Frame& frame, long long clock_ms) {
    if (!crop_) {
        crop_ = view_region(frame);
        if (!crop_) {
            // Waiting frames are all the same empty picture: the first one's
            // time is all that shows.
            if (!first_waiting_)
                first_waiting_ = clock_ms;
            return;
        }
        if (first_waiting_)
            add_picture(pictures::rasterize(host::Frame{}, *crop_, background_), *first_waiting_);
        first_waiting_.reset();
    }
    add_picture(pictures::rasterize(frame, *crop_, background_), clock_ms);
}

void AnimationAssembly::add_picture(const pictures::Image& image, long long clock_ms) {
    if (failed_)
        return;
    // The first picture sets the zero point: clocks of 5000 and 5033 become 0 and 33.
    if (!origin_)
        origin_ = clock_ms;
    // The game's clock, rounded once: the animation lasts what the session
    // lasts.
    std::string error;
    if (!writer_.add(image, clock_ms - *origin_, error))
        fail(error);
}

void AnimationAssembly::fail(const std::string& reason) {
    failures_.push_back(command_line::cannot_write("--animation", path_, reason));
    failed_ = true;
    file_.abandon();
}

void AnimationAssembly::finish(long long clock_ms) {
    if (!active())
        return;
    if (first_waiting_) {  // no frame showed the view: the whole screen
        crop_ = pictures::Crop{0, 0, screen_.X, screen_.Y};
        add_picture(pictures::rasterize(host::Frame{}, *crop_, background_), *first_waiting_);
    }
    if (failed_)
        return;
    if (writer_.empty()) {
        failures_.push_back("--animation: the session drew no frame to animate");
        file_.abandon();
        return;
    }
    std::string error;
    if (!writer_.finish(clock_ms - *origin_, error)) {
        // The file's own reason (a full disk) first: that is why the header
        // could not be completed.
        fail(file_.failure().empty() ? error : file_.failure());
        return;
    }
    sink_.write_held();
    if (!file_.commit())
        failures_.push_back(command_line::cannot_write("--animation", path_, file_.failure()));
}

}  // namespace padtrail_host
