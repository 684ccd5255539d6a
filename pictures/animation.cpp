#include "animation.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace pictures {

namespace fs = std::filesystem;

namespace {

void put_le(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

void put_chunk_header(std::string& out, const char* tag, std::uint64_t size) {
    out.append(tag, 4);
    put_le(out, size, 4);
}

}  // namespace

bool AnimationBytes::overwrite(std::uint64_t offset, std::string_view bytes) {
    if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset)
        return false;
    bytes_.replace(offset, bytes.size(), bytes);
    return true;
}

bool AnimationWriter::add(const Image& image, long long start_ms, std::string& error) {
    if (start_ms < 0 || start_ms > kLongestAnimationMs) {
        error = "the session is too long to animate";
        return false;
    }
    if (!started_) {
        // The encoder's limit (WEBP_MAX_DIMENSION), below what the format could hold.
        if (image.width < 1 || image.height < 1 || image.width > 16383 || image.height > 16383) {
            error = "an animation frame must be 1 to 16383 pixels on a side";
            return false;
        }
        // RIFF, then the canvas (VP8X, animated) and the animation's own
        // fields (ANIM: background, loop for ever); the RIFF size comes last.
        std::string header = "RIFF";
        put_le(header, 0, 4);
        header += "WEBP";
        put_chunk_header(header, "VP8X", 10);
        put_le(header, image.has_alpha ? 0x12 : 0x02, 4);  // animation, and alpha if it has it
        put_le(header, image.width - 1, 3);
        put_le(header, image.height - 1, 3);
        put_chunk_header(header, "ANIM", 6);
        // B, G, R, A bytes, as 0xAARRGGBB in little-endian
        put_le(header, image.has_alpha ? kTransparent : kBackground, 4);
        put_le(header, 0, 2);
        sink_.write(header);
        written_ = header.size();
        started_ = true;
        shown_.width = image.width;
        shown_.height = image.height;
        shown_.has_alpha = image.has_alpha;
    } else if (image.width != shown_.width || image.height != shown_.height) {
        error = "animation frames differ in size";
        return false;
    } else if (image.has_alpha != shown_.has_alpha) {
        error = "animation frames differ in whether they have alpha";
        return false;
    }
    if (has_pending_ && start_ms < drawn_start_) {
        error = "animation frames out of order";
        return false;
    }
    drawn_start_ = start_ms;
    // Drawn in the same millisecond: what the game showed at that moment is
    // the later picture, and the clock stays the game's.
    if (has_pending_ && start_ms == pending_start_) {
        pending_.pixels = image.pixels;
        return true;
    }
    // The same picture again: the one showing lasts longer.
    if (has_pending_ && image.pixels == pending_.pixels)
        return true;
    if (has_pending_ && !emit_pending(start_ms, error))
        return false;
    pending_ = image;
    pending_start_ = start_ms;
    has_pending_ = true;
    return true;
}

