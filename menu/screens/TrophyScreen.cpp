/*
 * Runs the trophy screen: a table switch, up to kIconCount trophy icons, and name and description
 * texts for the selected icon. OnInitialize creates each optional component only when its node
 * exists in the movie. Activate and StartActivation pick the table and start a rebuild. A table
 * change passes through mChangeState: the shown icons play their out clips (kIconsOut), the row is
 * rebuilt once all of them are inactive (kRebuild), and the new icons play their in clips
 * (kIconsIn) until kIdle. mSelected, mFocusOnIcons and mFocusToggle record the chosen icon and
 * whether buttons go to the row or to the switch.
 */
#include "menu/screens/TrophyScreen.h"

#include "content/TableInfoHolder.h"
#include "gui/GUILog.h"
#include "gui/components/Labels.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/layout/GUILayout.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/screens/GUINavigationLayout.h"
#include "gui/screens/GUIScreen.h"
#include "jy/base/Fatal.h"
#include "menu/GUISFX.h"
#include "menu/infopane/InfoPane.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/TrophyIconComponent.h"
#include "menu/widgets/WidgetAnim.h"
#include "online/AchievementHandler.h"
#include "platformlib/core/Singleton.h"
#include "shell/Applet.h"

RTI_DEFINE_CLASS(cTrophyScreen)
void cTrophyScreen::InitClass(cClassRTIBase* rti, cTrophyScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  // These properties come from data: whether to lay out the row, whether focus moves between
  // switch and row, whether table changes are animated, and the class of the table switch.
  RTI_ADD_PROPERTY(rti, cTrophyScreen, "UseLayout", mUseLayout);
  RTI_ADD_PROPERTY(rti, cTrophyScreen, "UseFocusToSwitch", mUseFocusToSwitch);
  RTI_ADD_PROPERTY(rti, cTrophyScreen, "UseAnimatedChange", mUseAnimatedChange);
  RTI_ADD_PROPERTY(rti, cTrophyScreen, "TableSwitch", mTableSwitchClass);
}

// Taking the RTI addresses keeps both classes in the link even though only data names them.
void EnsureTrophyScreenClassesLinked() {
  (void)&cTrophyScreen::s_ClassRTI;
  (void)&cTrophyIconComponent::s_ClassRTI;
}

cTrophyScreen::cTrophyScreen() = default;

cTrophyScreen::~cTrophyScreen() = default;

namespace {

bool MovieHas(const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path) {
  // True only when the movie, its root and the node at the path all exist.
  return movie.get() != nullptr && movie->GetRoot() != nullptr && movie->GetRoot()->GetNode(path) != nullptr;
}

}  // namespace

