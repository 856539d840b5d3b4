/*
 * Tests the run-time class descriptors and their registry without running scripts. It covers
 * lookup by name and slot, ancestry, property order and replacement, interface entries, and
 * creating and deleting objects through a descriptor. It also covers the property walk that
 * applies parsed configuration text to an object. ParsedConfig turns text into a structure value
 * and Handle pairs an object with its class's descriptor, so tests can call SerializeFrom
 * directly. SubPathTest sets up a cConfigSerializer already holding a small tree of objects, so
 * keys with a child path and named constants can be checked. The last tests cover the serializer's
 * own path stack and its length limits.
 */
#include "gui/ClassRTI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/ConfigSerializer.h"
#include "gui/RTIProperty.h"
#include "tests/gui/ClassRTITestClasses.h"
#include "tests/support/FatalCatcher.h"

using namespace RTITest;

namespace {

// Every test sees filled descriptors; the registry also holds whatever else
// the binary registered, so tests only rely on their own classes.
class ClassRTITest : public ::testing::Test {
 protected:
  // Initialize is called again inside some tests, so it must be safe to repeat.
  void SetUp() override { cClassRTIRegistry::GetInstance()->Initialize(); }
};

// A configuration structure parsed from text; the test fails when it does not
// parse.
class ParsedConfig {
 public:
  // ok records whether the text parsed. value is filled either way, so tests assert ok before they
  // rely on it.
  explicit ParsedConfig(const char* text) {
    Jy::TextFileMessages messages;
    ok = config.load(Jy::ConstString(text), messages);
    value.makeStruct();
    // The walk takes a structure value: move the parsed nodes into one.
    for (const Jy::ConfigNode& node : config.nodes) value.structure->addNode(node.name) = node.value;
  }
  Jy::Config config;
  Jy::ConfigValue value;
  bool ok = false;
};

// Pairs an object with its own class's descriptor.
template <class T>
cObjectPtr Handle(T& object) {
  return cObjectPtr(&object, &T::s_ClassRTI);
}

TEST_F(ClassRTITest, RegistryFindsClassesByNameAndSlot) {
  cClassRTIRegistry* registry = cClassRTIRegistry::GetInstance();
  EXPECT_TRUE(registry->IsInitialized());
  EXPECT_EQ(registry->GetClass("cTestWidget"), &cTestWidget::s_ClassRTI);
  EXPECT_EQ(registry->GetClass("cTestLayout"), &cTestLayout::s_ClassRTI);
  // Lookup needs the whole name: a prefix, a longer name or an empty name finds nothing.
  EXPECT_EQ(registry->GetClass("cTestWidge"), nullptr);
  EXPECT_EQ(registry->GetClass("cTestWidgetX"), nullptr);
  EXPECT_EQ(registry->GetClass(Jy::PureString()), nullptr);
  for (cClassRTIBase* cls : {static_cast<cClassRTIBase*>(&cTestWidget::s_ClassRTI),
                             static_cast<cClassRTIBase*>(&cTestFanciestWidget::s_ClassRTI),
                             static_cast<cClassRTIBase*>(&cTestNode::s_ClassRTI)}) {
    ASSERT_GE(cls->GetClassIndex(), 0);
    EXPECT_EQ(registry->GetClassAt(cls->GetClassIndex()), cls);
    EXPECT_TRUE(cls->IsInitialized());
  }
  // Slots outside 0 to GetCount() - 1 give null rather than failing.
  EXPECT_EQ(registry->GetClassAt(-1), nullptr);
  EXPECT_EQ(registry->GetClassAt(registry->GetCount()), nullptr);
}

TEST_F(ClassRTITest, ADescriptorThatGoesAwayLeavesItsSlotEmpty) {
  cClassRTIRegistry* registry = cClassRTIRegistry::GetInstance();
  std::int32_t index = -1;
  {
    // Constructing a descriptor registers it; destroying it clears both its name and its slot.
    tAbstractClassRTI passing("cTestPassingClass");
    index = passing.GetClassIndex();
    ASSERT_GE(index, 0);
    EXPECT_EQ(registry->GetClass("cTestPassingClass"), &passing);
    EXPECT_EQ(registry->GetClassAt(index), &passing);
  }
  EXPECT_EQ(registry->GetClass("cTestPassingClass"), nullptr);
  EXPECT_EQ(registry->GetClassAt(index), nullptr);
  registry->Initialize();  // skips the empty slot
}

// Makes kMaxClasses + 1 descriptors in the death-test child, more than the registry has slots for
// even with nothing else registered. Registering past the last slot stops the process with that
// message.
TEST(ClassRTIRegistryDeathTest, RegistrationPastTheLastSlotStops) {
  EXPECT_DEATH(
      {
        for (int i = 0; i <= cClassRTIRegistry::kMaxClasses; ++i) new tAbstractClassRTI("cTestFiller");
      },
      "too many run-time classes");
}

TEST_F(ClassRTITest, AncestorsAreListedNearestFirst) {
  const tChildRTIClass& rti = cTestFanciestWidget::s_ClassRTI;
  // Three ancestors, nearest first; the index past the last gives null.
  ASSERT_EQ(rti.GetParentCount(), 3);
  EXPECT_EQ(rti.GetParentAt(0), &cTestFancyWidget::s_ClassRTI);
  EXPECT_EQ(rti.GetParentAt(1), &cTestWidget::s_ClassRTI);
  EXPECT_EQ(rti.GetParentAt(2), &cTestNode::s_ClassRTI);
  EXPECT_EQ(rti.GetParentAt(3), nullptr);
  // Abstract descriptors keep no ancestors of their own.
  EXPECT_EQ(cTestNode::s_ClassRTI.GetParentCount(), 0);
}

TEST_F(ClassRTITest, IsInstanceOf) {
  struct Case {
    cClassRTIBase* cls;
    cClassRTIBase* other;
    bool expected;
  };
  const Case cases[] = {
      {&cTestFanciestWidget::s_ClassRTI, &cTestFanciestWidget::s_ClassRTI, true},
      {&cTestFanciestWidget::s_ClassRTI, &cTestFancyWidget::s_ClassRTI, true},
      {&cTestFanciestWidget::s_ClassRTI, &cTestWidget::s_ClassRTI, true},
      {&cTestFanciestWidget::s_ClassRTI, &cTestNode::s_ClassRTI, true},
      {&cTestFanciestWidget::s_ClassRTI, &cTestOther::s_ClassRTI, false},
      {&cTestFanciestWidget::s_ClassRTI, &cTestRecord::s_ClassRTI, false},
      {&cTestWidget::s_ClassRTI, &cTestFancyWidget::s_ClassRTI, false},
      // Interfaces are reached through GetInterface, not through ancestry.
      {&cTestWidget::s_ClassRTI, &cTestLayout::s_ClassRTI, false},
      {&cTestLayout::s_ClassRTI, &cTestLayout::s_ClassRTI, true},
      {&cTestNode::s_ClassRTI, &cTestWidget::s_ClassRTI, false},
      {&cTestWidget::s_ClassRTI, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cls->IsInstanceOf(c.other), c.expected)
        << c.cls->GetName().data << " / " << (c.other != nullptr ? c.other->GetName().data : "null");
  }
  cTestFancyWidget widget;
  EXPECT_TRUE(Handle(widget).IsInstanceOf(&cTestWidget::s_ClassRTI));
  // An empty handle is an instance of nothing.
  EXPECT_FALSE(cObjectPtr().IsInstanceOf(&cTestWidget::s_ClassRTI));
}

TEST_F(ClassRTITest, BasePropertiesComeFirstAndShadowDerivedOnes) {
  const cClassRTIBase& fancy = cTestFancyWidget::s_ClassRTI;
  // Name (grandparent), then the widget's, then the fancy widget's own.
  EXPECT_EQ(fancy.FindProperty("Name"), 0);
  EXPECT_EQ(fancy.GetProperty("Count"), fancy.GetPropertyAt(fancy.FindProperty("Count")));
  EXPECT_LT(fancy.FindProperty("Count"), fancy.FindProperty("FancyCount"));
  EXPECT_EQ(fancy.FindProperty("Nope"), -1);
  EXPECT_EQ(fancy.GetProperty("Nope"), nullptr);
  // Property names match case-sensitively.
  EXPECT_EQ(fancy.GetProperty("count"), nullptr);

  cTestFancyWidget widget;
  // One walk applies both an inherited property and the class's own.
  ParsedConfig config("Count = 5\nFancyCount = 9\n");
  ASSERT_TRUE(config.ok);
  EXPECT_TRUE(Handle(widget).SerializeFrom(config.value, false, nullptr));
  EXPECT_EQ(widget.mCount, 5);
  EXPECT_EQ(widget.mFancyCount, 9);
}

TEST_F(ClassRTITest, AddPropertyWithReplacementTakesTheOldSlot) {
  tAbstractClassRTI rti("cTestReplacing");
  // A and B both bind mCount. The replacing A then takes slot 0, and the count stays 2.
  rti.AddProperty(MakeRTIProperty<cTestWidget, &cTestWidget::mCount>("A"), false);
  rti.AddProperty(MakeRTIProperty<cTestWidget, &cTestWidget::mCount>("B"), false);
  cRTIProperty* replacement = MakeRTIProperty<cTestWidget, &cTestWidget::mShort>("A");
  rti.AddProperty(replacement, true);
  ASSERT_EQ(rti.GetPropertyCount(), 2);
  EXPECT_EQ(rti.GetPropertyAt(0), replacement);
  // A replacement whose name matches nothing is appended, here at slot 2.
  cRTIProperty* appended = MakeRTIProperty<cTestWidget, &cTestWidget::mCount>("C");
  rti.AddProperty(appended, true);
  EXPECT_EQ(rti.GetPropertyAt(2), appended);
  // Without replacement a duplicate is appended and the first keeps winning.
  rti.AddProperty(MakeRTIProperty<cTestWidget, &cTestWidget::mMask>("A"), false);
  EXPECT_EQ(rti.GetProperty("A"), replacement);
}

TEST_F(ClassRTITest, ReRegisteredInterfaceKeepsOneEntryTheDerivedOne) {
  EXPECT_EQ(cTestWidget::s_ClassRTI.GetInterfaceCount(), 1);
  const cClassRTIBase& fancy = cTestFancyWidget::s_ClassRTI;
  ASSERT_EQ(fancy.GetInterfaceCount(), 1);
  cInterfaceDefinitionBase* entry = fancy.FindInterfaceDefinition(&cTestLayout::s_ClassRTI);
  ASSERT_NE(entry, nullptr);
  // The fancy widget registers cTestLayout again. It keeps one entry, and that entry holds the
  // fancy widget's own getter.
  EXPECT_EQ(entry->GetGetter(), (&GetInterfaceStaticImpl<cTestFancyWidget, cTestLayout>));
  EXPECT_EQ(fancy.FindInterfaceDefinition(&cTestOther::s_ClassRTI), nullptr);
  // The grandchild inherits the fancy widget's entry.
  EXPECT_EQ(cTestFanciestWidget::s_ClassRTI.GetInterfaceCount(), 1);
}

TEST_F(ClassRTITest, InterfaceConflictsReplaceOnlyRelatedEntries) {
  tAbstractClassRTI rti("cTestInterfaces");
  rti.AddInterface(new cInterfaceDefinitionBase(&cTestLayout::s_ClassRTI, nullptr), false);
  rti.AddInterface(new cInterfaceDefinitionBase(&cTestOther::s_ClassRTI, nullptr), false);
  EXPECT_EQ(rti.GetInterfaceCount(), 2);
  auto* replacement = new cInterfaceDefinitionBase(&cTestLayout::s_ClassRTI, nullptr);
  // Even with the flag false, a second entry for the same interface replaces the first. The entry
  // for the other interface is kept, so the count stays 2.
  rti.AddInterface(replacement, false);
  EXPECT_EQ(rti.GetInterfaceCount(), 2);
  EXPECT_EQ(rti.FindInterfaceDefinition(&cTestLayout::s_ClassRTI), replacement);
  EXPECT_TRUE(replacement->Conflict(rti.FindInterfaceDefinition(&cTestLayout::s_ClassRTI)));
  EXPECT_FALSE(replacement->Conflict(rti.FindInterfaceDefinition(&cTestOther::s_ClassRTI)));
}

TEST_F(ClassRTITest, GetInterfaceSeesTheObjectThroughItsInterface) {
  cTestWidget widget;
  cTestFancyWidget fancy;
  const cObjectPtr seen = Handle(widget).GetInterface(&cTestLayout::s_ClassRTI);
  ASSERT_FALSE(seen.IsNull());
  EXPECT_EQ(seen.mClass, &cTestLayout::s_ClassRTI);
  // The interface is a second base: its address differs from the object's.
  EXPECT_EQ(seen.mObject, static_cast<cTestLayout*>(&widget));
  // LayoutId is 1 for the widget and 2 for the fancy widget, so each call goes through the
  // object's own class.
  EXPECT_EQ(static_cast<cTestLayout*>(seen.mObject)->LayoutId(), 1);
  EXPECT_EQ(
      static_cast<cTestLayout*>(Handle(fancy).GetInterface(&cTestLayout::s_ClassRTI).mObject)->LayoutId(), 2);

  EXPECT_TRUE(Handle(widget).GetInterface(&cTestOther::s_ClassRTI).IsNull());
  EXPECT_TRUE(cObjectPtr().GetInterface(&cTestLayout::s_ClassRTI).IsNull());
  // A handle with a class but no object gives nothing.
  EXPECT_TRUE(cObjectPtr(nullptr, &cTestWidget::s_ClassRTI).GetInterface(&cTestLayout::s_ClassRTI).IsNull());
  // A host that does not derive from the interface gives nothing.
  EXPECT_TRUE((GetInterfaceStaticImpl<cTestRecord, cTestLayout>(Handle(widget)).IsNull()));
}

TEST_F(ClassRTITest, CreateAndDeleteThroughTheDescriptor) {
  const int before = cTestWidget::destroyed;
  cObjectPtr created = cTestFancyWidget::s_ClassRTI.CreateObject();
  ASSERT_FALSE(created.IsNull());
  EXPECT_EQ(created.mClass, &cTestFancyWidget::s_ClassRTI);
  EXPECT_EQ(static_cast<cTestFancyWidget*>(created.mObject)->GetClass(), &cTestFancyWidget::s_ClassRTI);
  // Deleting through the handle destroys the object once, as counted in cTestWidget::destroyed,
  // and clears both the object and the class.
  created.Delete();
  EXPECT_EQ(cTestWidget::destroyed, before + 1);
  EXPECT_TRUE(created.IsNull());
  EXPECT_EQ(created.mClass, nullptr);

  cObjectPtr empty;
  // Deleting an empty handle, or one with only a class, destroys nothing and leaves the count
  // unchanged.
  empty.Delete();
  cObjectPtr classOnly(nullptr, &cTestWidget::s_ClassRTI);
  classOnly.Delete();
  EXPECT_EQ(cTestWidget::destroyed, before + 1);
}

TEST_F(ClassRTITest, AbstractDescriptorsRefuseEverythingButInitClass) {
  tAbstractClassRTI& rti = cTestNode::s_ClassRTI;
  cTestWidget widget;
  cObjectPtr handle(&widget, &rti);
  ParsedConfig config("Name = x\n");
  Jy::ConfigNode node;
  // Every call except InitClass ends in a fatal error caught by EXPECT_FATAL. The widget is never
  // written, so its name stays empty.
  EXPECT_FATAL(rti.CreateObject());
  EXPECT_FATAL(rti.DestroyObject(handle));
  EXPECT_FATAL(rti.SerializeFrom(handle, config.value, false, nullptr));
  EXPECT_FATAL(rti.SerializeFrom(handle, node, false, nullptr));
  EXPECT_FATAL(rti.SerializeCustom(handle, node, nullptr));
  EXPECT_FATAL(rti.PostSerialize(handle, nullptr));
  // InitClass still marks the descriptor initialized but creates no script class.
  rti.InitClass();
  EXPECT_TRUE(rti.IsInitialized());
  EXPECT_TRUE(rti.GetScriptClass().IsNull());
  EXPECT_EQ(widget.mName, Jy::PureString());
}

// ---------------------------------------------------------------- the property walk

TEST_F(ClassRTITest, ScalarPropertiesConvertConfigurationText) {
  struct Case {
    const char* text;
    bool (*check)(const cTestFanciestWidget&);
  };
  // Booleans take any nonzero integer as true, so 7 gives true. Hex text is read, so 0x10 gives
  // 16, and 3 for a float gives 3.0. A quoted empty caption is stored as an empty but non-null
  // string. Each integer type accepts its limits: Tiny -128, Byte 255, Short -32768, and Huge with
  // all 64 bits set. Bumps has no setter, so writing 3 leaves bumps at 0.
  const Case cases[] = {
      {"Visible = 1", [](const cTestFanciestWidget& w) { return w.mVisible; }},
      {"Visible = 7", [](const cTestFanciestWidget& w) { return w.mVisible; }},
      {"Visible = 0", [](const cTestFanciestWidget& w) { return !w.mVisible; }},
      {"Count = -12", [](const cTestFanciestWidget& w) { return w.mCount == -12; }},
      {"Count = 0x10", [](const cTestFanciestWidget& w) { return w.mCount == 16; }},
      {"Scale = 2.5", [](const cTestFanciestWidget& w) { return w.mScale == 2.5f; }},
      {"Scale = 3", [](const cTestFanciestWidget& w) { return w.mScale == 3.0f; }},
      {"Caption = \"hello world\"", [](const cTestFanciestWidget& w) { return w.mCaption == "hello world"; }},
      {"Caption = \"\"",
       [](const cTestFanciestWidget& w) { return w.mCaption == "" && !w.mCaption.isNull(); }},
      {"Tiny = -128", [](const cTestFanciestWidget& w) { return w.mTiny == -128; }},
      {"Byte = 0xFF", [](const cTestFanciestWidget& w) { return w.mByte == 255; }},
      {"Short = -32768", [](const cTestFanciestWidget& w) { return w.mShort == -32768; }},
      {"Mask = 4294967295", [](const cTestFanciestWidget& w) { return w.mMask == 4294967295u; }},
      {"Big = -9000000000", [](const cTestFanciestWidget& w) { return w.mBig == -9000000000LL; }},
      {"Huge = 18446744073709551615", [](const cTestFanciestWidget& w) { return w.mHuge == ~0ULL; }},
      {"Title = abc", [](const cTestFanciestWidget& w) { return w.GetTitle() == "abc"; }},
      {"Label = xyz", [](const cTestFanciestWidget& w) { return w.GetTitle() == "xyz"; }},
      {"Name = grand", [](const cTestFanciestWidget& w) { return w.mName == "grand"; }},
      {"Level = 3", [](const cTestFanciestWidget& w) { return w.mLevel == 3; }},
      {"Bumps = 3", [](const cTestFanciestWidget& w) { return w.bumps == 0; }},
  };
  for (const Case& c : cases) {
    // Each case gets a new widget, so a value left by one case cannot satisfy another case's
    // check.
    cTestFanciestWidget widget;
    ParsedConfig config(c.text);
    ASSERT_TRUE(config.ok) << c.text;
    EXPECT_TRUE(Handle(widget).SerializeFrom(config.value, false, nullptr)) << c.text;
    EXPECT_TRUE(c.check(widget)) << c.text;
  }
}

TEST_F(ClassRTITest, AStringPropertyKeepsItsOwnCopy) {
  cTestWidget widget;
  {
    ParsedConfig config("Caption = transient");
    // The config and its text are gone before the check, so the caption must hold its own copy of
    // the text.
    Handle(widget).SerializeFrom(config.value, false, nullptr);
  }
  EXPECT_EQ(widget.mCaption, "transient");
}

TEST_F(ClassRTITest, AValueOfTheWrongTypeFailsOnlyThatProperty) {
  const char* texts[] = {"Count = { a = 1 }", "Count = [1 2]", "Caption = { x = y }", "Visible = [1]",
                         "Title = { }"};
  for (const char* text : texts) {
    cTestWidget widget;
    widget.mCount = 4;
    widget.mCaption = "keep";
    widget.SetTitle("keep");
    ParsedConfig config(text);
    ASSERT_TRUE(config.ok) << text;
    // Each text holds one key. Its node goes straight to that property's SerializeFrom so the
    // refusal can be seen apart from the walk.
    const Jy::ConfigNode& node = config.value.structure->nodes[0];
    EXPECT_FALSE(cTestWidget::s_ClassRTI.GetProperty(node.name)->SerializeFrom(Handle(widget), node, nullptr))
        << text;
    EXPECT_EQ(widget.mCount, 4) << text;
    EXPECT_EQ(widget.mCaption, "keep") << text;
    EXPECT_EQ(widget.GetTitle(), "keep") << text;
    // Visible starts false and must stay false, including after the [1] case.
    EXPECT_FALSE(widget.mVisible) << text;
  }
  // The keys after a refused one still apply.
  cTestWidget widget;
  ParsedConfig config("Count = { a = 1 }\nScale = 1.5\n");
  EXPECT_TRUE(Handle(widget).SerializeFrom(config.value, false, nullptr));
  EXPECT_EQ(widget.mScale, 1.5f);
}

// A number outside its property's type is not of its kind either: a narrow
// integer never keeps the low bits of a wider number.
TEST_F(ClassRTITest, NumberTextThatIsNotWhollyANumberOfThePropertysTypeStops) {
  // Each integer type accepts only its own range: Tiny -128 to 127, Byte 0 to 255, Short -32768 to
  // 32767, Mask 0 to 4294967295. One step past either end, or text with trailing characters, is
  // fatal rather than truncated.
  const char* texts[] = {"Count = abc", "Count = 12abc", "Visible = \"\"", "Scale = 1.5x",
                         "Tiny = 128",  "Tiny = 200",    "Tiny = -129",    "Byte = 256",
                         "Byte = -1",   "Short = 70000", "Short = -32769", "Mask = 4294967296",
                         "Mask = -1"};
  for (const char* text : texts) {
    cTestWidget widget;
    ParsedConfig config(text);
    ASSERT_TRUE(config.ok) << text;
    EXPECT_FATAL(Handle(widget).SerializeFrom(config.value, false, nullptr)) << text;
  }
}

TEST_F(ClassRTITest, TheWalkTakesOnlyStructures) {
  cTestWidget widget;
  Jy::ConfigValue text;
  ParsedConfig parsed("x = y");
  // The walk refuses an empty value, a node holding plain text, and an empty handle.
  EXPECT_FALSE(Handle(widget).SerializeFrom(text, false, nullptr));
  EXPECT_FALSE(Handle(widget).SerializeFrom(parsed.value.structure->nodes[0], false, nullptr));
  EXPECT_FALSE(cObjectPtr().SerializeFrom(parsed.value, false, nullptr));
  // The node form walks the node's value.
  ParsedConfig outer("W = { Count = 8 }");
  EXPECT_TRUE(Handle(widget).SerializeFrom(outer.value.structure->nodes[0], false, nullptr));
  EXPECT_EQ(widget.mCount, 8);
}

TEST_F(ClassRTITest, UnknownKeysReachSerializeCustom) {
  cTestRecord record;
  ParsedConfig config("Text = a\nFoo = 1\nBar = two\n");
  EXPECT_TRUE(Handle(record).SerializeFrom(config.value, false, nullptr));
  EXPECT_EQ(record.mText, "a");
  // Foo and Bar match no property of cTestRecord, so its custom hook receives them in order as
  // name=value pairs. Text is a property and does not reach the hook.
  EXPECT_EQ(record.mSeen, "Foo=1;Bar=two;");

  // The default descriptor ignores them and goes on.
  cTestWidget widget;
  // Class matches no widget property either and is ignored like Foo.
  ParsedConfig mixed("Foo = 1\nCount = 2\nClass = cTestWidget\n");
  EXPECT_TRUE(Handle(widget).SerializeFrom(mixed.value, false, nullptr));
  EXPECT_EQ(widget.mCount, 2);
}

// The serializer as it stands while it applies an object's keys over a
// template: the record "Form" is being built and its template made the
// widget child "Form:Button" and the grandchild "Form:Button:Inner".
class SubPathTest : public ClassRTITest {
 protected:
  void SetUp() override {
    ClassRTITest::SetUp();
    ASSERT_TRUE(serializer.PushObject("Form", Handle(form)));
    ASSERT_TRUE(serializer.PushObject("Button", Handle(button)));
    ASSERT_TRUE(serializer.PushObject("Inner", Handle(inner)));
    // Popping twice leaves the current path at Form. The two children stay recorded under their
    // full paths, which is what lets prefixed keys find them.
    serializer.PopObject();
    serializer.PopObject();
    ASSERT_EQ(serializer.GetCurrentPath(), "Form");
  }

