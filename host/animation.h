#pragma once
// A session's frames as one animated picture: lossless animated WebP through
// libwebp's animation encoder. Frames are encoded as they come and never held
// as pixels; only the encoded animation grows. The file is written beside its
// final name and renamed into place when it is complete, so no half-written
// animation ever stands under that name.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "raster.h"

struct WebPAnimEncoder;

namespace host {

class AnimationWriter {
  public:
    AnimationWriter() = default;
    ~AnimationWriter();
    AnimationWriter(const AnimationWriter&) = delete;
    AnimationWriter& operator=(const AnimationWriter&) = delete;

    // Claims a temporary file beside `path`, so an unwritable place is found
    // before any frame is drawn. False with `error` set when it cannot.
    bool open(const std::filesystem::path& path, std::string& error);
    // A frame shown from `start_ms` on (each later than the one before). All
    // frames have the size of the first. False with `error` set on failure.
    bool add(const Image& image, long long start_ms, std::string& error);
    // The last frame lasts until `end_ms`; the file is written and renamed
    // into place. False with `error` set on failure, and nothing is left.
    bool finish(long long end_ms, std::string& error);
    // Drops the unfinished animation and its temporary file.
    void abandon();
    int frames() const { return frames_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path temporary_;
    WebPAnimEncoder* encoder_ = nullptr;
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
