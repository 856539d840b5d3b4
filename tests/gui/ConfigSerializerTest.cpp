/*
 * Tests how cConfigSerializer builds objects from configuration text, and how
 * cGUIDefaultConfigLoader loads and releases configs. Most tests run in a fixture that writes text
 * into an in-memory file system, calls Create, and then looks objects up by colon-separated path.
 * The fixture deletes every built object before the next build and at teardown, skipping objects
 * the test placed on its own stack. The tests cover reference resolution, constants, templates,
 * includes, data errors in normal and outside-data modes, the outside object bound, root-class
 * filtering and the choice of config loader.
 */
#include "gui/ConfigSerializer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gui/ClassRTI.h"
#include "gui/GUILog.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

// A concrete class other than cSerialPanel, used to provoke class mismatches on panel properties
// and on the root class.
class cSerialLeaf {
  RTI_DECLARE_ROOT_CLASS(cSerialLeaf)

 public:
  virtual ~cSerialLeaf() = default;
  int mValue = 0;
};

// Lets a test check that naming an abstract class fails with "cannot be created".
class cSerialAbstract {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cSerialAbstract)

 public:
  virtual ~cSerialAbstract() = default;
  virtual void Use() = 0;
};

// Every kind of property; keys that name none are noted.
class cSerialPanel {
  // With the forwarding kind, keys that match no property reach SerializeCustom; test B's
  // "Link:Text=custom;" shows a path-like key landing there when no template supplies Link.
  RTI_DECLARE_ROOT_CLASS_KIND(cSerialPanel, tForwardingClassRTI<cSerialPanel>)

 public:
  virtual ~cSerialPanel() = default;
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer*) {
    mSeen += node.name;
    mSeen += '=';
    mSeen += node.value.text();
    mSeen += ';';
  }
  // SetOwned and GetOwned back the owned-object property "Owned", so an inline object is accepted
  // there but a reference to another object is refused.
  void SetOwned(cSerialPanel* panel) { mOwned = panel; }
  cSerialPanel* GetOwned() const { return mOwned; }
  // Registered as a script function so that setting "Bump" from a file can be checked as a data
  // error.
  void Bump() {}

  int mCount = 0;
  short mShort = 0;
  bool mFlag = false;
  Jy::String mText;
  Jy::DynamicArray<int> mNumbers;
  Jy::DynamicArray<Jy::String> mWords;
  cSerialPanel* mLink = nullptr;
  cSerialPanel* mOwned = nullptr;
  // An object array, filled from inline objects and reference strings; a reference that names
  // nothing leaves a null element.
  Jy::DynamicArray<cSerialPanel*> mItems;
  Jy::String mSeen;
};

// Finishes itself once its keys are read.
class cSerialFinished {
  // With the post-serialize kind, PostSerialize runs once the object's keys are read; a Count of
  // 21 gives mDoubled 42.
  RTI_DECLARE_ROOT_CLASS_KIND(cSerialFinished, tPostSerializeClassRTI<cSerialFinished>)

 public:
  virtual ~cSerialFinished() = default;
  void PostSerialize() { mDoubled = mCount * 2; }
  int mCount = 0;
  // Starts at -1 so a PostSerialize that never ran is visible in the test.
  int mDoubled = -1;
};

RTI_DEFINE_CLASS(cSerialLeaf)
void cSerialLeaf::InitClass(cClassRTIBase* rti, cSerialLeaf*) {
  RTI_ADD_PROPERTY(rti, cSerialLeaf, "Value", mValue);
}

RTI_DEFINE_ABSTRACT_CLASS(cSerialAbstract)
void cSerialAbstract::InitClass(cClassRTIBase*, cSerialAbstract*) {}
// Only the descriptor is used; its registration function must exist anyway.
[[maybe_unused]] const auto kAbstractRegistration = &cSerialAbstract::InitClassRTI;

RTI_DEFINE_CLASS_KIND(cSerialPanel, tForwardingClassRTI<cSerialPanel>)
void cSerialPanel::InitClass(cClassRTIBase* rti, cSerialPanel*) {
  RTI_ADD_PROPERTY(rti, cSerialPanel, "Count", mCount);
  RTI_ADD_PROPERTY(rti, cSerialPanel, "Short", mShort);
  RTI_ADD_PROPERTY(rti, cSerialPanel, "Flag", mFlag);
  RTI_ADD_PROPERTY(rti, cSerialPanel, "Text", mText);
  RTI_ADD_PROPERTY(rti, cSerialPanel, "Numbers", mNumbers);
  RTI_ADD_PROPERTY(rti, cSerialPanel, "Words", mWords);
  RTI_ADD_PROPERTY(rti, cSerialPanel, "Link", mLink);
  // Registered through the accessor pair rather than the field, as an owned object.
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cSerialPanel, "Owned", SetOwned, GetOwned);
  RTI_ADD_PROPERTY(rti, cSerialPanel, "Items", mItems);
  RTI_ADD_FUNCTION(rti, cSerialPanel, "Bump", Bump);
}

