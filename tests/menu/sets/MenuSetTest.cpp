// Menu sets read from configuration text and laid out on a pool of plain
// widgets: which dummies the options take, the default focus, the delay
// rule, event routing to options and their handlers, the option kinds'
// commands, press checks and bound properties, the chooser's entry lists,
// scripted snippets, and the limits a file may not pass.
#include "menu/sets/GUIMenuSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/SQVM.h"
#include "gui/components/BasicGUIComponent.h"
#include "jy/core/Config.h"
#include "menu/sets/GUIMenuOptions.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "menu/widgets/Slider.h"
#include "tests/support/LogCapture.h"

// ---------------------------------------------------------------- fixtures

// A widget without a movie: only its active mark and its activations.
class cTestMenuWidget : public cBasicGUIComponent {
  // Registers the widget with the class registry, so an option's Component key, such as "Component
  // = cTestMenuWidget" in the configuration text, can be matched against this class when the set
  // picks widgets.
  RTI_DECLARE_CLASS(cTestMenuWidget)

 public:
  cTestMenuWidget() = default;
  // AddWidgets uses this constructor and passes the pool's current count as the id, so each
  // widget's id equals its index in the pool.
  cTestMenuWidget(GUI::cGUIComponentGroup* group, std::int32_t id) : cBasicGUIComponent(group, id) {}
  // Each activation raises the counter. The deactivation overrides below clear only the flag, so
  // the counter totals every layout that took this widget.
  // WidgetsOfAnotherClassAreSkippedAndTheWidgetsAreActivatedOnce reads it: 0 for an untaken
  // widget, 2 for one laid out twice.
  void Activate() override {
    SetFlags(kFlagActive);
    ++activations;
  }
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override { ClearFlags(kFlagActive); }
  // There is no movie, so there are no nodes to find.
  void SetupNodes() override {}
  int activations = 0;
};
RTI_DEFINE_CLASS(cTestMenuWidget)
void cTestMenuWidget::InitClass(cClassRTIBase* rti, cTestMenuWidget*) {
  // With cBasicGUIComponent as its parent, the widget passes class checks for that base. This is
  // how it enters the pool's element type and the set's matching.
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
}

// Another widget class, which options of the first never take.
class cTestOtherWidget : public cTestMenuWidget {
  // This class derives from cTestMenuWidget. An option whose component is "cTestOtherWidget" takes
  // only widgets of this class and passes over plain cTestMenuWidget ones.
  RTI_DECLARE_CLASS(cTestOtherWidget)

 public:
  using cTestMenuWidget::cTestMenuWidget;
};
RTI_DEFINE_CLASS(cTestOtherWidget)
void cTestOtherWidget::InitClass(cClassRTIBase* rti, cTestOtherWidget*) {
  RTI_ADD_PARENT(rti, cTestMenuWidget);
}

// The screen the options act on: functions that record their calls and two
// bound properties.
class cTestMenuTarget {
  // The target is a root class with no parent. Options and scripts reach it by name through the
  // interface mapping set up in cTestMenuInterface::InitClass.
  RTI_DECLARE_ROOT_CLASS(cTestMenuTarget)

 public:
  virtual ~cTestMenuTarget() = default;
  // Every function records its call as "Name:argument" in calls. The tests compare that list with
  // the exact order of calls they expect.
  void Pick(std::int32_t id) { calls.push_back("Pick:" + std::to_string(id)); }
  void Second(std::int32_t id) { calls.push_back("Second:" + std::to_string(id)); }
  void Chosen(std::int32_t data) { calls.push_back("Chosen:" + std::to_string(data)); }
  // The value is scaled to hundredths and rounded half up before recording, so 0.5 is recorded as
  // "Moved:50" and 0.25 as "Moved:25".
  void Moved(float value) {
    calls.push_back("Moved:" + std::to_string(static_cast<int>(value * 100.0f + 0.5f)));
  }
  // Only records whether the handler passed a parameter object, not what the object holds.
  void Take(cObjectPtr param) { calls.push_back(param.mObject != nullptr ? "Take:object" : "Take:none"); }
  // Returns true only for the name equal to off. With off set to "go", a complex button whose
  // OnSelected is "go" and whose IsDisabled is IsOff is disabled. Every other name passes.
  bool IsOff(const Jy::PureString& name) const { return name == Jy::PureString(off.c_str()); }
  // Returns false only for the name held in hidden, so a single option can be hidden by its
  // OnSelected name.
  bool IsShown(const Jy::PureString& name) const { return name != Jy::PureString(hidden.c_str()); }
  // Widens each byte of the name to one UCS-2 unit, so the caption is the name's own text.
  // GetCaptionText uses it to give a literal caption instead of a key.
  Jy::Ucs2 CaptionOf(const Jy::PureString& name) const {
    std::vector<std::uint16_t> wide(name.data, name.data + name.length);
    return Jy::Ucs2(Jy::PureUcs2(wide.data(), static_cast<std::int32_t>(wide.size())));
  }
  bool Portrait() const { return portrait; }
  // Worked example: Step(3, -1, widget) gives 3 + 2 * (-1) = 1.
  // PortraitEntriesAndThePortraitChangerAndTheStepCallback expects that value through the
  // chooser's step function.
  std::int32_t Step(std::int32_t index, std::int32_t step, cGUIChooserBase*) { return index + 2 * step; }

