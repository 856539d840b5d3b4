/*
 * Tests the effect material compiler at two levels. The first is the text parser, run through
 * TextCompile in one parse mode, which reads sampler declarations and technique blocks into
 * records. The second is the eparse/parse front end, which runs the platform preprocessor, splits
 * off a header and keeps one parser node per source key. Failing inputs are checked against their
 * exact messages, which give the file name and, past line zero, a line number. The last test uses
 * the global compiler and its hooks, so it shares state with the rest of the process.
 */
#include "jy/render/EffectMaterialCompiler.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "jy/core/System.h"
#include "tests/jy/render/EffectTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using EffectTest::States;
using EffectTest::statesOf;
using EffectTest::TextCompile;
using EffectTest::textOf;
using Jy::EffectMaterialCompiler;

constexpr auto kGl = EffectMaterialCompiler::parseModeGl;
// Added to sampler-only texts because a text without any technique fails with "no techniques
// found".
const std::string kTechnique = "\ntechnique T { pass P { } }";

// Each case is one declaration whose name and statesOf pairs must match; the pairs are empty when
// there is no sampler_state block or the block is empty. Float states keep the IEEE-754 bits of
// the value, so -0.5 becomes 0xBF000000. Integers may be hex or octal, so 0x8 and 010 both give 8,
// and any 32-bit pattern is accepted. State names and values match in any case, and Texture
// entries add no state.
TEST(EffectMaterialCompiler, ReadsSamplerDeclarations) {
  struct Case {
    std::string text;
    const char* name;
    States states;
  };
  const Case cases[] = {
      {"sampler2D s: register(s0) = sampler_state { AddressU = Wrap; }", "s", {{1, 1}}},
      {"sampler2D tex;", "tex", {}},
      {"uniform sampler2D tex ;", "tex", {}},
      {"samplercube env = sampler_state { }", "env", {}},
      {"sampler s = sampler_state { MipMapLodBias = -0.5; }",
       "s",
       {{7, static_cast<std::int32_t>(0xBF000000u)}}},
      {"sampler s = sampler_state { MaxAnisotropy = 0x8; MaxMipLevel = 010; }", "s", {{9, 8}, {8, 8}}},
      {"sampler s = sampler_state { addressu = WRAP ; MINFILTER =linear; }", "s", {{1, 1}, {5, 3}}},
      {"sampler s = sampler_state { Texture = <t>; MagFilter = Anisotropic; texture = t ; }", "s", {{4, 4}}},
      {"sampler3D s = sampler_state {\nAddressW = MirrorOnceBorder;\n};", "s", {{3, 8}}},
      // Integer states hold any 32-bit pattern.
      {"sampler s = sampler_state { MaxMipLevel = 0xFFFFFFFF; MaxAnisotropy = -2147483648; }",
       "s",
       {{8, -1}, {9, INT32_MIN}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextCompile compiled(c.text + kTechnique, kGl);
    ASSERT_TRUE(compiled.ok) << compiled.messages;
    ASSERT_EQ(compiled.samplers.count, 1);
    EXPECT_EQ(textOf(compiled.samplers[0].name), c.name);
    EXPECT_EQ(statesOf(compiled.samplers[0].states), c.states);
  }
}

// A repeated name keeps the record of its first declaration. The later "a" with Mirror is dropped,
// and "b" keeps its Clamp state even though its second declaration has none.
TEST(EffectMaterialCompiler, KeepsTheFirstDeclarationOfASamplerName) {
  TextCompile compiled(
      "sampler2D a;\nsampler2D b = sampler_state { AddressU = Clamp; }\n"
      "sampler2D a = sampler_state { AddressU = Mirror; }\nsampler2D b;" +
          kTechnique,
      kGl);
  ASSERT_TRUE(compiled.ok) << compiled.messages;
  ASSERT_EQ(compiled.samplers.count, 2);
  EXPECT_EQ(textOf(compiled.samplers[0].name), "a");
  EXPECT_TRUE(statesOf(compiled.samplers[0].states).empty());
  EXPECT_EQ(textOf(compiled.samplers[1].name), "b");
  EXPECT_EQ(statesOf(compiled.samplers[1].states), (States{{1, 3}}));
}

// Each text fails alone, with no technique added, so the message names the first error met. Blanks
// separate tokens: the colon before register must touch the name, "sampler_state{" and
// "AddressU=Wrap" are refused, and the quoted token runs up to the next blank.
TEST(EffectMaterialCompiler, ReportsBadDeclarations) {
  struct Case {
    std::string text;
    const char* messages;
  };
  const Case cases[] = {
      {"sampler2D s : register(s0) = sampler_state { }", "t.fx: '=' expected, got ':'\n"},
      {"sampler2D s reg(s0) = sampler_state { }", "t.fx: '=' expected, got 'reg(s0)'\n"},
      {"sampler2D s: somewhere(s0) = x", "t.fx: '=' expected, got 'somewhere(s0)'\n"},
      {"sampler2D s", "t.fx: '=' expected, got ''\n"},
      {"sampler2D", "t.fx: sampler name expected\n"},
      {"sampler2D s = state_sampler { }", "t.fx: sampler_state expected\n"},
      {"sampler2D s = sampler_state{ }", "t.fx: sampler_state expected\n"},
      {"sampler2D s = sampler_state (", "t.fx: '{' expected\n"},
      {"sampler2D s = sampler_state {", "t.fx: <state> expected\n"},
      {"sampler2D s = sampler_state { AddressU=Wrap; }", "t.fx: '=' expected\n"},
      {"sampler2D s = sampler_state { AddressU = Wrap }", "t.fx: ';' expected\n"},
      {"sampler2D s = sampler_state { Texture = }", "t.fx: ';' expected\n"},
      {"sampler2D s = sampler_state { Texture =", "t.fx: texture expected\n"},
      {"sampler2D s = sampler_state { Colour = Red; }", "t.fx: unknown state 'Colour'\n"},
      {"sampler2D s = sampler_state { AddressU = Sideways; }", "t.fx: unknown value 'Sideways'\n"},
      {"sampler2D s = sampler_state { AddressU =", "t.fx: <value> expected\n"},
      {"sampler2D s = sampler_state { MaxMipLevel = 1.5; }", "t.fx: <integer> expected\n"},
      {"sampler2D s = sampler_state { MipMapLodBias = half; }", "t.fx: <float> expected\n"},
      // Integers beyond 32 bits are refused, not wrapped.
      {"sampler2D s = sampler_state { MaxMipLevel = 4294967296; }", "t.fx: <integer> expected\n"},
      {"sampler2D s = sampler_state { MaxMipLevel = -2147483649; }", "t.fx: <integer> expected\n"},
      {"sampler2D s = sampler_state { MaxAnisotropy = 0x1FFFFFFFFFFFFFFFF; }", "t.fx: <integer> expected\n"},
      // The line counter counts the line feeds passed.
      {"sampler2D a;\n\nsampler s = x;", "t.fx:2: sampler_state expected\n"},
      {"#line 20 \"b.fx\"\nsampler s = x;", "b.fx:20: sampler_state expected\n"},
      {"#line 7\r\n\nsampler s = x;", ":8: sampler_state expected\n"},
      {"#line \nsampler s = x;", "t.fx: parameter expected\n"},
      {"#line\nsampler s = x;", "t.fx:1: sampler_state expected\n"},
      {"#line \"b.fx\"\n", "t.fx: parameter expected\n"},
      {"#line 99999999999 \"b.fx\"\n", "t.fx: parameter expected\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextCompile compiled(c.text, kGl);
    EXPECT_FALSE(compiled.ok);
    EXPECT_EQ(compiled.messages, c.messages);
  }
}

// Technique keywords match in any case, and annotations between '<' and '>' are skipped across
// lines. A ';' after a technique is allowed, and shader code before the first technique is passed
// over. Every level-table entry of a technique holds that technique's own index, and repeated
// technique names are all kept.
TEST(EffectMaterialCompiler, ReadsTechniquesWithAnnotationsAndLevelTables) {
  TextCompile compiled(
      "float4 main() { return 1; }\n"
      "TECHNIQUE first < string note = \"a\";\n int x = 1; > { pass p0 { } pass p1 { } };\n"
      "technique second { pass\tonly { } }\n"
      "technique first { password { } }\n",
      kGl);
  ASSERT_TRUE(compiled.ok) << compiled.messages;
  ASSERT_EQ(compiled.techniques.count, 3);
  const char* const names[] = {"first", "second", "first"};
  for (std::int32_t i = 0; i < 3; ++i) {
    const Jy::EffectRecords::Technique& technique = compiled.techniques[i];
    EXPECT_EQ(textOf(technique.name), names[i]);
    EXPECT_EQ(technique.flags, 0u);
    for (const std::uint8_t level : technique.lod) EXPECT_EQ(level, i);
  }
  ASSERT_EQ(compiled.techniques[0].passes.count, 2);
  EXPECT_EQ(textOf(compiled.techniques[0].passes[1].name), "p1");
  EXPECT_EQ(textOf(compiled.techniques[1].passes[0].name), "only");
  // The four characters "pass" need no word boundary.
  EXPECT_EQ(textOf(compiled.techniques[2].passes[0].name), "word");
}

// Inside a technique "pass" must be lowercase, unlike "technique". An opening brace needs a blank
// after it, and a technique needs at least one pass. An unclosed annotation reports the line where
// reading stopped.
TEST(EffectMaterialCompiler, ReportsBadTechniques) {
  struct Case {
    std::string text;
    const char* messages;
  };
  const Case cases[] = {
      {"technique T { Pass P { } }", "t.fx: pass or '}' expected\n"},
      {"technique T { pass P { } ; }", "t.fx: pass or '}' expected\n"},
      {"technique T { pass P { }", "t.fx: pass or '}' expected\n"},
      {"technique T { }", "t.fx: no passes found\n"},
      {"technique T {}", "t.fx: '{' expected\n"},
      {"technique T pass P { }", "t.fx: '{' expected\n"},
      {"technique", "t.fx: technique name expected\n"},
      {"technique T <\n\n { pass P { } }", "t.fx:2: annotation parse error\n"},
      {"technique T <\n\n> x", "t.fx:2: '{' expected\n"},
      {"sampler2D s;", "t.fx: no techniques found\n"},
      {"", "t.fx: no techniques found\n"},
      // A shader function taking a sampler reads as a declaration.
      {"float4 f(in sampler2D s) { }\ntechnique T { pass P { } }", "t.fx: '=' expected, got '{'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextCompile compiled(c.text, kGl);
    EXPECT_FALSE(compiled.ok);
    EXPECT_EQ(compiled.messages, c.messages);
  }
}

// Level entries are bytes, so indices 0 to 255 fit. A 257th technique is refused, and the error
// names its zero-based line, 256.
TEST(EffectMaterialCompiler, RefusesMoreTechniquesThanALevelByteCanName) {
  std::string text;
  for (std::int32_t i = 0; i < 256; ++i) text += "technique T { pass P { } }\n";
  TextCompile most(text, kGl);
  ASSERT_TRUE(most.ok) << most.messages;
  EXPECT_EQ(most.techniques[255].lod[15], 255);
  TextCompile beyond(text + "technique T { pass P { } }\n", kGl);
  EXPECT_FALSE(beyond.ok);
  EXPECT_EQ(beyond.messages, "t.fx:256: too many techniques\n");
}

// An unknown mode stops through the fatal path instead of returning an error.
TEST(EffectMaterialCompiler, StopsOnAnUnknownParseMode) {
  Jy::DynamicArray<Jy::EffectRecords::Sampler> samplers;
  Jy::DynamicArray<Jy::EffectRecords::Technique> techniques;
  Jy::TextFileMessages messages;
  EXPECT_FATAL(EffectMaterialCompiler::parse(static_cast<EffectMaterialCompiler::ParseMode>(2), "", samplers,
                                             techniques, messages));
}

// ---------------------------------------------------------------- cached form

struct Cached {
  bool ok = false;
  std::string messages;
  Jy::ConstString header;
  Jy::StaticArray<Jy::EffectRecords::Sampler> samplers;
  Jy::StaticArray<Jy::EffectRecords::Technique> techniques;

  // Runs eparse under the name m.fx. It keeps the outputs, which on success point into the
  // compiler's cache, and joins the collected messages into one string.
  Cached(EffectMaterialCompiler& compiler, const std::string& source) {
    Jy::TextFileMessages collected;
    ok = compiler.eparse(Jy::ConstString(source.data(), static_cast<std::int32_t>(source.size())), "m.fx",
                         header, samplers, techniques, collected);
    messages = textOf(collected.messages);
  }
};

// The opening comment already holds "technique", so the header ends there. JY_PS3 wraps a
// technique that the test below expects to be dropped.
const char* const kEffect =
    "// techniques follow the shader code\n"
    "uniform sampler2D diffuse;\n"
    "#ifdef JY_GLSL\n"
    "varying vec2 uv;\n"
    "#else\n"
    "float2 uv : TEXCOORD0;\n"
    "#endif\n"
    "#ifdef JY_PS3\n"
    "technique ps3only { pass p { } }\n"
    "#endif\n"
    "#ifndef JY_OPENGL_ES\n"
    "sampler2D desktop;\n"
    "#endif\n"
    "technique main { pass p { JyBlend = blend; } }\n";

TEST(EffectMaterialCompiler, CompilesThroughThePreprocessorForThisPlatform) {
  EffectMaterialCompiler compiler;
  Cached compiled(compiler, kEffect);
  ASSERT_TRUE(compiled.ok) << compiled.messages;
  // The header ends at the first "technique" characters, inside a word and a
  // comment as well.
  EXPECT_EQ(textOf(compiled.header), "// ");
  ASSERT_EQ(compiled.samplers.count, 1);
  EXPECT_EQ(textOf(compiled.samplers[0].name), "diffuse");
  ASSERT_EQ(compiled.techniques.count, 1);
  EXPECT_EQ(textOf(compiled.techniques[0].name), "main");
  // These pairs match the GL vocabulary's output for JyBlend = blend.
  EXPECT_EQ(statesOf(compiled.techniques[0].passes[0].states), (States{{4, 1}, {6, 0x03020303}}));

  // Only lowercase "technique" ends the header, so here the whole text is the header. The
  // technique is still parsed, because the parser takes the keyword in any case.
  Cached withoutTechniqueWord(compiler, "uniform sampler2D t;\nTechnique T { pass P { } }\n");
  ASSERT_TRUE(withoutTechniqueWord.ok) << withoutTechniqueWord.messages;
  EXPECT_EQ(textOf(withoutTechniqueWord.header), "uniform sampler2D t;\nTechnique T { pass P { } }\n");
}

// Each table entry gets its own #ifdef block. The header covers everything before "technique", so
// it must list yes_ or no_ for every macro in table order, matching each macro's defined flag.
TEST(EffectMaterialCompiler, DecidesThePlatformMacrosInOrder) {
  std::string source;
  std::string expected;
  for (const EffectMaterialCompiler::PlatformMacro& macro : EffectMaterialCompiler::kPlatformMacros) {
    source += std::string("#ifdef ") + macro.name + "\nyes_" + macro.name + "\n#else\nno_" + macro.name +
              "\n#endif\n";
    expected += std::string(macro.defined ? "yes_" : "no_") + macro.name + "\n";
  }
  EffectMaterialCompiler compiler;
  Cached compiled(compiler, source + "technique T { pass P { } }");
  ASSERT_TRUE(compiled.ok) << compiled.messages;
  EXPECT_EQ(textOf(compiled.header), expected);
  EXPECT_STREQ(EffectMaterialCompiler::kPlatformMacros[3].name, "JY_OPENGL_ES");
  EXPECT_STREQ(EffectMaterialCompiler::kPlatformMacros[12].name, "__XBOX_ONE");
}

// A second compile of the same text adds no node and returns the same header, sampler and
// technique storage.
TEST(EffectMaterialCompiler, ASecondCompileOfOneTextReturnsTheCachedArrays) {
  EffectMaterialCompiler compiler;
  Cached first(compiler, kEffect);
  ASSERT_TRUE(first.ok);
  Cached second(compiler, kEffect);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(compiler.parserNodes.count, 1);
  EXPECT_EQ(second.header.data, first.header.data);
  EXPECT_EQ(second.samplers.items, first.samplers.items);
  EXPECT_EQ(second.techniques.items, first.techniques.items);

  // Entries are matched by key alone: an entry under a text's key answers for
  // that text without any parse.
  const std::string forgedText = "technique never parsed";
  // A node added by hand under an unparsed text's key is returned as is, with its header and no
  // techniques, because lookup compares keys and never the text.
  EffectMaterialCompiler::ParserNode& forged = compiler.parserNodes.add();
  forged.key =
      Jy::SourceKey::of(Jy::PureString(forgedText.data(), static_cast<std::int32_t>(forgedText.size())));
  forged.header = Jy::PureString("forged");
  Cached answered(compiler, forgedText);
  ASSERT_TRUE(answered.ok);
  EXPECT_EQ(textOf(answered.header), "forged");
  EXPECT_EQ(answered.techniques.count, 0);

  // One trailing blank gives a new key and a third node.
  Cached other(compiler, std::string(kEffect) + " ");
  ASSERT_TRUE(other.ok);
  EXPECT_EQ(compiler.parserNodes.count, 3);

  compiler.destroy();
  EXPECT_EQ(compiler.parserNodes.count, 0);
  Cached again(compiler, kEffect);
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(compiler.parserNodes.count, 1);
}

// Preprocessor errors count lines from one, so "#if" on the second line reports 2. Parser errors
// count from zero, so the technique on the third line reports 2. A failed compile leaves no node.
TEST(EffectMaterialCompiler, ReportsFailuresWithFileAndLineAndCachesNothing) {
  struct Case {
    const char* source;
    const char* messages;
  };
  const Case cases[] = {
      {"x\n#if\ntechnique T { pass P { } }", "m.fx:2: parameter expected\n"},
      {"#ifdef JY_PS3\na\n#elif B\nb\n#endif\ntechnique T { pass P { } }",
       "m.fx:1: cannot decide an \"#elif\" after a resolved \"#ifdef\" or \"#ifndef\"\n"},
      {"a\n\ntechnique T { pass P { Bogus = 1; } }", "m.fx:2: unknown state 'Bogus'\n"},
      {"sampler2D s;", "m.fx: no techniques found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EffectMaterialCompiler compiler;
    Cached compiled(compiler, c.source);
    EXPECT_FALSE(compiled.ok);
    EXPECT_EQ(compiled.messages, c.messages);
    EXPECT_EQ(compiler.parserNodes.count, 0);

    // The form for built-in text stops instead, naming what went wrong.
    Jy::ConstString header;
    Jy::StaticArray<Jy::EffectRecords::Sampler> samplers;
    Jy::StaticArray<Jy::EffectRecords::Technique> techniques;
    try {
      // Within this scope the guard turns the fatal stop into a FatalStopped exception, so its
      // reason can be checked for the same message eparse gave.
      JyTest::ScopedFatalThrow guard;
      compiler.parse(c.source, "m.fx", header, samplers, techniques);
      ADD_FAILURE() << "no fatal stop";
    } catch (const JyTest::FatalStopped& stop) {
      EXPECT_NE(stop.reason.find(c.messages), std::string::npos) << stop.reason;
    }
  }
}

// The global compiler must be registered at priority 200 for both start and exit, with itself as
// the argument. The lambda returns -1 when no matching hook is found. Calling the shutdown wrapper
// by hand empties the cache that a parse filled.
TEST(EffectMaterialCompiler, TheGlobalRegistersItsStartAndExitHooks) {
  const auto registered = [](const Jy::SystemHookList& hooks, void (*function)(void*)) {
    for (std::int32_t i = 0; i < hooks.count; ++i) {
      const Jy::SystemHook& hook = hooks[i];
      if (hook.function == function && hook.argument == &Jy::effectMaterialCompiler) return hook.priority;
    }
    return -1;
  };
  EXPECT_EQ(registered(Jy::atStartHooks, &Jy::wrapper_initialize<EffectMaterialCompiler>), 200);
  EXPECT_EQ(registered(Jy::atExitHooks, &Jy::wrapper_shutdown<EffectMaterialCompiler>), 200);

  Jy::ConstString header;
  Jy::StaticArray<Jy::EffectRecords::Sampler> samplers;
  Jy::StaticArray<Jy::EffectRecords::Technique> techniques;
  Jy::effectMaterialCompiler.parse(kEffect, "", header, samplers, techniques);
  EXPECT_GE(Jy::effectMaterialCompiler.parserNodes.count, 1);
  Jy::wrapper_shutdown<EffectMaterialCompiler>(&Jy::effectMaterialCompiler);
  EXPECT_EQ(Jy::effectMaterialCompiler.parserNodes.count, 0);
}

}  // namespace
