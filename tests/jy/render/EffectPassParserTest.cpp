/*
 * Tests the pass parser: the state statements in a pass, what the GL and Direct3D parse modes make
 * of them, and the shader entry points a pass names. inPass wraps a body in a one-pass technique,
 * TextCompile parses it, and the result is read from the first pass of the first technique.
 * Failures are checked by exact message, and parsePass is also called directly.
 */
#include <bit>
#include <string>

#include <gtest/gtest.h>

#include "jy/render/EffectMaterialCompiler.h"
#include "tests/jy/render/EffectTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using EffectTest::States;
using EffectTest::statesOf;
using EffectTest::TextCompile;
using EffectTest::textOf;
using Jy::EffectMaterialCompiler;

constexpr auto kGl = EffectMaterialCompiler::parseModeGl;
constexpr auto kD3d = EffectMaterialCompiler::parseModeDirect3d;

// Returns the IEEE-754 bit pattern of f as a signed value, for comparing float states bit for bit.
std::int32_t bits(float f) { return static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(f)); }

std::string inPass(const std::string& body, const std::string& after = "") {
  return "technique T { pass P { " + body + " } }" + after;
}

// The two modes turn the shared Jy statements into different states. In GL the alpha function and
// reference share one state: the low bits hold the function and the rest the reference's float
// bits, so Greater with 0.5 gives 0x3F000000 | 4. A statement that sets only one part keeps 0.5 or
// 4 for the other, and later alpha statements merge into that one entry. Direct3D scales the
// reference to a byte, so 0.5 gives 128. Repeated cull or depth statements each add an entry.
TEST(EffectPass, ReadsTheStatesOfEachVocabulary) {
  struct Case {
    EffectMaterialCompiler::ParseMode mode;
    std::string body;
    States states;
  };
  const Case cases[] = {
      {kGl, "JyBlend = blend;", {{4, 1}, {6, 0x03020303}}},
      {kGl, "JyBlend = add;", {{4, 1}, {6, 0x03020001}}},
      {kGl, "JyBlend = sub;", {{4, 1}, {6, 0x03020001}}},
      {kGl, "JyBlend = mul;", {{4, 1}, {6, 0x03060000}}},
      {kGl, "JyBlend = pblend;", {{4, 1}, {6, 0x00010303}}},
      {kGl, "JyBlend = padd;", {{4, 1}, {6, 0x00010001}}},
      {kGl, "JyBlend = none;", {{4, 0}}},
      {kGl, "BlendFunc = int2(SrcAlpha, OneMinusSrcAlpha);", {{6, 0x03020303}}},
      {kGl, "blendfunc = int2( zero,\n one) ;", {{6, 0x00000001}}},
      {kGl,
       "BlendFunc = int2(OneMinusConstantAlpha, ConstantColor);",
       {{6, static_cast<std::int32_t>(0x80048001u)}}},
      {kGl, "DepthFunc = LEqual;", {{7, 3}}},
      {kGl, "DEPTHFUNC = gequal ;", {{7, 6}}},
      {kGl, "AlphaFunc = float2(Greater, 0.5);", {{8, 0x3F000004}}},
      {kGl, "JyAlphaRef = 0.25;", {{8, 0x3E800004}}},
      {kGl, "JyAlphaFunc = Less;", {{8, 0x3F000001}}},
      {kGl,
       "JyAlphaFunc = Always; JyDepthTestEnable = true; JyAlphaRef = 0.75;",
       {{2, 1}, {8, bits(0.75f) | 7}}},
      {kGl,
       "CullFaceEnable = true; DepthTestEnable = FALSE; DepthMask = false; BlendEnable = true;",
       {{1, 1}, {2, 0}, {3, 0}, {4, 1}}},
      {kGl,
       "AlphaTestEnable = true; JyCullFaceEnable = false; JyDepthWriteEnable = true;",
       {{5, 1}, {1, 0}, {3, 1}}},
      {kGl, "JyCullFace = front; JyCullFace = back; JyCullFace = none;", {{1, 2}, {1, 1}, {1, 0}}},
      {kD3d, "JyCullFace = front;", {{4, 3}}},
      {kD3d, "AlphaFunc = Greater;", {{16, 5}}},
      {kD3d, "JyBlend = blend;", {{5, 1}, {7, 5}, {8, 6}, {9, 1}}},
      {kD3d, "JyBlend = sub;", {{5, 1}, {7, 5}, {8, 2}, {9, 5}}},
      {kD3d, "JyBlend = mul;", {{5, 1}, {7, 9}, {8, 1}, {9, 1}}},
      {kD3d, "JyBlend = none;", {{5, 0}}},
      {kD3d, "JyDepthTestEnable = true; JyDepthTestEnable = false;", {{2, 4}, {2, 8}}},
      {kD3d, "JyAlphaRef = 0.5; JyAlphaFunc = GreaterEqual;", {{15, 128}, {16, 7}}},
      {kD3d, "StencilMask = 0xFF; BlendFactor = -1; CcwStencilPass = Incr;", {{24, 255}, {6, -1}, {28, 7}}},
      // The last cull mode given moves to the front; the first entry takes its place.
      {kD3d, "ZEnable = true; ZWriteEnable = false; CullMode = Ccw;", {{4, 3}, {3, 0}, {1, 1}}},
      {kD3d, "CullMode = None; ZEnable = true; JyCullFaceEnable = true;", {{4, 2}, {1, 1}, {4, 1}}},
      {kD3d, "CullMode = <CullMode>;", {{4, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode == kGl ? "GL: " : "Direct3D: ") + c.body);
    TextCompile compiled(inPass(c.body), c.mode);
    ASSERT_TRUE(compiled.ok) << compiled.messages;
    EXPECT_EQ(statesOf(compiled.techniques[0].passes[0].states), c.states);
  }
}

// The same text gives different states in each mode, in the order of its statements. In Direct3D,
// JyCullFace = back and JyBlend = add each expand into their own states.
TEST(EffectPass, OneTextReadsInEitherVocabulary) {
  const std::string text = inPass("JyCullFace = back; JyBlend = add; JyDepthWriteEnable = false;");
  TextCompile gl(text, kGl);
  ASSERT_TRUE(gl.ok) << gl.messages;
  EXPECT_EQ(statesOf(gl.techniques[0].passes[0].states), (States{{1, 1}, {4, 1}, {6, 0x03020001}, {3, 0}}));
  TextCompile d3d(text, kD3d);
  ASSERT_TRUE(d3d.ok) << d3d.messages;
  EXPECT_EQ(statesOf(d3d.techniques[0].passes[0].states),
            (States{{4, 2}, {5, 1}, {7, 5}, {8, 2}, {9, 1}, {3, 0}}));
}

// Multiply blending changes 0x03060000 to 0x03060303 only when the exact text "t.rgb *= t.a;"
// appears after the pass, in a later comment or a shader function. Before the technique, or with
// two blanks after "*=", it does not count.
TEST(EffectPass, MultiplyBlendingFollowsThePremultipliedMarkerAnywhereAfterThePass) {
  struct Case {
    std::string text;
    std::int32_t blendFunc;
  };
  const Case cases[] = {
      {inPass("JyBlend = mul;"), 0x03060000},
      {inPass("JyBlend = mul;", "\ntechnique U { pass Q { } }\n// t.rgb *= t.a;"), 0x03060303},
      {inPass("JyBlend = mul; PixelShader = compile ps p;", "\nvoid p() { t.rgb *= t.a; }"), 0x03060303},
      {"// t.rgb *= t.a;\n" + inPass("JyBlend = mul;"), 0x03060000},
      {inPass("JyBlend = mul;", "t.rgb *=  t.a;"), 0x03060000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextCompile compiled(c.text, kGl);
    ASSERT_TRUE(compiled.ok) << compiled.messages;
    EXPECT_EQ(statesOf(compiled.techniques[0].passes[0].states), (States{{4, 1}, {6, c.blendFunc}}));
  }
}

// "compile" matches in any case, and the function name is taken with or without "()" and with a
// blank before ';'. NULL, in either case, clears both the function and the profile set earlier.
// Shader statements add no states.
TEST(EffectPass, NamesItsShaderEntryPoints) {
  TextCompile compiled(inPass("VertexShader = compile vs_2_0 mainVS();\n"
                              "pixelshader = COMPILE ps_2_0 mainPS ;"),
                       kGl);
  ASSERT_TRUE(compiled.ok) << compiled.messages;
  const Jy::EffectRecords::Pass& pass = compiled.techniques[0].passes[0];
  EXPECT_EQ(textOf(pass.name), "P");
  EXPECT_EQ(textOf(pass.vertexFunction), "mainVS");
  EXPECT_EQ(textOf(pass.vertexProfile), "vs_2_0");
  EXPECT_EQ(textOf(pass.pixelFunction), "mainPS");
  EXPECT_EQ(textOf(pass.pixelProfile), "ps_2_0");
  EXPECT_EQ(pass.states.count, 0);

  for (const char* cleared : {"VertexShader = NULL ;", "VertexShader = null;"}) {
    SCOPED_TRACE(cleared);
    TextCompile nulled(inPass(std::string("VertexShader = compile vs f(); ") + cleared), kD3d);
    ASSERT_TRUE(nulled.ok) << nulled.messages;
    EXPECT_TRUE(nulled.techniques[0].passes[0].vertexFunction.isNull());
    EXPECT_TRUE(nulled.techniques[0].passes[0].vertexProfile.isNull());
  }
}

// Value errors for DepthFunc, BlendFunc, AlphaFunc and their floats end in a blank line, while
// syntax errors end in one line feed. Values run up to the separator, so a blank before ',' or ')'
// becomes part of the quoted value and is refused. Each mode knows only its own state names, and
// messages spell a state as the text does.
TEST(EffectPass, ReportsBadStatements) {
  struct Case {
    EffectMaterialCompiler::ParseMode mode;
    std::string text;
    const char* messages;
  };
  const Case cases[] = {
      {kGl, inPass("DepthFunc = LessEqual;"), "t.fx: invalid DepthFunc 'LessEqual'\n\n"},
      {kGl, "technique T { pass P { DepthFunc =", "t.fx: DepthFunc expected\n\n"},
      {kGl, inPass("BlendFunc = int2(SrcAlpha , One);"), "t.fx: invalid BlendFunc 'SrcAlpha '\n\n"},
      {kGl, inPass("BlendFunc = int2(One, Two);"), "t.fx: invalid BlendFunc 'Two'\n\n"},
      {kGl, inPass("BlendFunc = float2(One, One);"), "t.fx: 'int2' expected\n"},
      {kGl, inPass("BlendFunc = int2 One, One);"), "t.fx: '(' expected\n"},
      {kGl, "technique T { pass P { BlendFunc = int2(One One) } }", "t.fx: ',' expected\n"},
      {kGl, "technique T { pass P { BlendFunc = int2(One, One } }", "t.fx: ')' expected\n"},
      {kGl, inPass("alphafunc = float2(Bigger, 0.5);"), "t.fx: invalid alphafunc 'Bigger'\n\n"},
      {kGl, inPass("AlphaFunc = float2(Greater, 0.5 );"), "t.fx: float expected instead of '0.5 '\n\n"},
      {kGl, inPass("AlphaFunc = float2(LessEqual, 0.5);"), "t.fx: invalid AlphaFunc 'LessEqual'\n\n"},
      {kGl, inPass("AlphaFunc = float2(Less, 0.5)"), "t.fx: ';' expected\n"},
      {kGl, inPass("ZEnable = true;"), "t.fx: unknown state 'ZEnable'\n"},
      {kD3d, inPass("BlendFunc = One;"), "t.fx: unknown state 'BlendFunc'\n"},
      {kD3d, inPass("DepthFunc = LEqual;"), "t.fx: unknown state 'DepthFunc'\n"},
      {kGl, inPass("JyBlend = over;"), "t.fx: unknown value 'over'\n"},
      {kGl, inPass("JyAlphaRef = quarter;"), "t.fx: <float> expected\n"},
      {kD3d, inPass("StencilRef = 0x100000000;"), "t.fx: <integer> expected\n"},
      // A byte-scaled float too large for any integer is no value.
      {kD3d, inPass("JyAlphaRef = 1e30;"), "t.fx: <float> expected\n"},
      {kD3d, inPass("JyAlphaRef = nan;"), "t.fx: <float> expected\n"},
      {kGl, inPass("JyBlend blend;"), "t.fx: '=' expected\n"},
      {kGl, inPass("JyBlend=blend;"), "t.fx: '=' expected\n"},
      {kGl, inPass("CullFaceEnable = true"), "t.fx: ';' expected\n"},
      {kGl, inPass("VertexShader = run;"), "t.fx: 'compile' or 'NULL' expected\n"},
      {kGl, inPass("VertexShader = compile;"), "t.fx: 'compile' or 'NULL' expected\n"},
      {kGl, "technique T { pass P { VertexShader = compile", "t.fx: <profile> expected\n"},
      {kGl, "technique T { pass P { VertexShader = compile vs", "t.fx: <functionname> expected\n"},
      {kGl, "technique T { pass P {", "t.fx: <state> expected\n"},
      {kGl, "technique T { pass P{ } }", "t.fx: '{' expected\n"},
      {kGl, "technique T { pass", "t.fx: pass name expected\n"},
      {kGl, "technique T { pass P { } ; }", "t.fx: pass or '}' expected\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextCompile compiled(c.text, c.mode);
    EXPECT_FALSE(compiled.ok);
    EXPECT_EQ(compiled.messages, c.messages);
  }
}

// parsePass reads from just after the "pass" keyword. When a statement fails, the name and shader
// entry points read so far remain, but states already read, here the blend, are dropped. Without a
// file name the message begins with ':'.
TEST(EffectPass, AFailedPassKeepsItsNameAndShadersButNoStates) {
  Jy::EffectRecords::Pass pass;
  Jy::TextFileMessages messages;
  Jy::ConstString text(" P { VertexShader = compile vs v; JyBlend = blend; Bogus = 1; }");
  EXPECT_FALSE(EffectMaterialCompiler::parsePass(kGl, text, pass, messages));
  EXPECT_EQ(textOf(pass.name), "P");
  EXPECT_EQ(textOf(pass.vertexFunction), "v");
  EXPECT_EQ(pass.states.count, 0);
  EXPECT_EQ(textOf(messages.messages), ": unknown state 'Bogus'\n");
}

// Any mode value outside the two known ones stops through the fatal path, as parse does.
TEST(EffectPass, StopsOnAnUnknownParseMode) {
  Jy::EffectRecords::Pass pass;
  Jy::TextFileMessages messages;
  Jy::ConstString text(" P { }");
  EXPECT_FATAL(EffectMaterialCompiler::parsePass(static_cast<EffectMaterialCompiler::ParseMode>(-1), text,
                                                 pass, messages));
}

}  // namespace
