/*
 * Tests the shader wrapper against a live GLES2 context. The fixture compiles a vertex and a
 * fragment shader from the sources below and links them into one program for every test. The tests
 * check attribute locations and how float and texture uniforms are kept in slots. Slots are stored
 * while the program is inactive, sent to GL on begin, and sent at once while it is active. A
 * GlRecorder counts the GL calls made while it lives, which is how the tests tell "stored" from
 * "sent". The last tests check that destroy releases the program together with both shaders.
 */
#include <GLES2/gl2.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "jy/render/ShaderProgram.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlRecorder.h"

namespace {

using JyTest::GlRecorder;

// The attributes pos, color and tex are the names whose locations the tests expect to be 0, 1 and
// 2.
constexpr const char* kVertex =
    "attribute vec4 pos;\nattribute vec4 color;\nattribute vec2 tex;\nvarying vec2 t;\nvarying vec4 c;\n"
    "void main() { t = tex; c = color; gl_Position = pos; }\n";
// Every uniform is used in gl_FragColor, so each keeps a location that the tests can look up and
// read back.
constexpr const char* kFragment =
    "precision mediump float;\nvarying vec2 t;\nvarying vec4 c;\nuniform float a;\nuniform vec3 b;\n"
    "uniform vec4 d;\nuniform sampler2D s0;\nuniform sampler2D s1;\nuniform sampler2D s2;\n"
    "void main() { gl_FragColor = c * a + vec4(b, 0.0) + d + texture2D(s0, t) + texture2D(s1, t) + "
    "texture2D(s2, t); }\n";

class ShaderProgramTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    // Without a context from the base fixture nothing below can run, so setup stops there.
    if (HasFatalFailure()) return;
    vertex.create(*context, kVertex, static_cast<int>(std::strlen(kVertex)), "main");
    fragment.create(*context, kFragment, static_cast<int>(std::strlen(kFragment)), "main");
    program.create(vertex, fragment);
  }
  void TearDown() override {
    // destroy also deletes both linked shaders, as DestroyDeletesTheProgramAndBothShaders checks,
    // so no separate destroy of vertex or fragment is needed here.
    program.destroy();
    JyTest::GlFixture::TearDown();
  }

  Jy::VertexShaderProgram vertex;
  Jy::FragmentShaderProgram fragment;
  Jy::ShaderProgram program;
};

TEST_F(ShaderProgramTest, BindsTheStandardAttributes) {
  ASSERT_NE(program.program(), 0u);
  EXPECT_EQ(glGetAttribLocation(program.program(), "pos"), 0);
  EXPECT_EQ(glGetAttribLocation(program.program(), "color"), 1);
  EXPECT_EQ(glGetAttribLocation(program.program(), "tex"), 2);
}

