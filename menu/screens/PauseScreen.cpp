/*
 * Drives the in-game pause menu. Data sets the game type and the layout options. OnInitialize
 * builds the shortcut buttons and a set of menu buttons chosen by game type. SetupNodes binds the
 * animation nodes. Activation plays the panel's "in" clip and finishes once the panel stops, while
 * deactivation plays "out" and also waits for the component group to stop processing. Component
 * and button events lead to resume, restart, menus and other screens, and they are ignored while
 * mLeaving is set. Platform queries go through callbacks installed with SetPlatform. The static
 * helpers take any cDelayedActivationScreen so the scripted pause can share them.
 */
#include "menu/screens/PauseScreen.h"

#include <utility>

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/layout/GUILayout.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/render/EffectRecords.h"
#include "menu/FeedbackMail.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/GUISFX.h"
#include "menu/MenuTableGame.h"
#include "menu/infopane/InfoPane.h"
#include "menu/screens/BookScreen.h"
#include "menu/screens/PauseScreenTips.h"
#include "menu/screens/ScriptedPauseScreen.h"
#include "menu/screens/StatisticsScreen.h"
#include "menu/screens/TableGuideScreen.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "online/OnlinePlayer.h"
#include "telemetry/AppEvents.h"
#include "telemetry/MetricStat.h"
#include "telemetry/MetricSystem.h"
#include "telemetry/TableGameEvents.h"

RTI_DEFINE_CLASS(cPauseScreen)
void cPauseScreen::InitClass(cClassRTIBase* rti, cPauseScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  // GameType picks which menu buttons OnInitialize creates; the layout fields shape the shortcut
  // row.
  RTI_ADD_PROPERTY(rti, cPauseScreen, "GameType", mGameType);
  RTI_ADD_PROPERTY(rti, cPauseScreen, "UseLayout", mUseLayout);
  RTI_ADD_PROPERTY(rti, cPauseScreen, "UsePortraitLayout", mUsePortraitLayout);
  RTI_ADD_PROPERTY(rti, cPauseScreen, "Padding", mPadding);
  RTI_ADD_PROPERTY(rti, cPauseScreen, "HAlign", mHAlign);
}

// Taking the RTI addresses keeps these data-named classes linked in.
void EnsurePauseScreenClassesLinked() {
  (void)&cPauseScreen::s_ClassRTI;
  (void)&cSkinOnlyScreen::s_ClassRTI;
  EnsureTableGuideScreenLinked();
  EnsureStatisticsScreenLinked();
  EnsureScriptedPauseScreenLinked();
}

namespace {

// Default-constructed, so each query falls back until SetPlatform installs callbacks.
cPauseScreen::sPlatform gPlatform;

constexpr std::int32_t kSplitScreen = -1;
constexpr std::int32_t kOnlineMultiplay = 1;

void PlaySound(std::int32_t slot) { gGUISFX.PlaySFX(gGUISFX.GetSlot(slot)); }

const Jy::SharedPointer<cGUIJYMovie>* MovieOf(const GUI::cGUIScreen* screen) {
  return screen != nullptr && screen->GetMovie().get() != nullptr ? &screen->GetMovie() : nullptr;
}

}  // namespace

// Returns the previous callbacks, so a caller can put them back later.
cPauseScreen::sPlatform cPauseScreen::SetPlatform(const sPlatform& platform) {
  return std::exchange(gPlatform, platform);
}
bool cPauseScreen::CanSendMail() { return gPlatform.canSendMail != nullptr && gPlatform.canSendMail(); }
double cPauseScreen::SystemVersion() {
  // With no callback the result is kDashboardSystemVersion itself, which passes the check in
  // OnInitialize, so the dashboard button keeps auto-activation.
  return gPlatform.systemVersion != nullptr ? gPlatform.systemVersion() : kDashboardSystemVersion;
}
bool cPauseScreen::IsTVDevice() { return gPlatform.isTVDevice != nullptr && gPlatform.isTVDevice(); }
void cPauseScreen::OpenDashboard() {
  if (gPlatform.openDashboard != nullptr) gPlatform.openDashboard();
}

