/*
 * Holds the operator's four testers: sound, display animation, flasher and lamp. Each keeps a list
 * it builds from the engine's objects or from the light controller's index lists, plus a selected
 * position that left and right move with wrap-around through Step. Each answers the menu's keys,
 * and the menu chooses its enter, navigation or failed sound from the returned bool. Each draws
 * its page through GUIDisplay, where every TextAt returns the column the next text on that row
 * starts from. Back calls RunningLights before handing the focus back to the parent; the flasher
 * and lamp testers also raise "leave" after that.
 */
#include "rvn/operatormenu/GUITesters.h"

#include <algorithm>
#include <cstring>

#include "dmd/DotMatrixMovie.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/lights/AllLightController.h"
#include "rvn/lights/LampFx.h"
#include "rvn/lights/Lamps.h"
#include "rvn/operatormenu/OperatorMenu.h"
#include "rvn/sound/SampleBase.h"
#include "vornix/VXEngine.h"

void RegisterGUITesterTypes() {
  VXRegisterTypes<GUISoundTester, GUIDotmatrixAnimTester, GUIFlasherTester, GUILightTester>();
}

namespace {

// One step through a list of n, wrapping at both ends.
std::int32_t Step(std::int32_t selected, std::int32_t n, std::int32_t delta) {
  // An empty list gives 0, so callers can store the result even with nothing to select. With n =
  // 5, stepping -1 from 0 gives 4, and stepping +1 from 4 gives 0.
  if (n <= 0) return 0;
  const std::int32_t next = selected + delta;
  if (next < 0) return n - 1;
  if (next >= n) return 0;
  return next;
}

void RunningLights(VXEngine* engine) {
  // Both helpers do nothing when the engine has no AllLightController.
  if (AllLightController* lights = AllLightController::Of(engine)) lights->InitAllCtrl2();
}

void ResetLights(VXEngine* engine) {
  if (AllLightController* lights = AllLightController::Of(engine)) lights->ResetAll();
}

std::u16string Widen(const Jy::PureString& text) {
  // Each 8-bit unit becomes one 16-bit unit, with no decoding.
  return std::u16string(text.data, text.data + text.length);
}

// The title centred on row 0.
void Title(GUIElement& element, GUIDisplay& display) { display.TextAt("C", "0", element.Name(), false); }

// A null parent gives an empty tag, so the tag line still draws.
std::u16string Tag(GUIParent* parent) { return parent != nullptr ? parent->GetTag() : std::u16string(); }

// 8-bit text order, a shorter text before a longer one it begins.
int CompareNames(const Jy::PureString& a, const Jy::PureString& b) {
  // memcmp compares bytes as unsigned. "ab" against "abc" gives a zero memcmp over 2 bytes and
  // then -1 on length. An empty text skips memcmp.
  const std::int32_t n = std::min(a.length, b.length);
  const int c = n > 0 ? std::memcmp(a.data, b.data, static_cast<std::size_t>(n)) : 0;
  if (c != 0) return c;
  return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
}

// The lamp and wire lines of the flasher and light testers.
void LightPage(GUIElement& element, GUIDisplay& display, std::int32_t selected, VXLight* light) {
  display.Clear();
  Title(element, display);
  // The tag sits at column 0 of row 12, and its end column places the lamp number after it. Unlike
  // the sound tester's, the two tags are joined with no comma.
  const std::int32_t x = display.TextAt("0", "12", Tag(element.GetParent()) + element.GetTag(), false);
  // With no lamp, only the title and tag are drawn.
  if (light == nullptr) return;
  display.TextAt(std::to_string(x), "12",
                 u"  " + OperatorMenuNumber(selected, 3) + u" " +
                     OperatorMenuTextU16(element, light->nameForTheOpMenu.view()),
                 true);
  display.TextAt("R", "24",
                 OperatorMenuText(element, Jy::PureString("wire")) + u": " + Widen(light->geometry.view()),
                 false);
}

}  // namespace

// ---------------------------------------------------------------- GUISoundTester

