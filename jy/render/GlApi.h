#pragma once

// The one seam between the engine and OpenGL ES: every GL call of the back
// end goes through the table glApi. It holds the driver's entry points; a
// test may install another table (a recording layer that counts and
// forwards) to see which calls the engine makes.
//
// Code in namespace Jy that includes this header instead of <GLES2/gl2.h>
// calls Jy::glClear and friends, which go through the table; the GL types
// and constants are the Khronos ones.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "jy/render/GlFunctions.inl"

// The extension entry points the engine uses, looked up through EGL.
#define JY_GL_EXTENSION_FUNCTIONS(X)                                                   \
  X(void*, MapBufferOES, (GLenum target, GLenum access), (target, access))             \
  X(GLboolean, UnmapBufferOES, (GLenum target), (target))                              \
  X(void, DiscardFramebufferEXT, (GLenum target, GLsizei numAttachments, const GLenum* attachments), \
    (target, numAttachments, attachments))

#define JY_GL_ALL_FUNCTIONS(X) \
  JY_GL_CORE_FUNCTIONS(X)      \
  JY_GL_EXTENSION_FUNCTIONS(X)

namespace Jy {

struct GlApi {
#define JY_GL_API_MEMBER(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
  JY_GL_ALL_FUNCTIONS(JY_GL_API_MEMBER)
#undef JY_GL_API_MEMBER
};

// The driver's table: the core functions of the GL ES library and the
// extension functions EGL returns (null where it returns none). Whether the
// context offers an extension is told by its extension string, not by these.
GlApi driverGlApi();

// The table the engine calls through; the driver's until replaced.
extern GlApi glApi;

// Set while the table's draw calls are left out (a headless run that keeps
// only some frames' pictures does not rasterise the others): what the
// target holds then was cleared but not drawn, and must not be read back
// as a picture to show again.
extern bool glDrawsLeftOut;

#define JY_GL_API_WRAPPER(ret, name, params, args) \
  inline ret gl##name params { return glApi.name args; }
JY_GL_ALL_FUNCTIONS(JY_GL_API_WRAPPER)
#undef JY_GL_API_WRAPPER

}  // namespace Jy
