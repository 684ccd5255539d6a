// The twin of raster.cpp, animation.cpp and settings_window_picture.cpp for
// builds without cairo, libwebp and Mesa (the Windows build): every picture is
// refused with one plain reason, and the tools check pictures_available()
// before a session runs.
#include "animation.h"
#include "raster.h"
#include "settings_window.h"

namespace host {

namespace {
const char* const kNoPictures = "this build has no pictures";
}

bool pictures_available() {
    return false;
}

Image rasterize(const Frame&, int width, int height) {
    return rasterize(Frame{}, Crop{0, 0, width, height});
}

Image rasterize(const Frame&, Crop crop) {
    Image image;
    image.width = crop.width > 0 ? crop.width : 1;
    image.height = crop.height > 0 ? crop.height : 1;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, kBackground);
    return image;
}

bool encode_png(const Image&, std::string&, std::string& error) {
    error = kNoPictures;
    return false;
}

bool write_png(const Image&, const std::filesystem::path&, std::string& error) {
    error = kNoPictures;
    return false;
}

bool read_png(const std::filesystem::path&, Image&, std::string& error) {
    error = kNoPictures;
    return false;
}

bool SettingsWindow::render(PluginSettingsWindow&, Image&, std::string& error) {
    error = kNoPictures;
    return false;
}

AnimationWriter::~AnimationWriter() = default;

bool AnimationWriter::add(const Image&, long long, std::string& error) {
    error = kNoPictures;
    return false;
}

bool AnimationWriter::finish(long long, std::string&, std::string& error) {
    error = kNoPictures;
    return false;
}

void AnimationWriter::abandon() {}

bool read_animation(const std::filesystem::path&, DecodedAnimation&, std::string& error) {
    error = kNoPictures;
    return false;
}

}  // namespace host
