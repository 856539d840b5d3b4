// The choosers on the demo settings page: the wrap rule, events only while
// shown, steps by buttons, arrows and the wheel with their sound, fades and
// their targets, the name and option laid out on one line in both text
// directions, the pulsing hint, the METRO layout and the texture chooser's
// pictures.
#include "menu/widgets/Chooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/font/RenderableTextObject.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Scene.h"
#include "menu/GUISFX.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "tests/menu/MenuSounds.h"
#include "tests/menu/widgets/WidgetPage.h"
#include "tests/support/FatalCatcher.h"

namespace {

using WidgetTest::kFrame;

// Copies the C string's bytes up to its terminator into a Jy::Ucs2. The length comes from strlen,
// cast to int32.
Jy::Ucs2 Text(const char* s) {
  Jy::Ucs2 t;
  t.set(s, static_cast<std::int32_t>(std::strlen(s)));
  return t;
}

// Runs each test on the demo settings page. A private string table is installed while the test
// runs, so chooser keys resolve to the English texts below.
class ChooserTest : public WidgetTest::PageFixture {
 protected:
  // The table is filled and sorted before it becomes the instance and before the page loads. That
  // way the page's texts resolve against the finished table.
  void SetUp() override {
    PageFixture::SetUp();
    if (HasFatalFailure()) return;
    // Kept so TearDown can put back whatever table was installed before this test.
    saved = StringTable::sInstance;
    const char* texts[][2] = {{"DEMO_DIFFICULTY", "Difficulty"},
                              {"DEMO_EASY", "Easy"},
                              {"DEMO_NORMAL", "Normal"},
                              {"DEMO_HARD", "Hard"},
                              {"DEMO_BALLS", "Balls"},
                              {"DEMO_TABLE", "Table"},
                              {"DEMO_DIFFICULTY_TIP", "How hard the tables play"}};
    // Each row is a key and its text; the text is stored as a PureUcs2 view of a temporary Ucs2.
    for (const auto& t : texts) {
      const Jy::Ucs2 text = Text(t[1]);
      table.addData(t[0], Jy::PureUcs2(text.data, text.length));
    }
    table.sort();
    StringTable::sInstance = &table;
    load("gui_demo_settings.cfg");
  }
  // The text direction is reset because checkLine may switch it to right to left. The string table
  // is restored only after the page's teardown, so the page is torn down while the test table is
  // still installed.
  void TearDown() override {
    gApplet.SetTextFromLeftToRight(true);
    gGUISFX.ReleaseVoices();
    PageFixture::TearDown();
    StringTable::sInstance = saved;
  }

  // Every chooser gets event id 7, which is the id the recorder sees. Its three options get the
  // data 0, 10 and 20, because each value is the option count at the moment it is added times ten.
  template <class C = cGUIChooser>
  C* add(const char* path, cGUIChooserBase::sDescriptor descriptor = {}, float delay = -1.0f) {
    auto* chooser = new C(&group, movie, path, descriptor, 7, delay);
    for (const char* key : {"DEMO_EASY", "DEMO_NORMAL", "DEMO_HARD"})
      chooser->AddOption(key, static_cast<std::int32_t>(chooser->mOptions.count) * 10);
    return chooser;
  }
  // Shown and at rest.
  void settle(const cGUIChooserBase& chooser) {
    // Gives up after 200 frames so that a chooser that never rests fails the assertion instead of
    // hanging.
    for (int i = 0; i < 200 && chooser.GetState() != cGUIChooserBase::kIdle; ++i) step();
    ASSERT_EQ(chooser.GetState(), cGUIChooserBase::kIdle);
  }
  // Presses by default; tests pass kHeld or kRepeated to check which kinds a chooser takes.
  static bool press(cGUIChooserBase& chooser, std::int32_t button,
                    std::int16_t kind = GUI::sButtonEventData::kPressed) {
    GUI::sButtonEventData event;
    event.kind = kind;
    event.button = button;
    return chooser.OnButtonEvent(event);
  }
  // Reads the first four bytes of the text material's "alpha" parameter as a float.
  static float alpha(const cGUIJYMovieNodeOwner& text) {
    const Jy::EffectMaterial& material = *text.AsText()->GetMaterial();
    float value = 0.0f;
    std::memcpy(&value, &material.parameters[material.getParameterIndexByName("alpha")].value[0], 4);
    return value;
  }
  // The left edge of the text's box in the world.
  static float left(const cGUIJYMovieNodeOwner& text) {
    // Element 12 of the world matrix is its x translation, as the layout tests read m[12] and
    // m[13].
    return text.AsText()->GetRenderable().worldMatrix().m[12];
  }
  void checkLine(bool leftToRight);

