#include "live_window.h"

#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdlib>
#include <vector>

namespace padtrail_live {

namespace {

constexpr int kResizeBorder = 6;

// The overlay has no frame to take hold of: its outer pixels resize it.
SDL_HitTestResult overlay_hit(SDL_Window* window, const SDL_Point* at, void*) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // In a window 100 wide, x from 0 to 5 is the left border and 94 to 99 the right.
    const bool left = at->x < kResizeBorder, right = at->x >= width - kResizeBorder;
    const bool top = at->y < kResizeBorder, bottom = at->y >= height - kResizeBorder;
    // Corners are settled within the top and bottom strips, so the plain left and right answers
    // further down cover only the sides between them.
    if (top)
        return left    ? SDL_HITTEST_RESIZE_TOPLEFT
               : right ? SDL_HITTEST_RESIZE_TOPRIGHT
                       : SDL_HITTEST_RESIZE_TOP;
    if (bottom)
        return left    ? SDL_HITTEST_RESIZE_BOTTOMLEFT
               : right ? SDL_HITTEST_RESIZE_BOTTOMRIGHT
                       : SDL_HITTEST_RESIZE_BOTTOM;
    if (left)
        return SDL_HITTEST_RESIZE_LEFT;
    if (right)
        return SDL_HITTEST_RESIZE_RIGHT;
    // An ordinary hit leaves the press to the program as a mouse event, which is what lets LiveApp
    // drag the overlay by its inside.
    return SDL_HITTEST_NORMAL;
}

}  // namespace

bool LiveWindow::open(Vector2 size, bool overlay, std::string& error) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL's buttons by their place, not their label: its A is the south
    // button on a Nintendo layout too, where the label says B.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    // Finding no display, SDL quietly falls back to drawing off screen; that is
    // no display to a person, unless they asked for it. A display that is
    // named but busy (a loaded machine) gets a few more tries.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool offscreen_asked = asked && std::string(asked) == "offscreen";
    const bool display_named = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    for (int attempt = 0;; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
            error = std::string("no display: ") + SDL_GetError();
            return false;
        }
        sdl_ready_ = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (offscreen_asked || !driver || std::string(driver) != "offscreen")
            break;
        SDL_Quit();
        sdl_ready_ = false;
        if (!display_named || attempt == 2) {
            error = "no display (set DISPLAY, or SDL_VIDEODRIVER=offscreen to draw off screen)";
            return false;
        }
        SDL_Delay(250);
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Uint32 overlay_flags = overlay ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP : 0;
    window_ =
        SDL_CreateWindow("Padtrail live", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.X,
                         size.Y, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | overlay_flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        error = std::string("no usable OpenGL: ") + SDL_GetError();
        return false;
    }
    if (overlay)
        SDL_SetWindowHitTest(window_, overlay_hit, nullptr);
    SDL_GL_MakeCurrent(window_, gl_);
    // A swap never waits for the display: the loop must wake at every input
    // tick's moment to read the devices, and a swap held until the next
    // vertical blank would keep it from that for up to a refresh. The clock
    // paces the frames instead, at the display's rate.
    SDL_GL_SetSwapInterval(0);

    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the program
    ImGui::StyleColorsDark();
    platform_ready_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    renderer_ready_ = platform_ready_ && ImGui_ImplOpenGL3_Init("#version 130");
    if (!renderer_ready_) {
        error = "no usable OpenGL for Dear ImGui";
        return false;
    }
    io.Fonts->Build();
    return true;
}

// Each step is guarded and resets its own mark, so this works after a partial open and does
// nothing when called twice.
void LiveWindow::close() {
    // The backends' shutdown functions act on the current Dear ImGui context, so it must be this
    // window's.
    if (imgui_)
        ImGui::SetCurrentContext(imgui_);
    if (renderer_ready_)
        ImGui_ImplOpenGL3_Shutdown();
    if (platform_ready_)
        ImGui_ImplSDL2_Shutdown();
    renderer_ready_ = platform_ready_ = false;
    if (imgui_)
        ImGui::DestroyContext(imgui_);
    imgui_ = nullptr;
    if (gl_)
        SDL_GL_DeleteContext(gl_);
    gl_ = nullptr;
    if (window_)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdl_ready_)
        SDL_Quit();
    sdl_ready_ = false;
}

