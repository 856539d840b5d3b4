/*
 * Runs one trophy icon. It finds the achievement and string keys for a table or a social trophy
 * group, loads the trophy picture and shows it according to the unlock state, and plays the icon's
 * "in", "out", "select" and "default" clips and its focus clips. The screen calls OnTableChanged
 * before Activate; Activate looks up the clips and, when an achievement id was found, loads the
 * picture. Update ends the in and out clips and polls the achievement handler's version to check
 * the unlock state again. Deactivate plays the out clip, and Deactivated resets everything and
 * hides the icon.
 */
#include "menu/screens/TrophyIconComponent.h"

#include <cctype>
#include <cstdio>

#include "content/TableInfoHolder.h"
#include "gui/GUILog.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/render/BitmapRepository.h"
#include "menu/GUISFX.h"
#include "online/AchievementHandler.h"
#include "platformlib/core/Singleton.h"
#include "shell/StringTable.h"

RTI_DEFINE_CLASS(cTrophyIconComponent)
void cTrophyIconComponent::InitClass(cClassRTIBase* rti, cTrophyIconComponent*) {
  RTI_ADD_PARENT(rti, cGUIButtonComponent);
  // AutoNavOf is registered as the auto-navigation interface, so the navigation system reaches
  // mAutoNav through the component object.
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMAutoNavInterfaceBase::s_ClassRTI, &AutoNavOf), false);
}

cObjectPtr cTrophyIconComponent::AutoNavOf(cObjectPtr object) {
  // A null object yields an empty pointer. Otherwise the object is cast to cTrophyIconComponent
  // without a check, and its mAutoNav is returned typed as the auto-navigation interface.
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMAutoNavInterfaceBase* nav = &static_cast<cTrophyIconComponent*>(object.mObject)->mAutoNav;
  return cObjectPtr(nav, &cLOMAutoNavInterfaceBase::s_ClassRTI);
}

namespace {

cZaruvidAchievementHandler& Achievements() {
  return *PlatformLib::Singleton<cZaruvidAchievementHandler>::Get();
}

// The key in capitals, as the string tables keep them.
template <std::int32_t N>
void SetUpper(Jy::EmbeddedString<N>& key, const Jy::PureString& text) {
  char upper[N];
  // At most N characters are copied, so a longer text is cut. With N = 64, a 70-character key
  // keeps its first 64 characters, in capitals. toupper gets each byte as unsigned char because a
  // negative char value is outside its domain.
  const std::int32_t n = text.length < N ? text.length : N;
  for (std::int32_t i = 0; i < n; ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text.data[i])));
  key.set(Jy::PureString(upper, n));
}

Jy::PureUcs2 TextOf(const Jy::PureString& key) {
  const StringTable* table = StringTable::sInstance;
  // The result is empty when the key is empty, no table is loaded or the table lacks the key, so
  // getData is only reached for keys that exist.
  if (key.length == 0 || table == nullptr || table->getIndex(key) < 0) return Jy::PureUcs2();
  return table->getData(key);
}

}  // namespace

cTrophyIconComponent::cTrophyIconComponent(GUI::cGUIComponentGroup* group,
                                           const Jy::SharedPointer<cGUIJYMovie>& movie,
                                           const Jy::PureString& path, std::int32_t id, std::int32_t slot)
    : cGUIButtonComponent(group, movie, path, id), mSlot(slot), mAutoNav(this) {}

cTrophyIconComponent::cTrophyIconComponent() : mAutoNav(this) {}

cTrophyIconComponent::~cTrophyIconComponent() {
  // The plane's texture pointer is cleared before mTexture is destroyed, so the plane never holds
  // the address of a destroyed texture.
  if (cGUIJYPlaneNode* plane = mIcon.AsPlane()) plane->SetTexture(nullptr);
  mTexture.Destroy();
}

void cTrophyIconComponent::SetupNodes() {
  // A component whose owner is not valid binds nothing.
  if (!mOwner.IsValid()) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  mArea.Set(movie, mOwner.GetNodeByName("Area"));
  mAnim.Set(movie, mOwner.GetNodeByName("Anim"));
  // FocusAnim is optional. It is invalidated first so that a node from an earlier setup does not
  // linger, and is bound again only when found.
  mFocusAnim.Invalidate();
  if (cGUIJYMovieNode* focus = mOwner.FindNodeByName("FocusAnim")) mFocusAnim.Set(movie, focus);
  mIcon.Set(movie, mOwner.GetNodeByName("Icon"));
  // The icon starts hidden; Activate shows it.
  mOwner.Hide();
}