  // Bound as the property "Level". A chooser selects the entry whose data equals this value, and
  // event 4 writes the selected entry's data back into it.
  std::int32_t mLevel = 0;
  // Bound as the property "Volume". The slider shows this value clamped, so 1.5 is shown as 1.0,
  // and writes the slider value back on events 4 and 5.
  float mVolume = 0.0f;
  std::vector<std::string> calls;
  // off feeds IsOff and hidden feeds IsShown. Tests set them before laying out or refreshing to
  // switch options off or hide them.
  std::string off, hidden;
  // Returned by Portrait. A chooser's PModeChanger uses it to choose between the portrait and
  // landscape lists, whatever orientation was passed.
  bool portrait = false;
};
RTI_DEFINE_CLASS(cTestMenuTarget)
void cTestMenuTarget::InitClass(cClassRTIBase* rti, cTestMenuTarget*) {
  // Properties are registered under the names the configuration text uses ("Property = Level"),
  // not under the member names.
  RTI_ADD_PROPERTY(rti, cTestMenuTarget, "Level", mLevel);
  RTI_ADD_PROPERTY(rti, cTestMenuTarget, "Volume", mVolume);
  // Configuration keys such as Function, OnSelected, IsActive, IsDisabled, GetCaptionText,
  // PModeChanger and StepCallback are looked up among these names. A name left out here, such as
  // "Nothing" or "go", finds no function, and no call is made.
  RTI_ADD_FUNCTION(rti, cTestMenuTarget, "Pick", Pick);
  RTI_ADD_FUNCTION(rti, cTestMenuTarget, "Second", Second);
  RTI_ADD_FUNCTION(rti, cTestMenuTarget, "Chosen", Chosen);
  RTI_ADD_FUNCTION(rti, cTestMenuTarget, "Moved", Moved);
  RTI_ADD_FUNCTION(rti, cTestMenuTarget, "Take", Take);
  RTI_ADD_FUNCTION(rti, cTestMenuTarget, "IsOff", IsOff);
  RTI_ADD_FUNCTION(rti, cTestMenuTarget, "IsShown", IsShown);
  RTI_ADD_FUNCTION(rti, cTestMenuTarget, "Portrait", Portrait);
  RTI_ADD_FUNCTION(rti, cTestMenuTarget, "Step", Step);
}

// A parameter object for the parameter-owning handler.
class cTestMenuParam {
  RTI_DECLARE_ROOT_CLASS(cTestMenuParam)

 public:
  // The class is polymorphic, so it carries class registry information and can be deleted through
  // a pointer to it.
  virtual ~cTestMenuParam() = default;
  std::int32_t mValue = 0;
};
RTI_DEFINE_CLASS(cTestMenuParam)
void cTestMenuParam::InitClass(cClassRTIBase* rti, cTestMenuParam*) {
  // "Value" lets a nested "Param = { Class = cTestMenuParam Value = 7 }" fill mValue when the file
  // is read.
  RTI_ADD_PROPERTY(rti, cTestMenuParam, "Value", mValue);
}

// The interface: records what the options ask and leads to the target.
class cTestMenuInterface : public cGUIMenuInterface {
  RTI_DECLARE_CLASS(cTestMenuInterface)

 public:
  // Stores the component the set picks as the default focus. Tests reset this field to nullptr
  // first, so that they can tell "no focus set" apart.
  void SetDefaultFocused(cBasicGUIComponent* component) override { focused = component; }
  // Records the check and answers with online. When the answer is false, the press stops there: no
  // command, no table check and no handler runs.
  bool CheckOnline(cGUIMenuOption*) override {
    calls.push_back("CheckOnline");
    return online;
  }
  // Runs after CheckOnline when an option asks for both. A false answer here also stops the
  // command and the handlers, but only after both checks have been recorded.
  bool CheckTable() override {
    calls.push_back("CheckTable");
    return table;
  }
  // The screen name is copied by its length, and the parameter is appended after it, giving for
  // example "NavToScreen:Trophies:3".
  void NavToScreen(const Jy::PureString& name, std::int32_t param) override {
    calls.push_back("NavToScreen:" + std::string(name.data, static_cast<std::size_t>(name.length)) + ":" +
                    std::to_string(param));
  }
  void NavBack(std::int32_t param) override { calls.push_back("NavBack:" + std::to_string(param)); }
  void StartGame(std::int32_t param) override { calls.push_back("StartGame:" + std::to_string(param)); }
  void OpenEula() override { calls.push_back("OpenEula"); }
  void OpenPrivacyPolicy() override { calls.push_back("OpenPrivacyPolicy"); }
  void OpenCodeOfConduct() override { calls.push_back("OpenCodeOfConduct"); }
  void ManagePersonalData() override { calls.push_back("ManagePersonalData"); }

  // Resolves the interface object to its target as a pointer typed cTestMenuTarget. If the
  // interface or its target is missing, it gives an empty pointer. Options and scripts that name
  // "Target = cTestMenuTarget" or call "Interface.Pick" reach the target this way.
  static cObjectPtr TargetOfInterface(cObjectPtr object) {
    auto* self = static_cast<cTestMenuInterface*>(object.mObject);
    return self != nullptr && self->target != nullptr ? cObjectPtr(self->target, &cTestMenuTarget::s_ClassRTI)
                                                      : cObjectPtr();
  }

  // Fields the overrides above write or read. online and table decide the press checks and start
  // true, so by default the checks let the press through.
  cBasicGUIComponent* focused = nullptr;
  cTestMenuTarget* target = nullptr;
  std::vector<std::string> calls;
  bool online = true;
  bool table = true;
};
RTI_DEFINE_CLASS(cTestMenuInterface)
void cTestMenuInterface::InitClass(cClassRTIBase* rti, cTestMenuInterface*) {
  RTI_ADD_PARENT(rti, cGUIMenuInterface);
  // Registers the target class as an interface of this class, resolved through TargetOfInterface.
  rti->AddInterface(new cInterfaceDefinitionBase(&cTestMenuTarget::s_ClassRTI, &TargetOfInterface), false);
}

