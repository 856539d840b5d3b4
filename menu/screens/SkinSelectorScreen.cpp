/*
 * Lets the player pick a skin for the active table from a grid of icons. OnInitialize builds the
 * grid, its icons, a placeholder texture and the navigation. Activate makes sure gActiveTableID
 * names a table, and StartActivation points the grid at that table's skins, plays the intro, sets
 * the title and previews the active skin. A focus change starts a countdown that OnUpdate runs
 * down before previewing the focused skin and playing its name. A press on a released skin makes
 * it active and goes back. Deactivate returns the preview to gActiveTableID, so a skin that was
 * only looked at is not kept.
 */
#include "menu/screens/SkinSelectorScreen.h"

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/GUIParamHolder.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/screens/GUINavigationLayout.h"
#include "gui/screens/GUIScreen.h"
#include "jy/base/Fatal.h"
#include "menu/GUISFX.h"
#include "menu/components/CollectionLayoutCreator.h"
#include "menu/components/TableCollectionComponent.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/widgets/CollectionIcon.h"
#include "menu/widgets/WidgetAnim.h"

// Calling it pulls this file's class registration into the link; it does nothing at run time.
void EnsureSkinSelectorLinked() {}

RTI_DEFINE_CLASS(cSkinSelectorScreen)
void cSkinSelectorScreen::InitClass(cClassRTIBase* rti, cSkinSelectorScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
  // CLC hands over an owned layout creator; CLCConfig builds a new one from a path.
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cSkinSelectorScreen, "CLC", SetCLC, GetCLC);
  RTI_ADD_SETTER_PROPERTY(rti, cSkinSelectorScreen, "CLCConfig", SetCLCConfig);
}

namespace {

// Null when the owner is not bound, so WidgetAnim gets null rather than an unbound node.
cGameGUIJYAnim* AnimOf(const cGUIJYMovieNodeOwner& owner) {
  return owner.IsValid() ? owner.AsAnim() : nullptr;
}

}  // namespace

void cSkinSelectorScreen::ActivateSkin(std::int32_t contextId) {
  // Does nothing when the loading screen provides no skin activator.
  if (cLoadingScreen::SkinActivator activate = cLoadingScreen::GetSkinActivator()) activate(contextId);
}

cSkinSelectorScreen::~cSkinSelectorScreen() {
  // The screen owns the layout creator.
  delete mLayoutCreator;
  mPlaceholder.Destroy();
}

void cSkinSelectorScreen::SetCLC(cCollectionLayoutCreator* layout) {
  // Setting the same creator again returns early, so the creator is not deleted while it is still
  // in use.
  if (layout == mLayoutCreator) return;
  delete mLayoutCreator;
  mLayoutCreator = layout;
}

void cSkinSelectorScreen::SetCLCConfig(const Jy::PureString& path) {
  // Any earlier creator is replaced by a new one read from the path.
  delete mLayoutCreator;
  mLayoutCreator = new cCollectionLayoutCreator;
  mLayoutCreator->Initialize(path);
}

void cSkinSelectorScreen::OnInitialize(Jy::LoadRepository& repository) {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  if (movie.get() == nullptr) JY_FATAL("skin selector: the screen has no movie");
  mGrid = new cTableCollectionComponent(mComponents, movie, Jy::PureString("Root.Matrix"), mLayoutCreator,
                                        kGridId);
  // The screen activates the grid itself, once it lists the active table's
  // skins.
  mGrid->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  // Without a layout creator the icon limit passed in is 0.
  mGrid->CreateIconComponents(repository, movie->GetGraphicsLib(), movie->GetScene(),
                              mLayoutCreator != nullptr ? mLayoutCreator->GetMaxSize() : 0);
  // The grid only gets the placeholder when its texture was created.
  if (mPlaceholder.Create(Jy::PureString(kPlaceholderTexture), true)) mGrid->SetPlaceholder(&mPlaceholder);
  if (mNavigation != nullptr) {
    mNavigation->Join(&mGrid->GetNavNode());
    mNavigation->mFirst = &mGrid->GetNavNode();
  }
  mScreen->AutoRegisterTouchableComponents(true);
}

void cSkinSelectorScreen::OnUpload(Jy::UploadRepository&) { mPlaceholder.Upload(); }

void cSkinSelectorScreen::UpdateIcons() const {
  // The root's world matrix is recomputed before the icons read it.
  if (mScreen->GetMovie().get() != nullptr) {
    if (cGUIJYMovieNode* root = mScreen->GetMovie()->GetRoot()) {
      root->InvalidateWorldMatrix();
      root->ValidateWorldMatrix();
    }
  }
  mGrid->UpdateIconsWorldMatrix();
}

void cSkinSelectorScreen::SetupNodes() { mAnim.Set(mScreen->GetMovie(), "Root.Anim"); }

