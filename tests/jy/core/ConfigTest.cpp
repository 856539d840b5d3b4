/*
 * Tests the config text parser and the tree it builds. A Config holds named nodes in order of
 * first use, and each ConfigValue is none, text, an array of values or a nested Config. Most cases
 * go through check(), which loads each text in turn into one Config with one TextFileMessages
 * named "f". It compares the last load's result, a compact dump of the tree and the collected
 * messages. Later loads merge into what earlier ones built, so the operator cases depend on order.
 * Other tests cover lookups, fatal and reporting accessors, deep copies and the value parsers run
 * on a ConstString directly.
 */
#include "jy/core/Config.h"

#include <string>
#include <vector>

#include "tests/support/FatalCatcher.h"

namespace {

using Jy::Config;
using Jy::ConfigValue;
using Jy::ConstString;
using Jy::PureString;

// The size is passed explicitly, so an embedded NUL byte stays in the text, as the "a = 1\0b = 2"
// case needs.
PureString view(const std::string& s) { return PureString(s.data(), static_cast<std::int32_t>(s.size())); }

// A compact, unambiguous picture of a tree: ~ none, "text", [elements], {name=value}.
std::string dump(const ConfigValue& v);

// Names come out in node order, so the order of first use is part of every expected string.
std::string dump(const Config& c) {
  std::string s = "{";
  for (std::int32_t i = 0; i < c.nodes.count; ++i) {
    if (i > 0) s += ",";
    s += std::string(c.nodes[i].name.data, static_cast<std::size_t>(c.nodes[i].name.length));
    s += '=';
    s += dump(c.nodes[i].value);
  }
  return s + "}";
}

std::string dump(const ConfigValue& v) {
  switch (v.kind) {
    case ConfigValue::kindText: {
      std::string s = "\"";
      // Appends by textLength rather than up to a NUL, so text holding a zero byte, such as
      // "x\0y", is dumped whole.
      s.append(v.textBytes, static_cast<std::size_t>(v.textLength));
      return s + '"';
    }
    case ConfigValue::kindStruct:
      return dump(*v.structure);
    case ConfigValue::kindArray: {
      std::string s = "[";
      for (std::int32_t i = 0; i < v.elementCount; ++i) {
        if (i > 0) s += ',';
        s += dump(v.elements[i]);
      }
      return s + "]";
    }
    default:
      // Everything else, including an empty "{}", which the parser stores as none, prints as "~".
      return "~";
  }
}

std::string messagesOf(const Jy::TextFileMessages& m) {
  // With no messages the data is null, giving the empty string that LoadCase expects by default.
  return m.messages.data != nullptr
             ? std::string(m.messages.data, static_cast<std::size_t>(m.messages.length))
             : std::string();
}

struct LoadCase {
  std::vector<std::string> texts;  // loaded in order into one tree
  std::string tree;
  bool ok = true;  // of the last load
  std::string messages = "";
};

void check(const LoadCase& c) {
  Config config;
  Jy::TextFileMessages messages;
  messages.fileName = "f";
  bool ok = true;
  // ok is overwritten on each pass, so only the last load's result is compared, while the tree and
  // messages build up over all loads.
  for (const auto& t : c.texts) ok = config.load(view(t), messages);
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(dump(config), c.tree);
  EXPECT_EQ(messagesOf(messages), c.messages);
}

TEST(Config, StatementsAndValues) {
  // "a:=1" without spaces reads "a:" as the name, so ":=" is the operator only when set apart. A
  // quoted "#" is not a comment, and a NUL byte ends the text. "a .b" allows a space before the
  // dot. arr[3] pads with none. Indexing into a text or struct turns it into an array with the old
  // value at index 0.
  const std::vector<LoadCase> cases = {
      {{"a = 1 b = 2"}, "{a=\"1\",b=\"2\"}"},
      {{"a:=1"}, "{a:=\"1\"}"},
      {{"a := 1"}, "{a=\"1\"}"},
      {{"path = /data/x.jyp|gui_cfg\\a.txt"}, "{path=\"/data/x.jyp|gui_cfg\\a.txt\"}"},
      {{"v = -1.5e+3 w = 50% m = a@b*c"}, "{v=\"-1.5e+3\",w=\"50%\",m=\"a@b*c\"}"},
      {{"list = [x y z]"}, "{list=[\"x\",\"y\",\"z\"]}"},
      {{"list = [ [a b] {k = v} {} \"q\" ]"}, "{list=[[\"a\",\"b\"],{k=\"v\"},~,\"q\"]}"},
      {{"k = {}"}, "{k=~}"},
      {{"s = { a = 1 t = { u = 2 } }"}, "{s={a=\"1\",t={u=\"2\"}}}"},
      {{"q = \"\""}, "{q=\"\"}"},
      {{"q = \"a#b\nc\\\"\\\\\\n\""}, "{q=\"a#b\nc\"\\\n\"}"},
      {{"q = \"\\x41\\x4a\\x4A\""}, "{q=\"AJJ\"}"},
      {{"a = 1 # comment\n# more\nb = 2 # last without line feed"}, "{a=\"1\",b=\"2\"}"},
      {{std::string("a = 1\0b = 2", 11)}, "{a=\"1\"}"},
      {{"a.b.c = 1"}, "{a={b={c=\"1\"}}}"},
      {{"a .b = 1"}, "{a={b=\"1\"}}"},
      {{"a.b = 1 a.c = 2"}, "{a={b=\"1\",c=\"2\"}}"},
      {{"arr[3] = q"}, "{arr=[~,~,~,\"q\"]}"},
      {{"arr[] = q"}, "{arr=[\"q\"]}"},
      {{"arr[ 1 ] = q arr[0] = p"}, "{arr=[\"p\",\"q\"]}"},
      {{"s = x", "s[1] = y"}, "{s=[\"x\",\"y\"]}"},
      {{"s = {a = 1}", "s[1] = y"}, "{s=[{a=\"1\"},\"y\"]}"},
      {{"n = {}", "n[0] = y"}, "{n=[\"y\"]}"},
      {{"e[1].name = z"}, "{e=[~,{name=\"z\"}]}"},
      {{"   \n\t"}, "{}"},
      {{""}, "{}"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].texts.back());
    check(cases[i]);
  }
}