void GUISoundTester::TakeFocus() {
  // mSelected is reset before the list is rebuilt, so Render never indexes past a list that has
  // shrunk since the last focus.
  GUIParent::TakeFocus();
  mSelected = 0;
  mSamples.resize(0);
  // The list is rebuilt at every focus, so samples created since the last visit appear.
  VXTypeManager::VXMultiMapIterator it = GetEngine()->GetTypeManager().GetIterator(VXStr::Ref("SampleBase"));
  VXTarget* object = nullptr;
  while (it.GetNext(object)) {
    auto* sample = static_cast<SampleBase*>(object);
    if (!sample->IsPhysicalSound() && !sample->skipTest) mSamples.add(sample);
  }
}

bool GUISoundTester::Enter() {
  if (Len() == 0) return false;
  // The previous test voice is stopped first, so only one test sound plays at a time. The new one
  // is kept so the next Enter can stop it in turn.
  if (!mTestVoice.isEmpty()) mTestVoice->stop();
  SampleBase* sample = mSamples[mSelected];
  mTestVoice = sfxManager.play(sample->GetSfx(), sample->vol, SfxManager::typeEffects, false);
  return false;
}

bool GUISoundTester::Left() {
  mSelected = Step(mSelected, Len(), -1);
  return false;
}

bool GUISoundTester::Right() {
  mSelected = Step(mSelected, Len(), 1);
  return false;
}

bool GUISoundTester::Back() {
  RunningLights(GetEngine());
  if (mParent != nullptr) mParent->FocusBack(this);
  return true;
}

void GUISoundTester::Render(GUIDisplay& display) {
  display.Clear();
  Title(*this, display);
  // This tester puts a comma between the parent's tag and its own.
  std::int32_t x = display.TextAt("0", "12", Tag(mParent) + u"," + GetTag(), false);
  if (Len() == 0) return;
  x = display.TextAt(std::to_string(x), "12", u"  " + OperatorMenuNumber(mSelected, 3), true);
  // The name is split at its first '.'. "sfx.bumper" shows "sfx" after the number on row 12 and
  // "bumper" right-aligned on row 20. A name with no '.' leaves row 12 blank after the number and
  // shows the whole name on row 20.
  const Jy::PureString name = mSamples[mSelected]->GetName().view();
  std::int32_t dot = 0;
  while (dot < name.length && name.data[dot] != '.') ++dot;
  const bool hasDot = dot < name.length;
  display.TextAt(std::to_string(x), "12", hasDot ? Widen(Jy::PureString(name.data, dot)) : std::u16string(),
                 true);
  display.TextAt("R", "20",
                 hasDot ? Widen(Jy::PureString(name.data + dot + 1, name.length - dot - 1)) : Widen(name),
                 true);
}

// ---------------------------------------------------------------- GUIDotmatrixAnimTester

std::string GUIDotmatrixAnimTester::GetAnimName(const Jy::PureString& objectName) {
  const std::string name(objectName.data, static_cast<std::size_t>(objectName.length));
  const std::size_t last = name.rfind('.');
  // "Intro" (no '.') gives "", and "dmd.Intro" gives "Intro".
  if (last == std::string::npos) return std::string();
  std::string tail = name.substr(last + 1);
  if (tail != "Animation") return tail;
  // This guard keeps last - 1 from wrapping below zero: ".Animation" gives "".
  if (last == 0) return std::string();
  const std::size_t before = name.rfind('.', last - 1);
  // "dmd.Intro.Animation" gives "Intro". "Intro.Animation" has no '.' before its last one, so it
  // gives "".
  if (before == std::string::npos) return std::string();
  return name.substr(before + 1, last - before - 1);
}