namespace {

// Each test loads configuration text into a set, lays the set out on a pool of widgets, and then
// drives it with OnEvent or Refresh while reading the calls recorded on the interface and the
// target.
class MenuSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script VM is started before the class registry is initialised. Scripted options and
    // lists run their snippets in gSQVM.
    gSQVM.Init();
    cClassRTIRegistry::GetInstance()->Initialize();
    // Without this link TargetOfInterface gives an empty pointer, and no option reaches the
    // target.
    menuInterface.target = &target;
  }
  void TearDown() override {
    // The set goes first, then the group that its options' widgets belong to, and last the VM that
    // SetUp started.
    set.reset();
    group.reset();
    gSQVM.Shutdown();
  }

  // The set of the text (its first object); the test fails without one.
  cGUIMenuSet* Load(const std::string& text) {
    // Parse messages are kept only locally. A failed parse fails the test through the expectation,
    // and Load then still goes on to the serializer.
    Jy::TextFileMessages messages;
    // Both config and serializer are kept as members, so they live as long as the set built from
    // them.
    config = std::make_unique<Jy::Config>();
    EXPECT_TRUE(config->load(Jy::ConstString(text.c_str()), messages)) << text;
    serializer = std::make_unique<cConfigSerializer>();
    // This file name is the one the serializer puts at the start of its messages, as in
    // "menu_test.cfg: Set:Menu:0:...".
    serializer->Create(*config, Jy::PureString("menu_test.cfg"));
    const Jy::DynamicArray<cObjectPtr>& roots = serializer->GetRootObjects();
    EXPECT_EQ(roots.count, 1);
    // Anything other than exactly one root object of the set class returns nullptr. Callers wrap
    // Load in ASSERT_NE, so the test stops there.
    if (roots.count != 1 || !roots[0].IsInstanceOf(&cGUIMenuSet::s_ClassRTI)) return nullptr;
    // The fixture's set takes ownership of the root object. Refusals deletes its roots by hand
    // instead.
    set.reset(static_cast<cGUIMenuSet*>(roots[0].mObject));
    // The interface must be in place before ActivateMenu, since layout reports focus and
    // navigation through it.
    set->SetMenuInterface(&menuInterface);
    return set.get();
  }
  // Plain widgets with ids from 0.
  template <class W = cTestMenuWidget>
  void AddWidgets(int count) {
    // Each id is the pool count at the moment the widget is created, so after AddWidgets(3) on an
    // empty pool the ids are 0, 1 and 2 and match the pool indices.
    for (int i = 0; i < count; ++i) pool.add(new W(group.get(), pool.count));
  }
  // For widget classes built with their default constructor. The id is set to the pool index and
  // the widget is added to the group by hand, because this constructor takes no group.
  template <class W>
  W* AddByClassName() {
    auto* widget = new W();
    widget->SetId(pool.count);
    group->AddComponent(widget);
    pool.add(widget);
    return widget;
  }
  // Lists the dummy of each option that got a widget (widget id 0 or more), in option order.
  // Options that were left out add nothing.
  std::vector<int> Dummies(std::int32_t list) const {
    std::vector<int> out;
    for (cGUIMenuOption* option : set->mMenu[list]->mOptions)
      if (option->GetWidgetId() >= 0) out.push_back(option->GetDummy());
    return out;
  }
  // Reads the option at the given index of the given list directly, with no bounds check.
  cGUIMenuOption* Option(std::int32_t list, std::int32_t index) const {
    return set->mMenu[list]->mOptions[index];
  }

  cTestMenuTarget target;
  cTestMenuInterface menuInterface;
  std::unique_ptr<Jy::Config> config;
  std::unique_ptr<cConfigSerializer> serializer;
  // Created once for each test. Tests that loop over cases replace it with a new group after
  // emptying the pool.
  std::unique_ptr<GUI::cGUIComponentGroup> group = std::make_unique<GUI::cGUIComponentGroup>();
  // Holds raw pointers to the widgets. A widget's index here equals its id, and OnEvent takes that
  // id.
  Jy::DynamicArray<cBasicGUIComponent*> pool;
  std::unique_ptr<cGUIMenuSet> set;
};

// n plain command buttons of one size on the test widgets.
std::string Buttons(int n, int size, const char* extra = "") {
  // Command 4 makes no interface call, as the commands table shows, so these buttons only lay out.
  // extra is appended inside each object.
  std::string out;
  for (int i = 0; i < n; ++i) {
    out +=
        "{ Class = cGUIMenuButton  Component = cTestMenuWidget  Command = 4  Size = " + std::to_string(size) +
        " " + extra + " }\n";
  }
  return out;
}

std::string SetText(const std::string& head, const std::string& list, const std::string& options) {
  // head goes into the set object and list into its only list. "Dummy%n" names dummies with at
  // least two digits, so DummyName(3) is "Dummy03".
  return "Set = { Class = cGUIMenuSet  DummyNameFormat = \"Dummy%n\" " + head +
         "\n Menu = [ { Class = cGUIMenuList " + list + "\n Options = [\n" + options + "] } ] }\n";
}

// The file read as outside data (an error is logged and the read goes on,
// where the program's own files stop at the same error): the messages of
// the refused keys, each naming the file, the object and the key.
std::vector<std::string> Refusals(const std::string& text) {
  // Captures what is logged to log_gui_config while the file is read, so the refusals come back as
  // text.
  JyTest::LogCapture log(log_gui_config);
  Jy::Config local;
  Jy::TextFileMessages messages;
  // The text must still parse. The refusals come from the serializer checking keys, not from the
  // parser.
  EXPECT_TRUE(local.load(Jy::ConstString(text.c_str()), messages));
  cConfigSerializer reader;
  // With outside data turned on, a refused key is logged and the read goes on. The file's other
  // objects are still built.
  reader.SetOutsideData(true);
  reader.Create(local, Jy::PureString("menu_test.cfg"));
  // Nothing owns the roots here, so they are deleted before the captured lines are returned.
  for (cObjectPtr object : reader.GetRootObjects()) object.Delete();
  return log.take();
}

// ---------------------------------------------------------------- layout

TEST_F(MenuSetTest, OptionsTakeDummiesBySizeWithCentringOverflowAndOrientation) {
  // Each case names the set's head keys, the list's keys, the number of size-2 buttons, the
  // orientation passed to ActivateMenu and the dummies expected. Orientations 0 and 2 count
  // DummyNum; 1 and 3 count DummyNumP.
  struct Case {
    const char* name;
    const char* head;
    const char* list;
    int options;
    int orientation;
    std::vector<int> dummies;
  } cases[] = {
      {"five of size 2 fill nine slots",
       "FirstDummy = 3  DummyNum = 9  DummyNumP = 3",
       "",
       5,
       0,
       {3, 5, 7, 9, 11}},
      {"three centred from +2",
       "FirstDummy = 3  DummyNum = 9  DummyNumP = 3  AlignCenter = 1",
       "",
       3,
       0,
       {5, 7, 9}},
      {"overflow drops the last",
       "FirstDummy = 1  DummyNum = 5  DummyNumP = 9",
       "OverflowAllowed = 1",
       4,
       0,
       {1, 3, 5}},
      {"no overflow runs past the end",
       "FirstDummy = 1  DummyNum = 5  DummyNumP = 9",
       "",
       4,
       0,
       {1, 3, 5, 7}},
      {"portrait counts DummyNumP",
       "FirstDummy = 1  DummyNum = 9  DummyNumP = 3",
       "OverflowAllowed = 1",
       4,
       1,
       {1, 3}},
      {"orientation 3 is portrait",
       "FirstDummy = 1  DummyNum = 9  DummyNumP = 3",
       "OverflowAllowed = 1",
       4,
       3,
       {1, 3}},
      {"orientation 2 is landscape",
       "FirstDummy = 1  DummyNum = 9  DummyNumP = 3",
       "OverflowAllowed = 1",
       4,
       2,
       {1, 3, 5, 7}},
  };
  // Each case starts with an empty pool and a new group. The set from the previous case was reset
  // at the end of its loop, before its widgets' group is replaced here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pool.removeAll();
    group = std::make_unique<GUI::cGUIComponentGroup>();
    ASSERT_NE(Load(SetText(c.head, c.list, Buttons(c.options, 2))), nullptr);
    // Six widgets are more than the four or five options any case lays out, so only the dummy
    // limits decide which options are placed.
    AddWidgets(6);
    set->ActivateMenu(0, c.orientation, pool);
    EXPECT_EQ(Dummies(0), c.dummies);
    // ActivateMenu makes the list it was given the active one, here list 0.
    EXPECT_EQ(set->GetActiveIndex(), 0);
    // The dummy names carry two digits at least.
    EXPECT_EQ(set->DummyName(3).view(), Jy::PureString("Dummy03"));
    EXPECT_EQ(set->DummyName(11).view(), Jy::PureString("Dummy11"));
    set.reset();
  }
}

