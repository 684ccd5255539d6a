// The settings window as a picture where there is no OSMesa (Windows): Dear
// ImGui's OpenGL2 backend drawing into a framebuffer object of a hidden SDL
// window's context. The window is never shown; it exists for its context.
// Under Wine on Linux the context is Mesa's, and the pixels are those of the
// OSMesa twin (settings_picture_osmesa.cpp).
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>  // std::swap_ranges

#include "settings_picture.h"

namespace pictures {

namespace {

// OpenGL 3.0's framebuffer objects, which Windows' own OpenGL 1.1 header
// does not declare: the driver hands them out.
struct FramebufferCalls {
    // These pointers hold nothing usable until load() has returned true, as the struct gives them
    // no initial value.
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;
    PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
    PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
    PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers;
    PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status;

    // Looks each call up by its name and returns true only when the driver gave an address for all
    // nine, so the drawing code can call them without testing each. On Windows the addresses
    // belong to the current context, so a context must be current first: HiddenContext::open comes
    // before this.
    bool load() {
        gen_framebuffers = get<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
        bind_framebuffer = get<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
        delete_framebuffers = get<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
        gen_renderbuffers = get<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers");
        bind_renderbuffer = get<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer");
        delete_renderbuffers = get<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers");
        renderbuffer_storage = get<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage");
        framebuffer_renderbuffer =
            get<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer");
        check_framebuffer_status = get<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
        return gen_framebuffers && bind_framebuffer && delete_framebuffers && gen_renderbuffers &&
               bind_renderbuffer && delete_renderbuffers && renderbuffer_storage &&
               framebuffer_renderbuffer && check_framebuffer_status;
    }

    template <typename Call> static Call get(const char* name) {
        return reinterpret_cast<Call>(SDL_GL_GetProcAddress(name));
    }
};

// SDL's video, a hidden window and its context, undone in reverse order.
class HiddenContext {
  public:
    // Each step records what it made in a member as it goes. A failure at any step can therefore
    // just return, and the destructor undoes the steps that had succeeded.
    bool open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display for an OpenGL context: ") + SDL_GetError();
            return false;
        }
        video_ = true;
        // SDL reads these attributes when it makes the window and the context, so they are set
        // before both. Version 2.1 still has the fixed-function calls that ImGui's OpenGL2 backend
        // draws with.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        // The size does not limit the picture, which goes into a renderbuffer of its own size.
        window_ = SDL_CreateWindow("Padtrail settings picture", 0, 0, 16, 16,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_)
            context_ = SDL_GL_CreateContext(window_);
        // Reached with a null context when either the window or the context failed. SDL_GetError
        // then tells which, since no other SDL call comes between.
        if (!context_) {
            error = std::string("no off-screen OpenGL context: ") + SDL_GetError();
            return false;
        }
        return true;
    }

    // The context goes before the window it was made for, and SDL's video last, as both depend on
    // it.
    ~HiddenContext() {
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
        if (video_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

  private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace

// A failure at any step leaves `image` as the caller passed it: its size and pixels are set only
// once the framebuffer is complete.
bool render_settings_window(host::SettingsWindow& window, PluginSettingsWindow& page, Image& image,
                            std::string& error) {
    // Declared first so that it is destroyed last: the OpenGL calls below, clean-up included, need
    // its context, which SDL makes current on creating it.
    HiddenContext hidden;
    if (!hidden.open(error))
        return false;
    FramebufferCalls gl;
    if (!gl.load()) {
        error = "the OpenGL driver has no framebuffer objects";
        return false;
    }
    GLuint framebuffer = 0;
    GLuint colour = 0;
    gl.gen_framebuffers(1, &framebuffer);
    gl.bind_framebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.gen_renderbuffers(1, &colour);
    gl.bind_renderbuffer(GL_RENDERBUFFER, colour);
    // Colour is the one attachment. ImGui's backend draws with the depth test off, so no depth
    // buffer is needed.
    gl.renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, window.width(), window.height());
    gl.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    const bool complete = gl.check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (complete) {
        draw_settings_picture(window, page);
        image.width = window.width();
        image.height = window.height();
        image.pixels.assign(static_cast<std::size_t>(window.width()) * window.height(), 0);
        // Pixels are four bytes, so rows end on a multiple of four at any width (3 pixels take 12
        // bytes) and are packed without padding, as the vector expects.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Blue, green, red, alpha in memory reads as 0xAARRGGBB on a little-endian machine, which
        // is Image's format. The framebuffer must still be bound here.
        glReadPixels(0, 0, window.width(), window.height(), GL_BGRA, GL_UNSIGNED_BYTE,
                     image.pixels.data());
        // OpenGL's first row is the bottom one; PNG's is the top.
        for (int top = 0, bottom = window.height() - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(image.pixels.begin() + std::ptrdiff_t(top) * window.width(),
                             image.pixels.begin() + std::ptrdiff_t(top + 1) * window.width(),
                             image.pixels.begin() + std::ptrdiff_t(bottom) * window.width());
        // Blending changes the framebuffer's alpha too: a half-transparent shape over the opaque
        // clear colour leaves 0.5 * 0.5 + 1 * 0.5 = 0.75. The colour is already final, so only
        // alpha is set back to full.
        for (auto& pixel : image.pixels)
            pixel |= 0xFF000000u;
    } else {
        error = "cannot draw into an off-screen framebuffer";
    }
    // Both outcomes come through here, while the context is still current.
    gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
    gl.delete_renderbuffers(1, &colour);
    gl.delete_framebuffers(1, &framebuffer);
    return complete;
}

}  // namespace pictures
