#pragma once
// A session's frames as one animated picture: lossless animated WebP through
// libwebp's animation encoder. Frames are encoded as they come and never held
// as pixels (but the last); only the encoded animation grows, and it is handed
// over whole when it is finished, for the program to write as its output.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "raster.h"

struct WebPAnimEncoder;

namespace host {

// Times are whole milliseconds in an int, from the first frame.
inline constexpr long long kLongestAnimationMs = 2147483647;
// A frame of the file lasts at most 2^24 - 1 ms (its duration field has 24
// bits); longer ones are shown as several of at most this.
inline constexpr long long kLongestFrameMs = 16'000'000;

class AnimationWriter {
  public:
    AnimationWriter() = default;
    ~AnimationWriter();
    AnimationWriter(const AnimationWriter&) = delete;
    AnimationWriter& operator=(const AnimationWriter&) = delete;

    // A frame shown from `start_ms` on (each later than the one before, at
    // most kLongestAnimationMs after the first). All frames have the size of
    // the first. A frame longer than one animation frame can last is shown
    // as several. False with `error` set on failure.
    bool add(const Image& image, long long start_ms, std::string& error);
    // The last frame lasts until `end_ms`; `bytes` is the whole file. False
    // with `error` set on failure.
    bool finish(long long end_ms, std::string& bytes, std::string& error);
    // Drops the unfinished animation.
    void abandon();
    int frames() const { return frames_; }

  private:
    bool add_once(const Image& image, long long start_ms, std::string& error);
    bool fill_until(long long until_ms, std::string& error);

    WebPAnimEncoder* encoder_ = nullptr;
    Image last_;
    long long last_start_ = 0;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
};

// An animation read back: each frame as the whole canvas, 0xAARRGGBB pixels,
// and the time it ends. Identical frames in a row are stored as one.
struct DecodedAnimation {
    int width = 0;
    int height = 0;
    std::vector<std::vector<std::uint32_t>> frames;
    std::vector<int> ends_ms;
};
bool read_animation(const std::filesystem::path& path, DecodedAnimation& animation,
                    std::string& error);

}  // namespace host