// Option 0 takes widget 0. Option 1, changed to cTestOtherWidget after loading, passes over the
// free widget 1 of the base class and takes widget 2.
TEST_F(MenuSetTest, WidgetsOfAnotherClassAreSkippedAndTheWidgetsAreActivatedOnce) {
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", Buttons(2, 1))), nullptr);
  pool.add(new cTestMenuWidget(group.get(), 0));
  // The second option takes only the derived class: the component class
  // decides, and a free widget of the base class does not fit.
  set->mMenu[0]->mOptions[1]->mComponent.set(Jy::PureString("cTestOtherWidget"));
  pool.add(new cTestMenuWidget(group.get(), 1));
  pool.add(new cTestOtherWidget(group.get(), 2));
  set->ActivateMenu(0, 0, pool);
  EXPECT_EQ(Option(0, 0)->GetWidgetId(), 0);
  EXPECT_EQ(Option(0, 1)->GetWidgetId(), 2);
  // The widget no option took is never activated.
  EXPECT_EQ(static_cast<cTestMenuWidget*>(pool[1])->activations, 0);
  EXPECT_EQ(static_cast<cTestMenuWidget*>(pool[2])->activations, 1);
  // Laying out again first takes every widget down.
  set->ActivateMenu(0, 0, pool);
  EXPECT_EQ(static_cast<cTestMenuWidget*>(pool[0])->activations, 2);
}

// Three options are active only while IsShown accepts their OnSelected name. With "b" hidden, "a"
// lies on widget 0 and "c" on widget 1. DefaultSelected = 1 counts among the shown options, so the
// focus goes to pool[1].
TEST_F(MenuSetTest, DefaultFocusFollowsTheDefaultOptionOrFallsBackToThePool) {
  target.hidden = "b";
  const std::string complex =
      "{ Class = cComplexGUIMenuButton  Component = cTestMenuWidget  Target = cTestMenuTarget  IsActive = "
      "IsShown  "
      "OnSelected = a }\n"
      "{ Class = cComplexGUIMenuButton  Component = cTestMenuWidget  Target = cTestMenuTarget  IsActive = "
      "IsShown  "
      "OnSelected = b }\n"
      "{ Class = cComplexGUIMenuButton  Component = cTestMenuWidget  Target = cTestMenuTarget  IsActive = "
      "IsShown  "
      "OnSelected = c }\n";
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "DefaultSelected = 1", complex)), nullptr);
  AddWidgets(4);
  set->ActivateMenu(0, 0, pool);
  // "b" is hidden: the second shown option is "c", on the second widget.
  EXPECT_EQ(Option(0, 2)->GetWidgetId(), 1);
  EXPECT_EQ(menuInterface.focused, pool[1]);

  // All inactive: nothing laid out, the focus on the pool's DefaultSelected.
  target.hidden = "";
  // Set on the loaded list. It is used below as the pool index for the fallback focus.
  set->mMenu[0]->mDefaultSelected = 3;
  for (cGUIMenuOption* option : set->mMenu[0]->mOptions)
    static_cast<cComplexGUIMenuButton*>(option)->mIsActive.set(Jy::PureString("IsOff"));
  menuInterface.focused = nullptr;
  set->ActivateMenu(0, 0, pool);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Option(0, i)->GetWidgetId(), -1);
  // Nothing was laid out, so the focus falls back to pool[mDefaultSelected], which is pool[3] of
  // the four widgets.
  EXPECT_EQ(menuInterface.focused, pool[3]);

  // A pool too small for the fallback sets no focus.
  set->mMenu[0]->mDefaultSelected = 9;
  menuInterface.focused = nullptr;
  set->ActivateMenu(0, 0, pool);
  EXPECT_EQ(menuInterface.focused, nullptr);
}

// The set has only list 0. Both 1 and -1 make ActivateMenu call NavBack(0) instead of laying
// anything out, and the active index becomes -1.
TEST_F(MenuSetTest, AListIndexOutsideTheSetNavigatesBack) {
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", Buttons(1, 1))), nullptr);
  AddWidgets(1);
  set->ActivateMenu(1, 0, pool);
  set->ActivateMenu(-1, 0, pool);
  EXPECT_EQ(menuInterface.calls, (std::vector<std::string>{"NavBack:0", "NavBack:0"}));
  EXPECT_EQ(set->GetActiveIndex(), -1);
}

// Forty active options, sixty dummies and forty widgets: only the first cGUIMenuList::kMaxShown
// options are laid out, on widgets 0 to 31, and option 32 gets none.
TEST_F(MenuSetTest, MoreThanThirtyTwoActiveOptionsShowTheFirstThirtyTwo) {
  ASSERT_NE(Load(SetText("FirstDummy = 0  DummyNum = 60", "", Buttons(40, 1))), nullptr);
  AddWidgets(40);
  set->ActivateMenu(0, 0, pool);
  int laid = 0;
  for (cGUIMenuOption* option : set->mMenu[0]->mOptions) laid += option->GetWidgetId() >= 0 ? 1 : 0;
  EXPECT_EQ(laid, cGUIMenuList::kMaxShown);
  EXPECT_EQ(Option(0, 31)->GetWidgetId(), 31);
  EXPECT_EQ(Option(0, 32)->GetWidgetId(), -1);
}

