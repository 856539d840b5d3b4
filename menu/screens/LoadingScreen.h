#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "menu/screens/DelayedActivationScreen.h"
#include "telemetry/DownloadEvents.h"

class GameFlowObject;
class cDynamicTextComponent;
class cBlinkingLabelComponent;

// The screen the menus leave through, to a table or back from one: it takes
// the next game-flow object, shows the table's loading picture with a
// blinking loading label and rotating tips, holds every input while it is
// up, and starts the change once it is shown and the menu skin has finished
// loading. Its info bar fills with the change's progress. It times a
// table's load for the metric events.
//
//   LoadingScreen = { Handler = { Class = cLoadingScreen  Picture = "loading.jyt"
//                                 Tips = [ "TIP_1" "TIP_2" ] }
//                     Movie = "loading_screen.cfg" }
//
// The movie's nodes, each optional: "Root.Panel" with "Logo" (the picture's
// plane), "LoadingBG", "LoadingTextBG", "InfoBar", "Tip" (the tip text) and
// "Loading" (the label); "Root.Panel.InfoBar.Fill", a space whose width
// (its x scale) follows the progress from its left edge; "Root.Anim" and
// "Root.AnimPanel" with clips "in" and "out". Main thread only.
class cLoadingScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cLoadingScreen)

 public:
  static constexpr const char* kScreenName = "LoadingScreen";
  // Tips beyond these take no part.
  static constexpr std::int32_t kMaxTips = 64;
  // Frames each tip shows.
  static constexpr std::int32_t kTipFrames = 480;
  static constexpr std::int32_t kTipId = 0;
  static constexpr std::int32_t kLoadingLabelId = 3;
  // The loading picture when the screen names none.
  static constexpr const char* kDefaultPicture = "loading.jyt";

  // What the panel shows: on a limited device only the info bar (or nothing
  // when the movie has no background); elsewhere all of it.
  struct sLook {
    bool panel = true;
    bool background = true;
    bool textBackground = true;
    bool infoBar = true;
    bool logo = true;
    bool operator==(const sLook&) const = default;
  };
  static sLook LookFor(bool limitedDevice, bool hasBackground);

  // Selects the menu skin of a table (by context id); installed by the
  // program, which knows how tables map to skins.
  using SkinActivator = void (*)(std::int32_t contextId);
  static void SetSkinActivator(SkinActivator activator) { sSkinActivator = activator; }
  // Every menu screen that changes the GUI skin goes through this one.
  static SkinActivator GetSkinActivator() { return sSkinActivator; }

  cLoadingScreen();
  ~cLoadingScreen() override;

  // Takes the object over (a pending one it held is dropped).
  void SetGFObject(GameFlowObject* object);
  GameFlowObject* GetGFObject() const { return mObject; }
  bool HasStartedChange() const { return mStarted; }
  // The object handed to the game flow was a table's.
  bool HasStartedTable() const { return mTableStarted; }
  // How far the change has come, 0 to 1, as the info bar shows it: 0 until
  // the object is handed over, 1 once the change is over.
  float GetProgress() const { return mProgress; }

  void OnInitialize(Jy::LoadRepository& repository) override;
  void SetupNodes() override;
  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void OnUpdate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void Deactivated() override;
  bool OnButtonEvent(GUI::sButtonEventData&) override { return true; }
  bool OnTouchEvent(GUI::sTouchEventData&) override { return true; }
  void OnDefaultBack() override {}
  void OnDefaultHome() override {}
  void TriggerActivationEvent() const override;
  virtual void OnLoadCompleted() {}
  virtual bool CanFinishLoading() const { return true; }

  // Hands the object to the collection's loading screen and goes there;
  // false (the object deleted, logged) when the collection has none.
  static bool StartOn(GUI::cGUIScreenCollection& collection, GameFlowObject* object);

  // The loading picture of a table: "meta/" of its data path (a base
  // table's active skin's), then the picture's name or kDefaultPicture;
  // false without a record.
  static bool PicturePath(std::int32_t contextId, const Jy::PureString& picture, Jy::String& path);

  // The tips in the order they show, the next one's place, and the frames
  // until it shows.
  const Jy::DynamicArray<std::uint8_t>& GetTipOrder() const { return mTipOrder; }
  std::int32_t GetTipIndex() const { return mTipIndex; }
  std::int32_t GetTipCountdown() const { return mTipCountdown; }
  // The key of the tip shown last (empty before the first).
  Jy::PureString GetShownTip() const { return mShownTip; }
  const cZaruvidTableLoadedEvent& GetLoadEvent() const { return mLoadEvent; }
  const cGUIJYTexture& GetPicture() const { return mPicture; }

  // Properties, in registration order.
  Jy::String mPictureName;
  Jy::DynamicArray<Jy::String> mTips;

 private:
  // The next tip, faded in over the last one unless shown at once.
  void SetNextTip(bool atOnce);
  void ShowPicture();
  void ApplyLook();
  void ReleasePicture();
  static void PlayClip(const cGUIJYMovieNodeOwner& owner, const char* clip);
  // Reads the change's progress and fills the bar to it.
  void UpdateProgress();
  void ShowProgress();
  bool AnimationDone() const;

  cGUIJYMovieNodeOwner mPanel;
  cGUIJYMovieNodeOwner mLogo;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mAnimPanel;
  cGUIJYMovieNodeOwner mBackground;
  cGUIJYMovieNodeOwner mTextBackground;
  cGUIJYMovieNodeOwner mInfoBar;
  cGUIJYMovieNodeOwner mFill;
  // The fill's place in its model, which the progress scales.
  Jy::Matrix_float mFillRest;
  bool mFillRestKnown = false;
  float mProgress = 0.0f;
  cDynamicTextComponent* mTip = nullptr;
  cBlinkingLabelComponent* mLoadingLabel = nullptr;
  cGUIJYTexture mPicture;
  bool mPictureShown = false;
  Jy::DynamicArray<std::uint8_t> mTipOrder;
  std::int32_t mTipIndex = 0;
  std::int32_t mTipCountdown = 0;
  Jy::PureString mShownTip;
  bool mAnimPlaying = false;
  GameFlowObject* mObject = nullptr;
  bool mStarted = false;
  bool mTableStarted = false;
  cZaruvidTableLoadedEvent mLoadEvent;

  static inline SkinActivator sSkinActivator = nullptr;
};
