#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/LOMAutoNavInterface.h"
#include "menu/widgets/ButtonSet.h"

namespace Jy {
class Texture;
}

// One trophy of the trophy screen: a table's achievement of one slot (or a
// social trophy group's trophy), its picture on "Icon" once unlocked (the
// plane's own picture when it has none; the placeholder while locked), its name and description keys, the
// clips "in", "out", "select" and "default" of "Anim" and, when present,
// the focus clips of "FocusAnim". Raises 1 and 1001 when focused. An icon
// without an achievement is not shown. Main thread only.
class cTrophyIconComponent : public cGUIButtonComponent {
  RTI_DECLARE_CLASS(cTrophyIconComponent)

 public:
  static constexpr std::int32_t kKeyCapacity = 64;
  // Raised with the icon's id when it takes the focus.
  static constexpr std::int32_t kEventIconFocused = 1001;
  // An icon playing its in or out clip is processing: its group waits.
  static constexpr std::uint32_t kFlagAnimating = kFlagProcessing;

  cTrophyIconComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                       const Jy::PureString& path, std::int32_t id, std::int32_t slot);
  cTrophyIconComponent();
  ~cTrophyIconComponent() override;

  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnTouchEnter(std::int32_t touchId) override;
  void OnTouchLeave(std::int32_t) override {}

  // Sets the icon up for a table (or a social trophy group's id) and its
  // list index (-1: none): its achievement and text keys.
  void OnTableChanged(std::int32_t tableId, std::int32_t tableIndex);
  // The picture of the achievement: the group's, or the table's
  // "meta/achievement_0<slot>.jyt"; shown when unlocked.
  void ChangeTrophyTexture();
  void SetSelected(bool selected, bool immediately);

  // The texts of the keys; empty for an empty key. An unlocked trophy
  // describes itself with its done key.
  Jy::PureUcs2 GetName() const;
  Jy::PureUcs2 GetDescription() const;

  std::int32_t GetSlot() const { return mSlot; }
  void SetSlot(std::int32_t slot) { mSlot = slot; }
  std::int32_t GetAchievementId() const { return mAchievementId; }
  std::int32_t GetTableId() const { return mTableId; }
  bool IsSelected() const { return mSelected; }
  bool IsUnlocked() const { return mUnlocked; }
  bool IsAnimating() const { return HasFlags(kFlagAnimating); }
  bool ShowsPicture() const { return mPictureShown; }
  Jy::PureString GetNameKey() const { return mNameKey.view(); }
  Jy::PureString GetDescriptionKey() const { return mDescKey.view(); }
  Jy::PureString GetDoneKey() const { return mDoneKey.view(); }
  const cGUIJYTexture& GetTrophyTexture() const { return mTexture; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }

 private:
  static cObjectPtr AutoNavOf(cObjectPtr object);
  void ShowPicture(bool show);
  void PlayClip(const cGUIJYMovieNodeOwner& owner, std::int32_t clip) const;
  // Puts the clip at its end without playing it.
  void SetClipEnd(const cGUIJYMovieNodeOwner& owner, std::int32_t clip) const;

  std::int32_t mSlot = 0;
  std::int32_t mAchievementId = -1;
  std::int32_t mTableId = -1;
  std::int32_t mTableIndex = -1;
  std::int32_t mUnlockVersion = -1;
  std::int32_t mClipIn = -1, mClipOut = -1, mClipSelect = -1, mClipDefault = -1;
  std::int32_t mFocusSelect = -1, mFocusDefault = -1;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mFocusAnim;
  cGUIJYMovieNodeOwner mIcon;
  cGUIJYTexture mTexture;
  Jy::EmbeddedString<kKeyCapacity> mNameKey;
  Jy::EmbeddedString<kKeyCapacity> mDescKey;
  Jy::EmbeddedString<kKeyCapacity> mDoneKey;
  bool mSelected = false;
  bool mUnlocked = false;
  bool mPictureShown = false;
  bool mMissingLogged = false;
  tLOMAutoNavInterface<cTrophyIconComponent> mAutoNav;
};
