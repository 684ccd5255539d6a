/*
 * Encodes a session's pictures into an animated WebP and decodes such a file again. Both add() and
 * finish() go through fill_until(), which repeats the last picture while a gap is too long for one
 * frame, and add_once() does the actual encoding. The first picture creates the encoder and fixes
 * the size for those that follow. finish() must come after at least one successful add(), and it
 * ends in abandon(), which leaves the writer ready for a new animation.
 */
#include "animation.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <fstream>
#include <sstream>

#include "text_format.h"

namespace host {

namespace fs = std::filesystem;

AnimationWriter::~AnimationWriter() {
    abandon();
}

bool AnimationWriter::add(const Image& image, long long start_ms, std::string& error) {
    if (frames_ > 0 && !fill_until(start_ms, error))
        return false;
    if (!add_once(image, start_ms, error))
        return false;
    // Kept only after the frame was encoded, because fill_until() needs these pixels and this
    // start time to stretch the frame once the next time is known.
    last_ = image;
    last_start_ = start_ms;
    return true;
}

// The last frame again, as often as it takes to reach `until_ms` with frames
// no longer than one the file can hold.
bool AnimationWriter::fill_until(long long until_ms, std::string& error) {
    // With the last frame at 0 and until_ms 40,000,000, repeats go in at 16,000,000 and
    // 32,000,000; the remaining 8,000,000 ms fit one frame, so the loop stops.
    while (until_ms - last_start_ > kLongestFrameMs) {
        if (!add_once(last_, last_start_ + kLongestFrameMs, error))
            return false;
        last_start_ += kLongestFrameMs;
    }
    return true;
}

bool AnimationWriter::add_once(const Image& image, long long start_ms, std::string& error) {
    // This range also keeps start_ms within an int for the cast in WebPAnimEncoderAdd below.
    if (start_ms < 0 || start_ms > kLongestAnimationMs) {
        error = "the session is too long to animate";
        return false;
    }
    // The encoder needs the canvas size, so it can't be made before the first picture arrives.
    if (!encoder_) {
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options)) {
            error = "libwebp: wrong version";
            return false;
        }
        options.allow_mixed = 0;  // lossless throughout
        // Zero means the animation repeats forever.
        options.anim_params.loop_count = 0;
        options.anim_params.bgcolor = kBackground;
        encoder_ = WebPAnimEncoderNew(image.width, image.height, &options);
        if (!encoder_) {
            error = "libwebp: cannot start an animation";
            return false;
        }
        width_ = image.width;
        height_ = image.height;
    }
    if (image.width != width_ || image.height != height_) {
        error = "animation frames differ in size";
        return false;
    }

    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        error = "libwebp: wrong version";
        return false;
    }
    config.lossless = 1;
    // Without this, libwebp may change the colour of fully transparent pixels, and they would not
    // read back as drawn.
    config.exact = 1;
    config.quality = 25;  // for lossless, the effort: frames differ little
    config.method = 1;
    picture.use_argb = 1;
    picture.width = image.width;
    picture.height = image.height;
    // 0xAARRGGBB words are B, G, R, A bytes in memory on a little-endian machine.
    bool ok =
        WebPPictureImportBGRA(&picture, reinterpret_cast<const std::uint8_t*>(image.pixels.data()),
                              image.width * 4) &&
        WebPAnimEncoderAdd(encoder_, &picture, static_cast<int>(start_ms), &config);
    if (!ok)
        error = fmt::format("libwebp: {}", WebPAnimEncoderGetError(encoder_));
    // The import allocated the picture's pixels, so they are released whether or not the frame was
    // added.
    WebPPictureFree(&picture);
    // Repeats count too: the 40,000,000 ms gap above adds three, two repeats and the new picture.
    frames_ += ok;
    return ok;
}

bool AnimationWriter::finish(long long end_ms, std::string& bytes, std::string& error) {
    if (!encoder_) {
        error = "the animation has no frames";
        return false;
    }
    // The second test is needed because fill_until() checks only the times at which it adds a
    // frame. With the last frame at 2,140,000,000 and an end of 2,150,000,000 it adds none and
    // succeeds, yet the end is past the limit.
    if (!fill_until(end_ms, error) || end_ms > kLongestAnimationMs) {
        error = "the session is too long to animate";
        abandon();
        return false;
    }
    WebPData data;
    WebPDataInit(&data);
    // A null frame marks the end time and so gives the last frame its duration; it has to precede
    // the assembly.
    const bool ok = WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(end_ms), nullptr) &&
                    WebPAnimEncoderAssemble(encoder_, &data);
    if (ok)
        bytes.assign(reinterpret_cast<const char*>(data.bytes), data.size);
    else
        error = fmt::format("libwebp: {}", WebPAnimEncoderGetError(encoder_));
    WebPDataClear(&data);
    // Comes last, since the error text above is read from the encoder that this deletes.
    abandon();
    return ok;
}

void AnimationWriter::abandon() {
    if (encoder_)
        WebPAnimEncoderDelete(encoder_);
    encoder_ = nullptr;
    last_ = {};
    last_start_ = 0;
    frames_ = 0;
}

bool read_animation(const fs::path& path, DecodedAnimation& animation, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    // The decoder reads these bytes in place, so the string has to outlive it.
    const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_BGRA;  // little-endian 0xAARRGGBB words
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) {
        error = path.string() + ": not an animated WebP";
        return false;
    }
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    animation = {};
    animation.width = static_cast<int>(info.canvas_width);
    animation.height = static_cast<int>(info.canvas_height);
    const std::size_t pixels = std::size_t(animation.width) * animation.height;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* canvas = nullptr;
        int end = 0;
        if (!WebPAnimDecoderGetNext(decoder, &canvas, &end)) {
            error = path.string() + ": a frame cannot be decoded";
            WebPAnimDecoderDelete(decoder);
            return false;
        }
        const auto* words = reinterpret_cast<const std::uint32_t*>(canvas);
        // The canvas belongs to the decoder, which reuses it for the next frame, so the pixels are
        // copied out. frames and ends_ms grow together and share an index.
        animation.frames.emplace_back(words, words + pixels);
        animation.ends_ms.push_back(end);
    }
    WebPAnimDecoderDelete(decoder);
    return true;
}

}  // namespace host
