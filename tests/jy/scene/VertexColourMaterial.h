/*
 * Sets up a GLES2 program from two inline shaders and a 1 by 1 white texture in its constructor,
 * and fills the pass parameters with the program's attribute locations. beginPass makes the
 * program current and hands out that one pass for any pass index; setPass then uploads one of the
 * given matrices as wvp. linked() reports the link status so a test can check that the shaders
 * built before drawing.
 */
#pragma once

// A material with a real program for drawing tests: positions through the
// world x view x projection matrix of the block, colour from the "color"
// attribute times the texture bound on unit 0 (white when none is).

#include <GLES2/gl2.h>

#include <cstdint>

#include "jy/render/Graphics.h"
#include "jy/render/PassParameters.h"
#include "tests/support/PlainMaterial.h"

namespace SceneTest {

class VertexColourMaterial : public JyTest::PlainMaterial {
 public:
  VertexColourMaterial() : PlainMaterial(Jy::PureString("vertex colour")) {
    static const char* vertex =
        "attribute vec3 pos; attribute vec2 tex; attribute vec4 color; uniform mat4 wvp;"
        "varying vec2 uv; varying vec4 tint;"
        "void main() { uv = tex; tint = color; gl_Position = wvp * vec4(pos, 1.0); }";
    static const char* fragment =
        "precision mediump float; varying vec2 uv; varying vec4 tint; uniform sampler2D image;"
        "void main() { gl_FragColor = tint * texture2D(image, uv); }";
    program_ = glCreateProgram();
    for (const auto& [kind, text] :
         {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
      const GLuint shader = glCreateShader(kind);
      glShaderSource(shader, 1, &text, nullptr);
      glCompileShader(shader);
      glAttachShader(program_, shader);
      // An attached shader is only flagged for deletion by GL; it goes when the program is deleted
      // in the destructor.
      glDeleteShader(shader);
    }
    glLinkProgram(program_);
    // Every slot starts at -1 so that only the three attributes looked up below are in use;
    // glGetAttribLocation also returns -1 for a name the linker dropped.
    for (std::int16_t& a : pass_.attributes) a = -1;
    for (std::int16_t& u : pass_.uniforms) u = -1;
    pass_.attributes[Jy::PassParameters_::attributePos] =
        static_cast<std::int16_t>(glGetAttribLocation(program_, "pos"));
    pass_.attributes[Jy::PassParameters_::attributeTex0] =
        static_cast<std::int16_t>(glGetAttribLocation(program_, "tex"));
    pass_.attributes[Jy::PassParameters_::attributeColor] =
        static_cast<std::int16_t>(glGetAttribLocation(program_, "color"));
    wvp_ = glGetUniformLocation(program_, "wvp");
    // A white texel on unit 0 for draws that bind no texture.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const std::uint32_t texel = 0xFFFFFFFFu;
    // The texel goes to the texture bound on the active unit, unit 0 unless a test changed it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
    // Without mipmaps the default minifying filter leaves the texture incomplete and it would
    // sample black, so both filters are set to nearest.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  ~VertexColourMaterial() override {
    glDeleteProgram(program_);
    glDeleteTextures(1, &white_);
  }

  bool linked() const {
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE;
  }
  std::uint32_t whiteTexture() const { return white_; }

  Jy::PassParameters_* beginPass(Jy::GraphicsContext& context, std::int32_t) const override {
    context.useProgram(program_);
    // pass_ is mutable because this const override hands out a writable pointer to it; every
    // caller gets the same object.
    return &pass_;
  }
  void setPass(Jy::Graphics&, Jy::PassParameters_*, const float* matrices, std::uint32_t) const override {
    // The offset skips two 16-float matrices and uploads the third as wvp; GL_FALSE means it is
    // taken column-major, untransposed.
    glUniformMatrix4fv(wvp_, 1, GL_FALSE, matrices + 32);
  }

 private:
  GLuint program_ = 0;
  GLuint white_ = 0;
  GLint wvp_ = -1;
  mutable Jy::PassParameters_ pass_{};
};

}  // namespace SceneTest