void cTrophyScreen::OnInitialize(Jy::LoadRepository&) {
  if (mScreen == nullptr || mComponents == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  constexpr const char* kSwitchPath = "Root.TrophyPanel.TableSwitch";
  // The switch is built only when a class is named and its node exists. Its interface pointer
  // serves any switch class, while the carousel setup below applies only to a
  // cTableSwitchComponent.
  if (mTableSwitchClass.length > 0 && MovieHas(movie, Jy::PureString(kSwitchPath))) {
    const cObjectPtr object = InfoPaneParts::MakeComponent(
        mTableSwitchClass, *mComponents, movie, kSwitchPath, kTableSwitch, &cBasicGUIComponent::s_ClassRTI);
    // Activated once it knows the table to show.
    static_cast<GUI::cGUIComponent*>(object.mObject)->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
    mTableSwitch =
        static_cast<cTableSwitchInterface*>(object.GetInterface(&cTableSwitchInterface::s_ClassRTI).mObject);
    if (object.mClass->IsInstanceOf(&cTableSwitchComponent::s_ClassRTI)) {
      mCarousel = static_cast<cTableSwitchComponent*>(object.mObject);
      mCarousel->SetAutoChangeFilter(false);
      // The filter is fixed at 1 with automatic filter changes off. The extra-options callback
      // appends one option per social trophy group.
      mCarousel->SetFilter(1);
      mCarousel->mExtraOptions =
          cTableSwitchComponent::tExtraOptions::create<cTrophyScreen,
                                                       &cTrophyScreen::AddSocialTrophiesOption>(*this);
      if (mUseFocusToSwitch) mCarousel->mNavigation = true;
    }
  }
  Jy::EmbeddedString<cGUIJYMovie::kPathCapacity> path;
  for (std::int32_t i = 0; i < kIconCount; ++i) {
    // Icon nodes are named Trophy01, Trophy02 and so on. A missing node leaves that icon null.
    path.format("Root.TrophyPanel.Trophy0%n", i + 1);
    if (!MovieHas(movie, path.view())) continue;
    mIcons[i] = new cTrophyIconComponent(mComponents, movie, path.view(), kFirstIcon + i, i);
    // The rebuild activates the icons that have a trophy.
    mIcons[i]->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  }
  if (mUseLayout && MovieHas(movie, Jy::PureString("Root.TrophyPanel.Area"))) {
    // The area holds a centred linear layout that fills its parent, with no padding and weight 1.
    auto* row = new GUI::cGUILayoutLinear;
    row->mOrientation = 0;
    row->mVAlign = GUI::cGUILayoutLinear::kAlignCentre;
    row->mHAlign = GUI::cGUILayoutLinear::kAlignCentre;
    row->mPadding = 0;
    row->mFillParent = true;
    auto* weight = new GUI::cGUILayoutParam;
    weight->mWeight = 1.0f;
    row->SetParams(weight);
    mAreaLayout =
        new cGUIAreaLayoutComponent(mComponents, movie, Jy::PureString("Root.TrophyPanel.Area"), kArea, row);
    // Laid out with each row of icons.
    mAreaLayout->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  }
  if (MovieHas(movie, Jy::PureString("Root.TrophyPanel.TrophyName")))
    mNameText =
        new cDynamicTextComponent(mComponents, movie, Jy::PureString("Root.TrophyPanel.TrophyName"), kName);
  if (MovieHas(movie, Jy::PureString("Root.TrophyPanel.TrophyDesc")))
    mDescText = new cDynamicTextComponent(mComponents, movie, Jy::PureString("Root.TrophyPanel.TrophyDesc"),
                                          kDescription);
}

void cTrophyScreen::SetupNodes() {
  if (mScreen == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  auto bind = [&](cGUIJYMovieNodeOwner& owner, const char* name) {
    // A node missing from the movie invalidates its owner, so later lookups find nothing rather
    // than a stale node.
    if (MovieHas(movie, Jy::PureString(name))) {
      owner.Set(movie, movie->GetRoot()->GetNode(Jy::PureString(name)));
    } else {
      owner.Invalidate();
    }
  };
  bind(mAnim, "Root.Anim");
  bind(mNoTrophyText, "Root.TrophyPanel.NoTrophyText");
  bind(mArea, "Root.TrophyPanel.Area");
}

void cTrophyScreen::OnPostInitialize() {
  cDelayedActivationScreen::OnPostInitialize();
  // With a switch, navigation starts on the switch. mFocusToggle starts true, and the button
  // handling flips it.
  if (mNavigation != nullptr && mTableSwitch != nullptr) mNavigation->mFirst = mTableSwitch->GetNavNode();
  mFocusToggle = true;
}

void cTrophyScreen::AddSocialTrophiesOption(cTableSwitchComponent::tOptions& options) {
  const cZaruvidAchievementHandler* handler = PlatformLib::Singleton<cZaruvidAchievementHandler>::Get();
  // Each non-null group becomes an option whose tableId is the group's id, so choosing it reaches
  // SelectTable like a table would.
  for (std::int32_t i = 0; i < handler->GetSocialTrophyGrpCount(); ++i) {
    const cZaruvidSocialTrophyGroup* group = handler->GetSocialTrophyGrp(i);
    if (group == nullptr) continue;
    cTableSwitchComponent::sOption& option = options.add();
    // The new entry is reset to its defaults before only the id and the texture are set.
    option = cTableSwitchComponent::sOption{};
    option.tableId = group->GetID();
    option.texture = group->GetTexture();
  }
}

cTrophyIconComponent* cTrophyScreen::GetIcon(std::int32_t index) const {
  return index >= 0 && index < kIconCount ? mIcons[index] : nullptr;
}

bool cTrophyScreen::ShowsNoTrophyText() const {
  return mNoTrophyText.GetNode() != nullptr && mNoTrophyText.GetNode()->IsVisible();
}

void cTrophyScreen::ActivateSkinOfIndex(std::int32_t index) {
  const cLoadingScreen::SkinActivator activate = cLoadingScreen::GetSkinActivator();
  if (activate == nullptr) return;
  // An index out of range, or a missing record, activates the skin with -1.
  const Jy::SharedPointer<cTableInfoBase> record = index >= 0 && index < gTableInfoHolder.GetTableCount()
                                                       ? gTableInfoHolder.GetTableInfo(index)
                                                       : Jy::SharedPointer<cTableInfoBase>();
  activate(record.get() != nullptr ? record->contextId : -1);
}

void cTrophyScreen::Activate(std::int32_t flags) {
  cDelayedActivationScreen::Activate(flags);
  // A reactivation keeps the table and the selection. Any other activation takes the game's active
  // table and drops the selection. The info state is reset and a rebuild is forced in every case.
  if (flags != kReactivation) {
    mTableId = gActiveTableID;
    mTableIndex = gTableInfoHolder.FindTableInfoByContextID(mTableId);
    mSelected = nullptr;
  }
  mInfoState = 0;
  mChangeState = kRebuild;
}

void cTrophyScreen::StartActivation() {
  ActivateButtonLayer();
  if (mTableSwitch != nullptr) {
    mTableSwitch->SetSelectedTable(mTableId);
    // The switch names the table when it is activated; the settle reset
    // below keeps that report from building the row a second time.
    mTableId = -1;
    mComponents->ActivateComponent(kTableSwitch);
  }
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) WidgetAnim::Start(anim, 0);
  // With mSettle at 0, the OnTableChanged below rebuilds at once instead of waiting frames.
  mSettle = 0;
  OnTableChanged();
  UpdateSelectedTrophyInfo();
  if (mNavigation != nullptr) mNavigation->ClearFocus();
}

bool cTrophyScreen::OnActivate(float) {
  // Activation is held until the screen animation stops. Then navigation and the auto-navigation
  // row start, and the switch refreshes its list.
  if (!WidgetAnim::Stopped(mAnim.AsAnim())) return false;
  if (mNavigation != nullptr) mNavigation->OnActivate();
  if (mUseAutoNav) {
    mIconRow.OnActivate();
    mIconRow.GetNestedLayout().Enable();
  }
  if (mTableSwitch != nullptr) mTableSwitch->RefreshList();
  return true;
}

void cTrophyScreen::SelectTable(std::int32_t contextId) {
  // Ignores -1 and the table already shown.
  if (contextId == -1 || contextId == mTableId) return;
  mTableId = contextId;
  mTableIndex = gTableInfoHolder.FindTableInfoByContextID(contextId);
  // Each new selection restarts the settle count, so quick scrolling through the switch rebuilds
  // only for the table it stops on. In animated mode the out clips start now, and
  // ProcessTableChange counts the settle down before it rebuilds.
  mSettle = kSettleFrames;
  if (mUseAnimatedChange) OnTableChanged();
}

void cTrophyScreen::OnUpdate(float) {
  // The non-animated change waits for the count. With mSettle at 3, the third update reads 1,
  // calls OnTableChanged and leaves 0.
  if (!mUseAnimatedChange && mSettle > 0) {
    if (mSettle == 1) OnTableChanged();
    --mSettle;
  }
  // These run every update; each one acts only when its state asks for it.
  UpdateSelectedTrophyInfo();
  ProcessTableChange();
}

void cTrophyScreen::OnTableChanged() {
  // Only a settled or entering row is sent out. During kIconsOut or kRebuild, the pending rebuild
  // simply picks up the new mTableId.
  if (mChangeState == kIconsIn || mChangeState == kIdle) {
    for (cTrophyIconComponent* icon : mShown) icon->Deactivate();
    mChangeState = kIconsOut;
  }
  // Animated, the skin changes with the rebuild; otherwise now.
  if (!mUseAnimatedChange) ActivateSkinOfIndex(mTableIndex);
  ProcessTableChange();
}

void cTrophyScreen::ProcessTableChange() {
  switch (mChangeState) {
    case kIconsIn: {
      bool animating = false;
      // The state stays kIconsIn while any shown icon still plays its in clip.
      for (const cTrophyIconComponent* icon : mShown) animating = animating || icon->IsAnimating();
      if (!animating) mChangeState = kIdle;
      return;
    }
    case kIdle:
      return;
    case kIconsOut: {
      for (const cTrophyIconComponent* icon : mShown) {
        // The rebuild waits until every shown icon is inactive and its out clip has ended, then
        // falls through in the same call.
        if (icon->HasFlags(GUI::cGUIComponent::kFlagActive) || icon->IsAnimating()) return;
      }
      mChangeState = kRebuild;
      [[fallthrough]];
    }
    case kRebuild:
      if (mUseAnimatedChange) {
        // In animated mode the rebuild waits for the settle count. With mSettle at 3 it returns
        // twice (3 to 2, then 2 to 1) and rebuilds on the third call, which reads 1. The skin
        // changes together with the rebuild.
        const std::int32_t settle = mSettle;
        if (mSettle > 0) --mSettle;
        if (settle > 1) return;
        ActivateSkinOfIndex(mTableIndex);
      }
      // The old icons are fully reset before the new set is chosen.
      for (cTrophyIconComponent* icon : mShown) icon->Deactivated();
      mShown.removeAll();
      ActivateTableTrophies();
      return;
    default:
      JY_FATAL("trophy screen: an unknown change state");
  }
}

void cTrophyScreen::ActivateTableTrophies() {
  ++mRebuilds;
  for (std::int32_t i = 0; i < kIconCount; ++i) {
    cTrophyIconComponent* icon = mIcons[i];
    if (icon == nullptr) continue;
    icon->SetSlot(i);
    icon->OnTableChanged(mTableId, mTableIndex);
    // Icons whose slot has no achievement are reset and hidden. The rest form mShown in slot
    // order.
    if (icon->GetAchievementId() == -1) {
      icon->Deactivated();
    } else {
      mShown.add(icon);
    }
  }
  // One trophy in the middle of the row's left half, two on its right end.
  if ((mShown.count == 1 || mShown.count == 2) && mIcons[1] != nullptr && mIcons[3] != nullptr &&
      mIcons[4] != nullptr) {
    // The first n icons are reset, and slots 0 to n-1 are shown on fixed places instead. For n =
    // 1, slot 0 goes on mIcons[1]; for n = 2, slots 0 and 1 go on mIcons[3] and mIcons[4].
    const std::int32_t n = mShown.count;
    mShown.removeAll();
    for (std::int32_t i = 0; i < n; ++i) mIcons[i]->Deactivated();
    cTrophyIconComponent* const places[2][2] = {{mIcons[1], nullptr}, {mIcons[3], mIcons[4]}};
    for (std::int32_t i = 0; i < n; ++i) {
      cTrophyIconComponent* icon = places[n - 1][i];
      icon->SetSlot(i);
      icon->OnTableChanged(mTableId, mTableIndex);
      mShown.add(icon);
    }
  }
  // Activation plays the in clips and loads each picture.
  for (cTrophyIconComponent* icon : mShown) icon->Activate();
  // The row wraps left and right; automatic navigation finds its own way.
  if (mNavigation != nullptr && !mUseAutoNav && mShown.count > 1) {
    // With three icons the links run 0 to 1, 1 to 2 and 2 to 0.
    for (std::int32_t i = 0; i < mShown.count; ++i)
      mNavigation->SetHLink(&mShown[i]->GetNavNode(), &mShown[(i + 1) % mShown.count]->GetNavNode());
  }
  if (mUseLayout && mAreaLayout != nullptr && mShown.count > 0) {
    if (GUI::cGUILayoutContainer* row = mAreaLayout->GetLayout()) {
      // The children are replaced, so the layout holds exactly the shown icons.
      row->RemoveAllChildren();
      for (cTrophyIconComponent* icon : mShown) row->AddChild(&icon->GetLayoutObject());
      mAreaLayout->Activate();
    }
  }
  // The switch sits above the row.
  if (mNavigation != nullptr && mUseFocusToSwitch && mTableSwitch != nullptr) {
    for (cTrophyIconComponent* icon : mShown)
      mNavigation->SetVLink(mTableSwitch->GetNavNode(), &icon->GetNavNode());
  }
  // The row links down to Back or Home.
  if (mNavigation != nullptr && mUseFocusToSwitch && !mUseAutoNav) ChainBackAndHome();
  if (mUseAutoNav) SetupIconGroup();
  // An empty row shows the no-trophy text, clears both texts and sends the first focus to the
  // switch, or to nothing.
  if (mShown.count == 0) {
    mNoTrophyText.Show();
    if (mNavigation != nullptr) {
      mNavigation->mFirst =
          mUseFocusToSwitch && mTableSwitch != nullptr ? mTableSwitch->GetNavNode() : nullptr;
      mNavigation->ClearFocus();
    }
    mFocusOnIcons = false;
    mSelected = nullptr;
    if (mNameText != nullptr) mNameText->SetText(Jy::PureUcs2());
    if (mDescText != nullptr) mDescText->SetText(Jy::PureUcs2());
  } else {
    mNoTrophyText.Hide();
    // The previous selection survives if its icon is in the new row; otherwise the first shown
    // icon becomes selected.
    bool kept = false;
    for (cTrophyIconComponent* icon : mShown) kept = kept || icon == mSelected;
    if (!kept) mSelected = mShown[0];
    mSelected->SetSelected(true, true);
    if (mNavigation != nullptr) {
      mNavigation->mFirst = &mSelected->GetNavNode();
      // A kept icon keeps the focus only where it had it; a new row takes it.
      if (!kept || mFocusOnIcons) mNavigation->SetFocused(&mSelected->GetNavNode());
    }
    if (!kept) mFocusOnIcons = true;
    mInfoState = 0;
  }
  // The new icons are now playing their in clips; ProcessTableChange moves the state to kIdle when
  // they end.
  mChangeState = kIconsIn;
}

void cTrophyScreen::ChainBackAndHome() {
  // The row links down to Back when it is used, else to Home, else to nothing. Only when both
  // buttons are used are Back and Home also linked to each other: down, and across in both
  // directions.
  GUI::cGUINavigationNode* below = mUseBackButton   ? &GetBackNode()
                                   : mUseHomeButton ? &GetHomeNode()
                                                    : nullptr;
  if (below == nullptr) return;
  for (cTrophyIconComponent* icon : mShown) mNavigation->SetVLink(&icon->GetNavNode(), below);
  if (!mUseBackButton || !mUseHomeButton) return;
  mNavigation->SetVLink(&GetBackNode(), &GetHomeNode());
  mNavigation->SetHLink(&GetBackNode(), &GetHomeNode());
  mNavigation->SetHLink(&GetHomeNode(), &GetBackNode());
}

void cTrophyScreen::SetupIconGroup() {
  // A temporary list of auto-navigation members, passed to Setup and freed afterwards.
  Jy::DynamicArray<cLOMAutoNavInterfaceBase*> members;
  for (cTrophyIconComponent* icon : mShown) members.add(&icon->GetAutoNav());
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  mIconGroup.Setup(&mIconRow.GetNestedLayout(), &mIconRow, area != nullptr ? area->GetRectangle() : nullptr,
                   members);
  members.destroy();
  if (mNavigation != nullptr) mIconGroup.SetNavigationLayout(mNavigation);
  // The row is entered on the selected icon.
  mIconRow.GetNestedLayout().mFirst = mSelected != nullptr ? &mSelected->GetNavNode() : nullptr;
}

void cTrophyScreen::AddArtificalNavNodes(tLOMAutoNavList& list) {
  // The icon group joins the auto-navigation list only when it has icons and a navigation node.
  if (mUseAutoNav && mShown.count > 0 && mIconGroup.GetNavNode() != nullptr) mIconGroup.AddTo(list);
}

void cTrophyScreen::Select(cTrophyIconComponent* icon) {
  // The previous icon plays its default clip and the new one its select clip; the texts refresh on
  // the next update.
  if (mSelected != nullptr && mSelected != icon) mSelected->SetSelected(false, false);
  mSelected = icon;
  if (icon != nullptr) icon->SetSelected(true, false);
  mInfoState = 0;
}

void cTrophyScreen::UpdateSelectedTrophyInfo() {
  // mInfoState 0 marks the texts as stale. They are written once, and the state becomes 2 until a
  // selection or a rebuild resets it.
  if (mSelected == nullptr || mInfoState != 0) return;
  if (mNameText != nullptr) mNameText->SetText(mSelected->GetName());
  if (mDescText != nullptr) mDescText->SetText(mSelected->GetDescription());
  mInfoState = 2;
}

void cTrophyScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  if (event == GUI::kEventActivated && componentId == kBack) {
    OnDefaultBack();
    return;
  }
  if (event == GUI::kEventValueSet && componentId == kTableSwitch) {
    if (mTableSwitch != nullptr) SelectTable(mTableSwitch->GetSelectedTable());
    return;
  }
  // Ids outside kFirstIcon to kFirstIcon + kIconCount - 1 give null. When focus moves between
  // switch and row, a focus event on any other component takes the focus off the row.
  cTrophyIconComponent* icon = GetIcon(componentId - kFirstIcon);
  if (event == GUI::kEventFocused && mUseFocusToSwitch) mFocusOnIcons = icon != nullptr;
  if (icon == nullptr) return;
  if (event == GUI::kEventActivated) {
    if (mNavigation != nullptr) mNavigation->SetFocused(&icon->GetNavNode());
    if (mUseFocusToSwitch) mFocusOnIcons = true;
  }
  if (event == cTrophyIconComponent::kEventIconFocused) Select(icon);
}