void GUIDotmatrixAnimTester::Initialize() {
  GUIElement::Initialize();
  // The list is built once, sorted by insertion. Each comparison recomputes both display names.
  // Example: with "A" and "C" listed, a new "B" stops at position 1.
  mAnimations.resize(0);
  VXTypeManager::VXMultiMapIterator it =
      GetEngine()->GetTypeManager().GetIterator(VXStr::Ref("DotmatrixAnimation"));
  VXTarget* object = nullptr;
  while (it.GetNext(object)) {
    auto* animation = static_cast<DotmatrixAnimation*>(object);
    const std::string name = GetAnimName(animation->GetName().view());
    const Jy::PureString key(name.data(), static_cast<std::int32_t>(name.size()));
    // Before the first whose name is not smaller: equal names go first.
    std::int32_t at = 0;
    while (at < mAnimations.count) {
      const std::string other = GetAnimName(mAnimations[at]->GetName().view());
      if (CompareNames(Jy::PureString(other.data(), static_cast<std::int32_t>(other.size())), key) >= 0)
        break;
      ++at;
    }
    mAnimations.addAt(at, animation);
  }
}

void GUIDotmatrixAnimTester::TakeFocus() {
  GUIParent::TakeFocus();
  // A fresh focus always shows the text page with the first animation and no sound pending.
  mSoundStarted = false;
  mSelected = 0;
  mPlayState = 0;
}

void GUIDotmatrixAnimTester::Play() {
  // Clearing mSoundStarted lets each replay fire the animation's sound again. The movie is
  // restarted from its start after ReInit.
  mSoundStarted = false;
  DotmatrixAnimation* animation = mAnimations[mSelected];
  animation->ReInit();
  if (DotMatrixMovie* movie = animation->GetMovie()) movie->playForward(0);
}

bool GUIDotmatrixAnimTester::Enter() {
  if (Len() == 0) return false;
  // A second Enter while playing stops and answers true. Starting a play answers false, so the
  // menu plays its failed sound as the animation starts.
  if (mPlayState != 0) {
    mPlayState = 0;
    return true;
  }
  mPlayState = 1;
  Play();
  return false;
}

bool GUIDotmatrixAnimTester::Left() {
  if (Len() == 0) return false;
  mSelected = Step(mSelected, Len(), -1);
  // Choosing another animation always stops any playback.
  mPlayState = 0;
  return true;
}

bool GUIDotmatrixAnimTester::Right() {
  if (Len() == 0) return false;
  mSelected = Step(mSelected, Len(), 1);
  mPlayState = 0;
  return true;
}

bool GUIDotmatrixAnimTester::Back() {
  RunningLights(GetEngine());
  if (mParent != nullptr) mParent->FocusBack(this);
  return true;
}

void GUIDotmatrixAnimTester::TextPage(GUIDisplay& display) {
  display.Clear();
  // This page draws no title, and the tags are joined without a comma.
  const std::int32_t x = display.TextAt("0", "12", Tag(mParent) + GetTag(), false);
  if (Len() == 0) return;
  DotmatrixAnimation* animation = mAnimations[mSelected];
  const std::string name = GetAnimName(animation->GetName().view());
  display.TextAt(std::to_string(x), "12",
                 u"  " + OperatorMenuNumber(mSelected, 3) + u" " + std::u16string(name.begin(), name.end()),
                 true);
  // Right-aligned in three places with blanks.
  const auto places = [](std::int64_t value) {
    // Example: 7 gives "  7". Numbers of more than three digits are not cut, so 1234 stays "1234".
    std::u16string digits = OperatorMenuNumber(value);
    while (digits.size() < 3) digits.insert(digits.begin(), u' ');
    return digits;
  };
  // Adding 0.5 and then truncating rounds halves up for positive rates: 24.6 gives 25. -0.7 gives
  // -0.2, which truncates to 0. The clamp keeps the int64 cast in range.
  const float fps = std::clamp(animation->fps + 0.5f, -1.0e9f, 1.0e9f);
  std::u16string detail = OperatorMenuText(*this, Jy::PureString("fps")) + u":" +
                          places(static_cast<std::int64_t>(fps)) + u"/" + places(animation->GetFrameCount()) +
                          u" " + OperatorMenuText(*this, Jy::PureString("snd")) + u":";
  if (animation->sound != nullptr) {
    detail +=
        Widen(animation->sound->GetName().view()) + u" d:" + OperatorMenuNumber(animation->sound_delay_idx);
  } else {
    detail += u"-";
  }
  display.TextAt("L", "24", detail, false);
}