// The options have no Component key, so the menu button widgets made by class name take them in
// order. Options without Delay get a delay from their position: 0.0 at position 0 and 0.1 at
// position 2. A given Delay, even 0 or a negative one, is used as written.
TEST_F(MenuSetTest, TheDelayRuleStaggersByPositionUnlessADelayIsGiven) {
  const std::string options =
      "{ Class = cGUIMenuButton  Command = 4  Size = 1 }\n"
      "{ Class = cGUIMenuButton  Command = 4  Size = 1  Delay = 0 }\n"
      "{ Class = cGUIMenuButton  Command = 4  Size = 1 }\n"
      "{ Class = cGUIMenuButton  Command = 4  Size = 1  Delay = -0.4 }\n";
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", options)), nullptr);
  std::vector<cMenuButtonComponent*> buttons;
  for (int i = 0; i < 4; ++i) buttons.push_back(AddByClassName<cMenuButtonComponent>());
  set->ActivateMenu(0, 0, pool);
  EXPECT_FLOAT_EQ(buttons[0]->GetAnimDelay(), 0.0f);
  EXPECT_FLOAT_EQ(buttons[1]->GetAnimDelay(), 0.0f);
  EXPECT_FLOAT_EQ(buttons[2]->GetAnimDelay(), 0.1f);
  EXPECT_FLOAT_EQ(buttons[3]->GetAnimDelay(), -0.4f);
}

// ---------------------------------------------------------------- events

TEST_F(MenuSetTest, EventsReachTheBoundOptionAndItsHandlersInArrayOrder) {
  // Only the second option has handlers. For event 0 it runs Second, Pick and Take in array order.
  // The handler naming the unregistered function "Nothing" and the one naming the unknown class
  // cNoSuchClass produce no call.
  const std::string options =
      "{ Class = cGUIMenuButton  Component = cTestMenuWidget  Command = 4  Size = 1 }\n"
      "{ Class = cGUIMenuButton  Component = cTestMenuWidget  Command = 4  Size = 1\n"
      "  EventHandlers = [\n"
      "    { Class = cSimpleFunctionMenuEventHandler  Event = 0  Target = cTestMenuTarget  Function = Second "
      "}\n"
      "    { Class = cSimpleFunctionMenuEventHandler  Event = 1  Target = cTestMenuTarget  Function = Pick "
      "}\n"
      "    { Class = cSimpleFunctionMenuEventHandler  Event = 0  Target = cTestMenuTarget  Function = Pick "
      "}\n"
      "    { Class = cParamOwnerMenuEventHandler  Event = 0  Target = cTestMenuTarget  Function = Take\n"
      "      Param = { Class = cTestMenuParam  Value = 7 } }\n"
      "    { Class = cSimpleFunctionMenuEventHandler  Event = 0  Target = cTestMenuTarget  Function = "
      "Nothing }\n"
      "    { Class = cSimpleFunctionMenuEventHandler  Event = 0  Target = cNoSuchClass  Function = Pick }\n"
      "  ] }\n";
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", options)), nullptr);
  // The two options take widgets 0 and 1. Widget 2 stays free, so events for it find no option.
  AddWidgets(3);
  // Before the first activation nothing is routed.
  set->OnEvent(1, 0);
  EXPECT_TRUE(target.calls.empty());
  set->ActivateMenu(0, 0, pool);
  // OnEvent takes a widget id and an event number. Command 4 adds no interface call, so only the
  // handlers for event 0 show in target.calls.
  set->OnEvent(1, 0);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Second:1", "Pick:1", "Take:object"}));
  target.calls.clear();
  // Event 1 runs only the single handler whose Event is 1.
  set->OnEvent(1, 1);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Pick:1"}));
  target.calls.clear();
  // No option carries widget 2 or 7.
  set->OnEvent(2, 0);
  set->OnEvent(7, 0);
  EXPECT_TRUE(target.calls.empty());
  // Handler index 3 is the cParamOwnerMenuEventHandler. Its parameter was built from the nested
  // object in the file, with Value 7.
  auto* param = static_cast<cParamOwnerMenuEventHandler*>(Option(0, 1)->mEventHandlers[3]);
  ASSERT_NE(param->GetParam().mObject, nullptr);
  EXPECT_EQ(static_cast<cTestMenuParam*>(param->GetParam().mObject)->mValue, 7);
}

// The string "Set:Menu:0:Options:1" names the second option of the first list. The second list
// gets that same object at its first place, and its own option after it.
TEST_F(MenuSetTest, AReferencedOptionFillsTheFirstEmptyPlaceAndIsDestroyedOnce) {
  const std::string text =
      "Set = { Class = cGUIMenuSet  FirstDummy = 1  DummyNum = 9  DummyNameFormat = \"D%n\"\n"
      " Menu = [\n"
      "  { Class = cGUIMenuList  Options = [\n"
      "    { Class = cGUIMenuButton  Component = cTestMenuWidget  Command = 0  TargetScreen = First  Size = "
      "1 }\n"
      "    { Class = cGUIMenuButton  Component = cTestMenuWidget  Command = 0  TargetScreen = Shared  Size = "
      "1 }\n"
      "  ] }\n"
      "  { Class = cGUIMenuList  Options = [\n"
      "    \"Set:Menu:0:Options:1\"\n"
      "    { Class = cGUIMenuButton  Component = cTestMenuWidget  Command = 0  TargetScreen = Own  Size = 1 "
      "}\n"
      "  ] }\n"
      " ] }\n";
  ASSERT_NE(Load(text), nullptr);
  ASSERT_EQ(set->mMenu[1]->mOptions.count, 2);
  // The two lists hold the same pointer, not two copies.
  EXPECT_EQ(set->mMenu[1]->mOptions[0], set->mMenu[0]->mOptions[1]);
  AddWidgets(2);
  // Laying out list 1 puts the shared option on widget 0 and "Own" on widget 1. Events on those
  // widgets navigate to "Shared" and "Own" with the default parameter 0.
  set->ActivateMenu(1, 0, pool);
  set->OnEvent(0, 0);
  set->OnEvent(1, 0);
  EXPECT_EQ(menuInterface.calls, (std::vector<std::string>{"NavToScreen:Shared:0", "NavToScreen:Own:0"}));
  // The set's end deletes the shared option once (checked under ASan).
  set.reset();
}

// ---------------------------------------------------------------- buttons

