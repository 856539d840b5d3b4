/*
 * Copies a texture into the default frame buffer with a small shader program: the frame is cleared
 * to black, then a unit quad is drawn with the viewport set to the target rectangle, so the
 * picture fills just that rectangle. SavedState records every piece of GL state draw changes
 * before it starts and puts it all back at the end, also when the program cannot be made. The
 * program is compiled and linked on the first draw and kept in program_ for later calls. compile
 * turns a failed shader into an error text that carries the driver's log.
 */
#include "host/LetterboxBlit.h"

#include <cstdint>

#include "jy/render/GlApi.h"

namespace Host {

namespace {

// The corner of the quad is its texture coordinate as well. High precision
// where the driver has it: a medium float cannot tell texels of a tall
// picture apart.
constexpr const char* kVertexShader =
    "attribute vec2 aCorner;\n"
    "varying vec2 vTexel;\n"
    "void main() {\n"
    "  vTexel = aCorner;\n"
    "  gl_Position = vec4(aCorner * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";
// Alpha is forced to 1 so that a picture's transparency cannot show through onto the window.
constexpr const char* kFragmentShader =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n"
    "varying vec2 vTexel;\n"
    "uniform sampler2D uPicture;\n"
    "void main() { gl_FragColor = vec4(texture2D(uPicture, vTexel).rgb, 1.0); }\n";

// The four corners of the unit square in triangle-strip order: (0,0), (1,0), (0,1), (1,1).
constexpr GLfloat kCorners[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// Returns the shader name, or 0 after deleting the shader when it fails to compile. The log is cut
// at 512 bytes and zero-filled first, so it is always terminated.
GLuint compile(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = Jy::glCreateShader(kind);
  Jy::glShaderSource(shader, 1, &source, nullptr);
  Jy::glCompileShader(shader);
  GLint compiled = GL_FALSE;
  Jy::glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  char log[512] = {};
  Jy::glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = std::string("the letterbox shader does not compile: ") + log;
  Jy::glDeleteShader(shader);
  return 0;
}

// What the copy changes, as it was before.
struct SavedState {
  GLint framebuffer = 0;
  GLint program = 0;
  GLint activeTexture = GL_TEXTURE0;
  GLint texture = 0;
  GLint arrayBuffer = 0;
  GLint viewport[4] = {};
  GLfloat clearColor[4] = {};
  GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  // enabled[i] holds the state of kCapabilities[i].
  GLboolean enabled[7] = {};
  // Vertex attribute 0 as the quad replaces it, and which arrays were on.
  GLint cornerSize = 4, cornerType = GL_FLOAT, cornerNormalized = 0, cornerStride = 0, cornerBuffer = 0;
  void* cornerPointer = nullptr;
  std::uint32_t arraysOn = 0;  // bit i: array i was enabled

  static constexpr GLenum kCapabilities[7] = {GL_BLEND,       GL_CULL_FACE,           GL_DEPTH_TEST,
                                              GL_DITHER,      GL_POLYGON_OFFSET_FILL, GL_SCISSOR_TEST,
                                              GL_STENCIL_TEST};

  // The active unit is switched to 0 before the texture binding is read, because draw binds on
  // unit 0. The caller's unit is kept in activeTexture and restored in restore.
  void save() {
    Jy::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    Jy::glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    Jy::glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    Jy::glActiveTexture(GL_TEXTURE0);
    Jy::glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    Jy::glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    Jy::glGetIntegerv(GL_VIEWPORT, viewport);
    Jy::glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    Jy::glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    for (int i = 0; i < 7; ++i) enabled[i] = Jy::glIsEnabled(kCapabilities[i]);
    // Attribute 0's full pointer state is read because draw points it at kCorners.
    Jy::glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &cornerSize);
    Jy::glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &cornerType);
    Jy::glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &cornerNormalized);
    Jy::glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &cornerStride);
    Jy::glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &cornerBuffer);
    Jy::glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &cornerPointer);
    GLint attributes = 0;
    Jy::glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    // Capped at 32 because arraysOn is a 32-bit mask; arrays past that are not tracked.
    for (GLint i = 0; i < attributes && i < 32; ++i) {
      GLint on = 0;
      Jy::glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
      if (on != 0) arraysOn |= std::uint32_t{1} << i;
    }
  }

  // Touches only the arrays that were on, so arrays that were off are never switched on.
  void setArrays(bool on) const {
    for (GLuint i = 0; i < 32; ++i) {
      if ((arraysOn >> i & 1u) == 0) continue;
      if (on) {
        Jy::glEnableVertexAttribArray(i);
      } else {
        Jy::glDisableVertexAttribArray(i);
      }
    }
  }

  // Array 0 is switched off if it was off, since draw turned it on. cornerBuffer is bound before
  // glVertexAttribPointer because that call records the current array buffer; the caller's array
  // buffer is bound afterwards. The texture is rebound while unit 0 is still active, and only then
  // is the caller's unit restored.
  void restore() const {
    if ((arraysOn & 1u) == 0) Jy::glDisableVertexAttribArray(0);
    setArrays(true);
    Jy::glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(cornerBuffer));
    Jy::glVertexAttribPointer(0, cornerSize, static_cast<GLenum>(cornerType),
                              cornerNormalized != 0 ? GL_TRUE : GL_FALSE, cornerStride, cornerPointer);
    Jy::glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    for (int i = 0; i < 7; ++i) {
      if (enabled[i] != GL_FALSE) {
        Jy::glEnable(kCapabilities[i]);
      } else {
        Jy::glDisable(kCapabilities[i]);
      }
    }
    Jy::glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    Jy::glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    Jy::glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    Jy::glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    Jy::glActiveTexture(static_cast<GLenum>(activeTexture));
    Jy::glUseProgram(static_cast<GLuint>(program));
    Jy::glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  }
};

}  // namespace

