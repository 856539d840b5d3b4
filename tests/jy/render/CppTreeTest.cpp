/*
 * Exercises CppTree, which parses preprocessor-style source into a tree of text, comment, string
 * and conditional-block nodes and prints it back. Each test parses through parseOk or parseErrors,
 * which set the file name "f" that error messages quote. Results are checked by printing the tree
 * or by listing one node's direct children with childrenOf. Transformations such as
 * resolve_asDefUndef, convertCommentsToSpace and removeContent are mostly followed by simplify
 * before printing, because the expected text assumes merged runs and no leftover empty nodes.
 */
#include "jy/render/CppTree.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Jy::CppTree;

std::string print(const CppTree& tree) {
  Jy::String text;
  tree.get(text);
  // Builds the std::string from pointer and length rather than a terminator, so the comparison
  // sees exactly the printed bytes.
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

std::string messagesOf(const Jy::TextFileMessages& messages) {
  // The messages buffer may have no storage when nothing was reported, and constructing a
  // std::string from a null pointer is undefined, so that case yields an empty string.
  return messages.messages.data != nullptr ? std::string(messages.messages.data, messages.messages.length)
                                           : "";
}

// Parses into the tree with messages for the file "f"; fails the test on a
// parse error.
void parseOk(CppTree& tree, const std::string& source) {
  Jy::TextFileMessages messages;
  messages.fileName = "f";
  // Being an ASSERT inside a helper, a failure ends only this helper; the calling test goes on and
  // inspects whatever tree the parse left.
  ASSERT_TRUE(tree.parse(Jy::ConstString(source.data(), static_cast<std::int32_t>(source.size())), messages))
      << messagesOf(messages);
}

// What parsing reports, or "" when it succeeds.
std::string parseErrors(const std::string& source) {
  CppTree tree;
  Jy::TextFileMessages messages;
  messages.fileName = "f";
  const bool ok =
      tree.parse(Jy::ConstString(source.data(), static_cast<std::int32_t>(source.size())), messages);
  // Checks that parse returns true exactly when it wrote no message, so the tests below can
  // compare the message text alone.
  EXPECT_EQ(ok, messages.messages.length == 0) << source;
  return messagesOf(messages);
}

struct Child {
  CppTree::Type type;
  std::string data;
  // EXPECT_EQ on vectors of Child needs this equality; the node type and the copied text must both
  // match.
  bool operator==(const Child& other) const { return type == other.type && data == other.data; }
};

std::vector<Child> childrenOf(const CppTree& node) {
  std::vector<Child> children;
  // Walks only the direct children through firstChild and next, so a nested block shows up as one
  // entry of its own type.
  for (const CppTree* child = node.firstChild; child != nullptr; child = child->next) {
    const Jy::PureString text = child->text();
    children.push_back({child->type, std::string(text.data, static_cast<std::size_t>(text.length))});
  }
  return children;
}

TEST(CppTree, PrintsAParsedSourceBackExceptDirectiveLineEnds) {
  struct Case {
    const char* source;
    const char* printed;  // null: the source itself
  };
  // Only the line ending of a directive is normalised. In the third case "#ifdef A\r\n" prints
  // with "\n" while the text line "x\r\n" keeps its carriage return. Lines such as "# define X",
  // "#defineX" and "#if(A)" print unchanged.
  const Case cases[] = {
      {"a /* b\nc */ d // e\n", nullptr},
      {"  #define X 1 // c\r\n", "  #define X 1 // c\n"},
      {"#ifdef A\r\nx\r\n#else\r\ny\r\n#endif\r\n", "#ifdef A\nx\r\n#else\ny\r\n#endif\n"},
      {"#if A\nx\n#elif B\ny\n#endif", "#if A\nx\n#elif B\ny\n#endif\n"},
      {"#include \"a.h\"\n# define X\n#defineX\n#if(A)\n#Define Y\n", nullptr},
      {"s = \"// not /* a comment\"; /* c */\n", nullptr},
      {"a\"\\\"b // c\n", nullptr},
      {"#line 5 \"f.fx\"\r\nx", nullptr},
      {"#define X /* a\nb */ y\n", nullptr},
      {"/* c */ #define X\tY\n", nullptr},
      {"#pragma once\n#undef X\n#warning w\n#error e\n", nullptr},
      {"\"open string\nstill # in it\" done\n", nullptr},
      // A directive within a directive line shares that line's end.
      {"#define #pragma X\n#undef #define Y\r\n", "#define #pragma X\n#undef #define Y\n"},
      {"no line end", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    CppTree tree;
    parseOk(tree, c.source);
    // A case without a printed form must print back byte for byte.
    EXPECT_EQ(print(tree), c.printed != nullptr ? c.printed : c.source);
  }
}

TEST(CppTree, SplitsTextCommentsAndStrings) {
  CppTree tree;
  parseOk(tree, "a /* b\nc */ d // e\n");
  EXPECT_EQ(tree.type, CppTree::Sequence);
  EXPECT_EQ(childrenOf(tree), (std::vector<Child>{{CppTree::Text, "a "},
                                                  {CppTree::Comment, "/* b\nc */"},
                                                  {CppTree::Text, " d "},
                                                  {CppTree::Comment, "// e\n"}}));

  // A backslash escapes nothing: the string ends at the second quote.
  CppTree quoted;
  parseOk(quoted, "a\"\\\"b // c\n");
  EXPECT_EQ(childrenOf(quoted),
            (std::vector<Child>{{CppTree::Text, "a\"\\\"b "}, {CppTree::Comment, "// c\n"}}));

  // Lines that are no directive stay one text run.
  CppTree plain;
  parseOk(plain, "#include \"a.h\"\n# define X\n#defineX\n#if(A)\n");
  // When nothing splits the source, the whole tree is a single Text node rather than a Sequence.
  EXPECT_EQ(plain.type, CppTree::Text);
}

TEST(CppTree, BuildsConditionalBlocksAsConditionBranchAndMarkers) {
  CppTree tree;
  parseOk(tree, "#ifdef A\nx\n#elif B\ny\n#else\nz\n#endif // e\n");
  ASSERT_EQ(tree.type, CppTree::Ifdef);
  EXPECT_EQ(tree.line, 1);
  // The children follow a fixed pattern: the condition text with its leading space, then the
  // branch. Each "#elif" adds a marker, its condition and its branch. "#else" is a marker followed
  // by an Empty in the condition slot. "#endif" is a marker followed by a Sequence that holds the
  // rest of its line.
  EXPECT_EQ(childrenOf(tree), (std::vector<Child>{{CppTree::Text, " A"},
                                                  {CppTree::Text, "x\n"},
                                                  {CppTree::Elif, ""},
                                                  {CppTree::Text, " B"},
                                                  {CppTree::Text, "y\n"},
                                                  {CppTree::Else, ""},
                                                  {CppTree::Empty, ""},
                                                  {CppTree::Text, "z\n"},
                                                  {CppTree::Endif, ""},
                                                  {CppTree::Sequence, ""}}));
  // The trailing comment stops before the "\n", which belongs to the directive line, unlike "//
  // e\n" in plain text above.
  EXPECT_EQ(childrenOf(*tree.lastChild),
            (std::vector<Child>{{CppTree::Text, " "}, {CppTree::Comment, "// e"}}));
}

TEST(CppTree, ResolvesIfdefBlocksForOneName) {
  struct Case {
    const char* source;
    const char* name;
    bool defined;
    bool keepLines;
    const char* printed;
  };
  const char* const ifdefElse = "#ifdef A\nx\n#else\ny\n#endif\n";
  // With keepLines each removed line leaves its "\n". For ifdefElse with A defined, "#ifdef A",
  // "#else", "y" and "#endif" each become an empty line around the kept "x\n", which gives five
  // line ends. A block on a name other than the one resolved prints unchanged.
  const Case cases[] = {
      {ifdefElse, "A", true, false, "x\n"},
      {ifdefElse, "A", false, false, "y\n"},
      {ifdefElse, "B", true, false, ifdefElse},
      {ifdefElse, "A", true, true, "\nx\n\n\n\n"},
      {ifdefElse, "A", false, true, "\n\n\ny\n\n"},
      {"#ifndef A /* c */\nx\n#endif\n", "A", false, false, "x\n"},
      {"#ifndef A\nx\n#else\ny\n#endif\n", "A", true, false, "y\n"},
      {"#ifdef A\nx\ny\n#endif\nz\n", "A", false, true, "\n\n\n\nz\n"},
      {"#ifdef A\nx\n#endif\nz\n", "A", false, false, "z\n"},
      // Blocks inside "#if" and inside kept branches are decided too.
      {"#if A\n#ifdef A\nx\n#endif\n#endif\n", "A", true, false, "#if A\nx\n#endif\n"},
      {"#ifdef A\n#ifdef A\nx\n#endif\n#endif\n", "A", true, false, "x\n"},
      {"#ifdef A\n#ifndef A\nx\n#else\ny\n#endif\n#endif\n", "A", true, false, "y\n"},
      {"#ifdef A\nq\n#ifdef A\nx\n#endif\n#endif\n", "A", true, true, "\nq\n\nx\n\n\n"},
      // Dead branches of a taken block go, whatever their "#elif".
      {"#ifdef A\nx\n#elif B\ny\n#endif\n", "A", true, false, "x\n"},
      // A "#line" in a cleared branch keeps its line when lines are kept.
      {"#ifdef A\n#line 7\nx\n#endif\n", "A", false, true, "\n#line 7\n\n\n"},
      {"#ifdef A\nx\n#else #pragma p\ny\n#endif\n", "A", true, true, "\nx\n\n\n\n"},
      // The empty branch and line tree of a block on another name stay.
      {"#ifdef B\n#endif\n#ifdef A\n#endif\n", "B", false, false, "#ifdef A\n#endif\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " / " + c.name + (c.defined ? " defined" : " undefined") +
                 (c.keepLines ? " keeping lines" : ""));
    CppTree tree;
    parseOk(tree, c.source);
    Jy::TextFileMessages messages;
    ASSERT_TRUE(tree.resolve_asDefUndef(c.name, c.defined, c.keepLines, messages)) << messagesOf(messages);
    // simplify merges the runs left behind so the print matches; in the keepLines cases each
    // dropped line must still contribute its line end.
    tree.simplify();
    EXPECT_EQ(print(tree), c.printed);
  }
}

TEST(CppTree, RefusesToDecideAnElifOfABlockNotTaken) {
  CppTree tree;
  parseOk(tree, "x\n#ifdef A\ny\n#elif B\nz\n#endif\n");
  Jy::TextFileMessages messages;
  messages.fileName = "f";
  EXPECT_FALSE(tree.resolve_asDefUndef("A", false, false, messages));
  EXPECT_EQ(messagesOf(messages),
            "f:2: cannot decide an \"#elif\" after a resolved \"#ifdef\" or \"#ifndef\"\n");
}

TEST(CppTree, ReportsBadDirectivesWithFileAndLine) {
  struct Case {
    std::string source;
    const char* messages;
  };
  const Case cases[] = {
      {"#if\n", "f:1: parameter expected\n"},
      {"#if", "f:1: parameter expected\n"},
      {"x\n#ifdef\r\n", "f:2: parameter expected\n"},
      {"#define\n", "f:1: parameter expected\n"},
      {"#undef\tX\n#pragma\n", "f:2: parameter expected\n"},
      {"#if X\n", "f:1: error\n"},
      {"#ifdef A\nx\n", "f:2: error\n"},
      {"#endif\n", "f:1: error\n"},
      {"x\n#else\n", "f:2: error\n"},
      {"#if A\n#elif\n#endif\n", "f:2: parameter expected\n"},
      {"#if A\n#else\n#elif B\n#endif\n", "f:3: error\n"},
      {"#if A\n#else\n", "f:2: error\n"},
      {"#line 10 \"a.fx\"\n#if\n", "a.fx:11: parameter expected\n"},
      {"#line 0x10 b.fx \n\n#if\n", "b.fx:18: parameter expected\n"},
      // A "#line" without a readable number fails the parse.
      {"#line\n", "f:1: parameter expected\n"},
      {"#line \"a.fx\"\n", "f:1: parameter expected\n"},
      {"#line 99999999999\n", "f:1: parameter expected\n"},
      // A block's closing directive inside a directive line.
      {"#define #endif\n", "f:1: error\n"},
      {"#if A\n#endif #else\n", "f:2: error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(parseErrors(c.source), c.messages);
  }
}

TEST(CppTree, LineNumbersNeverWrap) {
  // 2147483647 is the largest 32-bit int; the "#if" three lines further on is still reported at
  // that number, so counting stops at the top instead of overflowing.
  EXPECT_EQ(parseErrors("#line 2147483647 \"f\"\n\n\n#if\n"), "f:2147483647: parameter expected\n");
}

TEST(CppTree, RefusesNestingBeyondTheBound) {
  std::string blocks;
  // kMaxNesting + 8 blocks are opened on separate lines. The single expected message names line
  // kMaxNesting + 1, the first "#ifdef" past the bound.
  for (std::int32_t i = 0; i < CppTree::kMaxNesting + 8; ++i) blocks += "#ifdef A\n";
  EXPECT_EQ(parseErrors(blocks), "f:" + std::to_string(CppTree::kMaxNesting + 1) + ": nesting too deep\n");

  std::string oneLine;
  // Directives written inside one directive line also count as nesting, so 100000 "#define " on a
  // single line exceed the bound too.
  for (std::int32_t i = 0; i < 100000; ++i) oneLine += "#define ";
  EXPECT_NE(parseErrors(oneLine + "X\n").find("nesting too deep"), std::string::npos);

  // Nesting within the bound parses and resolves.
  std::string deep;
  for (std::int32_t i = 0; i < 100; ++i) deep += "#ifdef A\n";
  deep += "x\n";
  for (std::int32_t i = 0; i < 100; ++i) deep += "#endif\n";
  CppTree tree;
  parseOk(tree, deep);
  // At 100 levels the tree prints back unchanged, and resolving A as defined keeps only the
  // innermost text.
  EXPECT_EQ(print(tree), deep);
  Jy::TextFileMessages messages;
  ASSERT_TRUE(tree.resolve_asDefUndef("A", true, false, messages));
  tree.simplify();
  EXPECT_EQ(print(tree), "x\n");
}

TEST(CppTree, TurnsCommentsIntoSpaceOrLineEnds) {
  const std::string source = "a /* x\ny */ b // c\n#ifdef A /* d */\n/* e */\n#endif\n";
  CppTree spaced;
  parseOk(spaced, source);
  spaced.convertCommentsToSpace(false);
  spaced.simplify();
  // With false, each comment becomes one space, and a "//" comment takes its "\n" with it, so "b
  // // c\n#ifdef" becomes "b  #ifdef".
  EXPECT_EQ(print(spaced), "a   b  #ifdef A  \n \n#endif\n");

  CppTree kept;
  parseOk(kept, source);
  kept.convertCommentsToSpace(true);
  kept.simplify();
  EXPECT_EQ(print(kept), "a \n b \n#ifdef A \n\n#endif\n");
}

TEST(CppTree, RemovesContentKeepingOneLineEndPerLine) {
  const std::string source =
      "a /* x\ny */\n#define X 1\n#line 9\n#ifdef A\nb\n#else #pragma p\nc\n#endif\n#undef #pragma q\n";
  CppTree kept;
  parseOk(kept, source);
  kept.removeContent(true);
  // Each line shrinks to its "\n" except a "#line" directive, which stays whole, so the ten source
  // lines give ten line ends.
  EXPECT_EQ(print(kept), "\n\n\n#line 9\n\n\n\n\n\n\n");

  CppTree cleared;
  parseOk(cleared, source);
  cleared.removeContent(false);
  cleared.simplify();
  EXPECT_EQ(print(cleared), "#line 9\n");
}

TEST(CppTree, SimplifyMergesTextAndFlattensSequences) {
  CppTree tree;
  tree.addText("a");
  tree.addComment("/* b */");
  tree.addText("c");
  // add() appends an empty child, which appears below as Empty.
  tree.add();
  tree.addText("d");
  ASSERT_EQ(tree.type, CppTree::Sequence);
  EXPECT_EQ(childrenOf(tree), (std::vector<Child>{{CppTree::Text, "a"},
                                                  {CppTree::Comment, "/* b */"},
                                                  {CppTree::Text, "c"},
                                                  {CppTree::Empty, ""},
                                                  {CppTree::Text, "d"}}));
  tree.convertCommentsToSpace(false);
  // Merging joins "a", the space left by the comment and "c"; removing drops the Empty. Both
  // return whether they changed anything, hence false on the second calls.
  EXPECT_TRUE(tree.mergeTextNodes());
  EXPECT_TRUE(tree.removeUnnecessaryNodes());
  tree.simplify();
  EXPECT_EQ(tree.type, CppTree::Text);
  EXPECT_EQ(tree.firstChild, nullptr);
  EXPECT_EQ(print(tree), "a cd");
  EXPECT_FALSE(tree.mergeTextNodes());
  EXPECT_FALSE(tree.removeUnnecessaryNodes());
}

TEST(CppTree, CopiesDeeply) {
  CppTree original;
  parseOk(original, "#ifdef A\nx\n#else\ny\n#endif\n");
  CppTree copy;
  // Copy assignment duplicates the nodes: resolving the copy leaves the original printing its
  // whole block, and each copied child points back to the copy as parent.
  copy = original;
  Jy::TextFileMessages messages;
  ASSERT_TRUE(copy.resolve_asDefUndef("A", true, false, messages));
  EXPECT_EQ(print(copy), "x\n");
  EXPECT_EQ(print(original), "#ifdef A\nx\n#else\ny\n#endif\n");
  for (const CppTree* child = copy.firstChild; child != nullptr; child = child->next) {
    EXPECT_EQ(child->parent, &copy);
  }
}

TEST(CppTree, AppendsPrintedTextToABuffer) {
  CppTree tree;
  parseOk(tree, "#define X\r\ny");
  Jy::DynamicArray<char> buffer;
  buffer.add('>');
  // get on a buffer appends after what it already holds, and the "\r" ending the directive line is
  // still dropped.
  tree.get(buffer);
  EXPECT_EQ(std::string(buffer.items, static_cast<std::size_t>(buffer.count)), ">#define X\ny");
}

}  // namespace