void cTrophyIconComponent::PlayClip(const cGUIJYMovieNodeOwner& owner, std::int32_t clip) const {
  cGameGUIJYAnim* anim = owner.AsAnim();
  // Clips left at -1 (not found, or not yet looked up) are skipped.
  if (anim == nullptr || clip < 0) return;
  anim->ActivateClip(clip);
  // A clip plays once without looping, so IsPlaying turns false afterwards and Update can end the
  // animating state.
  anim->SetLoop(false);
  anim->SetPlaying(true);
}

void cTrophyIconComponent::SetClipEnd(const cGUIJYMovieNodeOwner& owner, std::int32_t clip) const {
  cGameGUIJYAnim* anim = owner.AsAnim();
  if (anim == nullptr || clip < 0) return;
  anim->ActivateClip(clip);
  // Jumping to the clip's end time and stopping shows its final pose at once.
  anim->SetTime(anim->GetToTime());
  anim->SetPlaying(false);
}

void cTrophyIconComponent::OnTableChanged(std::int32_t tableId, std::int32_t tableIndex) {
  mTableId = tableId;
  mTableIndex = tableIndex;
  // All achievement data is reset first. A slot without a trophy therefore keeps the id at -1, and
  // the screen leaves that icon out.
  mAchievementId = -1;
  mNameKey.set(Jy::PureString());
  mDescKey.set(Jy::PureString());
  mDoneKey.set(Jy::PureString());
  cGUIJYPlaneNode* plane = mIcon.AsPlane();
  cZaruvidAchievementHandler& handler = Achievements();
  const std::int32_t group = handler.FindSocialTrophyGrp(tableId);
  // Social trophy group ids are checked before table indices. A group fills the keys from its
  // entry for this slot and returns; if the slot is out of range, the id stays -1. The plane is
  // not touched in this case.
  if (group >= 0) {
    const cZaruvidSocialTrophyGroup* trophies = handler.GetSocialTrophyGrp(group);
    if (trophies != nullptr && mSlot >= 0 && mSlot < trophies->GetTrophyCount()) {
      const cZaruvidSocialTrophyGroup::sTrophyEntry& entry = trophies->GetTrophy(mSlot);
      mAchievementId = entry.systemId;
      SetUpper(mNameKey, entry.name.View());
      SetUpper(mDescKey, entry.description.View());
      SetUpper(mDoneKey, entry.unlockedDescription.View());
    }
    return;
  }
  // No table index: the plane goes back to its default texture and the id stays -1.
  if (tableIndex == -1) {
    if (plane != nullptr) plane->SetDefaultTexture(false);
    return;
  }
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.GetTableInfo(tableIndex);
  mAchievementId = record.get() != nullptr ? record->GetAchivementId(mSlot) : -1;
  // A missing record, or a slot without an achievement, leaves -1 and shows the default texture.
  if (mAchievementId == -1) {
    if (plane != nullptr) plane->SetDefaultTexture(true);
    return;
  }
  Jy::EmbeddedString<kKeyCapacity> key;
  const Jy::PureString shortName = record->GetShortName();
  // The keys follow TRP_<short name>_0<slot+1>_<suffix>. For example, short name "abc" and slot 0
  // give "TRP_abc_01_NAME", which SetUpper turns into "TRP_ABC_01_NAME".
  key.format("TRP_%n_0%n_NAME", shortName, mSlot + 1);
  SetUpper(mNameKey, key.view());
  key.format("TRP_%n_0%n_DESC", shortName, mSlot + 1);
  SetUpper(mDescKey, key.view());
  key.format("TRP_%n_0%n_DONE", shortName, mSlot + 1);
  SetUpper(mDoneKey, key.view());
  const StringTable* table = StringTable::sInstance;
  // If the table has no done text, the description key is used in its place, so GetDescription
  // still finds a string for an unlocked trophy.
  if (table == nullptr || table->getIndex(mDoneKey.view()) < 0) mDoneKey.set(mDescKey.view());
}