// Returns at once once made. Attribute location 0 is fixed before linking so that it matches the
// array draw sets. Both shaders are deleted after the link whatever its result.
bool LetterboxBlit::makeProgram(std::string& error) {
  if (program_ != 0) return true;
  const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (vertex == 0) return false;
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (fragment == 0) {
    Jy::glDeleteShader(vertex);
    return false;
  }
  const GLuint program = Jy::glCreateProgram();
  Jy::glAttachShader(program, vertex);
  Jy::glAttachShader(program, fragment);
  Jy::glBindAttribLocation(program, 0, "aCorner");
  Jy::glLinkProgram(program);
  // The program keeps what it needs of the shaders.
  Jy::glDeleteShader(vertex);
  Jy::glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  Jy::glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    error = "the letterbox program does not link";
    Jy::glDeleteProgram(program);
    return false;
  }
  program_ = program;
  return true;
}

// State is saved before makeProgram because compiling and linking can change it too, and a failure
// restores it just the same.
bool LetterboxBlit::draw(unsigned texture, const Rect& place, int frameWidth, int frameHeight,
                         std::string& error) {
  SavedState saved;
  saved.save();
  if (!makeProgram(error)) {
    saved.restore();
    return false;
  }
  Jy::glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // All seven tracked capabilities are switched off so that blending, depth, stencil or a scissor
  // left by the engine cannot alter the copy.
  for (GLenum capability : SavedState::kCapabilities) Jy::glDisable(capability);
  Jy::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The clear covers the whole frame; the viewport is narrowed to the picture only afterwards.
  Jy::glViewport(0, 0, frameWidth, frameHeight);
  Jy::glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  Jy::glClear(GL_COLOR_BUFFER_BIT);

  // The sampler keeps its first value, texture unit 0.
  Jy::glUseProgram(program_);
  Jy::glBindTexture(GL_TEXTURE_2D, texture);
  // The caller's arrays are switched off so that only attribute 0 is read; buffer 0 makes kCorners
  // read as client memory.
  saved.setArrays(false);
  Jy::glBindBuffer(GL_ARRAY_BUFFER, 0);
  Jy::glEnableVertexAttribArray(0);
  Jy::glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
  // GL counts rows from the bottom.
  Jy::glViewport(place.x, frameHeight - place.y - place.height, place.width, place.height);
  Jy::glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  saved.restore();
  return true;
}

}  // namespace Host