TEST_F(MenuSetTest, CommandsRunBeforeTheirPressHandlers) {
  // Each case gives an option's command keys and the interface calls expected. Every case has the
  // same Pick handler for event 0, and it always runs after the command, so target.calls is
  // "Pick:0" each time.
  struct Case {
    const char* option;
    std::vector<std::string> calls;
  } cases[] = {
      {"Command = 0  Param = 3  TargetScreen = Trophies", {"NavToScreen:Trophies:3"}},
      {"Command = 1  Param = 2", {"NavBack:2"}},
      {"Command = 3  Param = 1", {"StartGame:1"}},
      {"Command = 4", {}},
      {"Command = 5", {"OpenEula"}},
      {"Command = 6", {"OpenPrivacyPolicy"}},
      {"Command = 7", {"OpenCodeOfConduct"}},
      {"Command = 9", {"ManagePersonalData"}},
      {"Command = 0  TargetScreen = X  OnlineCheck = 1", {"CheckOnline", "NavToScreen:X:0"}},
      {"Command = 0  TargetScreen = X  TableCheck = 1", {"CheckTable", "NavToScreen:X:0"}},
  };
  // Each case gets a new pool and group, and its set is reset at the end, so no option from an
  // earlier case stays bound.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    pool.removeAll();
    group = std::make_unique<GUI::cGUIComponentGroup>();
    menuInterface.calls.clear();
    target.calls.clear();
    const std::string option =
        std::string("{ Class = cGUIMenuButton  Component = cTestMenuWidget  Size = 1  ") + c.option +
        "\n EventHandlers = [ { Class = cSimpleFunctionMenuEventHandler  Event = 0  Target = cTestMenuTarget "
        " "
        "Function = Pick } ] }\n";
    ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", option)), nullptr);
    AddWidgets(1);
    set->ActivateMenu(0, 0, pool);
    set->OnEvent(0, 0);
    EXPECT_EQ(menuInterface.calls, c.calls);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"Pick:0"}));
    set.reset();
  }
}

// The button asks for both checks before its StartGame command. A false answer from either check
// stops the command and every handler for event 0.
TEST_F(MenuSetTest, ARefusedPressCheckStopsTheCommandAndEveryHandler) {
  const std::string option =
      "{ Class = cGUIMenuButton  Component = cTestMenuWidget  Size = 1  Command = 3  OnlineCheck = 1  "
      "TableCheck = 1\n"
      " EventHandlers = [ { Class = cSimpleFunctionMenuEventHandler  Event = 0  Target = cTestMenuTarget  "
      "Function = Pick }\n"
      "  { Class = cSimpleFunctionMenuEventHandler  Event = 1  Target = cTestMenuTarget  Function = Second } "
      "] }\n";
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", option)), nullptr);
  AddWidgets(1);
  set->ActivateMenu(0, 0, pool);
  menuInterface.online = false;
  set->OnEvent(0, 0);
  EXPECT_EQ(menuInterface.calls, (std::vector<std::string>{"CheckOnline"}));
  EXPECT_TRUE(target.calls.empty());
  menuInterface.online = true;
  menuInterface.table = false;
  menuInterface.calls.clear();
  set->OnEvent(0, 0);
  EXPECT_EQ(menuInterface.calls, (std::vector<std::string>{"CheckOnline", "CheckTable"}));
  EXPECT_TRUE(target.calls.empty());
  // A focus event runs no check and only its own handlers.
  menuInterface.calls.clear();
  // Event 1 runs neither check nor the command. Only the handler registered for event 1 runs.
  set->OnEvent(0, 1);
  EXPECT_TRUE(menuInterface.calls.empty());
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Second:0"}));
}

// Commands 2, 8, 10 and -1 and the non-number "x" each give exactly one refusal. The refusal names
// the file, the object path and the key.
TEST_F(MenuSetTest, ACommandOutsideTheTableIsRefusedWhenTheFileIsRead) {
  for (const char* command : {"2", "8", "10", "-1", "x"}) {
    SCOPED_TRACE(command);
    const std::string option = std::string("{ Class = cGUIMenuButton  Command = ") + command + " }\n";
    const std::vector<std::string> refused = Refusals(SetText("FirstDummy = 1  DummyNum = 9", "", option));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("menu_test.cfg: Set:Menu:0:Options:0:Command: not a menu command"),
              std::string::npos)
        << refused[0];
  }
}

// Caption, Tooltip and OnSelected take at most 64 characters, so 65 is refused. A chooser key
// takes at most 32. With Num = 11 the pattern's longest key is 31 "k"s followed by "10", which is
// 33 characters, so the pattern is refused.
TEST_F(MenuSetTest, KeysAndNamesOverTheirRoomAreRefusedWhenTheFileIsRead) {
  const std::string longKey(65, 'K');
  struct Case {
    std::string option;
    const char* key;
  } cases[] = {
      {"{ Class = cGUIMenuButton  Caption = " + longKey + " }", "Caption"},
      {"{ Class = cGUIMenuButton  Tooltip = " + longKey + " }", "Tooltip"},
      {"{ Class = cComplexGUIMenuButton  OnSelected = " + longKey + " }", "OnSelected"},
      {"{ Class = cGUIMenuChooser  Options = [ { Key = " + std::string(33, 'k') + " UserData = 1 } ] }",
       "Options"},
      {"{ Class = cGUIMenuChooser  OptionsPattern = { Num = 11  Key = \"" + std::string(31, 'k') + "%n\" } }",
       "OptionsPattern"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::vector<std::string> refused =
        Refusals(SetText("FirstDummy = 1  DummyNum = 9", "", c.option + "\n"));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find(std::string("menu_test.cfg: Set:Menu:0:Options:0:") + c.key), std::string::npos)
        << refused[0];
  }
  // Keys that fit are kept.
  EXPECT_TRUE(Refusals(SetText("FirstDummy = 1", "",
                               "{ Class = cGUIMenuButton  Caption = " + std::string(64, 'K') + " }\n"))
                  .empty());
}

// Widget 0 is a plain widget and widget 1 is a menu button made by class name. Option 0 (UpperCase
// = 1) takes neither. Option 1 (UpperCase = 0) passes over the plain widget and takes the button.
TEST_F(MenuSetTest, UpperCaseZeroSkipsWidgetsThatCannotCarryTheOption) {
  // Made by class name, a menu button has no caption node: it counts as not
  // upper-cased, so "UpperCase = 1" takes none and "UpperCase = 0" any.
  const std::string options =
      "{ Class = cGUIMenuButton  Command = 4  Size = 1  UpperCase = 1 }\n"
      "{ Class = cGUIMenuButton  Command = 4  Size = 1  UpperCase = 0 }\n";
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", options)), nullptr);
  AddWidgets(1);
  AddByClassName<cMenuButtonComponent>();
  set->ActivateMenu(0, 0, pool);
  EXPECT_EQ(Option(0, 0)->GetWidgetId(), -1);
  // The plain widget is no menu button: the second option skips it too.
  EXPECT_EQ(Option(0, 1)->GetWidgetId(), 1);
}