  // Every step sounds: the menu sounds live as long as each test.
  MenuTest::MenuSounds sounds{"settings_onoff", "gomb_megnyomas"};
  StringTable table;
  StringTable* saved = nullptr;
};

// Out-of-range indexes are not taken modulo the count. With three options, anything below 0
// becomes 2 and anything above 2 becomes 0.
TEST_F(ChooserTest, AnIndexWrapsByOneStepOnly) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  start();
  settle(chooser);
  // For example, 7 gives 0 rather than 7 mod 3 = 1, and -5 gives 2. An index already in range, 1,
  // stays as it is.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{-1, 2}, {3, 0}, {7, 0}, {-5, 2}, {1, 1}};
  for (const auto& [index, selected] : cases) {
    SCOPED_TRACE(index);
    // Each change that moves the index starts a fade, so the chooser is settled before the next
    // case.
    chooser.SetSelected(index);
    EXPECT_EQ(chooser.GetSelected(), selected);
    settle(chooser);
  }
}

// Setting the same index does nothing. Another index starts the fade out at once and reports
// kEventValueSet with the chooser's id before any update.
TEST_F(ChooserTest, OnlyAnotherIndexWhileShownFadesAndReportsTheChange) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  start();
  settle(chooser);
  EXPECT_EQ(chooser.GetSelected(), 0);
  chooser.SetSelected(0);
  EXPECT_EQ(chooser.GetState(), cGUIChooserBase::kIdle);
  EXPECT_EQ(recorder.count(GUI::kEventValueSet), 0u);
  chooser.SetSelected(2);
  EXPECT_EQ(chooser.GetState(), cGUIChooserBase::kFadingOut);
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0], std::make_pair(std::int32_t{GUI::kEventValueSet}, 7));
  // Ten updates down, ten up: per update, not per second.
  int frames = 0;
  while (chooser.GetState() != cGUIChooserBase::kIdle && frames < 100) {
    // Half a second per update would end a time-based fade within a couple of updates. Nineteen to
    // twenty-one updates show the fade counts updates.
    group.Update(0.5f);
    ++frames;
  }
  EXPECT_GE(frames, 19);
  EXPECT_LE(frames, 21);
  EXPECT_FLOAT_EQ(alpha(chooser.GetOption()), 1.0f);
  EXPECT_EQ(chooser.GetSelected(), 2);
}

TEST_F(ChooserTest, AHiddenChooserStepsAndSoundsWithoutAnEventAndShowsTheStepLater) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  group.Initialize();
  group.PostInitialize();
  // Button 5 steps forward. Before Activate the chooser still takes the press and moves, ending on
  // index 1 after two presses.
  EXPECT_TRUE(press(chooser, 5));
  EXPECT_TRUE(press(chooser, 5));
  EXPECT_EQ(chooser.GetSelected(), 1);
  // The switch sound plays even though nothing is shown.
  EXPECT_TRUE(MenuTest::MenuSounds::Playing(cGUISFX::SlotSwitch));
  EXPECT_TRUE(recorder.events.empty());
  group.Activate();
  settle(chooser);
  EXPECT_EQ(chooser.GetSelected(), 1);
  // Showing the chooser later displays index 1 without reporting it as a change.
  EXPECT_EQ(recorder.count(GUI::kEventValueSet), 0u);
}

// Returns the doubled step unwrapped, leaving the chooser to wrap the result.
std::int32_t StepTwice(std::int32_t selected, std::int32_t step, cGUIChooserBase*) {
  return selected + 2 * step;
}