cPauseScreen::cPauseScreen() = default;

// ---------------------------------------------------------------- set-up

void cPauseScreen::OnInitialize(Jy::LoadRepository&) {
  const Jy::SharedPointer<cGUIJYMovie>* movie = MovieOf(mScreen);
  // With no movie or no component group, no widgets are created.
  if (movie == nullptr || mComponents == nullptr) return;
  static constexpr sShortcut kShortcuts[] = {
      {"Root.Shortcuts.Options", kOptions},           {"Root.Shortcuts.Trophy", kTrophy},
      {"Root.Shortcuts.Leaderboards", kLeaderboards}, {"Root.Shortcuts.Help", kHelp},
      {"Root.Shortcuts.DashBoard", kDashBoard},       {"Root.Buttons.FeedbackButton", kFeedback},
  };
  // The slots follow the order of kShortcuts, so index 4 is the dashboard and index 5 is feedback;
  // a slot stays null when its node is missing.
  cButtonSetButton* shortcuts[6] = {};
  CreateShortcuts(mComponents, *movie, kShortcuts, 6, shortcuts);
  // Buttons the device cannot serve stay out of the group's activation.
  if (shortcuts[5] != nullptr && (!CanSendMail() || IsTVDevice()))
    shortcuts[5]->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  if (shortcuts[4] != nullptr && SystemVersion() < kDashboardSystemVersion)
    shortcuts[4]->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  // The feedback button sits apart from the row.
  if (mUseLayout && InfoPaneParts::NodeExists(*movie, "Root.Shortcuts.Area")) {
    // The row lays out only the first five shortcuts. The area's auto-activation is cleared so
    // that StartActivation alone decides whether it is shown.
    cGUIAreaLayoutComponent* area =
        CreateButtonRow(mComponents, *movie, Jy::PureString("Root.Shortcuts.Area"), kShortcutArea, mHAlign,
                        mPadding, {shortcuts[0], shortcuts[1], shortcuts[2], shortcuts[3], shortcuts[4]});
    area->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  }
  // Gives null when the movie lacks the node; "at" is the button's delay.
  auto button = [&](const char* path, std::int32_t id, float at) -> cMenuButtonComponent* {
    if (!InfoPaneParts::NodeExists(*movie, path)) return nullptr;
    return new cMenuButtonComponent(mComponents, *movie, Jy::PureString(path), id, at, &mClipArea, true);
  };
  cMenuButtonComponent* resume = nullptr;
  // The button sets differ by game type. Split screen gets Resume, Restart and Statistics at 0.05,
  // 0.1 and 0.15. Online play gets Resume and Statistics. Every other type also gets the rule
  // sheet, the operator menu and the avatar chooser, and OpMenu and AvatarChooser share 0.25.
  if (mGameType == kSplitScreen) {
    resume = button("Root.Buttons.Resume", kResume, 0.05f);
    button("Root.Buttons.Restart", kRestart, 0.1f);
    button("Root.Buttons.Statistics", kStatistics, 0.15f);
  } else if (mGameType == kOnlineMultiplay) {
    resume = button("Root.Buttons.Resume", kResume, 0.05f);
    button("Root.Buttons.Statistics", kStatistics, 0.1f);
  } else {
    button("Root.Buttons.RuleSheet", kRuleSheet, 0.05f);
    resume = button("Root.Buttons.Resume", kResume, 0.1f);
    button("Root.Buttons.Restart", kRestart, 0.15f);
    button("Root.Buttons.OpMenu", kOpMenu, 0.25f);
    button("Root.Buttons.AvatarChooser", kAvatarChooser, 0.25f);
    button("Root.Buttons.Statistics", kStatistics, 0.2f);
  }
  // Stays null when there is no Resume node, and then OnPostInitialize leaves the first focus
  // alone.
  mResumeNode = resume != nullptr ? &resume->GetNavNode() : nullptr;
  mScreen->AutoRegisterTouchableComponents(true);
}