void cTrophyScreen::OnSwitchFocus(bool toggle) {
  // A true toggle flips mFocusToggle. The side that has focus always flips.
  if (toggle) mFocusToggle = !mFocusToggle;
  const bool hadIcons = mFocusOnIcons;
  mFocusOnIcons = !mFocusOnIcons;
  // With focus-based switching, the navigation focus moves to the switch or to the selected icon.
  // Otherwise the switch refreshes its selection, or the selected icon is focused directly.
  if (mUseFocusToSwitch) {
    if (mNavigation == nullptr) return;
    if (hadIcons) {
      if (mTableSwitch != nullptr) mNavigation->SetFocused(mTableSwitch->GetNavNode());
    } else if (mSelected != nullptr) {
      mNavigation->SetFocused(&mSelected->GetNavNode());
    }
  } else if (hadIcons) {
    if (mTableSwitch != nullptr) mTableSwitch->RefreshSelection();
  } else if (mSelected != nullptr) {
    mSelected->OnFocused();
  }
}

void cTrophyScreen::Step(GUI::sButtonEventData& event, bool next) {
  // With the row focused, the button goes to navigation. Otherwise it steps the switch to the next
  // or previous table, but only while the switch is active.
  if (mFocusOnIcons) {
    if (mNavigation != nullptr) mNavigation->OnButtonEvent(event);
  } else if (mTableSwitch != nullptr && mTableSwitch->IsActive()) {
    if (next)
      mTableSwitch->Next();
    else
      mTableSwitch->Prev();
  }
}

