/*
 * Runs the main menu's table collection: a grid of table icons, a row of menu buttons and a row of
 * social buttons, in two variants that share this code (the main collection, and the group screen
 * that shows one group's tables). Focus moves on the grid start a short countdown, and OnUpdate
 * applies the selection when the countdown ends: it sets the global active table, group flag and
 * skin, and switches the info panes. Icon presses only raise flags, which OnUpdate turns into
 * navigation once no selection is pending. The globals gActiveTableID, gActiveGroupID and
 * gGroupSelected carry the choice to other screens.
 */
#include "menu/screens/CollectionScreen.h"

#include <string>

#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/layout/GUILayout.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/screens/GUIScreen.h"
#include "menu/FeedbackMail.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/GUISFX.h"
#include "menu/components/CollectionLayoutCreator.h"
#include "menu/components/TableCollectionComponent.h"
#include "menu/infopane/InfoPane.h"
#include "menu/screens/AnimatedButtonLayout.h"
#include "menu/screens/BookScreen.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/PauseScreen.h"
#include "menu/screens/SkinSelectorScreen.h"
#include "menu/screens/TutorialLayer.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/WidgetAnim.h"
#include "online/OnlinePlayer.h"
#include "platformlib/system/PlatformServices.h"
#include "shell/CommonHelpers.h"
#include "shell/GameFlow.h"
#include "sound/SfxManager.h"
#include "telemetry/AppEvents.h"
#include "telemetry/TelemetryStates.h"

RTI_DEFINE_CLASS(cCollectionScreen)
void cCollectionScreen::InitClass(cClassRTIBase* rti, cCollectionScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  RTI_ADD_PROPERTY(rti, cCollectionScreen, "UseLayout", mUseLayout);
  RTI_ADD_PROPERTY(rti, cCollectionScreen, "Padding", mPadding);
  RTI_ADD_PROPERTY(rti, cCollectionScreen, "HAlign", mHAlign);
  // CLC hands over an object that the screen then owns, and SetCLC deletes the previous one;
  // CLCConfig instead builds a new one from a file path.
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cCollectionScreen, "CLC", SetCLC, GetCLC);
  RTI_ADD_SETTER_PROPERTY(rti, cCollectionScreen, "CLCConfig", SetCLCConfig);
}

RTI_DEFINE_CLASS(cCollectionGroupScreen)
void cCollectionGroupScreen::InitClass(cClassRTIBase* rti, cCollectionGroupScreen*) {
  // The group screen has no properties of its own and inherits all of its parent's.
  RTI_ADD_PARENT(rti, cCollectionScreen);
}

// Referencing each class's RTI object keeps it in the link, so configs can name these classes.
void EnsureCollectionScreenClassesLinked() {
  (void)&cCollectionScreen::s_ClassRTI;
  (void)&cCollectionGroupScreen::s_ClassRTI;
  (void)&cTableCollectionComponent::s_ClassRTI;
  (void)&cCollectionLayoutCreator::s_ClassRTI;
  (void)&cAnimatedButtonLayout::s_ClassRTI;
}

namespace {

// When no skin activator is set, no skin change happens.
void ActivateSkin(std::int32_t contextId) {
  if (cLoadingScreen::SkinActivator activate = cLoadingScreen::GetSkinActivator()) activate(contextId);
}

void PlayPress() { gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress)); }

// The table's name spoken, unless it has none or it is being spoken.
void SpeakName(const cTableInfoBase& record) { gGUISFX.PlayUnlessPlaying(record.GetNameVO()); }

// Does nothing when the platform setting is missing or holds an empty address.
void OpenSocialPage(const char* setting) {
  std::string address;
  if (PlatformLib::platformServices().readSetting(setting, address) != PlatformLib::StoredText::found ||
      address.empty())
    return;
  openLink(Jy::PureString(address.data(), static_cast<std::int32_t>(address.size())));
}

// The first table of the list as the menus name it: a skin by its base
// table.
std::int32_t FirstTable() {
  // -1 is the same value that marks "no active table" in Activate.
  if (gTableInfoHolder.GetTableCount() == 0) return -1;
  const Jy::SharedPointer<cTableInfoBase> first = gTableInfoHolder.GetTableInfo(0);
  return first->parent != nullptr ? first->parent->contextId : first->contextId;
}

}  // namespace

cCollectionScreen::cCollectionScreen() : cCollectionScreen(false) {}

// mGroupScreen picks the group variant: it changes the component ids, skips Root.AnimRight, and
// leaves the remembered group and the new-user telemetry alone.
cCollectionScreen::cCollectionScreen(bool groupScreen) : mGroupScreen(groupScreen) {}

