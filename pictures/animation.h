#pragma once
// A session's frames as one animated picture: lossless animated WebP, written
// as it comes. Each frame is encoded as the rectangle in which it differs
// from the picture before (the rest of the canvas stays), and handed to the
// sink once its duration is known; only the header's size waits for the end.
// Time and memory are linear in the frames and bounded by one frame: the
// newest picture, the one shown before it, and one encoded rectangle.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "raster.h"

namespace pictures {

// Times are whole milliseconds in an int, from the first frame.
inline constexpr long long kLongestAnimationMs = 2147483647;
// A frame of the file lasts at most 2^24 - 1 ms (its duration field has 24
// bits); longer ones are shown as several of at most this.
inline constexpr long long kLongestFrameMs = 16'000'000;
// A last frame drawn at the session's end lasts one display frame at 60 Hz.
inline constexpr long long kShortestLastFrameMs = 17;

// Where an animation's bytes go as they are made.
class AnimationSink {
  public:
    virtual ~AnimationSink() = default;
    virtual void write(std::string_view bytes) = 0;
    // Writes `bytes` over those written at `offset` (the header's size, known
    // only at the end); false when it cannot.
    virtual bool overwrite(std::uint64_t offset, std::string_view bytes) = 0;
};

// An animation held whole in memory, for a sink that cannot go back.
class AnimationBytes : public AnimationSink {
  public:
    void write(std::string_view bytes) override { bytes_.append(bytes); }
    bool overwrite(std::uint64_t offset, std::string_view bytes) override;
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

class AnimationWriter {
  public:
    explicit AnimationWriter(AnimationSink& sink) : sink_(sink) {}
    AnimationWriter(const AnimationWriter&) = delete;
    AnimationWriter& operator=(const AnimationWriter&) = delete;

    // A frame shown from `start_ms` on (none earlier than the one before, at
    // most kLongestAnimationMs after the first); one with the same start as
    // the one before replaces it, and one the same as the picture before
    // lengthens it. All frames have the size of the first. A frame longer
    // than one animation frame can last is shown as several. False with
    // `error` set on failure.
    bool add(const Image& image, long long start_ms, std::string& error);
    // The last frame lasts until `end_ms`, or one display frame at 60 Hz when
    // that is not after its start, and the header is completed. False with
    // `error` set on failure.
    bool finish(long long end_ms, std::string& error);
    bool empty() const { return !started_; }

  private:
    bool emit_pending(long long end_ms, std::string& error);
    bool encode(int x, int y, int width, int height, std::string& chunk, std::string& error);
    void write_frame(int x, int y, int width, int height, long long duration,
                     const std::string& chunk);

    AnimationSink& sink_;
    bool started_ = false;
    bool framed_ = false;  // a frame has been written
    std::uint64_t written_ = 0;
    Image shown_;    // what the frames written so far show
    Image pending_;  // the newest picture, written once its duration is known
    long long pending_start_ = 0;
    long long drawn_start_ = 0;  // of the newest frame added, shown or not
    bool has_pending_ = false;
};

// The size the file's RIFF header gives for a file of `file_bytes` (at least
// its 8-byte header): the bytes after it. False with `error` set past the
// largest even size its 32-bit field holds (RIFF sizes are even).
bool riff_size(std::uint64_t file_bytes, std::uint32_t& size, std::string& error);

// An animation read back: each frame as the whole canvas, 0xAARRGGBB pixels,
// and the time it ends. Identical frames in a row are stored as one.
struct DecodedAnimation {
    int width = 0;
    int height = 0;
    int loop_count = -1;  // 0: for ever
    std::vector<std::vector<std::uint32_t>> frames;
    std::vector<int> ends_ms;
};
bool read_animation(const std::filesystem::path& path, DecodedAnimation& animation,
                    std::string& error);

}  // namespace pictures