TEST_F(ShaderProgramTest, FloatUniformsKeepOneSlotEachAndGoToGlAtBegin) {
  // An unknown uniform name returns false and must not reserve a slot.
  EXPECT_FALSE(program.setParameterw("missing", 1.0f));
  EXPECT_EQ(program.floatCount(), 0);
  GlRecorder recorder;
  EXPECT_TRUE(program.setParameterw("a", 1.0f));
  // Setting "a" again overwrites its slot instead of adding one, so three names give three slots
  // and slot 0 holds the last value, 0.25.
  EXPECT_TRUE(program.setParameterw("a", 0.25f));
  EXPECT_TRUE(program.setParameterw("b", 1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(program.setParameterw("d", 1.0f, 2.0f, 3.0f, 4.0f));
  EXPECT_EQ(recorder.count("glUniform1fv"), 0);  // inactive: nothing sent yet
  ASSERT_EQ(program.floatCount(), 3);
  EXPECT_EQ(program.floatSlot(0).values[0], 0.25f);
  // count is the number of components: 3 for the vec3 "b" and 4 for the vec4 "d".
  EXPECT_EQ(program.floatSlot(1).count, 3);
  EXPECT_EQ(program.floatSlot(2).count, 4);

  // begin makes the program current in the context and uploads each stored slot once, with one
  // glUniformNfv call per slot.
  program.begin();
  EXPECT_TRUE(program.active());
  EXPECT_EQ(context->program, program.program());
  EXPECT_EQ(recorder.count("glUniform1fv"), 1);
  EXPECT_EQ(recorder.count("glUniform3fv"), 1);
  EXPECT_EQ(recorder.count("glUniform4fv"), 1);
  GLfloat a = 0.0f;
  glGetUniformfv(program.program(), glGetUniformLocation(program.program(), "a"), &a);
  EXPECT_EQ(a, 0.25f);

  // While active a value goes at once.
  recorder.clear();
  program.setParameterw("a", 0.5f);
  EXPECT_EQ(recorder.count("glUniform1fv"), 1);
  glGetUniformfv(program.program(), glGetUniformLocation(program.program(), "a"), &a);
  EXPECT_EQ(a, 0.5f);
  program.end();
  EXPECT_FALSE(program.active());
}

TEST_F(ShaderProgramTest, ComponentCountsOutsideOneToFourStop) {
  // Both sides of the 1 to 4 range are probed: 0 and 5 must end in a fatal stop, not an upload.
  for (int count : {0, 5}) EXPECT_FATAL(program.setFloatParameter(0, 1, 2, 3, 4, count));
}

TEST_F(ShaderProgramTest, TextureSlotsTakeUnitsInOrder) {
  GLuint textures[3];
  glGenTextures(3, textures);
  EXPECT_FALSE(program.setTextureParameterw("missing", GL_TEXTURE_2D, textures[0]));
  // Each sampler name takes the next texture unit in order of first use: s0 gets unit 0 and s1
  // gets unit 1.
  EXPECT_TRUE(program.setTextureParameterw("s0", GL_TEXTURE_2D, textures[0]));
  EXPECT_TRUE(program.setTextureParameterw("s1", GL_TEXTURE_2D, textures[1]));
  EXPECT_TRUE(program.setLinearFilterw("s1"));
  EXPECT_TRUE(program.setClampWrapw("s0"));
  ASSERT_EQ(program.textureCount(), 2);
  // Slots start at GL_NEAREST and GL_REPEAT; setLinearFilterw and setClampWrapw change only the
  // slot they name.
  EXPECT_EQ(program.textureSlot(0).filter, static_cast<std::uint32_t>(GL_NEAREST));
  EXPECT_EQ(program.textureSlot(0).wrap, static_cast<std::uint32_t>(GL_CLAMP_TO_EDGE));
  EXPECT_EQ(program.textureSlot(1).filter, static_cast<std::uint32_t>(GL_LINEAR));
  EXPECT_EQ(program.textureSlot(1).wrap, static_cast<std::uint32_t>(GL_REPEAT));

  program.begin();
  GLint filter = 0;
  // begin binds each slot's texture on its unit and applies its filter there, so unit 1 carries
  // s1's GL_LINEAR and s1's sampler uniform reads 1.
  glActiveTexture(GL_TEXTURE1);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);
  GLint sampler = -1;
  glGetUniformiv(program.program(), glGetUniformLocation(program.program(), "s1"), &sampler);
  EXPECT_EQ(sampler, 1);

  // A third texture on the active program goes to unit 2 at once.
  GlRecorder recorder;
  EXPECT_TRUE(program.setTextureParameterw("s2", GL_TEXTURE_2D, textures[2]));
  EXPECT_EQ(recorder.count("glUniform1i"), 1);
  glGetUniformiv(program.program(), glGetUniformLocation(program.program(), "s2"), &sampler);
  EXPECT_EQ(sampler, 2);
  GLint bound = 0;
  glActiveTexture(GL_TEXTURE2);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), textures[2]);
  program.end();
  // The context keeps its own record of bound textures, and that record is cleared before the
  // names are deleted so it does not hold deleted names.
  context->forgetTextureBindings();
  glDeleteTextures(3, textures);
}

TEST_F(ShaderProgramTest, DestroyDeletesTheProgramAndBothShaders) {
  // The names are saved before destroy zeroes them, so GL can then be asked whether the objects
  // still exist.
  const std::uint32_t name = program.program();
  const std::uint32_t vertexName = vertex.name();
  program.destroy();
  EXPECT_EQ(program.program(), 0u);
  EXPECT_EQ(vertex.name(), 0u);
  EXPECT_EQ(fragment.name(), 0u);
  EXPECT_EQ(glIsProgram(name), GL_FALSE);
  EXPECT_EQ(glIsShader(vertexName), GL_FALSE);
}

TEST_F(ShaderProgramTest, BuiltInSourcesThatDoNotCompileStop) {
  Jy::VertexShaderProgram broken;
  const char* source = "void main() { nothing; }";
  // A built-in source that fails to compile stops fatally instead of returning an error; destroy
  // is still called on the half-made shader afterwards.
  EXPECT_FATAL(broken.create(*context, source, static_cast<int>(std::strlen(source)), "main"));
  broken.destroy();
}

}  // namespace