// The group screen starts with HAlign 0 in place of the collection's default.
cCollectionGroupScreen::cCollectionGroupScreen() : cCollectionScreen(true) { mHAlign = 0; }

// The screen owns the layout creator, whether it came from CLC or from CLCConfig.
cCollectionScreen::~cCollectionScreen() {
  delete mLayoutCreator;
  mPlaceholder.Destroy();
}

// Replaces any creator already set, so giving both properties keeps the one set last.
void cCollectionScreen::SetCLCConfig(const Jy::PureString& path) {
  delete mLayoutCreator;
  mLayoutCreator = new cCollectionLayoutCreator;
  mLayoutCreator->Initialize(path);
}

// The identity check keeps the object from being deleted when it is handed in a second time.
void cCollectionScreen::SetCLC(cCollectionLayoutCreator* layout) {
  if (layout == mLayoutCreator) return;
  delete mLayoutCreator;
  mLayoutCreator = layout;
}

// ---------------------------------------------------------------- set-up

void cCollectionScreen::OnInitialize(Jy::LoadRepository& repository) {
  // Without a movie or a component group nothing is created and mGrid stays null; every later use
  // of mGrid checks for that.
  if (mScreen == nullptr || mScreen->GetMovie().get() == nullptr || mComponents == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  // The grid's component id depends on the variant, and OnComponentEvent compares against the same
  // choice.
  mGrid = new cTableCollectionComponent(mComponents, movie, Jy::PureString("Root.Matrix"), mLayoutCreator,
                                        mGroupScreen ? cCollectionGroupScreen::kGroupGrid : kGrid);
  // Without a layout creator the icons are created with a maximum size of 0.
  mGrid->CreateIconComponents(repository, movie->GetGraphicsLib(), movie->GetScene(),
                              mLayoutCreator != nullptr ? mLayoutCreator->GetMaxSize() : 0);

  struct Root {
    const char* path;
    std::int32_t id;
  };
  static constexpr Root kRow[] = {
      {"Root.Buttons.Options", kOptions},           {"Root.Buttons.Trophy", kTrophy},
      {"Root.Buttons.Leaderboards", kLeaderboards}, {"Root.Buttons.Help", kHelp},
      {"Root.Buttons.DashBoard", kDashBoard},       {"Root.Buttons.Tournament", kTournament},
      {"Root.Buttons.ExitButton", kExit},
  };
  static constexpr Root kSocial[] = {{"Root.Buttons.FBButton", kFacebook},
                                     {"Root.Buttons.TwitterButton", kTwitter},
                                     {"Root.Buttons.FeedbackButton", kFeedback}};
  // Each created button starts 0.05 s after the one before: a missing node
  // leaves no gap.
  float delay = kDelayStep;
  const auto create = [&](const Root& root) -> cButtonSetButton* {
    if (!InfoPaneParts::NodeExists(movie, root.path)) return nullptr;
    auto* button = new cButtonSetButton(mComponents, movie, Jy::PureString(root.path), root.id, delay);
    delay += kDelayStep;
    return button;
  };
  // The dashboard button reacts to a held click, and it stops activating on its own on system
  // versions below kDashboardSystemVersion.
  for (const Root& root : kRow) {
    cButtonSetButton* button = create(root);
    if (button == nullptr || root.id != kDashBoard) continue;
    button->SetFlags(cButtonSetButton::kFlagClickHeld);
    if (cPauseScreen::SystemVersion() < cPauseScreen::kDashboardSystemVersion)
      button->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  }
  // This runs before the social buttons exist, so the layout gets only the cButtonSetButtons
  // created so far. dynamic_cast skips the grid and any other components.
  if (mUseLayout && InfoPaneParts::NodeExists(movie, "Root.Buttons.Area")) {
    GUI::cGUILayoutLinear* row = GUI::cGUILayoutLinear::MakeRow(mHAlign, mPadding);
    mButtonLayout =
        new cAnimatedButtonLayout(mComponents, movie, Jy::PureString("Root.Buttons.Area"),
                                  mGroupScreen ? cCollectionGroupScreen::kGroupLayout : kLayout, row);
    for (std::int32_t i = 0; i < mComponents->GetCount(); ++i) {
      auto* button = dynamic_cast<cButtonSetButton*>(mComponents->GetComponentByIndex(i));
      if (button != nullptr) mButtonLayout->AddComponent(button);
    }
  }
  // The social buttons start their own stagger, so the first one also waits a single step.
  delay = kDelayStep;
  for (const Root& root : kSocial) {
    cButtonSetButton* button = create(root);
    // The feedback button does not activate on its own when mail can't be sent or the device is a
    // TV.
    if (button != nullptr && root.id == kFeedback &&
        (!cPauseScreen::CanSendMail() || cPauseScreen::IsTVDevice()))
      button->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  }
  // The placeholder is handed to the grid only when its texture was created.
  if (mPlaceholder.Create(Jy::PureString(kPlaceholderTexture), true)) mGrid->SetPlaceholder(&mPlaceholder);
  // The grid joins the navigation and becomes its first focus; StartActivation sets this again on
  // each activation.
  if (mNavigation != nullptr) {
    mNavigation->Join(&mGrid->GetNavNode());
    mNavigation->mFirst = &mGrid->GetNavNode();
  }
  mScreen->AutoRegisterTouchableComponents(true);
}

// Uploads the placeholder texture that OnInitialize created.
void cCollectionScreen::OnUpload(Jy::UploadRepository&) { mPlaceholder.Upload(); }

// Invalidating first means a node missing from the movie leaves its animation invalid rather than
// stale.
void cCollectionScreen::SetupNodes() {
  mAnim.Invalidate();
  mAnimRight.Invalidate();
  if (mScreen == nullptr || mScreen->GetMovie().get() == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  if (InfoPaneParts::NodeExists(movie, "Root.Anim")) mAnim.Set(movie, Jy::PureString("Root.Anim"));
  if (!mGroupScreen && InfoPaneParts::NodeExists(movie, "Root.AnimRight"))
    mAnimRight.Set(movie, Jy::PureString("Root.AnimRight"));
}

// ---------------------------------------------------------------- activation

void cCollectionScreen::Activate(std::int32_t flags) {
  // The main collection clears the active group before the base activation runs; the group screen
  // keeps the group that opened it.
  if (!mGroupScreen) gActiveGroupID = -1;
  cDelayedActivationScreen::Activate(flags);
  if (!mGroupScreen) ActivateInfoPane();
  // With no table active, the first table of the list is taken, or its base table if it is a skin.
  if (gActiveTableID == -1) gActiveTableID = FirstTable();
}

void cCollectionScreen::StartActivation() {
  ActivateButtonLayer(mShortcuts);
  WidgetAnim::Play(mAnim.AsAnim(), "in");
  WidgetAnim::Play(mAnimRight.AsAnim(), "in");
  // World matrices are rebuilt from the root before the grid's icons take theirs, so the icons are
  // placed from current parents.
  if (mScreen != nullptr && mScreen->GetMovie().get() != nullptr) {
    if (cGUIJYMovieNode* root = mScreen->GetMovie()->GetRoot()) {
      root->InvalidateWorldMatrix();
      root->ValidateWorldMatrix();
    }
  }
  if (mGrid != nullptr) mGrid->UpdateIconsWorldMatrix();
  // Cancels any selection still pending from before.
  mCountdown = 0;
  ActivateSkin(gActiveTableID);
  // ApplySelection speaks a table's name only when it differs from mAnnounced.
  mAnnounced = mGrid != nullptr && mGrid->IsFocused() ? gActiveTableID : -1;
  // The grid takes the screen's first focus (the base gives it to Back).
  if (mNavigation != nullptr && mGrid != nullptr) mNavigation->mFirst = &mGrid->GetNavNode();
  // The group screen selects the first table of the active group and returns before the group
  // restore and the new-user telemetry.
  if (mGroupScreen) {
    cLOMMainMenuRootScreenOpened(GetActivationFlags()).Trigger();
    gActiveTableID = mAnnounced =
        gTableInfoHolder.GetFirstTableContextIDFromThisGroup(static_cast<std::int8_t>(gActiveGroupID));
    return;
  }
  // mRememberedGroup is set by ApplySelection when a group is selected on the main collection. It
  // is restored only if that group still exists.
  if (mRememberedGroup != -1 &&
      gTableInfoHolder.FindTableInfoPtrByContextID(mRememberedGroup).get() != nullptr) {
    // Back from the group's own collection: the group is selected again.
    gGroupSelected = true;
    gActiveTableID = mAnnounced = mRememberedGroup;
    ActivateSkin(gActiveTableID);
    DeactivateInfoPanel();
    ActivateGroupInfoPane();
  }
  cLOMMainMenuRootScreenOpened(GetActivationFlags()).Trigger();
  // Skipped when the platform has no new-user state.
  if (PlatformLib::GameServerBoolState* state = PlatformLib::GameServerTelemetryStates::StateNewUser())
    state->Set(!userProfile.IsOldUser());
}

// Activation ends when the "in" animation of Root.Anim stops; Root.AnimRight is not waited for.
bool cCollectionScreen::OnActivate(float) {
  if (mGrid != nullptr) mGrid->UpdateIconsWorldMatrix();
  return WidgetAnim::Stopped(mAnim.AsAnim());
}

// A selection whose record is missing counts as a table, not a group. For example, selecting group
// 12 on the main collection sets gGroupSelected, gActiveTableID = 12 and mRememberedGroup = 12,
// then shows the group pane; the next StartActivation selects 12 again.
void cCollectionScreen::ApplySelection() {
  const std::int32_t selected = mGrid != nullptr ? mGrid->GetSelected() : -1;
  if (selected != -1) {
    const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(selected);
    gGroupSelected = record.get() != nullptr && record->IsGroup();
    gActiveTableID = selected;
    ActivateSkin(selected);
    if (record.get() != nullptr && record->IsStartable() && selected != mAnnounced) SpeakName(*record);
    if (gGroupSelected) {
      if (!mGroupScreen) mRememberedGroup = selected;
      DeactivateInfoPanel();
      ActivateGroupInfoPane();
    } else {
      if (!mGroupScreen) mRememberedGroup = -1;
      DeactivateGroupInfoPanel();
      ActivateInfoPane();
    }
  }
  // Zero stops OnUpdate from applying the selection again and lets pending opens go ahead.
  mCountdown = 0;
  mAnnounced = selected;
}

// The countdown is counted in frames. Starting from 3: the first frame takes it to 2, the next to
// 1, and the third applies the selection and sets 0. A pending open then runs in that same frame,
// because the checks below come after it.
void cCollectionScreen::OnUpdate(float) {
  if (mCountdown > 1) {
    --mCountdown;
  } else if (mCountdown == 1) {
    ApplySelection();
  }
  if (mOpenGroup && mCountdown == 0) {
    mOpenGroup = false;
    Navigate("CollectionGroupScreen");
  }
  if (mOpenTable && mCountdown == 0) {
    mOpenTable = false;
    // The table screen opens only if the grid still has a selection by then.
    if (mGrid != nullptr && mGrid->GetSelected() != -1) Navigate("TableScreen");
  }
}

void cCollectionScreen::Deactivate(std::int32_t flags) {
  WidgetAnim::Play(mAnim.AsAnim(), "out");
  WidgetAnim::Play(mAnimRight.AsAnim(), "out");
  if (mComponents != nullptr) mComponents->Deactivate();
  cLOMMainMenuRootScreenClosed(flags).Trigger();
  cDelayedActivationScreen::Deactivate(flags);
}

// Deactivation also waits until no component is processing.
bool cCollectionScreen::OnDeactivate(float) {
  if (mGrid != nullptr) mGrid->UpdateIconsWorldMatrix();
  return WidgetAnim::Stopped(mAnim.AsAnim()) && (mComponents == nullptr || !mComponents->IsProcessing());
}

void cCollectionScreen::Deactivated() {
  cLOMMainMenuRootScreenClosed(GetActivationFlags()).Trigger();
  cDelayedActivationScreen::Deactivated();
}

// ---------------------------------------------------------------- input

void cCollectionScreen::Navigate(const char* screen) const {
  // Nothing happens when the screen belongs to no collection.
  if (mCollection != nullptr) mCollection->NavForward(Jy::PureString(screen), 0, 0);
}

// For icon presses, componentId is the icon's index, so it is range-checked against the grid's
// cells.
void cCollectionScreen::OnIconPressed(std::int32_t index) {
  if (mGrid == nullptr || index < 0 || index >= mGrid->GetCellCount()) return;
  const cCollectionIconComponent* icon = mGrid->GetIcon(index);
  if (icon == nullptr) return;
  const Jy::SharedPointer<cTableInfoBase> record =
      gTableInfoHolder.FindTableInfoPtrByContextID(icon->GetTableID());
  if (record.get() == nullptr) return;
  // On the main collection a group icon opens the group screen through mOpenGroup; on the group
  // screen the same icon falls through and is handled like a table.
  if (!mGroupScreen && icon->IsGroupIcon()) {
    gActiveGroupID = GroupIdOf(*record);
    PlayPress();
    mOpenGroup = true;
    return;
  }
  if (!record->IsVisible()) return;
  // The table's name plays only for a startable table other than the active one that has a name
  // and is not speaking already; in every other case the press sound plays.
  if (record->contextId != gActiveTableID && record->IsStartable() && record->GetNameVO() != -1 &&
      !gGUISFX.IsSFXPlaying(record->GetNameVO()))
    gGUISFX.PlaySFX(record->GetNameVO());
  else
    PlayPress();
  gActiveTableID = record->contextId;
  ActivateSkin(gActiveTableID);
  // Announced, not available yet: its trailer instead.
  if (record->state < 3)
    WatchTrailer(-1);
  else
    mOpenTable = true;
}

void cCollectionScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  const std::int32_t grid = mGroupScreen ? cCollectionGroupScreen::kGroupGrid : kGrid;
  // Only focus events from this variant's grid start the countdown. Resetting mAnnounced lets
  // ApplySelection speak the focused table.
  if (event == cTableCollectionComponent::kEventFocusedIcon && componentId == grid) {
    mCountdown = kSelectionCountdown;
    mAnnounced = -1;
    return;
  }
  if (event == cTableCollectionComponent::kEventFocusedFrom1005 && componentId == grid) {
    // Only the collection itself hears it; treated as a plain focus.
    if (mGroupScreen) return;
    mCountdown = kSelectionCountdown;
    mAnnounced = -1;
    return;
  }
  // Icon presses are taken from any component id, because the id here is the icon index.
  if (event == cTableCollectionComponent::kEventIconPressed) {
    OnIconPressed(componentId);
    return;
  }
  if (event != GUI::kEventActivated) return;
  switch (componentId) {
    case kOptions:
      Navigate("OptionsScreen");
      break;
    case kTrophy:
    case kLeaderboards:
    case kTournament: {
      // The three online buttons share one path: when ForceSignInIfNeeded returns true the screen
      // navigates at once; otherwise the callback picked for the same button navigates later, but
      // only if it is called with true.
      cOnlinePlayer* player = cOnlinePlayer::Get();
      if (player == nullptr) break;
      using Callback = Jy::Delegate<void(bool)>;
      const Callback callback =
          componentId == kTrophy
              ? Callback::create<cCollectionScreen, &cCollectionScreen::SigninCB_Achievements>(*this)
          : componentId == kLeaderboards
              ? Callback::create<cCollectionScreen, &cCollectionScreen::SigninCB_Leaderboard>(*this)
              : Callback::create<cCollectionScreen, &cCollectionScreen::SigninCB_Tournament>(*this);
      if (player->ForceSignInIfNeeded(callback))
        Navigate(componentId == kTrophy         ? "TrophyScreen"
                 : componentId == kLeaderboards ? "LBScreen"
                                                : "TournamentsScreen");
      break;
    }
    case kHelp:
      // The book is built from the string table each time it opens, so it
      // reads in the language of the moment.
      if (mCollection != nullptr) cBookScreen::FillHowToPlay(*mCollection);
      Navigate("HelpScreen");
      break;
    case kExit: {
      // YES calls OnExit_Yes, which quits the game; GUI_NO has an empty callback and only closes
      // the box.
      auto* box = new cGUIMsgBoxProcess(Jy::PureString("AYS_EXIT"), 4, 1, 0, nullptr);
      box->AddFunction(
          "YES", 0,
          cGUIMsgBoxProcess::Callback::create<cCollectionScreen, &cCollectionScreen::OnExit_Yes>(*this), 0);
      box->AddFunction("GUI_NO", 1, {}, 0);
      break;
    }
    case kDashBoard:
      cPauseScreen::OpenDashboard();
      cOpenDashboardMenuEvent().Trigger();
      break;
    case kFacebook:
      OpenSocialPage(kFacebookSetting);
      break;
    case kTwitter:
      OpenSocialPage(kTwitterSetting);
      break;
    case kFeedback:
      new cSendFeedbackMailProcess();
      break;
    case kTutorial:
      // The tutorial button is handled only on the main collection, and only when a tutorial layer
      // is found.
      if (mGroupScreen) break;
      if (cTutorialLayer* tutorial = cTutorialLayer::Find()) tutorial->Activate("Button");
      break;
    default:
      break;
  }
}

// All three sign-in callbacks navigate only after a successful sign-in and otherwise stay on this
// screen.
void cCollectionScreen::SigninCB_Leaderboard(bool ok) {
  if (ok) Navigate("LBScreen");
}

void cCollectionScreen::SigninCB_Achievements(bool ok) {
  if (ok) Navigate("TrophyScreen");
}

void cCollectionScreen::SigninCB_Tournament(bool ok) {
  if (ok) Navigate("TournamentsScreen");
}

void cCollectionScreen::OnExit_Yes(cGUIMsgBoxProcess*) { gameFlow.quit(); }
