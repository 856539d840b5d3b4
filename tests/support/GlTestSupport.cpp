/*
 * Helpers for GL tests on a headless surface: making a surface and making it current, pinning
 * loaded libraries, clearing, and building and drawing with a minimal ES 2.0 program. Failures are
 * reported as nonfatal GoogleTest expectations in the calling test. The functions then return an
 * empty pointer, 0 or a GL error rather than stopping. drawTriangle builds its program through
 * buildProgram on each call and deletes it afterwards. buildProgram compiles both shaders with
 * compile and binds "position" to attribute 0 before linking.
 */
#include "tests/support/GlTestSupport.h"

#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

namespace HostTest {

std::unique_ptr<Host::HeadlessSurface> makeHeadless(int width, int height, bool forcePbuffer) {
  std::string error;
  Host::HeadlessSurface::Settings settings;
  settings.width = width;
  settings.height = height;
  settings.forcePbuffer = forcePbuffer;
  auto surface = Host::HeadlessSurface::create(settings, error);
  // A nonfatal expectation, so the caller gets the empty pointer back and must check it.
  EXPECT_TRUE(surface) << error;
  return surface;
}

std::unique_ptr<Host::HeadlessSurface> makeCurrentHeadless(int width, int height) {
  auto surface = makeHeadless(width, height);
  if (surface) {
    EXPECT_TRUE(surface->makeCurrent());
    surface->setBackFrameBuffer();
  }
  return surface;
}

void keepLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        // Entries with an empty name, such as the main program, are skipped.
        if (info->dlpi_name && info->dlpi_name[0]) {
          // Taking a reference with NODELETE pins the library for the process.
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        // Returning 0 keeps the iteration going over every loaded object.
        return 0;
      },
      nullptr);
}

void clearTo(float r, float g, float b, float a) {
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

namespace {

GLuint compile(GLenum type, const char* source, std::string& log) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[1024] = {};
    // The zeroed buffer stays terminated; longer logs are cut at 1023 characters.
    glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
    log = buffer;
    glDeleteShader(shader);
    // 0 is never a shader name, so it signals failure to buildProgram.
    return 0;
  }
  return shader;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& log) {
  GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, log);
  // On failure, `log` holds the vertex shader's message and the fragment shader is never compiled.
  if (!vertex) return 0;
  GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Bound before linking, so location 0 matches the attribute array drawTriangle feeds.
  glBindAttribLocation(program, 0, "position");
  glLinkProgram(program);
  // Deleting the shaders only marks them; they stay attached until the program is deleted.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buffer[1024] = {};
    glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
    log = buffer;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

GLenum drawTriangle(const float (&vertices)[6], const Rgba& colour) {
  static const char* vertexSource =
      "attribute vec2 position;\n"
      "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
  static const char* fragmentSource =
      "precision mediump float;\n"
      "uniform vec4 colour;\n"
      "void main() { gl_FragColor = colour; }\n";
  std::string log;
  GLuint program = buildProgram(vertexSource, fragmentSource, log);
  EXPECT_NE(program, 0u) << log;
  // Without a program there is no GL error to read, so GL_INVALID_OPERATION is returned instead.
  if (!program) return GL_INVALID_OPERATION;
  glUseProgram(program);
  // Colour bytes map to 0..1: 255 gives 1.0 and 128 gives about 0.502.
  glUniform4f(glGetUniformLocation(program, "colour"), colour[0] / 255.0f, colour[1] / 255.0f,
              colour[2] / 255.0f, colour[3] / 255.0f);
  // Client-side vertex arrays: plain ES 2.0.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisableVertexAttribArray(0);
  glUseProgram(0);
  glDeleteProgram(program);
  // glGetError returns one pending error flag and clears it.
  return glGetError();
}

}  // namespace HostTest
