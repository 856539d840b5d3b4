/*
 * Tests of the GLSL manager's tables of shaders and programs, with a GlRecorder counting the GL
 * calls made. Creating a shader or program from an equal source or pair returns the existing name
 * and raises that entry's count; deleting only lowers the count, and cleanup later deletes in GL
 * every entry whose count reached zero and drops it from the table. Vertex shaders, fragment
 * shaders and programs each have a table of their own.
 */
#include <GLES2/gl2.h>

#include <string>

#include <gtest/gtest.h>

#include "jy/render/GlslManager.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlRecorder.h"

namespace {

using GlslManagerTest = JyTest::GlFixture;
using JyTest::GlRecorder;

constexpr const char* kVertex = "attribute vec4 pos;\nvoid main() { gl_Position = pos; }\n";
constexpr const char* kOtherVertex = "attribute vec4 pos;\nvoid main() { gl_Position = pos * 0.5; }\n";
constexpr const char* kFragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";
// A text both stages compile.
constexpr const char* kBoth = "void main() {}\n";

bool isShader(std::uint32_t name) { return glIsShader(name) == GL_TRUE; }

TEST_F(GlslManagerTest, EqualSourcesShareOneShaderAndEqualPairsOneProgram) {
  Jy::GlslManager& glsl = context->glslManager();
  GlRecorder recorder;
  const std::uint32_t v1 = glsl.createVertexShader(kVertex);
  const std::uint32_t v2 = glsl.createVertexShader(kVertex);
  const std::uint32_t v3 = glsl.createVertexShader(kOtherVertex);
  const std::uint32_t f = glsl.createFragmentShader(kFragment);
  ASSERT_NE(v1, 0u);
  EXPECT_EQ(v1, v2);
  EXPECT_NE(v1, v3);
  // Three compiles, for kVertex, kOtherVertex and kFragment; the second kVertex request compiles
  // nothing and lifts the first entry's count to 2.
  EXPECT_EQ(recorder.count("glCompileShader"), 3);
  ASSERT_EQ(glsl.vertexShaders().count, 2);
  EXPECT_EQ(glsl.vertexShaders().items[0].count, 2);

  const std::uint32_t p1 = glsl.createProgram(v1, f);
  const std::uint32_t p2 = glsl.createProgram(v2, f);
  const std::uint32_t p3 = glsl.createProgram(v3, f);
  ASSERT_NE(p1, 0u);
  EXPECT_EQ(p1, p2);
  EXPECT_NE(p1, p3);
  // Two links: the p2 pair equals the p1 pair because v2 is v1.
  EXPECT_EQ(recorder.count("glLinkProgram"), 2);
  EXPECT_EQ(glsl.programs().items[0].count, 2);
}

TEST_F(GlslManagerTest, EverySourceGoesToGlBehindTheDefineLine) {
  GlRecorder recorder;
  ASSERT_NE(context->glslManager().createFragmentShader(kFragment), 0u);
  const auto sources = recorder.named("glShaderSource");
  ASSERT_EQ(sources.size(), 1u);
  // Two strings with explicit lengths: the define line, then the source.
  EXPECT_NE(sources[0].find(", 2, p, p)"), std::string::npos) << sources[0];
  // The define is there: a source that needs it compiles.
  EXPECT_NE(context->glslManager().createVertexShader(
                "#ifndef JY_NO_UNIFORM_BUFFERS\n#error no define\n#endif\nvoid main() {}\n"),
            0u);
}

TEST_F(GlslManagerTest, TheStagesHaveTablesOfTheirOwn) {
  Jy::GlslManager& glsl = context->glslManager();
  const std::uint32_t vertex = glsl.createVertexShader(kBoth);
  const std::uint32_t fragment = glsl.createFragmentShader(kBoth);
  EXPECT_NE(vertex, 0u);
  EXPECT_NE(fragment, 0u);
  // The same text gives two different names because each stage looks only in its own table.
  EXPECT_NE(vertex, fragment);
}

TEST_F(GlslManagerTest, CleanupDeletesOnlyWhatNobodyHoldsAndOnlyOnce) {
  Jy::GlslManager& glsl = context->glslManager();
  const std::uint32_t a = glsl.createVertexShader(kVertex);
  const std::uint32_t b = glsl.createVertexShader(kOtherVertex);
  const std::uint32_t c = glsl.createVertexShader(kBoth);
  // A second request for kVertex, so a is held twice, and b and c once each.
  glsl.createVertexShader(kVertex);
  // The first and the last entry drop to 0; the one between stays.
  glsl.deleteVertexShader(a);
  glsl.deleteVertexShader(a);
  glsl.deleteVertexShader(c);
  GlRecorder recorder;
  glsl.cleanup();
  // Only a and c, now at count 0, are deleted in GL; b keeps its entry.
  EXPECT_EQ(recorder.count("glDeleteShader"), 2);
  ASSERT_EQ(glsl.vertexShaders().count, 1);
  EXPECT_EQ(glsl.vertexShaders().items[0].name, b);
  EXPECT_FALSE(isShader(a));
  EXPECT_FALSE(isShader(c));
  EXPECT_TRUE(isShader(b));
  recorder.clear();
  glsl.cleanup();
  // Deleted entries are gone from the table, so a second sweep finds nothing.
  EXPECT_EQ(recorder.count("glDeleteShader"), 0);
  // A released source compiles anew.
  EXPECT_NE(glsl.createVertexShader(kVertex), 0u);
  EXPECT_EQ(glsl.vertexShaders().count, 2);
}

TEST_F(GlslManagerTest, ReleasesMakeNoGlCallAndProgramsGoInTheSweep) {
  Jy::GlslManager& glsl = context->glslManager();
  const std::uint32_t v = glsl.createVertexShader(kVertex);
  const std::uint32_t f = glsl.createFragmentShader(kFragment);
  const std::uint32_t p = glsl.createProgram(v, f);
  GlRecorder recorder;
  glsl.deleteProgram(p);
  glsl.deleteFragmentShader(f);
  glsl.deleteVertexShader(v);
  // The three releases only lower counts; no GL call is made until the sweep.
  EXPECT_TRUE(recorder.calls().empty());
  glsl.cleanup();
  EXPECT_EQ(recorder.count("glDeleteProgram"), 1);
  EXPECT_EQ(recorder.count("glDeleteShader"), 2);
  // The sweep removes the program as well as both shaders, with one GL delete each.
  EXPECT_EQ(glsl.programs().count, 0);
}

TEST_F(GlslManagerTest, ModelSourcesThatDoNotCompileOrLinkGiveZeroAndKeepNothing) {
  Jy::GlslManager& glsl = context->glslManager();
  EXPECT_EQ(glsl.createVertexShader("void main() { undeclared = 1; }\n"), 0u);
  // A failed compile returns 0 and adds no entry.
  EXPECT_EQ(glsl.vertexShaders().count, 0);
  // A varying the vertex stage does not write may link; one of a different
  // type never does.
  const std::uint32_t v =
      glsl.createVertexShader("varying vec2 v;\nvoid main() { v = vec2(0.0); gl_Position = vec4(0.0); }\n");
  const std::uint32_t f = glsl.createFragmentShader(
      "precision mediump float;\nvarying vec3 v;\nvoid main() { gl_FragColor = vec4(v, 1.0); }\n");
  ASSERT_NE(v, 0u);
  ASSERT_NE(f, 0u);
  // The vec2 and vec3 declarations of v do not match, so linking fails and no program entry is
  // kept.
  EXPECT_EQ(glsl.createProgram(v, f), 0u);
  EXPECT_EQ(glsl.programs().count, 0);
}

TEST_F(GlslManagerTest, ReleasingANameItDidNotMakeStops) {
  Jy::GlslManager& glsl = context->glslManager();
  // A name the manager never returned is a fatal error, caught by EXPECT_FATAL.
  EXPECT_FATAL(glsl.deleteVertexShader(12345));
  const std::uint32_t f = glsl.createFragmentShader(kFragment);
  // The stages' tables are apart.
  EXPECT_FATAL(glsl.deleteVertexShader(f));
  // A fragment shader's name is unknown to both the vertex and the program tables.
  EXPECT_FATAL(glsl.deleteProgram(f));
}

}  // namespace