void cPauseScreen::OnPostInitialize() {
  cDelayedActivationScreen::OnPostInitialize();
  // Resume holds the first focus, before the chrome's Back and Home the
  // base gave it.
  if (mResumeNode != nullptr && mNavigation != nullptr) mNavigation->mFirst = mResumeNode;
}

void cPauseScreen::SetupNodes() {
  if (MovieOf(mScreen) == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  // A movie without its own in animation or panel animation plays none.
  auto bind = [&movie](cGUIJYMovieNodeOwner& owner, const char* path) {
    if (InfoPaneParts::NodeExists(movie, path)) {
      owner.Set(movie, Jy::PureString(path));
    } else {
      // An invalidated owner gives no anim, so the panel checks in activation and deactivation see
      // no panel and do not wait.
      owner.Invalidate();
    }
  };
  bind(mAnim, "Root.Anim");
  bind(mAnimPanel, "Root.AnimPanel");
  bind(mClipArea, "Root.Buttons.ClipArea");
}

// ---------------------------------------------------------------- activation

void cPauseScreen::Activate(std::int32_t flags) {
  Jy::EffectRecords::siOS8HackEnabled = false;
  // Cleared so that input is accepted again after an earlier Home.
  mLeaving = false;
  cDelayedActivationScreen::Activate(flags);
  ActivateInfoPane();
}

void cPauseScreen::StartActivation() {
  ActivateButtonLayer();
  StartInClip(mAnim);
  // The "in" clip plays only if the panel has one, but the panel is set playing either way.
  if (cGameGUIJYAnim* panel = mAnimPanel.AsAnim()) {
    const std::int32_t in = panel->FindClip(Jy::PureString("in"));
    if (in >= 0) panel->ActivateClip(in);
    panel->SetPlaying(true);
  }
  // The shortcut area is activated only when it exists and ShowsShortcutRow accepts the
  // orientation and the layout flags.
  if (mComponents != nullptr && mComponents->FindComponent(kShortcutArea) >= 0 &&
      ShowsShortcutRow(GetOrientation(), mUseLayout, mUsePortraitLayout))
    mComponents->ActivateComponent(kShortcutArea);
}

bool cPauseScreen::OnActivate(float) {
  const cGameGUIJYAnim* panel = mAnimPanel.AsAnim();
  // Activation counts as done once there is no panel or the panel has stopped.
  return panel == nullptr || !panel->IsPlaying();
}

// mLeaving is also cleared on each update, so after Home it blocks input only until the next
// update.
void cPauseScreen::OnUpdate(float) { mLeaving = false; }

void cPauseScreen::Deactivate(std::int32_t flags) {
  cDelayedActivationScreen::Deactivate(flags);
  if (cGameGUIJYAnim* panel = mAnimPanel.AsAnim()) {
    const std::int32_t out = panel->FindClip(Jy::PureString("out"));
    if (out >= 0) panel->ActivateClip(out);
    panel->SetPlaying(true);
  }
}

bool cPauseScreen::OnDeactivate(float) {
  const cGameGUIJYAnim* panel = mAnimPanel.AsAnim();
  // Deactivation finishes only when the panel has stopped and the component group is no longer
  // processing.
  return (panel == nullptr || !panel->IsPlaying()) &&
         (mComponents == nullptr || !mComponents->IsProcessing());
}

// ---------------------------------------------------------------- input

void cPauseScreen::Navigate(const char* screen) const {
  if (mCollection != nullptr) mCollection->NavForward(Jy::PureString(screen), 0, 0);
}

void cPauseScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  // Only event 0 is handled, and nothing is handled while leaving.
  if (event != 0 || mLeaving) return;
  switch (componentId) {
    case kResume:
      OnDefaultBack();
      break;
    case kRestart:
      AskRestart(
          *this,
          Jy::Delegate<void(cGUIMsgBoxProcess*)>::create<cPauseScreen, &cPauseScreen::OnRestartTable>(*this));
      break;
    case kRuleSheet:
      OpenRuleSheet(*this);
      break;
    case kStatistics:
      OpenStatistics(*this);
      break;
    case kOpMenu:
      AskOpMenu(
          *this,
          Jy::Delegate<void(cGUIMsgBoxProcess*)>::create<cPauseScreen, &cPauseScreen::OnStartOpMenu>(*this));
      break;
    case kHome:
    case kHome2:
      OnDefaultHome();
      break;
    case kAvatarChooser:
      Navigate("AvatarScreen");
      break;
    case kOptions:
      Navigate("OptionsScreen");
      break;
    case kTrophy:
    case kLeaderboards: {
      // With no online player nothing happens. When ForceSignInIfNeeded returns true the screen
      // opens at once; otherwise the sign-in callback opens it only if sign-in succeeds.
      cOnlinePlayer* player = cOnlinePlayer::Get();
      if (player == nullptr) break;
      const bool trophy = componentId == kTrophy;
      const auto callback =
          trophy ? Jy::Delegate<void(bool)>::create<cPauseScreen, &cPauseScreen::SigninCB_Achievements>(*this)
                 : Jy::Delegate<void(bool)>::create<cPauseScreen, &cPauseScreen::SigninCB_Leaderboard>(*this);
      if (player->ForceSignInIfNeeded(callback)) Navigate(trophy ? "TrophyScreen" : "LBScreen");
      break;
    }
    case kDashBoard:
      OpenDashboard();
      cOpenDashboardMenuEvent().Trigger();
      break;
    case kHelp:
      // The book is built from the string table each time it opens.
      if (mCollection != nullptr) cBookScreen::FillHowToPlay(*mCollection);
      Navigate("HelpScreen");
      break;
    case kFeedback:
      // The process is created and not kept by this screen.
      new cSendFeedbackMailProcess();
      break;
    default:
      break;
  }
}