void cSkinSelectorScreen::Activate(std::int32_t flags) {
  cDelayedActivationScreen::Activate(flags);
  ActivateInfoPane();
  // When no table is active, the first table becomes active; with no tables it stays -1.
  if (gActiveTableID == -1 && gTableInfoHolder.GetTableCount() > 0)
    gActiveTableID = gTableInfoHolder.GetTableInfo(0)->contextId;
}

void cSkinSelectorScreen::StartActivation() {
  ActivateButtonLayer();
  // The skin owner must be set before the grid activates, so that it lists this table's skins.
  mGrid->SetSkinOwner(gActiveTableID);
  mGrid->Activate();
  if (mNavigation != nullptr) {
    mNavigation->mFirst = &mGrid->GetNavNode();
    mNavigation->SetFocused(&mGrid->GetNavNode());
  }
  WidgetAnim::Play(AnimOf(mAnim), "in");
  UpdateIcons();
  const Jy::SharedPointer<cTableInfoBase> record =
      gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  // Only base tables set a title, using the key made of the short name and _SELECT_SKIN.
  if (record.get() != nullptr && record->IsBaseTable()) {
    Jy::String key;
    key.format("%n_SELECT_SKIN", record->GetShortName());
    if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) SetTitle(holder->GetText(key), 0);
  }
  // When the grid already has focus, the active skin counts as announced, so its name is not
  // spoken again.
  mAnnounced = mGrid->IsFocused() ? gActiveTableID : -1;
  // Zero cancels any countdown left over from before.
  mCountdown = 0;
  ActivateSkin(gActiveTableID);
}

bool cSkinSelectorScreen::OnActivate(float) {
  mGrid->UpdateIconsWorldMatrix();
  return WidgetAnim::Stopped(AnimOf(mAnim));
}

void cSkinSelectorScreen::OnUpdate(float) {
  // With a delay of 3, the focus event sets 3, the next two updates count down to 1, and the third
  // update previews the skin.
  if (mCountdown > 1) {
    --mCountdown;
    return;
  }
  if (mCountdown != 1) return;
  // The focus has rested: its skin is previewed, gActiveTableID stays.
  const std::int32_t selected = mGrid->GetSelected();
  if (selected != -1) {
    ActivateSkin(selected);
    // A skin the focus newly rests on says its name.
    const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(selected);
    if (record.get() != nullptr && record->IsStartable() && selected != mAnnounced)
      gGUISFX.PlayUnlessPlaying(record->GetNameVO());
  }
  mCountdown = 0;
  // Stores -1 when nothing is selected, so the next rested skin always speaks.
  mAnnounced = selected;
}

void cSkinSelectorScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  // The grid names the pressed icon in place of its own id.
  if (event == cTableCollectionComponent::kEventIconPressed) {
    OnSkinPressed(componentId);
    return;
  }
  if (componentId != kGridId) return;
  if (event == cTableCollectionComponent::kEventFocusedIcon) {
    // Every focus move restarts the countdown and clears mAnnounced, so the rested skin speaks
    // again unless its voice is already playing.
    mCountdown = kSelectionDelay;
    mAnnounced = -1;
  }
}

void cSkinSelectorScreen::OnSkinPressed(std::int32_t iconIndex) {
  // Out-of-range indices, missing icons and skins that are unknown or invisible are ignored.
  if (iconIndex < 0 || iconIndex >= mGrid->GetCellCount()) return;
  const cCollectionIconComponent* icon = mGrid->GetIcon(iconIndex);
  if (icon == nullptr) return;
  const Jy::SharedPointer<cTableInfoBase> skin = gTableInfoHolder.FindTableInfoPtrByContextID(icon->GetTableID());
  if (skin.get() == nullptr || !skin->IsVisible()) return;
  // Announced, not available yet: its trailer instead.
  if (skin->state < 3) {
    WatchTrailer(-1);
    return;
  }
  gActiveTableID = skin->contextId;
  // The parent table also records the chosen skin, in addition to gActiveTableID.
  if (skin->parent != nullptr) skin->parent->SetActiveSkin(skin->contextId);
  ActivateSkin(gActiveTableID);
  // The chosen skin says its name; the press sound only when it has none
  // or is saying it already.
  if (!gGUISFX.PlayUnlessPlaying(skin->GetNameVO())) gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
  // Goes back one screen after the choice.
  if (mCollection != nullptr) mCollection->NavBack(1, 0, 0);
}

void cSkinSelectorScreen::Deactivate(std::int32_t flags) {
  cDelayedActivationScreen::Deactivate(flags);
  WidgetAnim::Play(AnimOf(mAnim), "out");
  // A skin only looked at is not kept.
  ActivateSkin(gActiveTableID);
  // Deactivates every component of the screen, the grid included.
  mComponents->Deactivate();
}

bool cSkinSelectorScreen::OnDeactivate(float) {
  mGrid->UpdateIconsWorldMatrix();
  // Deactivation ends once the outro has stopped and no component is still processing.
  return WidgetAnim::Stopped(AnimOf(mAnim)) && !mComponents->IsProcessing();
}