TEST(Config, OperatorsMergeAcrossLoads) {
  // "=" with a struct merges into an existing struct, while ":=" replaces it. "= {}" merges
  // nothing and keeps the struct, but ":= {}", or "{}" over text, leaves none. "-=" removes the
  // first equal element, so [a b a] minus a is [b a]. Struct equality depends on key order, so {b
  // = 2 a = 1} does not remove {a = 1 b = 2}. "-=" on a missing name creates nothing.
  const std::vector<LoadCase> cases = {
      {{"s = { a = 1 }", "s = { b = 2 }"}, "{s={a=\"1\",b=\"2\"}}"},
      {{"s = { a = 1 }", "s := { b = 2 }"}, "{s={b=\"2\"}}"},
      {{"s = { a = 1 }", "s = {}"}, "{s={a=\"1\"}}"},
      {{"s = { a = 1 }", "s := {}"}, "{s=~}"},
      {{"s = { a = 1 }", "s = x"}, "{s=\"x\"}"},
      {{"s = x", "s = { b = 2 }"}, "{s={b=\"2\"}}"},
      {{"s = x", "s = {}"}, "{s=~}"},
      {{"s = { a = 1 t = { u = 1 } }", "s = { t = { v = 2 } a := 3 }"}, "{s={a=\"3\",t={u=\"1\",v=\"2\"}}}"},
      {{"v = a", "v += b", "v += [c d]"}, "{v=[\"a\",\"b\",\"c\",\"d\"]}"},
      {{"v = a v += b v += [c d] v -= b"}, "{v=[\"a\",\"c\",\"d\"]}"},
      {{"v = [a b a] v -= a"}, "{v=[\"b\",\"a\"]}"},
      {{"v = [a [b] b] v -= [b]"}, "{v=[\"a\",\"b\"]}"},
      {{"v += x"}, "{v=\"x\"}"},
      {{"v = {}", "v += x"}, "{v=\"x\"}"},
      {{"v = { a = 1 } v += x"}, "{v=[{a=\"1\"},\"x\"]}"},
      {{"v = [] v += []"}, "{v=[]}"},
      {{"v = [a] v += [[b]]"}, "{v=[\"a\",[\"b\"]]}"},
      {{"t = x", "t -= x"}, "{t=~}"},
      {{"t = x", "t -= [x]"}, "{t=~}"},
      {{"t = x", "t -= y"}, "{t=\"x\"}"},
      {{"t = x", "t -= {a = 1}"}, "{t=\"x\"}"},
      {{"t = {a = 1}", "t -= {a = 1}"}, "{t=~}"},
      {{"t = {a = 1 b = 2}", "t -= {b = 2 a = 1}"}, "{t={a=\"1\",b=\"2\"}}"},
      {{"t = x", "t -= {}"}, "{t=\"x\"}"},
      {{"missing -= x"}, "{}"},
      {{"missing -= [x {y = 1}]"}, "{}"},
      {{"a = 1", "b = 2", "a = 3"}, "{a=\"3\",b=\"2\"}"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].texts.back());
    check(cases[i]);
  }
}