bool cPauseScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  return HandleButton(*this, mLeaving, event);
}

void cPauseScreen::OnDefaultBack() {
  if (mLeaving) return;
  Resume(*this);
}

void cPauseScreen::OnDefaultHome() {
  // The group selection is cleared and mLeaving is set before the base goes home, so no further
  // component events are acted on.
  gGroupSelected = false;
  mLeaving = true;
  cDelayedActivationScreen::OnDefaultHome();
}

void cPauseScreen::OnRestartTable(cGUIMsgBoxProcess*) {
  gMetricSystem.AddMetricEvent(Jy::PureString("Restart table"));
  cZaruvidRestartTableEvent().Trigger();
  cMetricStat::Get()->OnFlush();
  RestartTable(true);
}

void cPauseScreen::OnStartOpMenu(cGUIMsgBoxProcess*) { StartOpMenu(); }

void cPauseScreen::SigninCB_Leaderboard(bool ok) {
  if (ok) Navigate("LBScreen");
}

void cPauseScreen::SigninCB_Achievements(bool ok) {
  if (ok) Navigate("TrophyScreen");
}

// ---------------------------------------------------------------- shared with the scripted pause

void cPauseScreen::CreateShortcuts(GUI::cGUIComponentGroup* group,
                                   const Jy::SharedPointer<cGUIJYMovie>& movie, const sShortcut* shortcuts,
                                   std::int32_t count, cButtonSetButton** out) {
  // The delay grows only for buttons that are created. For example, if the Trophy node is missing,
  // Options gets kDelayStep and Leaderboards gets 2 × kDelayStep, leaving no gap.
  float delay = kDelayStep;
  for (std::int32_t i = 0; i < count; ++i) {
    out[i] = nullptr;
    if (!InfoPaneParts::NodeExists(movie, shortcuts[i].path)) continue;
    out[i] = new cButtonSetButton(group, movie, Jy::PureString(shortcuts[i].path), shortcuts[i].id, delay);
    delay += kDelayStep;
  }
}

