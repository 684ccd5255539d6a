#pragma once
// Mesa's off-screen OpenGL, opened only when a settings picture is first
// made: linked in, it and the LLVM it pulls in would load with every start of
// every program (`--version` included), tens of megabytes that most runs never
// use. The OpenGL calls of the settings picture go through this table
// (mesa_offscreen_calls.h redirects them), so nothing links Mesa itself.
#include <GL/gl.h>
#include <GL/osmesa.h>

#include <string>

// Every OpenGL function the settings picture and Dear ImGui's OpenGL2 backend
// call; mesa_offscreen_calls.h redirects each of them.
#define PADTRAIL_MESA_GL_FUNCTIONS(X)                                                              \
    X(glBindTexture)                                                                               \
    X(glBlendFunc)                                                                                 \
    X(glClear)                                                                                     \
    X(glClearColor)                                                                                \
    X(glColorPointer)                                                                              \
    X(glDeleteTextures)                                                                            \
    X(glDisable)                                                                                   \
    X(glDisableClientState)                                                                        \
    X(glDrawElements)                                                                              \
    X(glEnable)                                                                                    \
    X(glEnableClientState)                                                                         \
    X(glFinish)                                                                                    \
    X(glGenTextures)                                                                               \
    X(glGetIntegerv)                                                                               \
    X(glGetTexEnviv)                                                                               \
    X(glLoadIdentity)                                                                              \
    X(glMatrixMode)                                                                                \
    X(glOrtho)                                                                                     \
    X(glPixelStorei)                                                                               \
    X(glPolygonMode)                                                                               \
    X(glPopAttrib)                                                                                 \
    X(glPopMatrix)                                                                                 \
    X(glPushAttrib)                                                                                \
    X(glPushMatrix)                                                                                \
    X(glScissor)                                                                                   \
    X(glShadeModel)                                                                                \
    X(glTexCoordPointer)                                                                           \
    X(glTexEnvi)                                                                                   \
    X(glTexImage2D)                                                                                \
    X(glTexParameteri)                                                                             \
    X(glVertexPointer)                                                                             \
    X(glViewport)                                                                                  \
    X(OSMesaCreateContextExt)                                                                      \
    X(OSMesaDestroyContext)                                                                        \
    X(OSMesaMakeCurrent)                                                                           \
    X(OSMesaPixelStore)

namespace pictures {

struct MesaFunctions {
#define PADTRAIL_MESA_MEMBER(name) decltype(&::name) name = nullptr;
    PADTRAIL_MESA_GL_FUNCTIONS(PADTRAIL_MESA_MEMBER)
#undef PADTRAIL_MESA_MEMBER
};

// Filled by open_mesa.
extern MesaFunctions mesa;

// Opens Mesa's off-screen library once; false with `error` set when it cannot
// be had (every later call says the same).
bool open_mesa(std::string& error);

}  // namespace pictures
