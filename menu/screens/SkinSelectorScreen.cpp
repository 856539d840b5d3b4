#include "menu/screens/SkinSelectorScreen.h"

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/GUIParamHolder.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/screens/GUINavigationLayout.h"
#include "gui/screens/GUIScreen.h"
#include "jy/base/Fatal.h"
#include "menu/GUISFX.h"
#include "menu/layers/LOMScreenLayerHandler.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/widgets/TableCollection.h"
#include "menu/widgets/WidgetAnim.h"

void EnsureSkinSelectorLinked() {}

RTI_DEFINE_CLASS(cSkinSelectorScreen)
void cSkinSelectorScreen::InitClass(cClassRTIBase* rti, cSkinSelectorScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
}

namespace {

cGameGUIJYAnim* AnimOf(const cGUIJYMovieNodeOwner& owner) {
  return owner.IsValid() ? owner.AsAnim() : nullptr;
}

}  // namespace

void cSkinSelectorScreen::ActivateSkin(std::int32_t contextId) {
  if (cLoadingScreen::SkinActivator activate = cLoadingScreen::GetSkinActivator()) activate(contextId);
}

void cSkinSelectorScreen::OnInitialize(Jy::LoadRepository&) {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass("cCTRTableCollectionComponent");
  if (cls == nullptr) JY_FATAL("skin selector: the table grid class is not linked");
  mGrid = static_cast<cCTRTableCollectionComponent*>(cls->CreateObject().mObject);
  mComponents->AddComponent(mGrid);
  mGrid->SetNode(movie, Jy::PureString("Root.Matrix"));
  mGrid->SetId(kGridId);
  // The screen activates the grid itself, once it lists the active table's
  // skins.
  mGrid->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  mScreen->AutoRegisterTouchableComponents(true);
}

void cSkinSelectorScreen::SetupNodes() { mAnim.Set(mScreen->GetMovie(), "Root.Anim"); }

void cSkinSelectorScreen::Activate(std::int32_t flags) {
  cDelayedActivationScreen::Activate(flags);
  ActivateInfoPane();
  if (gActiveTableID == -1 && gTableInfoHolder.GetTableCount() > 0)
    gActiveTableID = gTableInfoHolder.GetTableInfo(0)->contextId;
}

void cSkinSelectorScreen::StartActivation() {
  ActivateButtonLayer();
  mGrid->SetSkinOwner(gActiveTableID);
  mGrid->Activate();
  if (mNavigation != nullptr) {
    mNavigation->mFirst = &mGrid->GetNavNode();
    mNavigation->SetFocused(&mGrid->GetNavNode());
  }
  WidgetAnim::Play(AnimOf(mAnim), "in");
  const Jy::SharedPointer<cTableInfoBase> record =
      gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  if (record.get() != nullptr && record->IsBaseTable()) {
    Jy::String key;
    key.format("%n_SELECT_SKIN", record->GetShortName());
    if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) SetTitle(holder->GetText(key), 0);
  }
  mAnnounced = mGrid->IsFocused() ? gActiveTableID : -1;
  mCountdown = 0;
  ActivateSkin(gActiveTableID);
}

bool cSkinSelectorScreen::OnActivate(float) { return WidgetAnim::Stopped(AnimOf(mAnim)); }

void cSkinSelectorScreen::OnUpdate(float) {
  if (mCountdown > 1) {
    --mCountdown;
    return;
  }
  if (mCountdown != 1) return;
  // The focus has rested: its skin is previewed, gActiveTableID stays.
  const std::int32_t selected = mGrid->GetFocusedTable();
  if (selected != -1) ActivateSkin(selected);
  mCountdown = 0;
  mAnnounced = selected;
}

void cSkinSelectorScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  if (componentId != kGridId) return;
  if (event == GUI::kEventSelectionChanged) {
    mCountdown = kSelectionDelay;
    mAnnounced = -1;
  } else if (event == GUI::kEventRowChosen) {
    OnSkinPressed(mGrid->GetFocusedTable());
  }
}

void cSkinSelectorScreen::OnSkinPressed(std::int32_t contextId) {
  const Jy::SharedPointer<cTableInfoBase> skin = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  if (skin.get() == nullptr || !skin->IsVisible()) return;
  // Announced, not available yet: its trailer instead.
  if (skin->state < 3) {
    WatchTrailer(-1);
    return;
  }
  gActiveTableID = skin->contextId;
  if (skin->parent != nullptr) skin->parent->SetActiveSkin(skin->contextId);
  ActivateSkin(gActiveTableID);
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
  if (mCollection != nullptr) mCollection->NavBack(1, 0, 0);
}

void cSkinSelectorScreen::Deactivate(std::int32_t flags) {
  cDelayedActivationScreen::Deactivate(flags);
  WidgetAnim::Play(AnimOf(mAnim), "out");
  // A skin only looked at is not kept.
  ActivateSkin(gActiveTableID);
  mComponents->Deactivate();
}

bool cSkinSelectorScreen::OnDeactivate(float) {
  return WidgetAnim::Stopped(AnimOf(mAnim)) && !mComponents->IsProcessing();
}