void cTrophyIconComponent::ShowPicture(bool show) {
  cGUIJYPlaneNode* plane = mIcon.AsPlane();
  // The picture counts as shown only when it is asked for and a texture is loaded.
  mPictureShown = show && mTexture.texture() != nullptr;
  if (plane == nullptr) return;
  if (mPictureShown) {
    plane->SetTexture(&mTexture);
  } else if (show) {
    // Unlocked, but its package has no picture: the plane's own (the kit's
    // cup) rather than the locked placeholder, which would hide the unlock.
    plane->SetOriginalTexture(true);
  } else {
    plane->SetDefaultTexture(true);
  }
}

void cTrophyIconComponent::ChangeTrophyTexture() {
  // Reloading starts from the locked look with no texture, so a failed load leaves the
  // placeholder.
  ShowPicture(false);
  mTexture.Destroy();
  cZaruvidAchievementHandler& handler = Achievements();
  const std::int32_t group = handler.FindSocialTrophyGrp(mTableId);
  if (group >= 0) {
    const cZaruvidSocialTrophyGroup* trophies = handler.GetSocialTrophyGrp(group);
    if (trophies != nullptr && mSlot >= 0 && mSlot < trophies->GetTrophyCount()) {
      const Jy::PureString name = trophies->GetTrophy(mSlot).texture.View();
      // An empty texture name loads nothing, and the icon has no picture of its own.
      if (name.length > 0 && !mTexture.Create(name, true)) {
        // The catalogue names this picture: its absence is a gap in our data.
        mTexture.Destroy();
        Jy::bitmapRepository.noteMissing(name);
      }
    }
  } else {
    const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.GetTableInfo(mTableIndex);
    if (record.get() != nullptr) {
      Jy::String path;
      // Unlike the text keys, the slot is used as it is. Data path "tables/x/" with slot 2 gives
      // "tables/x/meta/achievement_02.jyt".
      path.format("%nmeta/achievement_0%n.jyt", record->GetDataPath(), mSlot);
      if (!mTexture.Create(path, true)) {
        // A package without its trophy picture: the placeholder stays.
        mTexture.Destroy();
        // The warning is logged once per icon, because this load runs again on every activation.
        if (!mMissingLogged) {
          JY_LOG(log_gui, Jy::logWarning, "trophy: the table has no picture \"%n\"", path);
          mMissingLogged = true;
        }
      }
    }
  }
  if (mTexture.texture() != nullptr) mTexture.Upload();
  // The handler version is stored so that Update queries the unlock state again only after the
  // handler changes.
  mUnlockVersion = handler.GetVersion();
  mUnlocked = handler.IsAchivementUnlocked(mAchievementId);
  ShowPicture(mUnlocked);
}

void cTrophyIconComponent::Activate() {
  // The icon becomes active and navigable first. The in clip then adds kFlagAnimating, which holds
  // the group until Update sees the clip end.
  SetFlags(kFlagActive | kFlagNavigable);
  mOwner.Show();
  mClipIn = mClipOut = mClipSelect = mClipDefault = -1;
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    mClipIn = anim->FindClip("in");
    mClipOut = anim->FindClip("out");
    mClipSelect = anim->FindClip("select");
    mClipDefault = anim->FindClip("default");
    // Each animation starts from the end pose of its default clip before any in clip plays.
    SetClipEnd(mAnim, mClipDefault);
    if (mClipIn >= 0) {
      PlayClip(mAnim, mClipIn);
      SetFlags(kFlagAnimating);
    }
  }
  mFocusSelect = mFocusDefault = -1;
  if (cGameGUIJYAnim* focus = mFocusAnim.AsAnim()) {
    mFocusSelect = focus->FindClip("select");
    // A focus animation may name its clips "on" and "off" instead of "select" and "default".
    if (mFocusSelect < 0) mFocusSelect = focus->FindClip("on");
    mFocusDefault = focus->FindClip("default");
    if (mFocusDefault < 0) mFocusDefault = focus->FindClip("off");
    SetClipEnd(mFocusAnim, mFocusDefault);
  }
  // The picture is loaded only for an icon that OnTableChanged gave an achievement.
  if (mAchievementId != -1) ChangeTrophyTexture();
  mTouch.Activate();
}