// Counts its calls and keeps the chooser it was last called for. The test can then check that
// every press went through it.
struct StepFunction {
  std::int32_t Call(std::int32_t selected, std::int32_t step, cGUIChooserBase* chooser) {
    ++calls;
    last = chooser;
    return StepTwice(selected, step, chooser);
  }
  int calls = 0;
  cGUIChooserBase* last = nullptr;
};

TEST_F(ChooserTest, AStepFunctionsResultStillWraps) {
  StepFunction function;
  cGUIChooserBase::sDescriptor descriptor;
  descriptor.step = cGUIChooserBase::tStepFunction::create<StepFunction, &StepFunction::Call>(function);
  cGUIChooser& chooser = *add("Root.Rows.Chooser", descriptor);
  start();
  settle(chooser);
  // From 0: +2 is 2, +2 again is 4 wrapped to 0, -2 is -2 wrapped to 2.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{5, 2}, {5, 0}, {6, 2}, {6, 0}};
  // Button 5 asks for a step of +1 and button 6 for -1, each doubled by the function. The last
  // case, 2 − 2, needs no wrap and gives 0.
  for (const auto& [button, selected] : cases) {
    EXPECT_TRUE(press(chooser, button));
    EXPECT_EQ(chooser.GetSelected(), selected);
    settle(chooser);
  }
  // One call per press, four in all, each with the chooser itself as the third argument.
  EXPECT_EQ(function.calls, 4);
  EXPECT_EQ(function.last, &chooser);
}

TEST_F(ChooserTest, HeldButtonsAreTakenOnlyForwardsAndMoveNothing) {
  cGUIChooserBase::sDescriptor withConfirm;
  cGUIChooserBase::sDescriptor withoutConfirm;
  withoutConfirm.noConfirmStep = true;
  // Chooser a steps on confirm (button 0). The METRO chooser b has noConfirmStep set, so confirm
  // is not its step button.
  cGUIChooser& a = *add("Root.Rows.Chooser", withConfirm);
  cMETROChooser& b = *add<cMETROChooser>("Root.Rows.MetroChooser", withoutConfirm);
  start();
  struct Case {
    cGUIChooserBase* chooser;
    std::int32_t button;
    bool taken;
  } cases[] = {{&a, 6, false}, {&a, 5, true}, {&a, 0, true}, {&a, 4, false},
               {&b, 6, false}, {&b, 5, true}, {&b, 0, false}};
  // Held events are taken for chooser a's forward button 5 and its confirm, and for b's button 5
  // only. Either way the index stays unset at -1, so taking is not stepping.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(press(*c.chooser, c.button, GUI::sButtonEventData::kHeld), c.taken);
    EXPECT_EQ(c.chooser->GetSelected(), -1);
  }
  // Presses and repeats step: confirm forwards only with its step.
  EXPECT_TRUE(press(a, 0, GUI::sButtonEventData::kRepeated));
  EXPECT_EQ(a.GetSelected(), 0);
  EXPECT_FALSE(press(b, 0));
  // Stepping b back from the unset index wraps to the last option, 2.
  EXPECT_TRUE(press(b, 6));
  EXPECT_EQ(b.GetSelected(), 2);
  // Button 4 is neither a step nor confirm, so a does not take it.
  EXPECT_FALSE(press(a, 4));
}

TEST_F(ChooserTest, AStepDuringAFadeShowsOnlyTheLastOption) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  start();
  settle(chooser);
  press(chooser, 5);
  // Three updates at a tenth each bring the fade from 1.0 to 0.7.
  step(3);
  EXPECT_NEAR(chooser.GetCurrentAlpha(), 0.7f, 1e-5f);
  press(chooser, 5);
  EXPECT_EQ(chooser.GetSelected(), 2);
  EXPECT_EQ(chooser.GetState(), cGUIChooserBase::kFadingOut);
  // The current option shows again at the target, and the fade goes on
  // from where it was.
  EXPECT_FLOAT_EQ(alpha(chooser.GetOption()), 1.0f);
  step();
  EXPECT_NEAR(chooser.GetCurrentAlpha(), 0.6f, 1e-5f);
  settle(chooser);
  // Each press is reported, so two events arrive although only one fade runs.
  EXPECT_EQ(recorder.count(GUI::kEventValueSet), 2u);
  EXPECT_EQ(chooser.GetSelected(), 2);
}