  cTestRecord form;
  cTestWidget button;
  cTestWidget inner;
  cConfigSerializer serializer;
};

TEST_F(SubPathTest, KeysWithAChildPathReachTheChild) {
  ParsedConfig config(
      "Button:Caption = hi\nButton:Inner:Count = 3\nText = own\nMissing:Text = m\nButton:Nope = n\n");
  ASSERT_TRUE(config.ok);
  // With the switch on, Button:Caption goes to the object at Form:Button, and Button:Inner:Count
  // reaches the object two levels down.
  EXPECT_TRUE(Handle(form).SerializeFrom(config.value, true, &serializer));
  EXPECT_EQ(button.mCaption, "hi");
  EXPECT_EQ(inner.mCount, 3);
  EXPECT_EQ(form.mText, "own");
  // A prefix that names no object leaves the whole key to the object itself;
  // a child without the property hands the rest to the child's class.
  EXPECT_EQ(form.mSeen, "Missing:Text=m;");
}

TEST_F(SubPathTest, WithTheSwitchOffTheWholeKeyStaysWithTheObject) {
  ParsedConfig config("Button:Caption = hi\n");
  ASSERT_TRUE(config.ok);
  // With the switch off, prefixed keys are not resolved: the button stays unset and the record's
  // custom hook receives the whole key.
  EXPECT_TRUE(Handle(form).SerializeFrom(config.value, false, &serializer));
  EXPECT_EQ(button.mCaption, Jy::PureString());
  EXPECT_EQ(form.mSeen, "Button:Caption=hi;");
}

TEST_F(SubPathTest, NamedConstantsStandInForScalarText) {
  Jy::ConfigNode big;
  big.name = "Big";
  big.value.makeStruct();
  ParsedConfig constants("Seven = 7\nWord = \"a word\"\n12 = 99\n");
  // Each parsed node becomes a constant named by its key.
  for (const Jy::ConfigNode& node : constants.value.structure->nodes) serializer.CreateConstant(node);
  ParsedConfig config("Count = Seven\nCaption = Word\nShort = 12\nTitle = Unknown\n");
  EXPECT_TRUE(Handle(button).SerializeFrom(config.value, false, &serializer));
  EXPECT_EQ(button.mCount, 7);
  EXPECT_EQ(button.mCaption, "a word");
  EXPECT_EQ(button.mShort, 12);  // a number is never a constant's name
  // A name that is not a constant is stored as literal text.
  EXPECT_EQ(button.GetTitle(), "Unknown");
  // A constant whose value is a structure gives a scalar nothing to read.
  serializer.CreateConstant(big);
  ParsedConfig structured("Count = Big\n");
  EXPECT_TRUE(Handle(button).SerializeFrom(structured.value, false, &serializer));
  // Count keeps the 7 from the earlier walk; the walk still reports success but leaves the
  // property unwritten.
  EXPECT_EQ(button.mCount, 7);
}

// ---------------------------------------------------------------- serializer paths

TEST(ConfigSerializerTest, PathsFollowTheObjectStack) {
  cTestWidget a, b, c, d;
  cConfigSerializer serializer;
  EXPECT_EQ(serializer.GetCurrentPath(), "");
  ASSERT_TRUE(serializer.PushObject("A", Handle(a)));
  ASSERT_TRUE(serializer.PushObject("B", Handle(b)));
  ASSERT_TRUE(serializer.PushObject("C", Handle(c)));
  EXPECT_EQ(serializer.GetCurrentPath(), "A:B:C");
  serializer.PopObject();
  EXPECT_EQ(serializer.GetCurrentPath(), "A:B");
  ASSERT_TRUE(serializer.PushObject("C", Handle(d)));  // a second object at the same path
  serializer.PopObject();
  serializer.PopObject();
  serializer.PopObject();
  EXPECT_EQ(serializer.GetCurrentPath(), "");
  serializer.PopObject();  // nothing left: no effect
  EXPECT_EQ(serializer.GetDepth(), 0);

  EXPECT_EQ(serializer.GetObject("A").mObject, &a);
  EXPECT_EQ(serializer.GetObject("A:B").mObject, &b);
  EXPECT_EQ(serializer.GetObject("A:B:C").mObject, &c);  // the first of the two
  EXPECT_TRUE(serializer.GetObject("B").IsNull());
  // A trailing separator matches nothing.
  EXPECT_TRUE(serializer.GetObject("A:B:").IsNull());
  // Four objects were pushed in all, and popping removes none of them from the lookup.
  EXPECT_EQ(serializer.GetObjectCount(), 4);
  serializer.Reset();
  // Reset clears every recorded object.
  EXPECT_TRUE(serializer.GetObject("A").IsNull());
}

TEST(ConfigSerializerTest, NamesAndPathsThatDoNotFitAreRefused) {
  cTestWidget widget;
  cConfigSerializer serializer;
  const std::string name64(64, 'n');
  const std::string name65(65, 'n');
  // A name longer than 64 characters is refused and records nothing.
  EXPECT_FALSE(serializer.PushObject(Jy::PureString(name65.c_str()), Handle(widget)));
  EXPECT_EQ(serializer.GetDepth(), 0);
  EXPECT_EQ(serializer.GetObjectCount(), 0);
  // Three names of 64 and their separators fill 194 characters; a fourth would
  // pass 256 and is refused rather than cut.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(serializer.PushObject(Jy::PureString(name64.c_str()), Handle(widget)));
  EXPECT_FALSE(serializer.PushObject(Jy::PureString(name64.c_str()), Handle(widget)));
  EXPECT_EQ(serializer.GetCurrentPath().length, 194);
  // 194 characters plus a separator and 61 more gives exactly 256, which is still allowed.
  ASSERT_TRUE(serializer.PushObject(Jy::PureString(std::string(61, 'x').c_str()), Handle(widget)));
  EXPECT_EQ(serializer.GetCurrentPath().length, 256);
  serializer.PopObject();
  // Popping brings the path back to its previous length.
  EXPECT_EQ(serializer.GetCurrentPath().length, 194);
}

}  // namespace
