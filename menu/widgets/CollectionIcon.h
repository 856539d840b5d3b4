#pragma once

#include <cstdint>

#include "content/FriendsLeaderboard.h"
#include "gui/GUIJYTexture.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "menu/LOMAutoNavInterface.h"
#include "platformlib/core/PPtr.h"

namespace Jy {
class Texture;
namespace Fp {
class Transformable;
}
}  // namespace Jy
namespace GUI {
class cGUINavigationLayout;
}

// Where a grid clips its icons, in world space: the outer and inner top-left
// corners p0 and p1, the inner and outer bottom-right corners p2 and p3.
struct sTableCollectionClipArea {
  Jy::Point3_float p0, p1, p2, p3;
};

// One table icon of the collection grids, on its own movie: the table's
// picture on "Root.Icon" (a group's on "Root.Group"; the plane's default
// for an empty cell), the selection marks, a status badge, trophies for the
// table's unlocked achievements, the tournament, update, new-table and
// first-place badges, and the selection animation ("select" and "default"
// of "Root.Anim") started after a frame delay, with a raised render
// priority, a particle effect and a flash every 5 s while selected.
// "Root.Area" takes touches and places the icon for navigation. Reports 0
// when pressed (confirm or a tap), 1 on focus and 2 when the focus leaves.
class cCollectionIconComponent : public cBasicNavComponent {
  RTI_DECLARE_CLASS(cCollectionIconComponent)

 public:
  static constexpr std::int32_t kConfirm = 0;
  static constexpr std::int32_t kMaxTrophies = 5;
  // Frames between the starts of the members of a selection, and of their
  // deselection.
  static constexpr std::int32_t kSelectStagger = 6;
  static constexpr std::int32_t kDeselectStagger = 3;
  static constexpr float kFlashPeriod = 5.0f;
  // Seconds a friends list may be old before the icon asks for a fresh one.
  static constexpr float kFriendsAge = 300.0f;
  static constexpr const char* kStatusTexture = "icon_status_play.jyt";
  // Gesture kinds that press: released without moving, released after a drag.
  static constexpr std::int32_t kGestureTap = 1;
  static constexpr std::int32_t kGestureDragEnd = 9;

  enum : std::int32_t { kIdle = 0, kWaiting = 1, kSelecting = 2, kDeselecting = 3 };

  cCollectionIconComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                           std::int32_t id);
  cCollectionIconComponent();
  ~cCollectionIconComponent() override;

  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void Disable() override { ClearFlags(kFlagNavigable); }
  void Enable() override { SetFlags(kFlagNavigable); }
  void SetupNodes() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t touchId) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  void OnGainKeyboardFocus();
  void OnLoseKeyboardFocus();

  // The table or group shown (-1: an empty cell), its picture (null: the
  // plane's default) and the grid's clip area (may be null).
  void SetTableID(std::int32_t contextId, Jy::Texture* icon, sTableCollectionClipArea* clip);
  // The icon is member `position` of a selection of `count` icons.
  void OnSelect(std::int32_t position, std::int32_t count);
  void OnDeselect(std::int32_t position, std::int32_t count);
  void UpdateAchis();
  void UpdateFirstPlaceMark();
  void ResetToDefaultState();

  std::int32_t GetTableID() const { return mTableId; }
  const cGUIJYTexture& GetIconTexture() const { return mIconTexture; }
  // Selected while the selection shows (the focused flag).
  bool IsSelected() const { return HasFlags(kFlagFocused); }
  bool IsGroupIcon() const { return mIsGroup; }
  std::int32_t GetSelectionState() const { return mSelState; }
  std::int32_t GetDelay() const { return mDelay; }
  std::int32_t GetRenderPriority() const { return mRenderPriority; }
  float GetFlashTimer() const { return mFlashTimer; }
  bool IsFlashEnabled() const { return mFlashEnabled; }
  std::int32_t GetRememberedTouch() const { return mTouchId; }
  std::int32_t GetTrophyCount() const { return mTrophyCount; }
  const cGUIJYMovieNodeOwner& GetNode(const char* name) const;
  void SetNavigationLayout(GUI::cGUINavigationLayout* layout) { mLayout = layout; }
  GUI::cGUINavigationLayout* GetNavigationLayout() const { return mLayout; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }
  Jy::Matrix_float GetAreaWorldMatrix() const;
  Jy::Point2_float GetAreaSize() const;

 private:
  static cObjectPtr AutoNavOf(cObjectPtr object);
  void StartSelection();
  void StartDeselection();
  void ProcessSelection();
  void ProcessDeselection();
  void SetPriority(std::int32_t priority);
  void Particles(bool on) const;
  bool IsEmpty() const { return mTableId == -1; }
  // Only a table's cell wears the status badge: a group's never does, not
  // even while it is focused.
  bool ShowsStatus() const { return !IsEmpty() && !mIsGroup; }

  std::int32_t mTableId = 0;
  cGUIJYTexture mIconTexture;
  cGUIJYMovieNodeOwner mGroup, mIcon, mAnim, mArea;
  cGUIJYMovieNodeOwner mSelection, mSelectionGroup, mPackSelection, mFlash, mFlashAnim, mBackground, mBorder;
  cGUIJYMovieNodeOwner mUpdateIcon, mUpdateAnim, mDarkenPlane, mTournamentIcon, mFirstPlaceIcon;
  cGUIJYMovieNodeOwner mNew, mNewBackground, mNewText, mGroupNew, mGroupNewBackground, mGroupNewText;
  cGUIJYMovieNodeOwner mStatusAnim, mStatus;
  cGUIJYMovieNodeOwner mTrophies[kMaxTrophies];
  std::int32_t mTrophyCount = 0;
  Jy::Fp::Transformable* mParticle = nullptr;
  cGUIJYTexture mStatusTexture;
  std::int32_t mAchiCounter = 0;
  std::int32_t mTouchId = -1;
  PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> mFriends;
  double mFriendsTime = 0.0;
  float mFlashTimer = 0.0f;
  bool mFlashEnabled = true;
  bool mIsGroup = false;
  std::int32_t mSelState = kIdle;
  std::int8_t mDelay = 0;
  std::int16_t mPriorityBase = 0;
  std::int8_t mSelectionSize = 0;
  std::int32_t mRenderPriority = 0;
  sTableCollectionClipArea* mClip = nullptr;
  GUI::cGUINavigationLayout* mLayout = nullptr;
  tLOMAutoNavInterface<cCollectionIconComponent> mAutoNav{this};
};