TEST(Config, EveryErrorMessage) {
  const std::vector<LoadCase> cases = {
      {{"= 1"}, "{}", false, "f:1: syntax error\n"},
      {{"a = 1\n;"}, "{}", false, "f:2: syntax error\n"},
      {{"a[1 = x"}, "{}", false, "f:1: syntax error\n"},
      {{"a[x] = 1"}, "{}", false, "f:1: syntax error\n"},
      {{"a[-1] = 1"}, "{}", false, "f:1: syntax error\n"},
      {{"a["}, "{}", false, "f:1: syntax error\n"},
      {{"s = { a = 1"}, "{}", false, "f:1: '}' expected\n"},
      {{"s = { a = 1 ; }"}, "{}", false, "f:1: '}' expected\n"},
      {{"s = {\n a \n}"}, "{}", false, "f:3: '=' or ':=' or '+=' or '-=' expected\nf:3: '}' expected\n"},
      {{"a b = 1"}, "{b=\"1\"}", true, "f:1: '=' or ':=' or '+=' or '-=' expected\n"},
      {{"a.b c = 1"}, "{a={c=\"1\"}}", true, "f:1: '=' or ':=' or '+=' or '-=' expected\n"},
      {{"x\ny"},
       "{}",
       true,
       "f:2: '=' or ':=' or '+=' or '-=' expected\nf:2: '=' or ':=' or '+=' or '-=' expected\n"},
      {{"t = x", "t.u = 1"}, "{}", false, "f:1: t is not a struct\n"},
      {{"t = [x] t.u = 1"}, "{}", false, "f:1: t is not a struct\n"},
      {{"a. b = 1"}, "{}", false, "f:1: syntax error\n"},
      {{"list = [x, y]"}, "{}", false, "f:1: value expected\n"},
      {{"a ="}, "{}", false, "f:1: value expected\n"},
      {{"a = ;"}, "{}", false, "f:1: value expected\n"},
      {{"a += ,"}, "{}", false, "f:1: value expected\n"},
      {{"a = [x\n y"}, "{}", false, "f:2: ']' expected\n"},
      {{"a = x a += [y"}, "{}", false, "f:1: ']' expected\n"},
      {{"a = \"abc\\"}, "{}", false, "f:1: character expected after '\\'\n"},
      {{"a = \"\\x4g\""}, "{}", false, "f:1: bad hex escape sequence\n"},
      {{"a = \"\\x4"}, "{}", false, "f:1: bad hex escape sequence\n"},
      {{"a = \"\\t\""}, "{}", false, "f:1: unknown escape sequence\n"},
      {{"a = \"abc"}, "{}", false, "f:1: \" expected\n"},
      {{"a = \"x\ny\"\n\nb c = 1"},
       "{a=\"x\ny\",c=\"1\"}",
       true,
       "f:4: '=' or ':=' or '+=' or '-=' expected\n"},
      {{"a = \"x\n\ny\\q\""}, "{}", false, "f:3: unknown escape sequence\n"},
      {{"s = { b = 1 }\n\nt = [ { c = [ ; ] } ]"}, "{}", false, "f:3: value expected\n"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].texts.back());
    check(cases[i]);
  }
}

