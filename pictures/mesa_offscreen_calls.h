/*
 * Rewrites plain OpenGL and OSMesa call names into member accesses on the shared mesa table, so
 * the calling sources keep their ordinary spelling. The pointers start null, so open_mesa must
 * have returned true before a redirected call runs. The table's header has to come in before the
 * macros: it pulls in the GL declarations and takes their types with decltype, and both would be
 * garbled if the names were already replaced.
 */
#pragma once
// Included first (the build's -include) in the sources that call OpenGL for
// the settings picture: each call goes through the table open_mesa filled.
#include "mesa_offscreen.h"

// The name inside its own replacement is not expanded again, so this ends at the table's member.
// The list is spelt out because a macro cannot produce #define lines; a name added here needs its
// entry in PADTRAIL_MESA_GL_FUNCTIONS too, or its uses will not compile.
#define glBindTexture ::pictures::mesa.glBindTexture
#define glBlendFunc ::pictures::mesa.glBlendFunc
#define glClear ::pictures::mesa.glClear
#define glClearColor ::pictures::mesa.glClearColor
#define glColorPointer ::pictures::mesa.glColorPointer
#define glDeleteTextures ::pictures::mesa.glDeleteTextures
#define glDisable ::pictures::mesa.glDisable
#define glDisableClientState ::pictures::mesa.glDisableClientState
#define glDrawElements ::pictures::mesa.glDrawElements
#define glEnable ::pictures::mesa.glEnable
#define glEnableClientState ::pictures::mesa.glEnableClientState
#define glFinish ::pictures::mesa.glFinish
#define glGenTextures ::pictures::mesa.glGenTextures
#define glGetIntegerv ::pictures::mesa.glGetIntegerv
#define glGetTexEnviv ::pictures::mesa.glGetTexEnviv
#define glLoadIdentity ::pictures::mesa.glLoadIdentity
#define glMatrixMode ::pictures::mesa.glMatrixMode
#define glOrtho ::pictures::mesa.glOrtho
#define glPixelStorei ::pictures::mesa.glPixelStorei
#define glPolygonMode ::pictures::mesa.glPolygonMode
#define glPopAttrib ::pictures::mesa.glPopAttrib
#define glPopMatrix ::pictures::mesa.glPopMatrix
#define glPushAttrib ::pictures::mesa.glPushAttrib
#define glPushMatrix ::pictures::mesa.glPushMatrix
#define glScissor ::pictures::mesa.glScissor
#define glShadeModel ::pictures::mesa.glShadeModel
#define glTexCoordPointer ::pictures::mesa.glTexCoordPointer
#define glTexEnvi ::pictures::mesa.glTexEnvi
#define glTexImage2D ::pictures::mesa.glTexImage2D
#define glTexParameteri ::pictures::mesa.glTexParameteri
#define glVertexPointer ::pictures::mesa.glVertexPointer
#define glViewport ::pictures::mesa.glViewport
#define OSMesaCreateContextExt ::pictures::mesa.OSMesaCreateContextExt
#define OSMesaDestroyContext ::pictures::mesa.OSMesaDestroyContext
#define OSMesaMakeCurrent ::pictures::mesa.OSMesaMakeCurrent
#define OSMesaPixelStore ::pictures::mesa.OSMesaPixelStore