bool cTrophyScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  // Focus events move between the switch and the row then.
  if (mUseFocusToSwitch || event.IsHeld()) return false;
  // Buttons 4 and 7 flip the focus side and leave mFocusToggle true; 30 and 31 flip it and leave
  // mFocusToggle false. Buttons 5 and 6 step with mFocusToggle true, and 29 and 28 with it false;
  // a button from the other pair first switches sides.
  switch (event.button) {
    case 4:
    case 7:
      OnSwitchFocus(!mFocusToggle);
      gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotStep));
      return true;
    case 30:
    case 31:
      OnSwitchFocus(mFocusToggle);
      gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotStep));
      return true;
    case 5:
    case 6:
      if (!mFocusToggle) OnSwitchFocus(true);
      Step(event, event.button == 5);
      return true;
    case 29:
    case 28:
      if (mFocusToggle) OnSwitchFocus(true);
      // Buttons 29 and 28 are rewritten to 5 and 6, so navigation and Step treat them as the
      // stepping pair.
      event.button = event.button == 29 ? 5 : 6;
      Step(event, event.button == 5);
      return true;
    default:
      return false;
  }
}

void cTrophyScreen::Deactivate(std::int32_t flags) {
  // Leaving for another screen restores the skin of the game's active table.
  if (flags != kReactivation) ActivateSkinOfIndex(gTableInfoHolder.FindTableInfoByContextID(gActiveTableID));
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) WidgetAnim::Start(anim, 1);
  if (mNavigation != nullptr) mNavigation->ClearFocus();
  mIconRow.OnDeactivate();
  mIconRow.GetNestedLayout().Disable();
  // The shown icons play their out clips along with the screen animation.
  for (cTrophyIconComponent* icon : mShown) icon->Deactivate();
  cDelayedActivationScreen::Deactivate(flags);
}

// Deactivation is done when the screen animation stops.
bool cTrophyScreen::OnDeactivate(float) { return WidgetAnim::Stopped(mAnim.AsAnim()); }