TEST_F(ChooserTest, DisablingMidFadeEndsTheFadeAtTheDisabledAlpha) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  start();
  settle(chooser);
  press(chooser, 5);
  // Ten updates fade out, so the twelfth update is two updates into the fade in.
  step(12);
  ASSERT_EQ(chooser.GetState(), cGUIChooserBase::kFadingIn);
  chooser.Disable();
  EXPECT_FALSE(chooser.IsEnabled());
  // The fade stops at the disabled alpha, 0.4, and both the name and the option show it.
  settle(chooser);
  EXPECT_FLOAT_EQ(chooser.GetCurrentAlpha(), 0.4f);
  EXPECT_NEAR(alpha(chooser.GetOption()), 0.4f, 1e-6f);
  EXPECT_NEAR(alpha(chooser.GetName()), 0.4f, 1e-6f);
  chooser.Enable();
  // Enabling sets the current alpha back to full within the call, before any update.
  EXPECT_FLOAT_EQ(chooser.GetCurrentAlpha(), 1.0f);
  // Hidden, only the flag changes.
  group.Deactivated();
  chooser.Disable();
  EXPECT_FALSE(chooser.IsEnabled());
  // While deactivated the target alpha is left at full, so nothing dims until the chooser is shown
  // again.
  EXPECT_FLOAT_EQ(chooser.GetTargetAlpha(), 1.0f);
}

TEST_F(ChooserTest, TheHintPulsesBetweenHalfAndFullAlpha) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  start();
  settle(chooser);
  const cGUIJYMovieNodeOwner& hint = chooser.GetTopText();
  ASSERT_TRUE(hint.IsValid());
  EXPECT_FALSE(hint.GetNode()->IsVisible());
  // The hint is hidden at rest and only starts showing and pulsing after this call.
  chooser.SetTopTextVisibility(true);
  float lowest = 2.0f;
  float highest = -1.0f;
  // 400 frames of a sixtieth of a second is over six seconds. That is long enough for the pulse to
  // reach both ends, checked within a hundredth of half and full alpha.
  for (int i = 0; i < 400; ++i) {
    step();
    const float a = alpha(hint);
    lowest = std::min(lowest, a);
    highest = std::max(highest, a);
  }
  EXPECT_TRUE(hint.GetNode()->IsVisible());
  EXPECT_GE(lowest, 0.5f);
  EXPECT_LT(lowest, 0.51f);
  EXPECT_LE(highest, 1.0f);
  EXPECT_GT(highest, 0.99f);
  chooser.SetTopTextVisibility(false);
  // Hiding takes effect by the next update.
  step();
  EXPECT_FALSE(hint.GetNode()->IsVisible());
}

// The line of a left-aligned name and its option, in one text direction.
void ChooserTest::checkLine(bool leftToRight) {
  // The direction is set before the chooser is built and laid out, so the line is arranged for it.
  // Event id 1 and a single option keep the line to one known text.
  gApplet.SetTextFromLeftToRight(leftToRight);
  cGUIChooser& chooser = *new cGUIChooser(&group, movie, "Root.Rows.Chooser", {}, 1, -1.0f);
  chooser.AddOption("DEMO_NORMAL", 0);
  start();
  settle(chooser);
  const float name = left(chooser.GetName());
  const float option = left(chooser.GetOption());
  const float nameWidth = chooser.GetName().AsText()->GetTextInfo().width;
  const float optionWidth = chooser.GetOption().AsText()->GetTextInfo().width;
  ASSERT_GT(nameWidth, 0.0f);
  ASSERT_GT(optionWidth, 0.0f);
  // Left aligned: the line starts at the rectangle's left edge (4 wide).
  if (leftToRight) {
    EXPECT_NEAR(name, -2.0f, 0.02f);
    // Left to right the name starts the line and the option follows it after a gap of 0.05.
    EXPECT_NEAR(option, name + nameWidth + 0.05f, 0.02f);
  } else {
    // Right to left the order flips: the option starts at the left edge and the name follows after
    // the same gap.
    EXPECT_NEAR(option, -2.0f, 0.02f);
    EXPECT_NEAR(name, option + optionWidth + 0.05f, 0.02f);
  }
}