// The first button's OnSelected "go" is also the name that IsDisabled = IsOff checks, so it starts
// disabled. Its caption comes from CaptionOf as literal text. The second button calls Pick with
// its Param 6 when pressed.
TEST_F(MenuSetTest, AComplexButtonTakesCaptionStateAndPressFromItsTarget) {
  target.off = "go";
  const std::string options =
      "{ Class = cComplexGUIMenuButton  Target = cTestMenuTarget  OnSelected = go  GetCaptionText = "
      "CaptionOf  "
      "IsDisabled = IsOff  Param = 5  Size = 1 }\n"
      "{ Class = cComplexGUIMenuButton  Target = cTestMenuTarget  OnSelected = Pick  Caption = MBOK  Param = "
      "6  "
      "Size = 1 }\n";
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", options)), nullptr);
  cMenuButtonComponent* first = AddByClassName<cMenuButtonComponent>();
  cMenuButtonComponent* second = AddByClassName<cMenuButtonComponent>();
  set->ActivateMenu(0, 0, pool);
  EXPECT_FALSE(first->HasFlags(GUI::cGUIComponent::kFlagNavigable)) << "IsOff(\"go\") disables it";
  EXPECT_TRUE(first->GetCaptionKey().length == 0) << "a literal caption forgets the key";
  EXPECT_TRUE(second->HasFlags(GUI::cGUIComponent::kFlagNavigable));
  EXPECT_EQ(second->GetCaptionKey(), Jy::PureString("MBOK"));
  set->OnEvent(1, 0);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Pick:6"}));
  // "go" is no function: logged, nothing called.
  set->OnEvent(0, 0);
  EXPECT_EQ(target.calls.size(), 1u);
  target.off.clear();
  // Refresh checks IsDisabled again without a new layout. With off now empty, "go" passes, and the
  // button becomes navigable again.
  set->Refresh();
  EXPECT_TRUE(first->HasFlags(GUI::cGUIComponent::kFlagNavigable));
}

// An IsActive snippet that returns false hides the option. A snippet that does not compile
// ("return (;") and an absent snippet both leave it shown. When shown, OnRefresh acts on the bound
// widget as "Button", and OnSelected reaches the target through "Interface".
TEST_F(MenuSetTest, ScriptedSnippetsDecideVisibilityAndRunWithTheOptionAsThis) {
  struct Case {
    const char* isActive;
    bool shown;
  } cases[] = {{"IsActive = \"return 1 == 0;\"", false},
               {"IsActive = \"return true;\"", true},
               {"IsActive = \"return (;\"", true},
               {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isActive);
    pool.removeAll();
    group = std::make_unique<GUI::cGUIComponentGroup>();
    // The escaped quotes put "MBCANCEL" as a quoted string inside the snippet, which is itself a
    // quoted value in the configuration text.
    const std::string option =
        std::string("{ Class = cScriptedGUIMenuButton  Size = 1  Target = cTestMenuTarget  ") + c.isActive +
        "\n OnRefresh = \"Button.SetCaption(\\\"MBCANCEL\\\"); Button.Disable();\"\n"
        " OnSelected = \"Interface.Pick(41);\" }\n";
    ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", option)), nullptr);
    cMenuButtonComponent* button = AddByClassName<cMenuButtonComponent>();
    set->ActivateMenu(0, 0, pool);
    EXPECT_EQ(Option(0, 0)->GetWidgetId() >= 0, c.shown);
    if (c.shown) {
      EXPECT_EQ(button->GetCaptionKey(), Jy::PureString("MBCANCEL"));
      EXPECT_FALSE(button->HasFlags(GUI::cGUIComponent::kFlagNavigable));
      target.calls.clear();
      set->OnEvent(0, 0);
      EXPECT_EQ(target.calls, (std::vector<std::string>{"Pick:41"}));
    }
    set.reset();
  }
}

// Refresh on an option that was never laid out runs nothing, since there is no widget to expose as
// "Button".
TEST_F(MenuSetTest, AScriptedButtonRefreshesOnlyWhileBound) {
  const std::string option =
      "{ Class = cScriptedGUIMenuButton  Size = 1  OnRefresh = \"Button.SetCaption(\\\"MBOK\\\");\" }\n";
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", option)), nullptr);
  auto* scripted = static_cast<cScriptedGUIMenuButton*>(Option(0, 0));
  // Never bound: no "Button", the snippet does not run (and fails nothing).
  scripted->Refresh(&menuInterface);
  EXPECT_EQ(scripted->GetButton(), nullptr);
  // A CheckComponent snippet sees the candidate in "Button" and refuses it.
  scripted->SetCheckComponent(Jy::PureString("return Button == null;"));
  cMenuButtonComponent* button = AddByClassName<cMenuButtonComponent>();
  set->ActivateMenu(0, 0, pool);
  EXPECT_EQ(scripted->GetWidgetId(), -1);
  EXPECT_EQ(button->GetCaptionKey().length, 0);
}

// ---------------------------------------------------------------- choosers and sliders