// Writes the pending picture as the rectangle in which it differs from what
// is shown, lasting until `end_ms`.
bool AnimationWriter::emit_pending(long long end_ms, std::string& error) {
    const int width = shown_.width, height = shown_.height;
    // A reader starts from a clear canvas: the first frame is whole.
    int left = 0, top = 0, right = width - 1, bottom = height - 1;
    if (framed_) {
        left = width;
        top = height;
        right = bottom = -1;
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* now = &pending_.pixels[std::size_t(y) * width];
            const std::uint32_t* before = &shown_.pixels[std::size_t(y) * width];
            for (int x = 0; x < width; ++x) {
                if (now[x] != before[x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0)  // nothing changed: one pixel, as it is
            left = right = top = bottom = 0;
    }
    framed_ = true;
    // A frame's offset is stored halved: it starts on an even pixel.
    left &= ~1;
    top &= ~1;
    std::string chunk;
    if (!encode(left, top, right - left + 1, bottom - top + 1, chunk, error))
        return false;
    for (long long start = pending_start_; start < end_ms; start += kLongestFrameMs)
        write_frame(left, top, right - left + 1, bottom - top + 1,
                    std::min(end_ms - start, kLongestFrameMs), chunk);
    shown_.pixels.swap(pending_.pixels);
    has_pending_ = false;
    return true;
}

bool AnimationWriter::encode(int x, int y, int width, int height, std::string& chunk,
                             std::string& error) {
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        error = "libwebp: wrong version";
        return false;
    }
    config.lossless = 1;
    config.exact = 1;
    config.quality = 25;  // for lossless, the effort: frames differ little
    config.method = 1;
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &memory;
    // 0xAARRGGBB words are B, G, R, A bytes in memory on a little-endian machine.
    const std::uint32_t* first = &pending_.pixels[std::size_t(y) * shown_.width + x];
    int stride = shown_.width;
    // WebP keeps colours as they are, not premultiplied by their alpha.
    std::vector<std::uint32_t> straight;
    if (pending_.has_alpha) {
        straight.reserve(std::size_t(width) * height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                straight.push_back(unpremultiplied(first[std::size_t(row) * stride + column]));
        first = straight.data();
        stride = width;
    }
    const bool ok =
        WebPPictureImportBGRA(&picture, reinterpret_cast<const std::uint8_t*>(first), stride * 4) &&
        WebPEncode(&config, &picture);
    // The encoder writes a whole still: "RIFF" size "WEBP", then the image's
    // own chunk, which is what a frame holds.
    if (ok && memory.size > 12)
        chunk.assign(reinterpret_cast<const char*>(memory.mem) + 12, memory.size - 12);
    else
        error = fmt::format("libwebp: cannot encode a frame (error {})",
                            static_cast<int>(picture.error_code));
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&memory);
    return ok && !chunk.empty();
}

void AnimationWriter::write_frame(int x, int y, int width, int height, long long duration,
                                  const std::string& chunk) {
    std::string frame;
    put_chunk_header(frame, "ANMF", 16 + chunk.size());
    put_le(frame, x / 2, 3);
    put_le(frame, y / 2, 3);
    put_le(frame, width - 1, 3);
    put_le(frame, height - 1, 3);
    put_le(frame, duration, 3);
    // Each frame holds its rectangle's pixels whole, transparent ones too: they
    // replace what is there rather than blend over it.
    put_le(frame, 0x02, 1);  // drawn over what is there, without blending; kept
    sink_.write(frame);
    sink_.write(chunk);
    written_ += frame.size() + chunk.size();
}

bool AnimationWriter::finish(long long end_ms, std::string& error) {
    if (!started_) {
        error = "the animation has no frames";
        return false;
    }
    if (end_ms <= drawn_start_)
        end_ms = drawn_start_ + kShortestLastFrameMs;
    if (end_ms > kLongestAnimationMs) {
        error = "the session is too long to animate";
        return false;
    }
    if (!emit_pending(end_ms, error))
        return false;
    std::uint32_t riff = 0;
    if (!riff_size(written_, riff, error))
        return false;
    std::string size;
    put_le(size, riff, 4);
    if (!sink_.overwrite(4, size)) {
        error = "its header cannot be completed";
        return false;
    }
    return true;
}

bool riff_size(std::uint64_t file_bytes, std::uint32_t& size, std::string& error) {
    if (file_bytes - 8 > 0xFFFFFFFEu) {
        error = "the animation is larger than 4 GiB";
        return false;
    }
    size = static_cast<std::uint32_t>(file_bytes - 8);
    return true;
}

bool read_animation(const fs::path& path, DecodedAnimation& animation, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options{};
    if (!WebPAnimDecoderOptionsInit(&options)) {
        error = "libwebp: wrong version";
        return false;
    }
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
    animation.loop_count = static_cast<int>(info.loop_count);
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
        animation.frames.emplace_back(words, words + pixels);
        animation.ends_ms.push_back(end);
    }
    WebPAnimDecoderDelete(decoder);
    return true;
}

}  // namespace pictures