RTI_DEFINE_CLASS_KIND(cSerialFinished, tPostSerializeClassRTI<cSerialFinished>)
void cSerialFinished::InitClass(cClassRTIBase* rti, cSerialFinished*) {
  RTI_ADD_PROPERTY(rti, cSerialFinished, "Count", mCount);
}

// Converts a PureString for gtest comparisons; null data gives an empty string instead of building
// a std::string from a null pointer.
std::string str(const Jy::PureString& text) {
  return text.data != nullptr ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// Builds files from an in-memory file system; every object a build made is
// deleted before the next build and at the end (the serializer owns none).
class ConfigSerializerBuildTest : public ::testing::Test {
 protected:
  // The registry must be initialized before a build so class names such as cSerialPanel resolve,
  // and the file system must be set so Create reads from files.
  void SetUp() override {
    cClassRTIRegistry::GetInstance()->Initialize();
    serializer.SetFileSystem(&files);
  }
  void TearDown() override { DeleteBuilt(); }

  // Skips null entries and test-owned stack objects, and uses the seen set so an object listed
  // twice is deleted only once. Reset then empties the table so later lookups find nothing stale.
  void DeleteBuilt() {
    std::set<void*> seen;
    for (std::int32_t i = 0; i < serializer.GetObjectCount(); ++i) {
      cObjectPtr object = serializer.GetObjectAt(i);
      if (object.mObject == nullptr || stackObjects.count(object.mObject) != 0) continue;
      if (seen.insert(object.mObject).second) object.Delete();
    }
    serializer.Reset();
  }
  // Deletes the previous build first, so any pointer taken from an earlier build dangles after
  // this call; the text is stored under path before Create reads it.
  bool Build(const std::string& text, const char* path = "menu.cfg") {
    DeleteBuilt();
    files.files[path] = text;
    return serializer.Create(path);
  }
  // The message of the data error the build stops with; "" when it does not.
  std::string StopOf(const std::string& text) {
    // While the guard lives, a fatal data error arrives as a FatalStopped carrying the message; a
    // build that returns normally, whatever Create answered, yields "".
    try {
      JyTest::ScopedFatalThrow guard;
      Build(text);
    } catch (const JyTest::FatalStopped& stop) {
      return stop.reason;
    }
    return "";
  }
  // Records a failure, tagged with the path, when the object is missing or of another class, and
  // then returns null so callers can assert on it.
  cSerialPanel* Panel(const char* path) {
    const cObjectPtr object = serializer.GetObject(path);
    EXPECT_EQ(object.mClass, &cSerialPanel::s_ClassRTI) << path;
    return object.mClass == &cSerialPanel::s_ClassRTI ? static_cast<cSerialPanel*>(object.mObject) : nullptr;
  }

  AppTest::MemoryFileSystem files;
  cConfigSerializer serializer;
  // Addresses that tests own; DeleteBuilt never deletes them.
  std::set<void*> stackObjects;
};

TEST_F(ConfigSerializerBuildTest, ReferencesResolveAbsoluteRelativeAndForward) {
  // Captures the configuration log so the message about the unresolvable reference can be checked.
  JyTest::LogCapture log(log_gui_config);
  ASSERT_TRUE(
      Build("Root = {\n"
            "  Class = cSerialPanel\n"
            "  Items = [ { Class = cSerialPanel  Count = 10 } ]\n"
            "  Link = {\n"
            "    Class = cSerialPanel\n"
            "    Items = [ { Class = cSerialPanel  Count = 20 } ]\n"
            "    Link = {\n"
            "      Class = cSerialPanel\n"
            "      Items = [ \":Items:0\" \"::Items:0\" \":::Items:0\" \"Root:Items:0\" \"Later\" ]\n"
            "      Link = \"::Link\"\n"
            "    }\n"
            "  }\n"
            "  Owned = { Class = cSerialPanel  Link = \"Nowhere\" }\n"
            "}\n"
            "Later = { Class = cSerialPanel  Count = 40  Link = \"Root\" }\n"));
  cSerialPanel* root = Panel("Root");
  cSerialPanel* inner = Panel("Root:Link:Link");
  ASSERT_TRUE(root != nullptr && inner != nullptr);
  // From Root:Link:Link, ":X" is Root:Link:X and "::X" Root:X; ":::X" climbs
  // above the top and names nothing (logged); the forward reference resolves.
  ASSERT_EQ(inner->mItems.count, 5);
  EXPECT_EQ(inner->mItems[0], Panel("Root:Link:Items:0"));
  EXPECT_EQ(inner->mItems[1], Panel("Root:Items:0"));
  EXPECT_EQ(inner->mItems[2], Panel("Root:Items:0"));
  // "Later" is defined after Root in the file, yet the reference finds it.
  EXPECT_EQ(inner->mItems[3], Panel("Later"));
  // The third item and this fifth slot: ":::Items:0" and "Later" are the third and fifth strings,
  // but "::Items:0" also resolves to Root:Items:0, while ":::Items:0" leaves the last slot null.
  EXPECT_EQ(inner->mItems[4], nullptr);
  EXPECT_TRUE(log.Saw("Root:Link:Link: Items: reference \":::Items:0\" names nothing"));
  EXPECT_EQ(inner->mLink, Panel("Root:Link"));
  EXPECT_EQ(Panel("Later")->mLink, root);
  // "Nowhere" names no object, so the owned panel's Link stays null and the build still succeeds.
  EXPECT_EQ(Panel("Root:Owned")->mLink, nullptr);
  EXPECT_EQ(root->mOwned, Panel("Root:Owned"));
  // The roots, in file order.
  ASSERT_EQ(serializer.GetRootObjects().count, 2);
  // Only top-level entries count as roots; Root:Link, Root:Owned and the inline items are not
  // listed.
  EXPECT_EQ(serializer.GetRootObjects()[0].mObject, root);
  EXPECT_EQ(serializer.GetRootObjects()[1].mObject, Panel("Later"));
}

TEST_F(ConfigSerializerBuildTest, ParseReferenceClimbsOneObjectPerColon) {
  cSerialPanel a, b, c;
  // Listed so DeleteBuilt leaves these stack objects alone if the serializer lists them.
  stackObjects = {&a, &b, &c};
  // The three pushes stand for being inside A:B:C, the context that relative references climb
  // from.
  ASSERT_TRUE(serializer.PushObject("A", cObjectPtr(&a, &cSerialPanel::s_ClassRTI)));
  ASSERT_TRUE(serializer.PushObject("B", cObjectPtr(&b, &cSerialPanel::s_ClassRTI)));
  ASSERT_TRUE(serializer.PushObject("C", cObjectPtr(&c, &cSerialPanel::s_ClassRTI)));
  struct Case {
    const char* reference;
    bool ok;
    const char* path;
  };
  // From C, ":X" replaces C to give A:B:X, and "::X" also drops B; ":::X" and "::::X" would climb
  // above A and fail. A reference with no leading colon, such as "X:Y", is taken as it is.
  const Case cases[] = {
      {":X", true, "A:B:X"}, {"::X", true, "A:X"},      {":::X", false, ""},
      {"X:Y", true, "X:Y"},  {":X:Y", true, "A:B:X:Y"}, {"::::X", false, ""},
  };
  for (const Case& each : cases) {
    Jy::EmbeddedString<cConfigSerializer::kPathCapacity> out;
    EXPECT_EQ(serializer.ParseReference(each.reference, out), each.ok) << each.reference;
    if (each.ok) {
      EXPECT_EQ(str(out.view()), each.path) << each.reference;
    }
  }
  // A result longer than a path may be is refused, never cut.
  Jy::EmbeddedString<cConfigSerializer::kPathCapacity> out;
  // ":" plus 252 x's resolves to "A:B:" plus 252 x's, 256 characters, and is accepted; one more x
  // makes 257 and is refused.
  EXPECT_FALSE(
      serializer.ParseReference(Jy::PureString(std::string(":" + std::string(253, 'x')).c_str()), out));
  EXPECT_TRUE(
      serializer.ParseReference(Jy::PureString(std::string(":" + std::string(252, 'x')).c_str()), out));
}

TEST_F(ConfigSerializerBuildTest, ConstantsStandInOnlyAfterTheirDefinition) {
  // eight.cfg redefines Seven; it is included after C and before D, so only D sees 8.
  files.files["eight.cfg"] = "Seven = 8\n";
  ASSERT_TRUE(
      Build("Seven = 7\n"
            "Kind = cSerialLeaf\n"
            "A = { Class = cSerialPanel  Count = Seven  Text = Late  Short = -300  Words = [Seven b] }\n"
            "Late = \"late text\"\n"
            "B = { Class = cSerialPanel  Text = Late }\n"
            "C = { Type = Kind  Value = Seven }\n"
            "Includes = { eight = \"eight.cfg\" }\n"
            "D = { Class = cSerialPanel  Count = Seven }\n"));
  cSerialPanel* a = Panel("A");
  ASSERT_NE(a, nullptr);
  // Seven was defined on the line before A, so Count takes 7.
  EXPECT_EQ(a->mCount, 7);
  // Late is defined only after A, so A's Text keeps the word itself, while B, written after it,
  // gets "late text".
  EXPECT_EQ(str(a->mText), "Late");
  // -300 fits a short and is stored as given.
  EXPECT_EQ(a->mShort, -300);
  // Array elements take no constants.
  ASSERT_EQ(a->mWords.count, 2);
  EXPECT_EQ(str(a->mWords[0]), "Seven");
  EXPECT_EQ(str(Panel("B")->mText), "late text");
  // "Type" is looked up among the constants: C is a leaf.
  const cObjectPtr c = serializer.GetObject("C");
  ASSERT_EQ(c.mClass, &cSerialLeaf::s_ClassRTI);
  // Value = Seven also resolves, giving the leaf 7.
  EXPECT_EQ(static_cast<cSerialLeaf*>(c.mObject)->mValue, 7);
  // An included file's constant of the same name replaces the value for what
  // follows.
  EXPECT_EQ(Panel("D")->mCount, 8);
  // "Class" is taken literally.
  EXPECT_NE(StopOf("Kind = cSerialLeaf\nE = { Class = Kind }\n").find("menu.cfg: E: no class \"Kind\""),
            std::string::npos);
}

TEST_F(ConfigSerializerBuildTest, TemplatesGiveClassKeysAndChildrenThatKeysReachByPath) {
  // Ignored is a plain value among the templates, and the build still succeeds with it there.
  ASSERT_TRUE(
      Build("Templates = {\n"
            "  Panel = { Class = cSerialPanel  Count = 3  Numbers = [1 2]  Link = { Class = cSerialPanel  "
            "Text = inner } "
            "}\n"
            "  Leafy = { Class = cSerialLeaf  Value = 5 }\n"
            "  Bare = { Count = 9 }\n"
            "  Ignored = text\n"
            "}\n"
            "A = { Template = Panel  Numbers = [3 4 5]  Link:Text = changed  Text = own }\n"
            "B = { Class = cSerialPanel  Link:Text = custom }\n"
            "C = { Template = Leafy  Class = cSerialPanel }\n"
            "D = { Template = Bare  Class = cSerialPanel }\n"));
  cSerialPanel* a = Panel("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->mCount, 3);
  ASSERT_EQ(a->mNumbers.count, 5);
  // The template's 1 and 2 come first, then A's own 3, 4 and 5.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a->mNumbers[i], i + 1);
  ASSERT_NE(a->mLink, nullptr);
  // The template's inline Link becomes A's own child, registered under A:Link, and "Link:Text"
  // reaches into it.
  EXPECT_EQ(a->mLink, Panel("A:Link"));
  EXPECT_EQ(str(a->mLink->mText), "changed");
  EXPECT_EQ(str(a->mText), "own");
  // Without a template the same key is the object's own, unknown key.
  cSerialPanel* b = Panel("B");
  EXPECT_EQ(b->mLink, nullptr);
  EXPECT_NE(str(b->mSeen).find("Link:Text=custom;"), std::string::npos);
  // The template's class wins over the object's own; a template naming no
  // class leaves the choice to the object.
  const cObjectPtr c = serializer.GetObject("C");
  ASSERT_EQ(c.mClass, &cSerialLeaf::s_ClassRTI);
  EXPECT_EQ(static_cast<cSerialLeaf*>(c.mObject)->mValue, 5);
  // Bare names no class, so D's cSerialPanel is used and the template's Count of 9 still applies.
  EXPECT_EQ(Panel("D")->mCount, 9);
}

TEST_F(ConfigSerializerBuildTest, BareIncludesAreLookedUpBesideTheFile) {
  // Keys use "package|path" form; the build file's directory is pkg.jyp|dir/, so the bare "b.cfg"
  // finds this file.
  files.files["pkg.jyp|dir/b.cfg"] = "Gap = 12\nB = { Class = cSerialPanel  Count = 2 }\n";
  files.files["pkg.jyp|dir/c.cfg"] = "C = { Class = cSerialPanel  Count = 3  Link = \"A\" }\n";
  // "skipped" holds an object instead of a path string, and the build still succeeds around it.
  ASSERT_TRUE(
      Build("Includes = { first = \"b.cfg\"  second = \"pkg.jyp|dir/c.cfg\"  skipped = { x = 1 } }\n"
            "A = { Class = cSerialPanel  Count = Gap }\n",
            "pkg.jyp|dir/a.cfg"));
  EXPECT_EQ(Panel("B")->mCount, 2);
  EXPECT_EQ(Panel("C")->mCount, 3);
  EXPECT_EQ(Panel("A")->mCount, 12);  // a constant of an included file
  // C's reference to A resolves even though A comes after the include in a.cfg.
  EXPECT_EQ(Panel("C")->mLink, Panel("A"));
  ASSERT_EQ(serializer.GetRootObjects().count, 3);
  EXPECT_EQ(serializer.GetRootObjects()[0].mObject, Panel("B"));
  // Included objects come first because the Includes line precedes A: the order is B, C, then A.
  EXPECT_EQ(serializer.GetRootObjects()[2].mObject, Panel("A"));
  // The directory was the build's own.
  EXPECT_EQ(serializer.GetDefaultDirectory().length, 0);
}

TEST_F(ConfigSerializerBuildTest, SetupDefaultPathTakesEverythingUpToTheLastSeparator) {
  // The directory ends at the last '/', '|' or '\\'; a name with none of these gives an empty
  // directory.
  const char* cases[][2] = {{"gui_cfg.jyp|menu/a.cfg", "gui_cfg.jyp|menu/"},
                            {"gui_cfg.jyp|a.cfg", "gui_cfg.jyp|"},
                            {"dir\\a.cfg", "dir\\"},
                            {"a.cfg", ""}};
  for (const auto& c : cases) {
    serializer.SetupDefaultPath(c[0]);
    EXPECT_EQ(str(serializer.GetDefaultDirectory()), c[1]) << c[0];
  }
  // Leaves the serializer with no default directory, the state that Create is seen to leave
  // behind.
  serializer.ClearDefaultPath();
}

TEST_F(ConfigSerializerBuildTest, IncludesThatCannotBeFollowedAreRefusedByName) {
  // f0 includes f1 ... includes f17: sixteen levels load, the seventeenth
  // would be one too deep.
  for (int i = 0; i < 18; ++i) {
    // File fi includes f(i+1) and defines Oi, making a chain of 18 files.
    files.files["f" + std::to_string(i) + ".cfg"] = "Includes = { next = \"f" + std::to_string(i + 1) +
                                                    ".cfg\" }\nO" + std::to_string(i) +
                                                    " = { Class = cSerialPanel }\n";
  }
  // One character over the 128-character include path limit named in the expected message.
  const std::string tooLong(129, 'n');
  struct Case {
    std::string text;
    std::string message;
  };
  // In order: a file including itself, a cycle found at loop.cfg on the way back to menu.cfg, a
  // chain too deep, a path too long, a missing file, and a file that does not parse.
  const std::vector<Case> cases = {
      {"Includes = { a = \"menu.cfg\" }\n",
       "menu.cfg: Includes: include \"menu.cfg\" refused: the file includes itself"},
      {"Includes = { a = \"loop.cfg\" }\n",
       "loop.cfg: Includes: include \"menu.cfg\" refused: the file includes itself"},
      {"Includes = { a = \"f1.cfg\" }\n",
       "f16.cfg: Includes: include \"f17.cfg\" refused: includes nest deeper than 16"},
      {"Includes = { a = \"" + tooLong + "\" }\n", "refused: its path is longer than 128 characters"},
      {"Includes = { a = \"gone.cfg\" }\n", "menu.cfg: Includes: include \"gone.cfg\" cannot be loaded"},
      {"Includes = { a = \"broken.cfg\" }\n", "include \"broken.cfg\" cannot be loaded"},
  };
  files.files["loop.cfg"] = "Includes = { back = \"menu.cfg\" }\n";
  // An unclosed brace, so loading this include fails.
  files.files["broken.cfg"] = "X = { ";
  for (const Case& c : cases) {
    // In normal mode each case stops the build, and the stop message carries the case's text.
    EXPECT_NE(StopOf(c.text).find(c.message), std::string::npos) << c.message;
  }
  // For outside data each is logged and the rest of the file is read.
  serializer.SetOutsideData(true);
  for (const Case& c : cases) {
    JyTest::LogCapture log(log_gui_config);
    EXPECT_TRUE(Build(c.text + "After = { Class = cSerialPanel }\n")) << c.message;
    EXPECT_TRUE(log.Saw(c.message)) << c.message;
    EXPECT_GE(serializer.GetDataErrorCount(), 1);
    EXPECT_NE(serializer.GetObject("After").mObject, nullptr) << c.message;
  }
  // menu.cfg includes f1 through f16, sixteen levels, so O16 is built; f17 would be the
  // seventeenth and is refused, so O17 is absent.
  EXPECT_TRUE(Build("Includes = { a = \"f1.cfg\" }\n"));
  EXPECT_NE(serializer.GetObject("O16").mObject, nullptr);
  EXPECT_EQ(serializer.GetObject("O17").mObject, nullptr);
  // Outside data may include plain names only.
  files.files["sub/ok.cfg"] = "Ok = { Class = cSerialPanel }\n";
  // A parent climb, an absolute path, a package prefix and backslashes are each refused, with a
  // log line, while the build still returns true.
  for (const char* name : {"../x.cfg", "/etc/passwd", "other.jyp|x.cfg", "a\\\\b.cfg"}) {
    JyTest::LogCapture log(log_gui_config);
    EXPECT_TRUE(Build(std::string("Includes = { a = \"") + name + "\" }\n")) << name;
    EXPECT_TRUE(log.Saw("only plain file names")) << name;
  }
  // A forward-slash subdirectory counts as a plain name and loads.
  EXPECT_TRUE(Build("Includes = { a = \"sub/ok.cfg\" }\n"));
  EXPECT_NE(serializer.GetObject("Ok").mObject, nullptr);
}

TEST_F(ConfigSerializerBuildTest, DataErrorsStopNamingFileObjectPathAndKey) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message begins with the file, then the object path, then the key when one is involved;
  // -0x8001 is -32769, one below the lowest short.
  const Case cases[] = {
      {"A = { Count = 1 }", "menu.cfg: A: no \"Class\" or \"Type\""},
      {"A = { Class = cNope }", "menu.cfg: A: no class \"cNope\""},
      {"A = { Class = cSerialAbstract }", "menu.cfg: A: class \"cSerialAbstract\" cannot be created"},
      {"A = { Class = cSerialPanel  Link = { Class = cNope } }", "menu.cfg: A:Link: no class \"cNope\""},
      {"A = { Template = Missing }", "menu.cfg: A: no template \"Missing\""},
      {"A = { Class = cSerialPanel  Count = abc }", "menu.cfg: A:Count: \"abc\" is not an integer"},
      {"A = { Class = cSerialPanel  Flag = \"\" }", "menu.cfg: A:Flag: \"\" is not a number"},
      // Beyond the property's type: refused, never its low bits.
      {"A = { Class = cSerialPanel  Short = 70000 }",
       "menu.cfg: A:Short: \"70000\" is not an integer from -32768 to 32767"},
      {"A = { Class = cSerialPanel  Short = -0x8001 }",
       "menu.cfg: A:Short: \"-0x8001\" is not an integer from -32768 to 32767"},
      {"A = { Class = cSerialPanel  Numbers = [1 x] }",
       "A:Numbers: an element of the array is not an integer"},
      {"A = { Class = cSerialPanel  Link = { Class = cSerialLeaf } }",
       "menu.cfg: A:Link: class \"cSerialLeaf\" is no cSerialPanel"},
      {"A = { Class = cSerialPanel  Link = B }\nB = { Class = cSerialLeaf }",
       "menu.cfg: A:Link: \"B\" is a cSerialLeaf, not a cSerialPanel"},
      {"A = { Class = cSerialPanel  Owned = B }\nB = { Class = cSerialPanel }",
       "A:Owned: the object is owned here"},
      {"A = { Class = cSerialPanel  Bump = 1 }", "A:Bump: a script method cannot be set from configuration"},
      {"Templates = { T = { Class = cSerialPanel  Link = { Template = T } } }\nA = { Template = T }",
       "menu.cfg: A:Link: template \"T\" is used inside itself"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(StopOf(c.text).find(c.message), std::string::npos) << c.text << " -> " << StopOf(c.text);
  }
  // Read as outside data, the same files are logged and the rest is built.
  serializer.SetOutsideData(true);
  for (const Case& c : cases) {
    JyTest::LogCapture log(log_gui_config);
    // Appending Z checks that the build goes on past the bad entry.
    EXPECT_TRUE(Build(std::string(c.text) + "\nZ = { Class = cSerialPanel  Count = 1 }\n")) << c.text;
    EXPECT_TRUE(log.Saw(c.message)) << c.text;
    EXPECT_EQ(Panel("Z")->mCount, 1) << c.text;
  }
  // A refused object is never made: nothing of it is registered.
  EXPECT_TRUE(Build("A = { Class = cSerialPanel  Link = { Class = cSerialLeaf  Value = 1 } }\n"));
  EXPECT_EQ(serializer.GetObject("A:Link").mObject, nullptr);
  EXPECT_EQ(Panel("A")->mLink, nullptr);
  // Create is called directly below, so the previous build is cleared by hand; a missing top-level
  // file makes Create return false and logs.
  DeleteBuilt();
  JyTest::LogCapture log(log_gui_config);
  EXPECT_FALSE(serializer.Create("missing.cfg"));
  EXPECT_TRUE(log.Saw("missing.cfg: the file cannot be loaded"));
}

// Templates that hold templates multiply what a small file makes: a
// downloaded file makes at most so many objects.
TEST_F(ConfigSerializerBuildTest, OutsideDataMakesABoundedNumberOfObjects) {
  // T0 makes one panel and each Ti makes itself plus two copies of T(i-1), so T14 alone would make
  // 2^15 - 1 = 32767 panels.
  std::string text = "Templates = {\n  T0 = { Class = cSerialPanel }\n";
  for (int i = 1; i <= 14; ++i) {
    text += "  T" + std::to_string(i) + " = { Class = cSerialPanel  Link = { Template = T" +
            std::to_string(i - 1) + " }  Owned = { Template = T" + std::to_string(i - 1) + " } }\n";
  }
  text += "}\nA = { Template = T14 }\n";
  serializer.SetOutsideData(true);
  JyTest::LogCapture log(log_gui_config);
  EXPECT_TRUE(Build(text));
  EXPECT_TRUE(log.Saw("more than 4096 objects in one file"));
  // Counts distinct pointers, so an object listed twice counts once; exactly kMaxOutsideObjects
  // are made.
  std::set<void*> made;
  for (std::int32_t i = 0; i < serializer.GetObjectCount(); ++i)
    made.insert(serializer.GetObjectAt(i).mObject);
  EXPECT_EQ(made.size(), static_cast<std::size_t>(cConfigSerializer::kMaxOutsideObjects));
}

TEST_F(ConfigSerializerBuildTest, ObjectArraysKeepFileOrderAndAppendToTemplates) {
  ASSERT_TRUE(Build(
      "Templates = { T = { Class = cSerialPanel  Items = [ { Class = cSerialPanel  Count = 1 } \"Two\" ]  "
      "Numbers = [1 2] } }\n"
      "A = { Template = T  Items = [ \"Nowhere\" \"Three\" { Class = cSerialPanel  Count = 4 } ]  Numbers = "
      "3 }\n"
      "Two = { Class = cSerialPanel  Count = 2 }\n"
      "Three = { Class = cSerialPanel  Count = 3 }\n"));
  cSerialPanel* a = Panel("A");
  ASSERT_NE(a, nullptr);
  // The template's two, then a null left by the reference that named
  // nothing, filled after the found one, then the inline object.
  ASSERT_EQ(a->mItems.count, 5);
  EXPECT_EQ(a->mItems[0]->mCount, 1);
  EXPECT_EQ(a->mItems[1]->mCount, 2);
  EXPECT_EQ(a->mItems[2]->mCount, 3);
  EXPECT_EQ(a->mItems[3], nullptr);
  EXPECT_EQ(a->mItems[4]->mCount, 4);
  // The inline object is named by its index within A's own list, 2, even though it sits at index 4
  // of the merged array.
  EXPECT_EQ(a->mItems[4], Panel("A:Items:2"));
  // A single value 3, not written as an array, is appended to the template's [1 2].
  ASSERT_EQ(a->mNumbers.count, 3);
  EXPECT_EQ(a->mNumbers[2], 3);
}

TEST_F(ConfigSerializerBuildTest, SerializeRootFillsTheObjectFromTheFirstEntryOnly) {
  files.files["extra.cfg"] = "E = { Class = cSerialPanel  Count = 7 }\n";
  Jy::Config config;
  Jy::TextFileMessages messages;
  // The config is loaded here instead of through the file system, so SerializeRoot receives an
  // already parsed tree.
  ASSERT_TRUE(config.load(Jy::ConstString("Base = 4\n"
                                          "Includes = { a = \"extra.cfg\" }\n"
                                          "First = { Class = cSerialLeaf  Count = Base  Link = \"E\" }\n"
                                          "Second = { Class = cSerialPanel  Count = 9 }\n"),
                          messages));
  cSerialPanel panel;
  // The local panel must survive DeleteBuilt at teardown.
  stackObjects = {&panel};
  serializer.SerializeRoot(config, cObjectPtr(&panel, &cSerialPanel::s_ClassRTI));
  // First names cSerialLeaf, yet the given panel is filled: its Count comes from the constant
  // Base, and its Link to E, made by the include.
  EXPECT_EQ(panel.mCount, 4);
  EXPECT_EQ(panel.mLink, Panel("E"));
  EXPECT_EQ(serializer.GetObject("First").mObject, &panel);
  EXPECT_EQ(serializer.GetObject("Second").mObject, nullptr);
  // The roots are E, from the include, and then the given panel, registered under First; Second is
  // never built.
  ASSERT_EQ(serializer.GetRootObjects().count, 2);
  EXPECT_EQ(serializer.GetRootObjects()[1].mObject, &panel);
}

TEST_F(ConfigSerializerBuildTest, APostSerializingClassFinishesAfterItsKeys) {
  ASSERT_TRUE(Build("F = { Class = cSerialFinished  Count = 21 }\n"));
  const cObjectPtr f = serializer.GetObject("F");
  ASSERT_EQ(f.mClass, &cSerialFinished::s_ClassRTI);
  EXPECT_EQ(static_cast<cSerialFinished*>(f.mObject)->mDoubled, 42);
}

TEST(GUIConfigLoaderTest, TryLoadConfigAnswersLoadedMissingOrProblems) {
  AppTest::MemoryFileSystem files;
  files.files["good.cfg"] = "A = 1\n";
  files.files["bad.cfg"] = "A = { \n";
  cGUIDefaultConfigLoader loader;
  // A distinct, non-null address that is never dereferenced; it only shows whether TryLoadConfig
  // wrote out.
  Jy::Config* sentinel = reinterpret_cast<Jy::Config*>(&files);
  Jy::Config* out = sentinel;
  // A missing file leaves out untouched, a file that fails to parse sets it to null, and a good
  // file sets it to the loaded config.
  EXPECT_EQ(loader.TryLoadConfig("missing.cfg", out, &files), cGUIConfigLoader::kMissing);
  EXPECT_EQ(out, sentinel);
  EXPECT_EQ(loader.TryLoadConfig("bad.cfg", out, &files), cGUIConfigLoader::kReportedProblems);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(loader.TryLoadConfig("good.cfg", out, &files), cGUIConfigLoader::kLoaded);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(out->findConfigValue("A"), nullptr);
  // Each loaded config is handed back through the same loader.
  loader.ReleaseConfig(*out);
  EXPECT_EQ(loader.LoadConfig("bad.cfg", &files), nullptr);
  Jy::Config* loaded = loader.LoadConfig("good.cfg", &files);
  ASSERT_NE(loaded, nullptr);
  loader.ReleaseConfig(*loaded);
  // The file system's count of open files is back to zero after every load.
  EXPECT_EQ(files.opened, 0);
}

// Counts what goes through it; serializers made while it is installed use it.
class CountingLoader : public cGUIDefaultConfigLoader {
 public:
  // Each override counts the call and then forwards to the default loader, so loading behaves as
  // usual.
  Jy::Config* LoadConfig(const Jy::PureString& path, Jy::FileSystem* fileSystem) override {
    ++loads;
    return cGUIDefaultConfigLoader::LoadConfig(path, fileSystem);
  }
  void ReleaseConfig(Jy::Config& config) override {
    ++releases;
    cGUIDefaultConfigLoader::ReleaseConfig(config);
  }
  int loads = 0;
  int releases = 0;
};

// The loader is picked up when a serializer is constructed: after keeps the counting loader even
// though the global is cleared before it builds.
TEST(GUIConfigLoaderTest, SerializersUseTheLoaderInstalledWhenTheyAreMade) {
  cClassRTIRegistry::GetInstance()->Initialize();
  AppTest::MemoryFileSystem files;
  files.files["a.cfg"] = "Includes = { b = \"b.cfg\" }\n";
  files.files["b.cfg"] = "X = 1\n";
  CountingLoader counting;
  cConfigSerializer before;
  gGUIConfigLoader = &counting;
  cConfigSerializer after;
  // Cleared at once, so that only the construction of after can have seen counting.
  gGUIConfigLoader = nullptr;
  before.SetFileSystem(&files);
  after.SetFileSystem(&files);
  EXPECT_TRUE(before.Create("a.cfg"));
  EXPECT_EQ(counting.loads, 0);
  EXPECT_TRUE(after.Create("a.cfg"));
  // a.cfg and its include b.cfg make two loads, and both are released.
  EXPECT_EQ(counting.loads, 2);
  EXPECT_EQ(counting.releases, 2);
}

}  // namespace

// A download names the classes it wants built: with a root class set, a
// top-level object of another class, in the file or in an include, is refused
// before anything of it is made.
TEST_F(ConfigSerializerBuildTest, ARootClassRefusesOtherTopLevelClassesBeforeMakingThem) {
  // Outside-data mode makes the refusals logged instead of stopping the build.
  serializer.SetOutsideData(true);
  // Only top-level objects of cSerialPanel, in menu.cfg or its includes, are accepted.
  serializer.SetRootClass(&cSerialPanel::s_ClassRTI);
  files.files["more.cfg"] = "Inner = { Class = cSerialLeaf }\nKept = { Class = cSerialPanel }\n";
  JyTest::LogCapture log(log_gui_config);
  EXPECT_TRUE(Build("A = { Class = cSerialLeaf  Value = 3 }\nIncludes = { a = \"more.cfg\" }\n"
                    "B = { Class = cSerialPanel  Link = { Class = cSerialPanel } }\n"));
  EXPECT_TRUE(log.Saw("menu.cfg: A: class \"cSerialLeaf\" is no cSerialPanel"));
  // Inner, from the included file, is refused the same way, while Kept beside it is built.
  EXPECT_TRUE(log.Saw("Inner: class \"cSerialLeaf\" is no cSerialPanel"));
  EXPECT_EQ(serializer.GetObject("A").mObject, nullptr);
  EXPECT_EQ(serializer.GetObject("Inner").mObject, nullptr);
  EXPECT_NE(serializer.GetObject("Kept").mObject, nullptr);
  // Nested objects keep their own property's class rule.
  ASSERT_NE(Panel("B"), nullptr);
  // B's nested Link is checked against the Link property's own class, not against the root class.
  EXPECT_NE(serializer.GetObject("B:Link").mObject, nullptr);
  for (cObjectPtr root : serializer.GetRootObjects()) EXPECT_EQ(root.mClass, &cSerialPanel::s_ClassRTI);
  // Resets the root class on the fixture's serializer.
  serializer.SetRootClass(nullptr);
}