void GUIDotmatrixAnimTester::Render(GUIDisplay& display) {
  if (mPlayState == 0 || Len() == 0) {
    TextPage(display);
    return;
  }
  DotmatrixAnimation* animation = mAnimations[mSelected];
  // A "top" animation is drawn over the text page; any other replaces the page on a cleared
  // display.
  if (animation->top) {
    TextPage(display);
  } else {
    display.Clear();
  }
  // When DisaplyAnim reports false, the state drops to 0, so the next frame shows the text page.
  if (!display.DisaplyAnim(animation)) mPlayState = 0;
  DotMatrixMovie* movie = animation->GetMovie();
  if (!mSoundStarted && animation->sound != nullptr && movie != nullptr && movie->frameCount() > 0) {
    const float position = movie->position();
    // Positions below 1, including negative ones, map to frame 0. The cap at 1e9 keeps the int
    // cast in range, and the next line clamps to the last frame, which the frameCount() > 0 test
    // makes valid.
    std::int32_t frame = position < 1.0f ? 0 : static_cast<std::int32_t>(std::min(position, 1.0e9f));
    frame = std::min(frame, movie->frameCount() - 1);
    // The sound starts only on a frame whose index equals sound_delay_idx exactly. Example: a
    // delay of 3 and a position of 3.4 give frame 3, and the sound plays once for this play.
    if (frame == animation->sound_delay_idx) {
      animation->sound->Play();
      mSoundStarted = true;
    }
  }
}

// ---------------------------------------------------------------- GUIFlasherTester

void GUIFlasherTester::DescribeType(VXTypeBuilder<GUIFlasherTester>& type) {
  type.Name("GUIFlasherTester");
  type.Slot<&GUIFlasherTester::OnsortFlashers>("sortFlashers");
  // The returned signal ids are kept in the statics that Raise uses later.
  sActivatedFlasherIdx = type.Signal<std::int64_t>("activatedFlasherIdx");
  sLeave = type.Signal<VXVoid>("leave");
}

void GUIFlasherTester::TakeFocus() {
  GUIParent::TakeFocus();
  ResetLights(GetEngine());
  // The list is built only while empty, so normally at the first focus only. Indices outside the
  // lamp list are skipped. The selection still resets at every focus.
  if (mFlashers.count == 0) {
    if (AllLightController* lights = AllLightController::Of(GetEngine())) {
      for (std::int32_t index : lights->GetFlasherIndices()) {
        if (index < 0 || index >= lights->GetLamps().count) continue;
        VXLight* light = lights->GetLamps()[index];
        if (!light->skipTest) mFlashers.add(light);
      }
    }
  }
  mSelected = 0;
}

void GUIFlasherTester::OnsortFlashers() {
  // Sorting is by object name, not the menu name shown on the page. std::sort is not stable, so
  // flashers with equal names may end up in any order. mSelected keeps its position, so it may now
  // point at another flasher.
  std::sort(mFlashers.begin(), mFlashers.end(), [](const VXLight* a, const VXLight* b) {
    return CompareNames(a->GetName().view(), b->GetName().view()) < 0;
  });
}

bool GUIFlasherTester::Enter() {
  if (Len() == 0) return false;
  // The raised value is the position in this tester's list, not the lamp index.
  Raise(sActivatedFlasherIdx, static_cast<std::int64_t>(mSelected));
  return true;
}

bool GUIFlasherTester::Left() {
  if (Len() == 0) return false;
  mSelected = Step(mSelected, Len(), -1);
  return true;
}

bool GUIFlasherTester::Right() {
  if (Len() == 0) return false;
  mSelected = Step(mSelected, Len(), 1);
  return true;
}

bool GUIFlasherTester::Back() {
  RunningLights(GetEngine());
  if (mParent != nullptr) mParent->FocusBack(this);
  // "leave" is raised only after the focus is handed back.
  Raise(sLeave);
  return true;
}

void GUIFlasherTester::Render(GUIDisplay& display) {
  LightPage(*this, display, mSelected, Len() > 0 ? mFlashers[mSelected] : nullptr);
}

// ---------------------------------------------------------------- GUILightTester