// What comes from the network may not exhaust memory or the stack.
TEST(Config, IndexesAndNestingAreBounded) {
  // 200 brackets, 200 braces and 101 dotted parts all exceed the nesting limit, while 60 brackets
  // later load fine.
  const std::string deepArray = "a = " + std::string(200, '[') + std::string(200, ']');
  const std::string deepBraces = [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s += "a = { ";
    return s + std::string(200, '}');
  }();
  std::string deepDots = "a";
  for (int i = 0; i < 100; ++i) deepDots += ".a";
  deepDots += " = 1";
  // deepMerge names 41 parts. The first two loads succeed, even with three brace levels added
  // below. Only the third, whose path has 65 parts, is refused.
  std::string deepMerge = "a";
  for (int i = 0; i < 40; ++i) deepMerge += ".a";
  const std::vector<LoadCase> cases = {
      {{"a[65536] = 1"}, "{}", false, "f:1: syntax error\n"},
      {{"a[99999999999999999999999] = 1"}, "{}", false, "f:1: syntax error\n"},
      {{"a[4294967297] = 1"}, "{}", false, "f:1: syntax error\n"},
      {{deepArray}, "{}", false, "f:1: nesting too deep\n"},
      {{deepBraces}, "{}", false, "f:1: nesting too deep\n"},
      {{deepDots}, "{}", false, "f:1: nesting too deep\n"},
      {{deepMerge + " = 1", deepMerge + " = { b = { c = { d = 1 } } }",
        deepMerge + ".a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a = 1"},
       "{}",
       false,
       "f:1: nesting too deep\n"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    check(cases[i]);
  }
  Config big;
  Jy::TextFileMessages messages;
  // 65535 is the largest accepted index, giving 65536 elements.
  ASSERT_TRUE(big.load("a[65535] = last", messages));
  EXPECT_EQ(big.nodes[0].value.elementCount, 65536);
  EXPECT_EQ(big.nodes[0].value[65535].text(), "last");
  const std::string nested = "a = " + std::string(60, '[') + "x" + std::string(60, ']');
  EXPECT_TRUE(big.load(view(nested), messages));
}

TEST(Config, AFailedLoadEmptiesTheTree) {
  Config config;
  Jy::TextFileMessages messages;
  ASSERT_TRUE(config.load("a = 1 b = { c = 2 }", messages));
  // A failed load clears the whole tree, content from earlier successful loads included, and the
  // next load starts from empty.
  EXPECT_FALSE(config.load("d = [", messages));
  EXPECT_EQ(config.nodes.count, 0);
  EXPECT_TRUE(config.load("e = 5", messages));
  EXPECT_EQ(dump(config), "{e=\"5\"}");
}

TEST(Config, LongListsAndManyAppends) {
  // 20000 elements in one list and 20000 separate "+=" statements; every append must land in the
  // same array.
  std::string list = "v = [";
  for (int i = 0; i < 20000; ++i) list += " x" + std::to_string(i);
  list += " ]";
  std::string appends;
  for (int i = 0; i < 20000; ++i) appends += "w += y ";
  Config config;
  Jy::TextFileMessages messages;
  ASSERT_TRUE(config.load(view(list), messages));
  ASSERT_TRUE(config.load(view(appends), messages));
  EXPECT_EQ(config["v"].nElements(), 20000);
  EXPECT_EQ(config["v"][19999].text(), "x19999");
  EXPECT_EQ(config["w"].nElements(), 20000);
}

// prefix followed by the number (built by appending: g++ 12 warns falsely
// about "literal" + std::string).
std::string numbered(const char* prefix, int i) {
  std::string text = prefix;
  text += std::to_string(i);
  return text;
}

TEST(Config, LargeStructuresKeepOrderAndFindEveryKey) {
  // Past the size where lookups go through the index: assignments, updates
  // and appends all find their node; the order stays the order of first use.
  std::string text;
  // k17 is updated in place and keeps position 17, "k9999 +=" turns its text into a two-element
  // array, and "s = { }" adds the single extra node, giving 10001.
  for (int i = 0; i < 10000; ++i) text += numbered("k", i) + numbered(" = v", i) + "\n";
  text += "k17 = changed\nk9999 += more\ns = { }\n";
  for (int i = 0; i < 100; ++i) text += numbered("s.m", i) + numbered(" = ", i) + "\n";
  Config config;
  Jy::TextFileMessages messages;
  ASSERT_TRUE(config.load(view(text), messages)) << messagesOf(messages);
  ASSERT_EQ(config.nodes.count, 10001);
  for (int i = 0; i < 10000; i += 37) {
    const std::string key = numbered("k", i);
    ASSERT_NE(config.findNode(view(key)), nullptr) << key;
    EXPECT_EQ(config.nodes.items[i].name, view(key));
  }
  EXPECT_EQ(config["k17"].text(), "changed");
  EXPECT_EQ(config["k9999"].nElements(), 2);
  EXPECT_EQ(config.findNode("k10000"), nullptr);
  EXPECT_EQ(config.findConfigValue("s.m99")->text(), "99");
  EXPECT_EQ(config.findConfigValue("s.m100"), nullptr);

  // A copy finds its keys too, and so does a tree grown behind addNode's back.
  Config copy(config);
  ASSERT_NE(copy.findNode("k4242"), nullptr);
  EXPECT_EQ(copy.findNode("k4242")->value.text(), "v4242");
  copy.nodes.add().name = "late";
  EXPECT_NE(copy.findNode("late"), nullptr);
  copy.addNode("later");
  EXPECT_NE(copy.findNode("late"), nullptr);
  EXPECT_NE(copy.findNode("later"), nullptr);
  EXPECT_NE(copy.findNode("k0"), nullptr);
  // destroy removes every node, so even k0 is no longer found.
  copy.destroy();
  EXPECT_EQ(copy.findNode("k0"), nullptr);
}

TEST(Config, Lookups) {
  Config config;
  Jy::TextFileMessages messages;
  ASSERT_TRUE(config.load(
      "n = 42 f = 2.5 hex = 0x10 word = abc s = { k = v deep = { x = 1 } } e = {} l = [1 2]", messages));
  const Config& constant = config;
  ASSERT_NE(constant.findConfigValue("s.k"), nullptr);
  EXPECT_EQ(constant.findConfigValue("s.k")->text(), "v");
  EXPECT_EQ(constant.findConfigValue("s.deep.x"), nullptr);  // only the first dot splits
  EXPECT_EQ(constant.findConfigValue("s.missing"), nullptr);
  EXPECT_EQ(constant.findConfigValue("n.x"), nullptr);
  EXPECT_EQ(constant.findConfigValue("missing"), nullptr);
  // subConfig returns the existing struct; its count of 2 confirms that the const lookups above
  // created nothing.
  EXPECT_EQ(config.subConfig("s")->nodes.count, 2);  // the failed lookup added nothing
  EXPECT_EQ(constant["word"].text(), "abc");
  EXPECT_FATAL(constant["missing"]);

  std::int32_t i = -1;
  float f = -1;
  // getl parses decimal, float and 0x hex text. A missing key leaves the variable unchanged, while
  // non-numeric text, a struct or an array is fatal.
  config.getl("n", i);
  config.getl("f", f);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(f, 2.5f);
  config.getl("hex", i);
  EXPECT_EQ(i, 16);
  config.getl("missing", i);
  EXPECT_EQ(i, 16);
  EXPECT_FATAL(config.getl("word", i));
  EXPECT_FATAL(config.getl("s", i));
  EXPECT_FATAL(config.getl("l", f));

  struct EgetCase {
    const char* key;
    bool ok;
  };
  // egetl reports the same failures as false and leaves value at 7; "e" holds none because "{}" is
  // stored as none.
  for (const EgetCase& c : {EgetCase{"n", true}, EgetCase{"word", false}, EgetCase{"s", false},
                            EgetCase{"l", false}, EgetCase{"e", false}, EgetCase{"missing", false}}) {
    std::int32_t value = 7;
    EXPECT_EQ(config.egetl(c.key, value), c.ok) << c.key;
    EXPECT_EQ(value, c.ok ? 42 : 7) << c.key;
  }
  float ef = 0;
  EXPECT_TRUE(config.egetl("f", ef));
  EXPECT_EQ(ef, 2.5f);
  EXPECT_FALSE(config.egetl("word", ef));

  // The forms that create what is missing.
  EXPECT_TRUE(config["fresh"].isNone());
  EXPECT_NE(config.findConfigValue("fresh"), nullptr);
  // subConfig creates an empty struct for a missing name and returns the same pointer on the next
  // call; on text or none it is fatal.
  Config* made = config.subConfig("made");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->nodes.count, 0);
  EXPECT_EQ(config.subConfig("made"), made);
  EXPECT_FATAL(config.subConfig("word"));
  EXPECT_FATAL(config.subConfig("e"));
}