TEST_F(ChooserTest, LeftToRightTheOptionStandsRightOfTheName) { checkLine(true); }

TEST_F(ChooserTest, RightToLeftTheOptionStandsLeftOfTheName) { checkLine(false); }

TEST_F(ChooserTest, TheMetroOptionShowsItsStoredTextBelowTheName) {
  cMETROChooser& chooser = *add<cMETROChooser>("Root.Rows.MetroChooser");
  // The three default options are dropped. "3" is not a table key, so its text is shown as it
  // stands.
  chooser.mOptions.destroy();
  chooser.AddOption("3", 3);
  start();
  settle(chooser);
  const cRenderableTextObject& name = *chooser.GetName().AsText();
  cRenderableTextObject& option = *chooser.GetOption().AsText();
  EXPECT_GT(option.GetTextInfo().width, 0.0f);
  // Under the name's laid-out height and the gap.
  const float top = option.GetRenderable().worldMatrix().m[13] - chooser.GetAreaWorldMatrix().m[13];
  EXPECT_NEAR(top, 0.4f - name.GetTextInfo().height - 0.05f, 0.02f);
  EXPECT_NEAR(option.GetBoxHeight(), 0.66f * 0.8f, 1e-4f);
}

TEST_F(ChooserTest, OnlyALowerCaseJytOptionShowsAPicture) {
  cGUITextureChooser& chooser = *add<cGUITextureChooser>("Root.Rows.TextureChooser");
  chooser.mOptions.destroy();
  // Only the first name ends in lower-case ".jyt", so only it should load a picture onto the
  // plane.
  chooser.AddOption("gui_table_icon.jyt", 0);
  chooser.AddOption("gui_table_icon.JYT", 1);
  start();
  settle(chooser);
  cGUIJYPlaneNode* plane = chooser.GetPlane().AsPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_FALSE(chooser.IsTextMode());
  ASSERT_NE(chooser.GetPicture().texture(), nullptr);
  EXPECT_EQ(plane->GetCurrentTexture(), &chooser.GetPicture());
  EXPECT_TRUE(plane->IsVisible());
  // Data 1 selects the second option, whose upper-case extension sends the chooser to text mode.
  // The picture is released and the plane hidden.
  chooser.SetSelectedByData(1);
  settle(chooser);
  EXPECT_TRUE(chooser.IsTextMode());
  EXPECT_EQ(chooser.GetPicture().texture(), nullptr);
  EXPECT_FALSE(plane->IsVisible());
  EXPECT_GT(chooser.GetOption().AsText()->GetTextInfo().width, 0.0f);
}

TEST_F(ChooserTest, SelectingByDataTakesTheFirstHolderAndIgnoresUnknownValues) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  // A fourth option, index 3, also holds data 10, after the one at index 1.
  chooser.AddOption("DEMO_EASY", 10);
  start();
  settle(chooser);
  // 99 matches no option: the index stays 0 and no event is sent.
  chooser.SetSelectedByData(99);
  EXPECT_EQ(chooser.GetSelected(), 0);
  EXPECT_TRUE(recorder.events.empty());
  // Index 1 is picked, not 3, because the first option holding the value wins.
  chooser.SetSelectedByData(10);
  EXPECT_EQ(chooser.GetSelected(), 1);
  chooser.SetSelectedByData(20);
  EXPECT_EQ(chooser.GetSelected(), 2);
}