void cTrophyIconComponent::Update(float) {
  if (HasFlags(kFlagAnimating)) {
    cGameGUIJYAnim* anim = mAnim.AsAnim();
    // Once the in or out clip has stopped, or the animation is gone, the flag clears. An active
    // icon then plays the select and focus clips that were held back during the animation.
    if (anim == nullptr || !anim->IsPlaying()) {
      ClearFlags(kFlagAnimating);
      if (HasFlags(kFlagActive) && mSelected) PlayClip(mAnim, mClipSelect);
      if (HasFlags(kFlagActive) && HasFlags(kFlagFocused)) PlayClip(mFocusAnim, mFocusSelect);
    }
  }
  // Polling the handler's version lets the icon show an unlock that happens while it is on screen.
  if (HasFlags(kFlagActive) && mAchievementId != -1 && Achievements().GetVersion() != mUnlockVersion) {
    mUnlockVersion = Achievements().GetVersion();
    mUnlocked = Achievements().IsAchivementUnlocked(mAchievementId);
    ShowPicture(mUnlocked);
  }
}

void cTrophyIconComponent::SetSelected(bool selected, bool immediately) {
  // Repeating the current state does nothing. While the icon is inactive or animating, only the
  // flag changes; Update plays the select clip after the in clip ends.
  if (selected == mSelected) return;
  mSelected = selected;
  if (!HasFlags(kFlagActive) || HasFlags(kFlagAnimating)) return;
  const std::int32_t clip = selected ? mClipSelect : mClipDefault;
  if (immediately) {
    // In immediate mode the animation jumps to the clip's end pose. The focus animation is snapped
    // only while it is playing.
    SetClipEnd(mAnim, clip);
    if (cGameGUIJYAnim* focus = mFocusAnim.AsAnim(); focus != nullptr && focus->IsPlaying())
      SetClipEnd(mFocusAnim, selected ? mFocusSelect : mFocusDefault);
  } else {
    PlayClip(mAnim, clip);
  }
}

void cTrophyIconComponent::Deactivate() {
  ClearFlags(kFlagActive);
  mTouch.Deactivate();
  // The out clip holds the group through kFlagAnimating until Update sees it stop. Without an out
  // clip, the icon is done at once.
  if (mClipOut >= 0) {
    PlayClip(mAnim, mClipOut);
    SetFlags(kFlagAnimating);
  }
}

void cTrophyIconComponent::Deactivated() {
  // Full reset after the out clip: flags, selection, ids and picture are cleared and the node is
  // hidden, so the next OnTableChanged starts fresh.
  ClearFlags(kFlagActive | kFlagAnimating | kFlagFocused | kFlagNavigable);
  mSelected = false;
  mAchievementId = -1;
  mTableId = -1;
  mTableIndex = -1;
  ShowPicture(false);
  if (cGUIJYPlaneNode* plane = mIcon.AsPlane()) plane->SetDefaultTexture(false);
  mTexture.Destroy();
  mTouch.Deactivate();
  mOwner.Hide();
}

void cTrophyIconComponent::OnFocused() {
  // A repeated focus without a focus loss in between raises no events.
  if (HasFlags(kFlagFocused)) return;
  SetFlags(kFlagFocused);
  // During an in or out clip the focus clip is not played here; Update plays it when the clip
  // ends.
  if (HasFlags(kFlagActive) && !HasFlags(kFlagAnimating)) PlayClip(mFocusAnim, mFocusSelect);
  GenerateEvent(GUI::kEventFocused);
  // The generic focused event comes first, then kEventIconFocused, which the screen uses to select
  // this icon.
  GenerateEvent(kEventIconFocused);
}

void cTrophyIconComponent::OnFocusLost() {
  ClearFlags(kFlagFocused);
  PlayClip(mFocusAnim, mFocusDefault);
}

void cTrophyIconComponent::OnTouchEnter(std::int32_t) {
  // Entering a touch plays the step sound and focuses the icon.
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotStep));
  OnFocused();
}

Jy::PureUcs2 cTrophyIconComponent::GetName() const { return TextOf(mNameKey.view()); }

Jy::PureUcs2 cTrophyIconComponent::GetDescription() const {
  // An unlocked trophy uses its done key, which OnTableChanged may have set to the description
  // key.
  return TextOf(mUnlocked ? mDoneKey.view() : mDescKey.view());
}