void GUILightTester::DescribeType(VXTypeBuilder<GUILightTester>& type) {
  using L = GUILightTester;
  type.Name("GUILightTester");
  type.Property<&L::flasher>("flasher", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&L::prg0>("prg0", VX_PROVIDER(VXObjectPVPFlash, nullptr));
  type.Property<&L::prg1>("prg1", VX_PROVIDER(VXObjectPVPFlash, nullptr));
  type.Property<&L::prg2>("prg2", VX_PROVIDER(VXObjectPVPFlash, nullptr));
  sLeave = type.Signal<VXVoid>("leave");
  sApplyPrg = type.Signal<std::int64_t>("apply_prg");
  sSelectedLight = type.Signal<std::int64_t>("selected_light");
}

void GUILightTester::PostInitialize() {
  mLights.resize(0);
  AllLightController* lights = AllLightController::Of(GetEngine());
  if (lights == nullptr) return;
  // Lamp indices are stored rather than pointers. They are chosen once, from the flasher or lamp
  // list according to "flasher", leaving out out-of-range indices and lamps marked skipTest.
  for (std::int32_t index : flasher ? lights->GetFlasherIndices() : lights->GetLampIndices()) {
    if (index >= 0 && index < lights->GetLamps().count && !lights->GetLamps()[index]->skipTest)
      mLights.add(index);
  }
}

void GUILightTester::TakeFocus() {
  GUIParent::TakeFocus();
  ResetLights(GetEngine());
  mSelectedLight = 0;
  // The script is told of lamp 0 at each focus.
  Raise(sSelectedLight, std::int64_t{0});
  mSelectedProgram = 0;
  mPrograms.resize(0);
  // Null programs are dropped, so positions shift. With only prg1 and prg2 set, program 0 is prg1.
  for (Flash* program : {prg0, prg1, prg2}) {
    if (program != nullptr) mPrograms.add(program);
  }
  Apply();
}

void GUILightTester::Apply() {
  AllLightController* lights = AllLightController::Of(GetEngine());
  if (lights != nullptr) lights->InitAllCtrl2();
  // "apply_prg" is raised even when there is nothing to apply.
  Raise(sApplyPrg, static_cast<std::int64_t>(mSelectedProgram));
  if (lights == nullptr || mPrograms.count == 0 || mLights.count == 0) return;
  Flash* program = mPrograms[mSelectedProgram];
  // The program's idx is pointed at the chosen lamp's index in the lamp list before the program is
  // applied to all the lights.
  program->idx = mLights[mSelectedLight];
  program->Apply(lights->GetAll(), true);
}

bool GUILightTester::Enter() {
  if (mPrograms.count == 0) return false;
  // Enter cycles through the programs: with three, 0 → 1 → 2 → 0.
  mSelectedProgram = Step(mSelectedProgram, mPrograms.count, 1);
  Apply();
  return true;
}

bool GUILightTester::Left() {
  if (Len() == 0) return false;
  mSelectedLight = Step(mSelectedLight, Len(), -1);
  Raise(sSelectedLight, static_cast<std::int64_t>(mSelectedLight));
  Apply();
  return true;
}

bool GUILightTester::Right() {
  if (Len() == 0) return false;
  mSelectedLight = Step(mSelectedLight, Len(), 1);
  Raise(sSelectedLight, static_cast<std::int64_t>(mSelectedLight));
  Apply();
  return true;
}

bool GUILightTester::Back() {
  RunningLights(GetEngine());
  if (mParent != nullptr) mParent->FocusBack(this);
  Raise(sLeave);
  return true;
}

void GUILightTester::Render(GUIDisplay& display) {
  VXLight* light = nullptr;
  if (Len() > 0) {
    AllLightController* lights = AllLightController::Of(GetEngine());
    const std::int32_t index = mLights[mSelectedLight];
    // The lamp index is checked again against the current lamp count. The page shows the position
    // in this tester's list as the number.
    if (lights != nullptr && index < lights->GetLamps().count) light = lights->GetLamps()[index];
  }
  LightPage(*this, display, mSelectedLight, light);
}