TEST_F(ChooserTest, OptionNamesAreLocalisedKeysOrLiteralTexts) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  // A key the table lacks; its name is the key text itself.
  chooser.AddOption("no such key", 0);
  const auto same = [](Jy::PureUcs2 a, const char* b) {
    const Jy::Ucs2 t = Text(b);
    return a.length == t.length && std::memcmp(a.data, t.data, 2u * static_cast<std::size_t>(t.length)) == 0;
  };
  start();
  EXPECT_TRUE(same(chooser.GetOptionName(1), "Normal"));
  EXPECT_TRUE(same(chooser.GetOptionName(3), "no such key"));
  // Index 4 is past the last option and -1 is before the first; both give an empty name.
  EXPECT_EQ(chooser.GetOptionName(4).length, 0);
  EXPECT_EQ(chooser.GetOptionName(-1).length, 0);
  EXPECT_TRUE(same(chooser.GetNameText(), "Difficulty"));
  // The name is looked up from mNameKey when asked for, so changing the key changes the text.
  chooser.mNameKey.set("DEMO_BALLS");
  EXPECT_TRUE(same(chooser.GetNameText(), "Balls"));
  EXPECT_TRUE(same(chooser.GetTooltip(), "How hard the tables play"));
  EXPECT_EQ(std::string(chooser.GetDMDClip().data, static_cast<std::size_t>(chooser.GetDMDClip().length)),
            "chooser_clip");
}

TEST_F(ChooserTest, AChooserWithoutOptionsShowsNothingAndIgnoresSteps) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  // With no options left, steps have nothing to move to.
  chooser.mOptions.destroy();
  start();
  settle(chooser);
  // Step buttons are still taken, yet the chooser stays idle, sends nothing and keeps index 0.
  EXPECT_TRUE(press(chooser, 5));
  EXPECT_TRUE(press(chooser, 6));
  step(30);
  EXPECT_EQ(chooser.GetState(), cGUIChooserBase::kIdle);
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(chooser.GetSelected(), 0);
}

TEST_F(ChooserTest, ArrowButtonsStepAndAnyOtherIdIsAFatalStop) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  ASSERT_NE(chooser.GetNextButton(), nullptr);
  ASSERT_NE(chooser.GetPrevButton(), nullptr);
  start();
  settle(chooser);
  // Clicking the arrow with id 6 steps back from 0 and wraps to 2. Id 5 then steps forward from 2
  // and wraps to 0.
  chooser.OnClicked(6);
  EXPECT_EQ(chooser.GetSelected(), 2);
  chooser.OnClicked(5);
  EXPECT_EQ(chooser.GetSelected(), 0);
  EXPECT_FATAL(chooser.OnClicked(0));
}

TEST_F(ChooserTest, TheWheelOverTheChooserStepsByItsAmount) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  start();
  settle(chooser);
  // The wheel's pointer (touch -2) over the name.
  GUI::sTouchEventData probe;
  probe.kind = GUI::sTouchEventData::kProbe;
  probe.touchId = -2;
  probe.flags = GUI::sTouchEventData::kFlagRay;
  probe.rayOrigin[0] = -1.0f;
  probe.rayOrigin[1] = chooser.GetAreaWorldMatrix().m[13];
  probe.rayOrigin[2] = 10.0f;
  probe.rayDirection[2] = -20.0f;
  // A probe with the wheel's touch id over the chooser focuses it, and the focus is reported once.
  EXPECT_TRUE(chooser.GetTouch().OnTouchEvent(probe));
  EXPECT_EQ(recorder.count(GUI::kEventFocused), 1u);
  GUI::sGestureData wheel;
  wheel.type = GUI::sGestureData::kStep;
  wheel.touchId = -2;
  // From index 0, a wheel step of 2.7 ends on index 2.
  wheel.dy = 2.7f;
  chooser.OnGesture(wheel);
  EXPECT_TRUE(wheel.IsTaken());
  EXPECT_EQ(chooser.GetSelected(), 2);
  // Taken already: nothing more.
  chooser.OnGesture(wheel);
  EXPECT_EQ(chooser.GetSelected(), 2);
}

