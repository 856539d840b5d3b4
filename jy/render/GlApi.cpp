/*
 * Builds the driver's call table and installs it as the table every engine GL call goes through.
 */
#include "jy/render/GlApi.h"

#include <EGL/egl.h>

namespace Jy {

GlApi driverGlApi() {
  GlApi api;
// Core entries take the address of the library function named with the gl prefix; extension
// entries are looked up through EGL by name.
#define JY_GL_CORE_ENTRY(ret, name, params, args) api.name = &::gl##name;
  JY_GL_CORE_FUNCTIONS(JY_GL_CORE_ENTRY)
#undef JY_GL_CORE_ENTRY
#define JY_GL_EXTENSION_ENTRY(ret, name, params, args) \
  api.name = reinterpret_cast<decltype(api.name)>(eglGetProcAddress("gl" #name));
  JY_GL_EXTENSION_FUNCTIONS(JY_GL_EXTENSION_ENTRY)
#undef JY_GL_EXTENSION_ENTRY
  return api;
}

GlApi glApi = driverGlApi();
bool glDrawsLeftOut = false;

}  // namespace Jy
