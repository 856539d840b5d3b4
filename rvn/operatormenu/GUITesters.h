#pragma once

#include <cstdint>
#include <string>

#include "jy/containers/DynamicArray.h"
#include "rvn/operatormenu/GUIElements.h"
#include "sound/SfxManager.h"

class DotmatrixAnimation;
class Flash;
class SampleBase;
class VXLight;

// The operator's testers: each finds its material among the table's script
// objects and lights, draws its own page (title, item number and the chosen
// item on row 12, a detail below) and puts the table's lights back into the
// running pattern when left. Their tag is the parent's selection in two
// digits. A tester with nothing to test shows its title and item number, and
// its keys do nothing.

// Plays the table's samples one at a time ("GUISoundTester"): the list is
// taken afresh at each focus, leaving out physical sounds and those marked
// "skipTest". Enter plays the chosen one (stopping the last), left and right
// choose; all three answer false, so the failed sound plays too.
class GUISoundTester : public VXTargetClass<GUISoundTester, GUIElement> {
 public:
  static void DescribeType(VXTypeBuilder<GUISoundTester>& type) { type.Name("GUISoundTester"); }

  std::u16string GetTag() override { return ParentAct(); }
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
  std::int32_t Len() const { return mSamples.count; }

  std::int32_t GetSelected() const { return mSelected; }
  SampleBase* GetSample(std::int32_t i) const { return mSamples[i]; }
  const SfxInstance& GetTestVoice() const { return mTestVoice; }

 private:
  Jy::DynamicArray<SampleBase*> mSamples;
  std::int32_t mSelected = 0;
  SfxInstance mTestVoice;
};

// Plays the table's display animations ("GUIDotmatrixAnimTester"), listed
// once at initialisation by display name. Enter plays the chosen one over
// the page (under it when the animation is "top") and returns to the page
// on a second Enter or when the movie ends; the animation's sound starts at
// its frame once per play.
class GUIDotmatrixAnimTester : public VXTargetClass<GUIDotmatrixAnimTester, GUIElement> {
 public:
  static void DescribeType(VXTypeBuilder<GUIDotmatrixAnimTester>& type) {
    type.Name("GUIDotmatrixAnimTester");
  }
  // The name shown for an object name: the part after the last ".", or
  // for "...X.Animation" the X; empty without a ".".
  static std::string GetAnimName(const Jy::PureString& objectName);

  void Initialize() override;
  std::u16string GetTag() override { return ParentAct(); }
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;

  std::int32_t Len() const { return mAnimations.count; }
  DotmatrixAnimation* GetAnimation(std::int32_t i) const { return mAnimations[i]; }
  std::int32_t GetSelected() const { return mSelected; }
  bool IsPlaying() const { return mPlayState != 0; }

 private:
  void Play();
  void TextPage(GUIDisplay& display);

  Jy::DynamicArray<DotmatrixAnimation*> mAnimations;
  std::int32_t mSelected = 0;
  std::int32_t mPlayState = 0;
  bool mSoundStarted = false;
};

// Steps through the table's flashers ("GUIFlasherTester"), listed at the
// first focus (those not marked "skipTest"); "sortFlashers" orders them by
// object name. Enter raises "activatedFlasherIdx" with the position (the
// script lights it); back raises "leave".
class GUIFlasherTester : public VXTargetClass<GUIFlasherTester, GUIElement> {
 public:
  static inline std::int32_t sActivatedFlasherIdx = -1;
  static inline std::int32_t sLeave = -1;

  static void DescribeType(VXTypeBuilder<GUIFlasherTester>& type);

  std::u16string GetTag() override { return ParentAct(); }
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
  void OnsortFlashers();

  std::int32_t Len() const { return mFlashers.count; }
  VXLight* GetFlasher(std::int32_t i) const { return mFlashers[i]; }
  std::int32_t GetSelected() const { return mSelected; }

 private:
  Jy::DynamicArray<VXLight*> mFlashers;
  bool mListed = false;
  std::int32_t mSelected = 0;
};

// Flashes one lamp after another ("GUILightTester"; the flashers with
// "flasher") with one of up to three flash programs: left and right choose
// the lamp ("selected_light"), enter the next program ("apply_prg").
class GUILightTester : public VXTargetClass<GUILightTester, GUIElement> {
 public:
  static inline std::int32_t sLeave = -1;
  static inline std::int32_t sApplyPrg = -1;
  static inline std::int32_t sSelectedLight = -1;

  bool flasher = false;
  Flash* prg0 = nullptr;
  Flash* prg1 = nullptr;
  Flash* prg2 = nullptr;

  static void DescribeType(VXTypeBuilder<GUILightTester>& type);

  void PostInitialize() override;
  std::u16string GetTag() override { return ParentAct(); }
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;

  std::int32_t Len() const { return mLights.count; }
  std::int32_t GetLightIndex(std::int32_t i) const { return mLights[i]; }
  std::int32_t GetSelectedLight() const { return mSelectedLight; }
  std::int32_t GetSelectedProgram() const { return mSelectedProgram; }

 private:
  // The running pattern back, then the chosen program on the chosen lamp.
  void Apply();

  Jy::DynamicArray<std::int32_t> mLights;
  Jy::DynamicArray<Flash*> mPrograms;
  std::int32_t mSelectedLight = 0;
  std::int32_t mSelectedProgram = 0;
};

void RegisterGUITesterTypes();
