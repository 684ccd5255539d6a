// libwebp's and cairo's encoders, and libwebp's decoder, failing when a test
// arms them (failing_calls.h).
#include <cairo.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include "failing_calls.h"

using failing_calls::armed;
using failing_calls::real;

// Defines library functions under their own names, so the test program's calls arrive here and go
// on to the real ones unless armed() says otherwise. Each looks up its real function once, on its
// first call, and reads armed() afresh every time.
extern "C" int WebPConfigInitInternal(WebPConfig* config, WebPPreset preset, float quality,
                                      int version) {
    static const auto next =
        real<int (*)(WebPConfig*, WebPPreset, float, int)>("WebPConfigInitInternal");
    return armed().webp_wrong_version ? 0 : next(config, preset, quality, version);
}

extern "C" int WebPAnimDecoderOptionsInitInternal(WebPAnimDecoderOptions* options, int version) {
    static const auto next =
        real<int (*)(WebPAnimDecoderOptions*, int)>("WebPAnimDecoderOptionsInitInternal");
    return armed().webp_wrong_version ? 0 : next(options, version);
}

extern "C" int WebPEncode(const WebPConfig* config, WebPPicture* picture) {
    static const auto next = real<int (*)(const WebPConfig*, WebPPicture*)>("WebPEncode");
    // The order of the tests matters: successes count down only while an error is armed, and
    // failures only after them. With 2 before the error and 1 error, calls one and two encode, the
    // third fails and the fourth encodes.
    if (armed().webp_encode_error && armed().webp_encodes_before_error-- <= 0 &&
        armed().webp_errors-- > 0) {
        picture->error_code = static_cast<WebPEncodingError>(armed().webp_encode_error);
        return 0;
    }
    // Zero leaves the encoder in place; any other size goes through the picture's own writer,
    // whose result is returned.
    if (const std::size_t size = armed().webp_encoded_bytes) {
        const std::string zeros(size, '\0');
        return picture->writer(reinterpret_cast<const std::uint8_t*>(zeros.data()), size, picture);
    }
    return next(config, picture);
}

extern "C" cairo_status_t cairo_surface_write_to_png_stream(cairo_surface_t* surface,
                                                            cairo_write_func_t write,
                                                            void* closure) {
    static const auto next = real<cairo_status_t (*)(cairo_surface_t*, cairo_write_func_t, void*)>(
        "cairo_surface_write_to_png_stream");
    // Runs before png_write_error is read, so the callback can still arm that failure.
    if (armed().while_png_encodes)
        armed().while_png_encodes();
    return armed().png_write_error ? CAIRO_STATUS_WRITE_ERROR : next(surface, write, closure);
}