void LiveWindow::set_minimum_size(int width, int height) {
    SDL_SetWindowMinimumSize(window_, width, height);
}

Vector2 LiveWindow::size() const {
    Vector2 size;
    SDL_GetWindowSize(window_, &size.X, &size.Y);
    return size;
}

void LiveWindow::set_size(Vector2 size) {
    SDL_SetWindowSize(window_, size.X, size.Y);
}

Vector2 LiveWindow::position() const {
    Vector2 at;
    SDL_GetWindowPosition(window_, &at.X, &at.Y);
    return at;
}

void LiveWindow::set_position(Vector2 at) {
    SDL_SetWindowPosition(window_, at.X, at.Y);
}

void LiveWindow::set_overlay(bool overlay) {
    SDL_SetWindowBordered(window_, overlay ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(window_, overlay ? SDL_TRUE : SDL_FALSE);
    // A null callback turns hit testing off, giving the borders back to the window manager's
    // frame.
    SDL_SetWindowHitTest(window_, overlay ? overlay_hit : nullptr, nullptr);
    redraw_ = true;
}

void LiveWindow::begin_frame() {
    // Both backends go before ImGui::NewFrame, which uses the display size, time and input that
    // the SDL one supplies.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

// Call it once a frame, after ImGui::Render, since there is no draw data before that. It stores
// the new hash and clears the redraw flag, so a second call for the same frame answers true.
bool LiveWindow::same_picture_as_last() {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    auto mix = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    const ImDrawData* draw = ImGui::GetDrawData();
    mix(&draw->DisplaySize, sizeof draw->DisplaySize);
    for (int n = 0; n < draw->CmdListsCount; ++n) {
        const ImDrawList* list = draw->CmdLists[n];
        mix(list->VtxBuffer.Data, list->VtxBuffer.size_in_bytes());
        mix(list->IdxBuffer.Data, list->IdxBuffer.size_in_bytes());
        for (const ImDrawCmd& command : list->CmdBuffer) {
            // Fields are mixed one at a time because hashing the whole struct would take in its
            // padding bytes, which mean nothing.
            mix(&command.ClipRect, sizeof command.ClipRect);
            mix(&command.TextureId, sizeof command.TextureId);
            mix(&command.VtxOffset, sizeof command.VtxOffset);
            mix(&command.IdxOffset, sizeof command.IdxOffset);
            mix(&command.ElemCount, sizeof command.ElemCount);
        }
    }
    // A forced redraw still stores the hash, so an identical frame after it can be skipped.
    const bool same = !redraw_ && hash == last_picture_;
    last_picture_ = hash;
    redraw_ = false;
    return same;
}

// The backdrop is one colour (the pictures' own dark background unless the
// player chose another), in one clear. A software
// renderer clears a whole screen almost for free; anything drawn over all of
// it (a sky above a field, even a second, scissored clear) costs more than
// the rest of the frame.
void LiveWindow::render() {
    // The viewport is measured in pixels, which can differ from the window size SDL reports in
    // screen coordinates.
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    // For example, 0x336699 splits into 51, 102 and 153, which clear as 0.2, 0.4 and 0.6.
    glClearColor(((background_ >> 16) & 0xFF) / 255.0f, ((background_ >> 8) & 0xFF) / 255.0f,
                 (background_ & 0xFF) / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void LiveWindow::finish() {
    glFinish();
}

void LiveWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

// Call it after render and before swap: once swapped, the back buffer's contents are undefined.
pictures::Image LiveWindow::read_back() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    pictures::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height);
    std::vector<std::uint32_t> rows(image.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    // On a little-endian machine the bytes B, G, R, A read as one 0xAARRGGBB integer, so no
    // channels need swapping.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // With a height of 720, row 0 of the picture comes from row 719 read. The alpha byte is forced
    // to 0xFF, so the picture is opaque whatever the buffer held.
    for (int y = 0; y < height; ++y)  // OpenGL's first row is the bottom one
        for (int x = 0; x < width; ++x)
            image.pixels[std::size_t(y) * width + x] =
                rows[std::size_t(height - 1 - y) * width + x] | 0xFF000000u;
    return image;
}

int LiveWindow::refresh_rate() const {
    SDL_DisplayMode mode{};
    return SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
}

}  // namespace padtrail_live