TEST(ConfigValue, ElementViewAndNumbers) {
  Config config;
  Jy::TextFileMessages messages;
  ASSERT_TRUE(
      config.load("x = 5 y = [5] z = {a = 1} w = {} big = 99999999999 fl = 1e3 t = \"5 \"", messages));
  // A text and a one-element array both look like one element; a struct is its own single element,
  // and none has zero.
  for (const char* key : {"x", "y"}) {
    const ConfigValue& v = config[key];
    ASSERT_EQ(v.nElements(), 1) << key;
    EXPECT_EQ(v[0].text(), "5") << key;
    EXPECT_TRUE(v[0].isS32());
  }
  EXPECT_EQ(config["z"].nElements(), 1);
  EXPECT_EQ(&config["z"][0], &config["z"]);
  EXPECT_EQ(config["w"].nElements(), 0);
  // Indexing out of range through a const Config is fatal.
  EXPECT_FATAL(static_cast<const Config&>(config)["y"][1]);
  EXPECT_FATAL(static_cast<const Config&>(config)["w"][0]);
  // 99999999999 does not fit in 32 bits, so it is S64; "5 " with its trailing space is not S32,
  // and neither is the array [5].
  EXPECT_TRUE(config["big"].isS64());
  EXPECT_TRUE(config["fl"].isFloat());
  EXPECT_FALSE(config["fl"].isS32());
  EXPECT_FALSE(config["t"].isS32());
  EXPECT_FALSE(config["y"].isS32());

  // Non-const indexing past the end grows the array with none, here to 4 elements; on a text it is
  // fatal.
  ConfigValue& grown = config["y"][3];
  EXPECT_TRUE(grown.isNone());
  EXPECT_EQ(config["y"].nElements(), 4);
  EXPECT_FATAL(config["x"][1]);
}

