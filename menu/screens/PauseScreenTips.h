#pragma once

#include <cstdint>

#include "jy/core/Random.h"
#include "menu/screens/DelayedActivationScreen.h"

class cDynamicTextComponent;

// The pause menu's tip screen ("SkinOnlyScreen"): the loading tips, in an
// order shuffled at each activation, one every 480 frames, in two lines
// ("Root.Panel.UpperTip", "Root.Panel.LowerTip"). A tip wraps at 0.8 of
// the upper line's width; lines past the second are not shown.
//
//   SkinOnlyScreen = { Handler = cSkinOnlyScreen  Movie = "skin_only_screen.cfg" }
class cSkinOnlyScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cSkinOnlyScreen)

 public:
  static constexpr std::int32_t kTipCount = 5;
  // Frames each tip shows (frames, not seconds).
  static constexpr std::int32_t kTipFrames = 480;
  static constexpr const char* kTips[kTipCount] = {"LOAD_TIP_01", "LOAD_TIP_02", "LOAD_TIP_06", "LOAD_TIP_07",
                                                   "LOAD_TIP_08"};
  enum : std::int32_t { kLowerTip = 0, kUpperTip = 1 };

  void OnInitialize(Jy::LoadRepository& repository) override;
  void StartActivation() override;
  void OnUpdate(float dt) override;
  void SetupNodes() override {}

  // Shows the next tip and starts its countdown.
  void SetNextTip();

  // The shuffled order (indices into kTips), the next tip and the frames
  // left of the current one.
  const std::int32_t* GetOrder() const { return mOrder; }
  std::int32_t GetNextTip() const { return mNextTip; }
  std::int32_t GetCountdown() const { return mCountdown; }
  Jy::FastRandom& GetRandom() { return mRandom; }

 private:
  cDynamicTextComponent* Line(std::int32_t id) const;

  std::int32_t mOrder[kTipCount] = {0, 1, 2, 3, 4};
  std::int32_t mNextTip = 0;
  std::int32_t mCountdown = 0;
  Jy::FastRandom mRandom;
};