TEST_F(MenuSetTest, AChooserReadsItsEntriesInFileOrderAndPicksByOrientation) {
  const std::string option =
      "{ Class = cGUIMenuChooser  Target = cTestMenuTarget  Property = Level  Size = 1\n"
      "  Options = [ { Key = MBOK  UserData = 10 } 7 { Key = MBCANCEL  UserData = 20 } ]\n"
      "  OptionsPattern = { Num = 3  Key = \"LEVEL_%n\" }\n"
      "  NumericOptions = [ 10000 5 ]\n"
      "  EventHandlers = [ { Class = cSimpleChooserMenuEventHandler  Event = 4  Target = cTestMenuTarget  "
      "Function = Chosen } ] }\n";
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9  DummyNumP = 9", "", option)), nullptr);
  auto* chooser = static_cast<cGUIMenuChooser*>(Option(0, 0));
  const Jy::DynamicArray<cGUIMenuChooser::sOption>& entries = chooser->GetLandscape();
  ASSERT_EQ(entries.count, 7);
  EXPECT_EQ(entries[0].key.view(), Jy::PureString("MBOK"));
  EXPECT_EQ(entries[1].data, 20);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[2 + i].key.view(), Jy::PureString(("LEVEL_" + std::to_string(i)).c_str()));
    EXPECT_EQ(entries[2 + i].data, i);
  }
  EXPECT_EQ(entries[5].key.view().length, 0);
  EXPECT_EQ(entries[5].data, 10000);
  EXPECT_EQ(chooser->GetPortrait().count, 0);

  // No portrait entries: portrait uses the landscape list too.
  auto* widget = AddByClassName<cGUIChooser>();
  target.mLevel = 2;
  // Orientation 1 asks for portrait, but the chooser has no portrait entries, so the widget is
  // given all seven landscape entries.
  set->ActivateMenu(0, 1, pool);
  ASSERT_EQ(widget->mOptions.count, 7);
  // The numeric entry is labelled as a score, grouped.
  const Jy::PureUcs2 label = widget->GetOptionName(5);
  std::string text;
  for (std::int32_t i = 0; i < label.length; ++i) text += static_cast<char>(label.data[i]);
  EXPECT_EQ(text, "10,000");
  // Level 2 matches LEVEL_2's data, and LEVEL_2 is entry 4.
  EXPECT_EQ(widget->GetSelected(), 4) << "the entry whose data is Level (2)";
  // A value no entry carries leaves the selection as it is.
  target.mLevel = 99;
  set->Refresh();
  EXPECT_EQ(widget->GetSelected(), 4);

  // Event 4 writes the selected entry's data, then the handler passes it.
  widget->SetSelected(1);
  set->OnEvent(0, 4);
  EXPECT_EQ(target.mLevel, 20);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Chosen:20"}));
}

// PModeChanger = Portrait decides the list whatever the orientation. IsDisabled = IsOff is checked
// against the property name "Level". StepCallback = Step becomes the widget's step function.
TEST_F(MenuSetTest, PortraitEntriesAndThePortraitChangerAndTheStepCallback) {
  const std::string option =
      "{ Class = cGUIMenuChooser  Target = cTestMenuTarget  Property = Level  Size = 1  PModeChanger = "
      "Portrait\n"
      "  StepCallback = Step  IsDisabled = IsOff\n"
      "  OptionsP = [ { Key = P0  UserData = 0 } { Key = P1  UserData = 1 } ]\n"
      "  Options = [ { Key = L0  UserData = 0 } ] }\n";
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9  DummyNumP = 9", "", option)), nullptr);
  auto* widget = AddByClassName<cGUIChooser>();
  // The changer says landscape even for orientation 1.
  set->ActivateMenu(0, 1, pool);
  EXPECT_EQ(widget->mOptions.count, 1);
  target.portrait = true;
  target.off = "Level";
  // With portrait true, the two OptionsP entries are used at orientation 0. With off = "Level",
  // IsOff disables the chooser.
  set->ActivateMenu(0, 0, pool);
  EXPECT_EQ(widget->mOptions.count, 2);
  EXPECT_FALSE(widget->IsEnabled()) << "IsOff(\"Level\")";
  ASSERT_NE(widget->mStepFunction.object, nullptr);
  // Worked example: Step(3, -1) gives 3 + 2 * (-1) = 1.
  EXPECT_EQ(widget->mStepFunction(3, -1, widget), 1);
}

// The slider shows Volume clamped (1.5 becomes 1.0). Event 4 only writes the value back to the
// property. Event 5 writes it and then runs the Event 5 handler, which records 0.5 as "Moved:50".
TEST_F(MenuSetTest, ASliderReadsItsPropertyAndWritesItOnSetAndWhileMoving) {
  const std::string option =
      "{ Class = cGUIMenuSlider  Target = cTestMenuTarget  Property = Volume  Size = 1  Caption = MBOK\n"
      "  EventHandlers = [ { Class = cSimpleSliderMenuEventHandler  Event = 5  Target = cTestMenuTarget  "
      "Function = Moved } ] }\n";
  ASSERT_NE(Load(SetText("FirstDummy = 1  DummyNum = 9", "", option)), nullptr);
  auto* widget = AddByClassName<cGUISlider>();
  target.mVolume = 1.5f;
  set->ActivateMenu(0, 0, pool);
  EXPECT_FLOAT_EQ(widget->GetValue(), 1.0f) << "clamped";
  EXPECT_FLOAT_EQ(widget->GetDescriptor().endMargin, cGUIMenuSlider::kEndMargin);
  EXPECT_EQ(widget->mCaptionKey.view(), Jy::PureString("MBOK"));
  widget->SetValue(0.25f);
  set->OnEvent(0, 4);
  EXPECT_FLOAT_EQ(target.mVolume, 0.25f);
  EXPECT_TRUE(target.calls.empty());
  widget->SetValue(0.5f);
  set->OnEvent(0, 5);
  EXPECT_FLOAT_EQ(target.mVolume, 0.5f);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Moved:50"}));
}

// OnPreActivate runs before the options are laid out. It calls Pick(5) through "Interface" and
// sets DefaultSelected to 1, so the focus lands on pool[1], where the second button is laid.
TEST_F(MenuSetTest, AScriptedListSetsItsInterfaceAndRunsItsSnippetBeforeTheOptions) {
  const std::string text =
      "Set = { Class = cGUIMenuSet  FirstDummy = 1  DummyNum = 9  DummyNameFormat = \"D%n\"\n"
      " Menu = [ { Class = cGUIScriptedMenuList  Target = cTestMenuTarget\n"
      "   OnPreActivate = \"Interface.Pick(5); DefaultSelected = 1;\"\n"
      "   Options = [\n" +
      Buttons(2, 1) + "] } ] }\n";
  ASSERT_NE(Load(text), nullptr);
  AddWidgets(2);
  set->ActivateMenu(0, 0, pool);
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Pick:5"}));
  EXPECT_EQ(set->mMenu[0]->mDefaultSelected, 1);
  EXPECT_EQ(menuInterface.focused, pool[1]);
}

// An Interface key in the file is refused when read as outside data. The message names the path
// "Set:Menu:0:Interface".
TEST_F(MenuSetTest, AnInterfaceGivenInTheFileIsRefused) {
  const std::vector<std::string> refused =
      Refusals("Set = { Class = cGUIMenuSet  Menu = [ { Class = cGUIScriptedMenuList  Interface = x } ] }\n");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("Set:Menu:0:Interface"), std::string::npos) << refused[0];
}

}  // namespace
