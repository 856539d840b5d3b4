#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/render/EffectRecords.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::EffectRecords;

std::string filtered(const std::string& code, const char* section, bool keepUnsectioned = false) {
  Jy::String out;
  EffectRecords::getFilteredShaderCode(Jy::PureString(code.data(), static_cast<std::int32_t>(code.size())),
                                        section, keepUnsectioned, out);
  return std::string(out.data != nullptr ? out.data : "", static_cast<std::size_t>(out.length));
}

// Restores the flag whatever a test does with it.
struct HackFlag {
  explicit HackFlag(bool on) : saved(EffectRecords::siOS8HackEnabled) {
    EffectRecords::siOS8HackEnabled = on;
  }
  ~HackFlag() { EffectRecords::siOS8HackEnabled = saved; }
  bool saved;
};

TEST(ShaderCodeFilter, SectionsPickTheirLinesBesideTheUnsectionedOnes) {
  HackFlag off(false);
  struct Case {
    const char* code;
    const char* section;
    bool keepUnsectioned;
    const char* expected;
  };
  const Case cases[] = {
      {"A\n// JYBEGIN vs\nB\n// JYEND\n// JYBEGIN ps\nC\n// JYEND\nD\n", "vs", false, "A\nB\nD\n"},
      {"A\n// JYBEGIN vs\nB\n// JYEND\n// JYBEGIN ps\nC\n// JYEND\nD\n", "ps", false, "A\nC\nD\n"},
      // CR LF endings, a last line without its end, empty and #line lines.
      {"A\r\n\r\n#line 4 \"x\"\n// JYBEGIN vs\r\nB\r\n// JYEND\r\nD", "vs", false, "A\nB\nD\n"},
      // Blanks around the name do not belong to it.
      {"// JYBEGIN  \t vs  \t\nB\n// JYEND\n", "vs", false, "B\n"},
      {"// JYBEGIN vsx\nB\n// JYEND\n", "vs", false, ""},
      // A marker without a name opens the section with the empty name.
      {"A\n// JYBEGIN \nB\n// JYEND\n", "vs", false, "A\n"},
      {"A\n// JYBEGIN \nB\n// JYEND\n", "", false, "A\nB\n"},
      // Too short to be a marker: code.
      {"// JYBEGIN\n// JYEN\n", "", false, "// JYBEGIN\n// JYEN\n"},
      // Unsectioned lines kept apart: they form the section with no name.
      {"A\n// JYBEGIN vs\nB\n// JYEND\n", "vs", true, "B\n"},
      {"A\n// JYBEGIN vs\nB\n// JYEND\n", "", true, "A\n"},
      {"", "vs", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(filtered(c.code, c.section, c.keepUnsectioned), c.expected) << c.code;
}

TEST(ShaderCodeFilter, LinesHaveNoLengthLimit) {
  HackFlag off(false);
  const std::string longLine(100000, 'x');
  EXPECT_EQ(filtered("// JYBEGIN vs\n" + longLine + "\n// JYEND\n", "vs"), longLine + "\n");
}

TEST(ShaderCodeFilter, ConstructorRulesRewriteOnlyWhileTheFlagIsSet) {
  struct Case {
    const char* line;
    const char* rewritten;
  };
  const Case cases[] = {
      {"o=color4_t(o_color * 2.0);", "o=color4_t(o_color * 2.0);"},  // the rules need " = "
      {"  x = color4_t(o_color * 2.0);", "  x = vec4(o_color * 2.0);"},
      // Rule 43 comes before 58 and 59 and takes the text from them.
      {"  x = color4_t(o_pcolor*t);", "  x = vec4(o_pcolor*t);"},
      // Rule 15 loses the space before its "=".
      {"  x = color3_t(1, 1, 1);", "  x= vec3(1, 1, 1);"},
      // One sweep rewrites one occurrence per rule; sweeps repeat.
      {"  x = color4_t(a) + mul(pos4_t(p)) + mul(pos4_t(q));",
       "  x = vec4(a) + mul(vec4(p)) + mul(vec4(q));"},
      {"lowp ivec4 vm_indices = lowp ivec4(jointIndices);", "ivec4 vm_indices = ivec4(jointIndices);"},
      {"  y = tex_t(sin(a)) * tex_t(cos(a));", "  y = float(sin(a)) * float(cos(a));"},
  };
  for (const Case& c : cases) {
    const std::string code = std::string(c.line) + "\n";
    {
      HackFlag on(true);
      EXPECT_EQ(filtered(code, ""), std::string(c.rewritten) + "\n") << c.line;
    }
    HackFlag off(false);
    EXPECT_EQ(filtered(code, ""), code);
  }
}

Jy::StaticArray<const unsigned char> view(const std::vector<unsigned char>& bytes) {
  return Jy::StaticArray<const unsigned char>(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

TEST(ProgramPool, EqualBlocksShareANodeWhichIsReusedOnceFree) {
  const std::int32_t before = EffectRecords::poolNodeCount();
  const std::vector<unsigned char> a = {1, 2, 3, 250};
  const std::vector<unsigned char> b = {1, 2, 3};
  const std::vector<unsigned char> c = {9};

  const auto first = EffectRecords::addToPool(view(a));
  const auto second = EffectRecords::addToPool(view(std::vector<unsigned char>(a)));
  EXPECT_EQ(first.items, second.items);
  EXPECT_NE(first.items, a.data());  // the pool's own copy
  EXPECT_EQ(EffectRecords::poolNodeCount(), before + 1);
  EXPECT_EQ(EffectRecords::poolRefCount(before), 2);
  const auto other = EffectRecords::addToPool(view(b));
  EXPECT_NE(other.items, first.items);
  EXPECT_EQ(EffectRecords::poolNodeCount(), before + 2);

  EffectRecords::removeFromPool(first);
  EXPECT_EQ(EffectRecords::poolRefCount(before), 1);
  EffectRecords::removeFromPool(view(a));
  EXPECT_EQ(EffectRecords::poolRefCount(before), 0);
  // The freed node takes the next new block.
  const auto reused = EffectRecords::addToPool(view(c));
  EXPECT_EQ(EffectRecords::poolNodeCount(), before + 2);
  EXPECT_EQ(EffectRecords::poolRefCount(before), 1);
  EXPECT_EQ(reused.count, 1);

  // Empty blocks never touch the pool.
  EXPECT_EQ(EffectRecords::addToPool({}).count, 0);
  EffectRecords::removeFromPool({});
  EXPECT_EQ(EffectRecords::poolNodeCount(), before + 2);
  // A freed block is no longer there to release.
  EXPECT_FATAL(EffectRecords::removeFromPool(view(a)));

  EffectRecords::removeFromPool(reused);
  EffectRecords::removeFromPool(other);
}

}  // namespace
