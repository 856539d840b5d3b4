#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "menu/screens/DelayedActivationScreen.h"
#include "platformlib/core/Event.h"

class cGUIChooser;
class cGUISlider;

// The touch-control settings both controls screens edit, kept in the
// player's profile, and what they share: the flipper value as a slider
// shows it, the reset, and the warning that rumble disturbs the gyroscope.
namespace ControlSettings {

// Nudge types the screens offer (14 is a gyroscope type they do not).
inline constexpr std::int32_t kNudgeGyro = 14;
inline constexpr std::int32_t kNudgeTouch = 17;
inline constexpr std::int32_t kNudgeGyroAndTouch = 18;
inline constexpr std::int32_t kNudgeSwipe = 19;
// The flipper sensitivity is stored 0..kArmRange; the slider shows
// 1 - a / kArmRange.
inline constexpr float kArmRange = 0.45f;
// The defaults a reset restores.
inline constexpr float kDefaultNudgeSensitivity = 0.6f;
inline constexpr float kDefaultRumbleSensitivity = 0.05f;
inline constexpr float kDefaultArmSensitivity = 0.05f;
inline constexpr std::int32_t kDefaultNudgeType = kNudgeSwipe;

inline float ArmSliderValue(float stored) { return 1.0f - stored / kArmRange; }
inline float ArmStoredValue(float slider) { return kArmRange - kArmRange * slider; }
// Rumble on together with a nudge type that reads the gyroscope.
bool WarningNeeded();
// The profile's flipper sensitivity to the running table, when one runs.
void ApplyArmSensitivityToTable();
// Stores the flipper sensitivity from a slider value and applies it.
void SetArmFromSlider(float slider);
// Every default stored; the flipper one applied to a running table.
void ResetAll();
// The telemetry states of the control settings.
void ReportStates();

// "Root.WarningAnim" (optional): clip 0 shows the warning, clip 1 hides it.
class cWarning {
 public:
  void Bind(const Jy::SharedPointer<cGUIJYMovie>& movie);
  // Plays the clip when the needed state differs from the shown one.
  void Refresh();
  // Hides it when shown.
  void Hide();
  bool IsShown() const { return mShown; }
  bool IsBound() const { return mAnim.IsValid(); }

 private:
  cGUIJYMovieNodeOwner mAnim;
  bool mShown = false;
};

}  // namespace ControlSettings

// The touch-control settings on a screen of fixed widgets: nudge type and
// sensitivity, flipper sensitivity, rumble and its strength, and a reset.
// Only the nudge slider and the reset button are required of the movie;
// every other widget is made when its node exists.
//
//   ControlsScreen = { Handler = cControlsScreen  Movie = "controls_screen.cfg" }
class cControlsScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cControlsScreen)

 public:
  enum : std::int32_t {
    kNudge = 0,
    kRumbleChooser = 1,
    kRumble = 2,
    kNudgeType = 3,
    kArm = 4,
    kDefault = 5,
    kArrowLeft = 6,
    kArrowRight = 7,
  };
  static constexpr float kWidgetDelay = 0.05f;
  static constexpr float kDefaultDelay = 0.1f;
  static constexpr float kArrowDelay = -0.5f;
  // Touches this near either end of a slider set 0 or 1.
  static constexpr float kSliderEndMargin = 0.07f;

  cControlsScreen();
  ~cControlsScreen() override;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void StartActivation() override;
  void Deactivate(std::int32_t flags) override;
  void Deactivated() override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  void SetupNodes() override;

  // The nudge chooser's title and selection from the profile's type.
  void RefreshNudgeType();
  // Every widget from the profile.
  void OnProfileChanged();
  void ResetToDefault();
  // The warning, except in Japanese, where it is never shown or hidden.
  void RefreshWarning();

  cGUISlider* GetSlider(std::int32_t id) const;
  cGUIChooser* GetChooser(std::int32_t id) const;
  const ControlSettings::cWarning& GetWarning() const { return mWarning; }

 private:
  bool IsJapanese() const;
  void ShowNudgeTitleFor(std::int32_t type);

  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mClipArea;
  ControlSettings::cWarning mWarning;
  PlatformLib::EventHandler<void()> mProfileChanged;
};