TEST_F(ChooserTest, FocusReportsOnceAndColoursTheName) {
  cGUIChooser& chooser = *add("Root.Rows.Chooser");
  start();
  settle(chooser);
  // A second OnFocused while already focused sends no second event.
  chooser.OnFocused();
  chooser.OnFocused();
  EXPECT_EQ(recorder.count(GUI::kEventFocused), 1u);
  const Jy::EffectMaterial& material = *chooser.GetName().AsText()->GetMaterial();
  float g = 0.0f;
  // Reads the third float of the name material's "color" parameter.
  std::memcpy(&g, &material.parameters[material.getParameterIndexByName("color")].value[2], 4);
  // Yellow (0xF0DC28): little blue.
  EXPECT_LT(g, 0.2f);
  chooser.OnFocusLost();
  std::memcpy(&g, &material.parameters[material.getParameterIndexByName("color")].value[2], 4);
  // Losing focus brings that component back to 1.0.
  EXPECT_FLOAT_EQ(g, 1.0f);
}

}  // namespace

namespace {

// The bands of option texts on the same page.
class TextSwitchTest : public ChooserTest {
 protected:
  // Each band gets event id 3, and its options get consecutive data values starting at firstData.
  cMETROTextSwitch* band(const char* path, std::initializer_list<const char*> texts,
                         std::int32_t firstData = 0) {
    auto* s = new cMETROTextSwitch(&group, movie, path, 3);
    std::int32_t data = firstData;
    for (const char* t : texts) {
      cMETROTextSwitch::sOption& option = s->mOptions.add(cMETROTextSwitch::sOption{});
      const Jy::Ucs2 text = Text(t);
      option.text.set(Jy::PureUcs2(text.data, text.length));
      option.data = data++;
    }
    return s;
  }
  void rest(const cMETROTextSwitch& s) {
    // Bands settle more slowly than chooser fades, so up to 600 frames are allowed.
    for (int i = 0; i < 600 && s.GetState() != cDialSwitchBaseComponent::kIdle; ++i) step();
    ASSERT_EQ(s.GetState(), cDialSwitchBaseComponent::kIdle);
  }
  static float textAlpha(const cRenderableTextObject& text) {
    const Jy::EffectMaterial& material = *text.GetMaterial();
    float value = 0.0f;
    std::memcpy(&value, &material.parameters[material.getParameterIndexByName("alpha")].value[0], 4);
    return value;
  }
};

TEST_F(TextSwitchTest, OptionsLieEndToEndAndTheOneAtTheLeftEdgeIsTheReference) {
  cMETROTextSwitch& s = *band("Root.Rows.TextSwitch", {"One", "Two", "Three"});
  start();
  step();
  float at = 0.0f;
  // Each option's centre value is the running sum of the sizes before it, starting at 0. The
  // period is the sum of all sizes.
  for (std::int32_t i = 0; i < 3; ++i) {
    const cDialSwitchBaseComponent::sOptionInfo info = s.GetOptionInfo(i);
    EXPECT_FLOAT_EQ(info.centre, at) << i;
    EXPECT_GT(info.size, cMETROTextSwitch::kOptionPadding) << i;
    at += info.size;
  }
  EXPECT_FLOAT_EQ(s.GetPeriod(), at);
  EXPECT_EQ(s.GetReferenceOptionIndex(), 0);
  ASSERT_GE(s.GetVisibleOptions().count, 2);
  // Every option in view is drawn at half alpha except the reference option, index 0, which is at
  // full alpha.
  for (std::int32_t i = 0; i < s.GetVisibleOptions().count; ++i) {
    const auto& option = s.GetVisibleOptions()[i];
    ASSERT_NE(option.object, nullptr);
    EXPECT_FLOAT_EQ(textAlpha(*static_cast<cRenderableTextObject*>(option.object)),
                    option.index == 0 ? 1.0f : 0.5f);
  }
  // User data is the option's data, here its index. An index past either end gives -1.
  EXPECT_EQ(s.GetUserData(2), 2);
  EXPECT_EQ(s.GetUserData(3), -1);
  EXPECT_EQ(s.GetUserData(-1), -1);
}

TEST_F(TextSwitchTest, GoingToAnIndexSettlesThereOnlyFromRest) {
  cMETROTextSwitch& s = *band("Root.Rows.TextSwitch", {"One", "Two", "Three", "Four"});
  start();
  step();
  s.GoToIndex(2);
  EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::kSettling);
  // A second GoToIndex while settling is ignored, so the band still ends on option 2.
  step();
  s.GoToIndex(0);
  rest(s);
  EXPECT_EQ(s.GetReferenceOptionIndex(), 2);
  EXPECT_NEAR(s.GetPosition(), s.GetOptionInfo(2).centre, 1e-3f);
  // An index past the last option leaves the band idle.
  s.GoToIndex(9);
  EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::kIdle);
}

