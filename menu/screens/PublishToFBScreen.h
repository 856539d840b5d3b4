#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Delegate.h"
#include "jy/core/Random.h"
#include "jy/core/Ucs2.h"
#include "menu/layers/GUIMsgBoxLayer.h"
#include "menu/result/PublishStory.h"
#include "menu/screens/DelayedActivationScreen.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "online/OSKDialogProcess.h"
#include "online/PublishProcesses.h"
#include "platformlib/core/PPtr.h"

// The score story for a social network: a preview of the post with the
// player's message, Publish, Cancel and (a controller's fourth button) the
// message entry. Preparing and publishing are the platform's processes;
// where it has none the story is made here and Publish leaves the screen
// idle.
//
//   PublishToFBScreen = { Handler = cPublishToFBScreen  Movie = "publish_screen.cfg" }
class cPublishToFBScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cPublishToFBScreen)

 public:
  using FinishCallback = Jy::Delegate<void()>;
  enum eState : std::int32_t { kNotStarted = 0, kPreparing = 1, kIdle = 2, kEditing = 3, kPublishing = 4 };
  enum eButtonType : std::int32_t { kPublish = 0, kCancel = 1, kEdit = 3 };
  static constexpr std::int32_t kButtons = 3;
  static constexpr std::int32_t kNameCapacity = 256;
  // Longest story text kept; a longer one is cut at a whole character.
  static constexpr std::int32_t kStoryCapacity = 1024;

  cPublishToFBScreen();
  ~cPublishToFBScreen() override;

  // What the result screen hands over before it opens this screen.
  void SetStory(const sPublishStory& story, const FinishCallback& finished);

  void OnInitialize(Jy::LoadRepository& repository) override;
  void SetupNodes() override;
  void StartActivation() override;
  void OnUpdate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void Deactivated() override;
  void OnComponentEvent(std::int32_t, std::int32_t) override {}
  bool OnButtonEvent(GUI::sButtonEventData& event) override;

  // A button of that type was chosen; only the idle screen acts.
  void OnClicked(std::int32_t type);
  void SetupPreview();
  void CreateStoryText();

  // The variant of a story key with that many variants, drawn from the
  // generator: almost always 1 to count, count + 1 only at the upper bound.
  static std::int32_t DrawVariant(Jy::FastRandom& generator, std::int32_t count);
  // The text cut to at most capacity units, never inside a surrogate pair.
  static Jy::PureUcs2 CutAtCharacter(const Jy::PureUcs2& text, std::int32_t capacity);

  eState GetState() const { return mState; }
  const Jy::Ucs2& GetMessage() const { return mMessage; }
  const Jy::Ucs2& GetPreview() const { return mPreview; }
  const Jy::Ucs2& GetPosted() const { return mPosted; }
  Jy::PureUcs2 GetPlayerName() const { return Jy::PureUcs2(mName, mNameLength); }
  const sPublishStory& GetStory() const { return mStory; }
  bool IsPrepared() const { return mPrepared; }

 private:
  void SetPlayerName(const Jy::PureUcs2& name);
  void TakeOnlineNameIfEmpty();
  void SetupButtons();

  Jy::Ucs2 mMessage;
  Jy::Ucs2 mPreview;
  Jy::Ucs2 mPosted;
  std::int32_t mNameLength = 0;
  std::uint16_t mName[kNameCapacity] = {};
  eState mState = kNotStarted;
  cGUIMsgBoxButton mButtons[kButtons];
  tSimpleGUITouchButtonTarget<cPublishToFBScreen> mTargets[kButtons] = {
      tSimpleGUITouchButtonTarget<cPublishToFBScreen>(this),
      tSimpleGUITouchButtonTarget<cPublishToFBScreen>(this),
      tSimpleGUITouchButtonTarget<cPublishToFBScreen>(this)};
  PlatformLib::PPtr<cZaruvidPrepareFBPublishProcess> mPrepare;
  PlatformLib::PPtr<cZaruvidOSKDialogProcess> mEdit;
  PlatformLib::PPtr<cZaruvidFBPublishProcess> mPublish;
  bool mPrepared = false;
  cGUIJYMovieNodeOwner mAnim;
  sPublishStory mStory;
  FinishCallback mFinished;
};
