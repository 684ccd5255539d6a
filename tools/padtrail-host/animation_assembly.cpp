#include "animation_assembly.h"

#include <algorithm>

#include "command_line.h"  // kMaxScreenSide
#include "pre_run_check.h"

namespace runner {

std::optional<pictures::Crop> view_region(const host::Frame& frame) {
    Vector2 position{};
    for (const host::CanvasCall& call : frame.calls) {
        if (call.op == host::CanvasCall::Op::SetPosition)
            position = call.a;
        // equivalent mutant (boundary `>=`): the plugin's one box is its view's outline, at least 1
        //     pixel a side (pdt_size is at least 1): a box of width 0 is never drawn
        // equivalent mutant (boundary `>=`): the plugin's one box is its view's outline, at least 1
        //     pixel a side (pdt_size is at least 1): a box of height 0 is never drawn
        // equivalent mutant (twin): the plugin's view box is a square, pdt_size on each side: its
        //     width and height are one number
        if (call.op == host::CanvasCall::Op::DrawBox && call.a.X > 0 && call.a.Y > 0) {
            // equivalent mutant (swapped): the larger of two is the same either way round
            // equivalent mutant (twin): the plugin's view box is a square, pdt_size on each side:
            //     its width and height are one number
            const int margin = std::max(8, std::max(call.a.X, call.a.Y) / 8);
            // equivalent mutant (twin `.Y +`): the plugin's view box is a square, pdt_size on each
            //     side: its width and height are one number
            pictures::Crop crop{position.X - margin, position.Y - margin, call.a.X + 2 * margin,
                                // equivalent mutant (twin): the plugin's view box is a square,
                                //     pdt_size on each side: its width and height are one number
                                call.a.Y + 2 * margin};
            // equivalent mutant (swapped): std::min of two ints is the same either way round
            // equivalent mutant (twin): the plugin's view box is a square, pdt_size on each side:
            //     its width and height are one number
            // equivalent mutants (ignored, statement): the Padtrail module's one box is its view,
            //     at most 800 pixels a side (pdt_size's maximum), so its crop is at most 1000: the
            //     limit only guards against another module's larger box
            crop.width = std::min(crop.width, kMaxScreenSide);
            // equivalent mutant (swapped): std::min of two ints is the same either way round
            // equivalent mutant (twin): the plugin's view box is a square, pdt_size on each side:
            //     its width and height are one number
            // equivalent mutants (ignored, statement): the Padtrail module's one box is its view,
            //     at most 800 pixels a side (pdt_size's maximum), so its crop is at most 1000: the
            //     limit only guards against another module's larger box
            crop.height = std::min(crop.height, kMaxScreenSide);
            return crop;
        }
    }
    // equivalent mutant (return): an optional made empty either way
    return std::nullopt;
}

void AnimationAssembly::Sink::write(std::string_view bytes) {
    if (file_.in_place())
        held_.write(bytes);
    else
        file_.write(bytes);
}

bool AnimationAssembly::Sink::overwrite(std::uint64_t offset, std::string_view bytes) {
    return file_.in_place() ? held_.overwrite(offset, bytes) : file_.overwrite(offset, bytes);
}

AnimationAssembly::AnimationAssembly(tools::OutputFile& file, const std::filesystem::path& path,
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
    // equivalent mutant (condition `false`): padtrail-host never adds a frame the writer refuses
    //     (its crop is fixed once known and at most 7680 a side, its clock never goes back, and a
    //     session too long to animate is refused before it runs), so the animation never fails
    //     before its end
    if (failed_)
        // equivalent mutant (statement): a call of add_picture after a failed one in the same add()
        //     is for the view's first frame, after only waiting frames' empty picture, which is the
        //     animation's first and only becomes pending: it cannot fail; the session adds nothing
        //     once the animation failed
        return;
    if (!origin_)
        origin_ = clock_ms;
    // The game's clock, rounded once: the animation lasts what the session
    // lasts.
    std::string error;
    // equivalent mutant (ignored): padtrail-host never adds a frame the writer refuses (its crop is
    //     fixed once known and at most 7680 a side, its clock never goes back, and a session too
    //     long to animate is refused before it runs), so the animation never fails before its end
    if (!writer_.add(image, clock_ms - *origin_, error))
        fail(error);
}

void AnimationAssembly::fail(const std::string& reason) {
    failures_.push_back(tools::cannot_write("--animation", path_, reason));
    // equivalent mutants (flag, statement): the file abandoned on the next line is no longer
    //     prepared, so the animation is no longer active either way
    failed_ = true;
    // equivalent mutant (statement): after a failure (both places) nothing writes to the output or
    //     commits it, and it abandons itself when the session ends uncommitted
    file_.abandon();
}

void AnimationAssembly::finish(long long clock_ms) {
    if (!active())
        return;
    if (first_waiting_) {  // no frame showed the view: the whole screen
        // equivalent mutant (constant `1`): it crops an empty frame, the background everywhere:
        //     where the crop starts changes no pixel
        // equivalent mutant (constant `1`): a frame with nothing drawn is the background wherever
        //     the crop starts
        crop_ = pictures::Crop{0, 0, screen_.X, screen_.Y};
        add_picture(pictures::rasterize(host::Frame{}, *crop_, background_), *first_waiting_);
    }
    // equivalent mutant (condition `false`): padtrail-host never adds a frame the writer refuses
    //     (its crop is fixed once known and at most 7680 a side, its clock never goes back, and a
    //     session too long to animate is refused before it runs), so the animation never fails
    //     before its end
    if (failed_)
        // equivalent mutant (statement): the whole screen's picture just added is the animation's
        //     first, which only becomes pending: it cannot fail, and finish() did not start on a
        //     failed animation
        return;
    if (writer_.empty()) {
        failures_.push_back("--animation: the session drew no frame to animate");
        // equivalent mutant (statement): after a failure (both places) nothing writes to the output
        //     or commits it, and it abandons itself when the session ends uncommitted
        file_.abandon();
        return;
    }
    std::string error;
    // equivalent mutant (ignored): finish fails only past 4 GiB, out of any test's reach, or when
    //     the header's write failed, which the output file keeps as its failure: the commit then
    //     fails and says so
    if (!writer_.finish(clock_ms - *origin_, error)) {
        // The file's own reason (a full disk) first: that is why the header
        // could not be completed.
        fail(file_.failure().empty() ? error : file_.failure());
        return;
    }
    sink_.write_held();
    if (!file_.commit())
        failures_.push_back(tools::cannot_write("--animation", path_, file_.failure()));
}

}  // namespace runner