TEST_F(TextSwitchTest, ALinkedBandFollowsByUserData) {
  cMETROTextSwitch& leader = *band("Root.Rows.TextSwitch", {"One", "Two", "Three"}, 10);
  cMETROTextSwitch& follower = *band("Root.Rows.LinkedSwitch", {"Zero", "Uno", "Dos", "Tres"}, 9);
  leader.SetLinkedSwitch(&follower);
  follower.SetLinkedSwitch(&leader);
  start();
  step();
  leader.GoToIndex(2);
  // While the leader moves, the follower is driven by it rather than settling on its own.
  EXPECT_EQ(follower.GetState(), cDialSwitchBaseComponent::kLinked);
  rest(leader);
  EXPECT_EQ(follower.GetState(), cDialSwitchBaseComponent::kIdle);
  // Data 12 is the follower's fourth option.
  EXPECT_NEAR(follower.GetPosition(), follower.GetOptionInfo(3).centre, 1e-3f);
  EXPECT_EQ(follower.GetReferenceOptionIndex(), 3);
}

TEST_F(TextSwitchTest, ATapOnAnotherOptionSettlesOnIt) {
  cMETROTextSwitch& s = *band("Root.Rows.TextSwitch", {"One", "Two", "Three"});
  start();
  step();
  // A finger over the second option, a little after its start (the
  // window's left edge is at -2, the texts inset by 3 %).
  const float x = -2.0f + 0.12f + s.GetOptionInfo(1).centre + 0.1f;
  // The band's row.
  const float rowY = 1.05f;
  GUI::sTouchEventData touch;
  touch.kind = GUI::sTouchEventData::kBegan;
  touch.touchId = 1;
  touch.flags = GUI::sTouchEventData::kFlagRay;
  touch.rayOrigin[0] = x;
  touch.rayOrigin[1] = rowY;
  touch.rayOrigin[2] = 10.0f;
  touch.rayDirection[2] = -20.0f;
  // The finger goes down on the band's touch member before the tap, as a real press would.
  s.GetTouchMember().OnTouchEvent(touch);
  GUI::sGestureData tap;
  tap.type = GUI::sGestureData::kTap;
  tap.touchId = 1;
  tap.flags = GUI::sGestureData::kFlagRay;
  tap.rayOrigin[0] = x;
  tap.rayOrigin[1] = rowY;
  tap.rayOrigin[2] = 10.0f;
  tap.rayDirection[2] = -20.0f;
  s.OnGesture(tap);
  EXPECT_TRUE(tap.IsTaken());
  EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::kSettling);
  // Ending the touch lets the band finish settling on the tapped option.
  touch.kind = GUI::sTouchEventData::kEnded;
  s.GetTouchMember().OnTouchEvent(touch);
  rest(s);
  EXPECT_EQ(s.GetReferenceOptionIndex(), 1);
}

TEST_F(TextSwitchTest, ABandWithoutOptionsShowsNothing) {
  cMETROTextSwitch& s = *band("Root.Rows.TextSwitch", {});
  start();
  step(5);
  EXPECT_EQ(s.GetVisibleOptions().count, 0);
  // With no options there is no reference option, and a GoToIndex call is ignored.
  EXPECT_EQ(s.GetReferenceOptionIndex(), -1);
  s.GoToIndex(0);
  EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::kIdle);
}

}  // namespace
