#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/HeadlessSurface.h"
#include "jy/render/GlView.h"

namespace HostTest {

using Rgba = std::array<std::uint8_t, 4>;

// A headless surface or a failed assertion in the calling test.
std::unique_ptr<Host::HeadlessSurface> makeHeadless(int width, int height, bool forcePbuffer = false);
// The same, made current for the calling thread.
std::unique_ptr<Host::HeadlessSurface> makeCurrentHeadless(int width, int height);

// Marks every library loaded so far as never to be unloaded. The GL
// drivers that SDL's EGL teardown unloads take their globals with them, and
// the leak checker then reports the driver's still-owned memory as lost.
void keepLoadedLibraries();

void clearTo(float r, float g, float b, float a);

// Makes a surface the engine's window (Jy::gWindow) for the life of the
// object, then puts back the one before.
class InstalledWindow {
 public:
  explicit InstalledWindow(Jy::GlView* window) : previous_(Jy::gWindow) { Jy::gWindow = window; }
  ~InstalledWindow() { Jy::gWindow = previous_; }
  InstalledWindow(const InstalledWindow&) = delete;
  InstalledWindow& operator=(const InstalledWindow&) = delete;

 private:
  Jy::GlView* previous_;
};

// Compiles and links an ES 2.0 (GLSL ES 1.00) program; 0 with the log in
// `log` on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& log);

// Draws one flat-coloured triangle given in clip coordinates (x, y pairs).
// Returns the GL error after drawing.
GLenum drawTriangle(const float (&vertices)[6], const Rgba& colour);

}  // namespace HostTest