TEST(ConfigValue, CopiesAreDeepAndEqual) {
  Config config;
  Jy::TextFileMessages messages;
  // "t = s" stores the text "s", not a copy of s, which is why copy differs from config["t"].
  ASSERT_TRUE(config.load("s = { a = [1 {b = \"x\\x00y\"}] c = {} } t = s", messages));
  const ConfigValue copy = config["s"];
  EXPECT_TRUE(copy == config["s"]);
  EXPECT_FALSE(copy == config["t"]);
  Config copied = config;
  // Changing one byte deep inside the copied tree leaves the original unchanged, so the copy has
  // its own text.
  copied.subConfig("s")->nodes[0].value[1].structure->nodes[0].value.textBytes[0] = 'z';
  EXPECT_FALSE(copied["s"] == config["s"]);
  // The copy allocates exactly as many node slots as it has nodes.
  EXPECT_EQ(copied.nodes.capacity, copied.nodes.count);
  ConfigValue assigned;
  assigned = copy;
  const ConfigValue& alias = assigned;
  assigned = alias;  // copying onto itself keeps the value
  EXPECT_TRUE(assigned == copy);
  const char expected[] = "{a=[\"1\",{b=\"x\0y\"}],c=~}";
  EXPECT_EQ(dump(assigned), std::string(expected, sizeof expected - 1));
  assigned.destroy();
  EXPECT_TRUE(assigned.isNone());
}

TEST(ConfigValue, ParsersWorkOnTheirOwn) {
  Jy::TextFileMessages messages;
  ConstString text("[a b] rest");
  std::int32_t line = 1;
  ConfigValue v;
  // set parses one value from the front of text and moves text past it, leaving " rest"; line and
  // messages are passed through.
  ASSERT_TRUE(v.set(text, line, messages));
  EXPECT_EQ(v.nElements(), 2);
  EXPECT_EQ(text, " rest");
  ConstString more("[c]");
  ASSERT_TRUE(v.add(more, line, messages));
  EXPECT_EQ(v.nElements(), 3);
  ConstString merge("{ k = 1 }");
  // Updating an array with a struct leaves a struct.
  ASSERT_TRUE(v.update(merge, line, messages));
  EXPECT_TRUE(v.isStruct());
  ConstString statements("k = 2 } after");
  // load_ reads statements up to the given '}' terminator, consumes it and leaves the rest; "k =
  // 2" replaces the "k = 1" from update.
  ASSERT_TRUE(v.structure->load_(statements, messages, '}', line));
  EXPECT_EQ(statements, " after");
  EXPECT_EQ(dump(v), "{k=\"2\"}");
}

}  // namespace