bool cPauseScreen::HandleButton(cDelayedActivationScreen& screen, bool leaving,
                                GUI::sButtonEventData& event) {
  // While leaving, every button is swallowed. Held buttons are passed on without handling.
  if (leaving) return true;
  if (event.IsHeld()) return false;
  switch (event.button) {
    case GUI::eButton::back:
    case GUI::eButton::hiddenFocus:
      screen.OnDefaultBack();
      return true;
    case 3:
      screen.OnDefaultHome();
      return true;
    default:
      return false;
  }
}

void cPauseScreen::AskRestart(cDelayedActivationScreen& screen,
                              const Jy::Delegate<void(cGUIMsgBoxProcess*)>& confirmed) {
  bool boosterLost = false;
  // When no warning is needed, the table restarts at once with no message box. boosterLost only
  // chooses the warning text.
  if (!screen.NeedRestartWarning(boosterLost)) {
    screen.RestartTable(true);
    return;
  }
  auto* box = new cGUIMsgBoxProcess(
      Jy::PureString(boosterLost ? "RESTARTGAME_REALLY_W_BOOSTER" : "RESTARTGAME_REALLY"), 4, 1, 0, nullptr);
  box->AddFunction("YES", 0, confirmed, 0);
  // "No" is added with an empty delegate, so only "Yes" calls the confirmation.
  box->AddFunction("GUI_NO", 1, {}, 0);
}

void cPauseScreen::AskOpMenu(cDelayedActivationScreen& screen,
                             const Jy::Delegate<void(cGUIMsgBoxProcess*)>& confirmed) {
  bool boosterLost = false;
  if (!screen.NeedRestartWarning(boosterLost)) {
    screen.StartOpMenu();
    return;
  }
  auto* box = new cGUIMsgBoxProcess(Jy::PureString("OP_MENU_WARNING"), 4, 1, 0, nullptr);
  box->AddFunction("CONTINUE", 0, confirmed, 0);
  box->AddFunction("MBCANCEL", 1, {}, 0);
}

// Builds the key from the table's short name with ASCII lowercase raised: "abc1" becomes
// "HTP_ABC1". An unknown context gives an empty string.
Jy::String cPauseScreen::RuleSheetKey(std::int32_t contextId) {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  if (record.get() == nullptr) return Jy::String();
  Jy::String key("HTP_");
  const Jy::PureString shortName = record->GetShortName();
  for (std::int32_t i = 0; i < shortName.length; ++i) {
    char c = shortName.data[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    key += c;
  }
  return key;
}

bool cPauseScreen::OpenRuleSheet(cDelayedActivationScreen& screen) {
  // The metric is recorded even when the guide cannot open. The result is false with no
  // collection, no TableGuide handler, or a rule sheet with no pages.
  gMetricSystem.AddMetricEvent(Jy::PureString("Enter table guide"));
  GUI::cGUIScreenCollection* collection = screen.GetCollection();
  if (collection == nullptr) return false;
  GUI::cGUIScreen* found = collection->GetScreenByName(Jy::PureString("TableGuide"));
  auto* guide = found != nullptr ? dynamic_cast<cTableGuideScreen*>(found->GetHandler()) : nullptr;
  if (guide == nullptr) return false;
  guide->FillRuleSheet(screen.GetPlayTableID());
  if (guide->GetPageCount() < 1) return false;
  collection->NavForward(Jy::PureString("TableGuide"), 0, 0);
  return true;
}

void cPauseScreen::OpenStatistics(cDelayedActivationScreen& screen) {
  gMetricSystem.AddMetricEvent(Jy::PureString("Enter statistics"));
  if (screen.GetCollection() != nullptr)
    screen.GetCollection()->NavForward(Jy::PureString("StatisticsScreen"), 0, 0);
}

void cPauseScreen::Resume(cDelayedActivationScreen& screen) {
  // Resuming plays the sound, closes the pause menu, and then raises the resume event for the
  // game.
  PlaySound(cGUISFX::SlotFailed);
  screen.DeactivatePauseMenu();
  cZaruvidResumeGameEvent::TriggerForGame();
}
