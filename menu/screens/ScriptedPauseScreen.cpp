/*
 * Registers the scripted pause screen and its menu interface so menu scripts can reach its
 * properties and functions, and adds a shortcut row built from the movie. OnInitialize creates the
 * shortcut buttons, and optionally an area that lays them out, then gives the menu set this
 * screen's interface. StartActivation shows that area only when the orientation and layout
 * settings call for the row. Shortcut presses arrive as component events and open other screens.
 * Buttons, Back, restart and the operator menu go through cPauseScreen's shared helpers. The
 * mLeaving flag is set by Home and cleared on Activate and on every OnUpdate, and while it is set
 * Back does nothing.
 */
#include "menu/screens/ScriptedPauseScreen.h"

#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/movie/GUIJYMovie.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/MenuTableGame.h"
#include "menu/infopane/InfoPane.h"
#include "menu/screens/BookScreen.h"
#include "menu/screens/PauseScreen.h"
#include "menu/widgets/ButtonSet.h"
#include "online/OnlinePlayer.h"
#include "telemetry/AppEvents.h"
#include "telemetry/MetricSystem.h"

RTI_DEFINE_CLASS(cPauseMenuScreenInterface)
void cPauseMenuScreenInterface::InitClass(cClassRTIBase* rti, cPauseMenuScreenInterface*) {
  RTI_ADD_PARENT(rti, cGUIMenuInterface);
  // The same ScreenOf resolver is registered for both cScriptedPauseScreen and cMenuScreen, so an
  // option naming either class reaches this screen.
  rti->AddInterface(new cInterfaceDefinitionBase(&cScriptedPauseScreen::s_ClassRTI,
                                                 &tGUIMenuInterface<cScriptedPauseScreen>::ScreenOf),
                    false);
  rti->AddInterface(new cInterfaceDefinitionBase(&cMenuScreen::s_ClassRTI,
                                                 &tGUIMenuInterface<cScriptedPauseScreen>::ScreenOf),
                    false);
}

RTI_DEFINE_CLASS(cScriptedPauseScreen)
void cScriptedPauseScreen::InitClass(cClassRTIBase* rti, cScriptedPauseScreen*) {
  RTI_ADD_PARENT(rti, cMenuScreen);
  RTI_ADD_PROPERTY(rti, cScriptedPauseScreen, "UseLayout", mUseLayout);
  RTI_ADD_PROPERTY(rti, cScriptedPauseScreen, "UsePortraitLayout", mUsePortraitLayout);
  RTI_ADD_PROPERTY(rti, cScriptedPauseScreen, "Padding", mPadding);
  RTI_ADD_PROPERTY(rti, cScriptedPauseScreen, "HAlign", mHAlign);
  RTI_ADD_FUNCTION(rti, cScriptedPauseScreen, "IsMultiplayLike", IsMultiplayLike);
  RTI_ADD_FUNCTION(rti, cScriptedPauseScreen, "IsOnlineMultiplay", IsOnlineMultiplay);
  RTI_ADD_FUNCTION(rti, cScriptedPauseScreen, "OnResume", OnResume);
  RTI_ADD_FUNCTION(rti, cScriptedPauseScreen, "OnRestart", OnRestart);
  RTI_ADD_FUNCTION(rti, cScriptedPauseScreen, "OnRuleSheet", OnRuleSheet);
  RTI_ADD_FUNCTION(rti, cScriptedPauseScreen, "OnStatistics", OnStatistics);
  RTI_ADD_FUNCTION(rti, cScriptedPauseScreen, "OnStartOpMenu", OnStartOpMenu);
  RTI_ADD_FUNCTION(rti, cScriptedPauseScreen, "OnExitToMainMenu", OnExitToMainMenu);
}

// Taking the addresses of both class records references this file's registrations, so they stay in
// the program.
void EnsureScriptedPauseScreenLinked() {
  (void)&cScriptedPauseScreen::s_ClassRTI;
  (void)&cPauseMenuScreenInterface::s_ClassRTI;
}

namespace {

// Game types as RunningGameType reports them: -1 is split screen and 1 is online play.
constexpr std::int32_t kSplitScreen = -1;
constexpr std::int32_t kOnlineMultiplay = 1;

// Returns 0 when no table is running, so both multiplayer checks then answer false.
std::int32_t RunningGameType() {
  const cMenuTableGame* game = cMenuTableGame::Current();
  return game != nullptr ? game->GetGameType() : 0;
}

}  // namespace

cScriptedPauseScreen::cScriptedPauseScreen() = default;

void cScriptedPauseScreen::OnInitialize(Jy::LoadRepository& repository) {
  // The shortcuts need the screen, its components and a loaded movie; without any of them only the
  // menu interface and base setup run.
  if (mScreen != nullptr && mComponents != nullptr && mScreen->GetMovie().get() != nullptr) {
    const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
    static constexpr cPauseScreen::sShortcut kShortcuts[] = {
        {"Root.Shortcuts.Options", kOptions},           {"Root.Shortcuts.Trophy", kTrophy},
        {"Root.Shortcuts.Leaderboards", kLeaderboards}, {"Root.Shortcuts.Help", kHelp},
        {"Root.Shortcuts.DashBoard", kDashBoard},
    };
    // The five slots follow the order of kShortcuts and are filled by CreateShortcuts.
    cButtonSetButton* shortcuts[5] = {};
    cPauseScreen::CreateShortcuts(mComponents, movie, kShortcuts, 5, shortcuts);
    // The area is created only when layout is enabled and the movie has the area node, so
    // StartActivation's FindComponent check fails otherwise.
    if (mUseLayout && InfoPaneParts::NodeExists(movie, "Root.Shortcuts.Area")) {
      cGUIAreaLayoutComponent* area =
          CreateButtonRow(mComponents, movie, Jy::PureString("Root.Shortcuts.Area"), kShortcutArea, mHAlign,
                          mPadding, {shortcuts[0], shortcuts[1], shortcuts[2], shortcuts[3], shortcuts[4]});
      // Auto-activation is cleared so the row appears only when StartActivation decides the
      // current orientation shows it.
      area->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
    }
  }
  // The set reaches the pause screen's own functions.
  if (GetMenuSet() != nullptr && GetMenuSet()->GetMenuInterface() == nullptr)
    GetMenuSet()->SetMenuInterface(
        mCustomInterface != nullptr ? mCustomInterface : static_cast<cGUIMenuInterface*>(&mPauseInterface));
  // The base initialization runs after the set has its interface.
  cMenuScreen::OnInitialize(repository);
}

void cScriptedPauseScreen::Activate(std::int32_t flags) {
  // A screen reopened after Home answers Back again.
  mLeaving = false;
  // This calls cDelayedActivationScreen's Activate rather than cMenuScreen's. The info pane is
  // activated afterwards.
  cDelayedActivationScreen::Activate(flags);
  ActivateInfoPane();
}

void cScriptedPauseScreen::StartActivation() {
  // The area is activated only if OnInitialize created it and cPauseScreen::ShowsShortcutRow
  // allows it for this orientation and these layout flags.
  if (mComponents != nullptr && mComponents->FindComponent(kShortcutArea) >= 0 &&
      cPauseScreen::ShowsShortcutRow(GetOrientation(), mUseLayout, mUsePortraitLayout))
    mComponents->ActivateComponent(kShortcutArea);
  cMenuScreen::StartActivation();
}

// The pause menu keeps its first list: no menu change-over runs here.
void cScriptedPauseScreen::OnUpdate(float) { mLeaving = false; }

void cScriptedPauseScreen::Navigate(const char* screen) const {
  // Without a collection the request is dropped.
  if (mCollection != nullptr) mCollection->NavForward(Jy::PureString(screen), 0, 0);
}

void cScriptedPauseScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  // Only event 0 opens a shortcut's screen; every event, handled or not, still reaches
  // cMenuScreen.
  if (event == 0) {
    switch (componentId) {
      case kOptions:
        Navigate("OptionsScreen");
        break;
      case kTrophy:
        Navigate("TrophyScreen");
        break;
      case kLeaderboards:
        if (cOnlinePlayer* player = cOnlinePlayer::Get()) {
          // If no sign-in is needed the leaderboards open at once. Otherwise SigninCB_Leaderboard
          // opens them once sign-in succeeds. With no online player nothing happens.
          if (player->ForceSignInIfNeeded(
                  Jy::Delegate<void(bool)>::create<cScriptedPauseScreen,
                                                   &cScriptedPauseScreen::SigninCB_Leaderboard>(*this)))
            Navigate("LBScreen");
        }
        break;
      case kDashBoard: {
        const cOnlinePlayer* player = cOnlinePlayer::Get();
        // The message box appears when there is no online player or no internet connection.
        if (player == nullptr || !player->IsInternetAvailable()) {
          auto* box = new cGUIMsgBoxProcess(Jy::PureString("GO_ONLINE"), 0, 1, 0, nullptr);
          box->AddFunction("MBOK", 0, {}, 0);
        }
        // The platform is asked either way: it may show its own offline page.
        cPauseScreen::OpenDashboard();
        cOpenDashboardMenuEvent().Trigger();
        break;
      }
      case kHelp:
        // The book is built from the string table each time it opens.
        if (mCollection != nullptr) cBookScreen::FillHowToPlay(*mCollection);
        Navigate("HelpScreen");
        break;
      default:
        break;
    }
  }
  cMenuScreen::OnComponentEvent(event, componentId);
}

bool cScriptedPauseScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  // The shared handler receives mLeaving, so the flag set by Home also governs button presses.
  return cPauseScreen::HandleButton(*this, mLeaving, event);
}

void cScriptedPauseScreen::OnDefaultBack() {
  // Back is ignored between Home and the next OnUpdate.
  if (mLeaving) return;
  cPauseScreen::Resume(*this);
}

void cScriptedPauseScreen::OnDefaultHome() {
  // The flag is set before the base Home runs, so Back presses during the switch are ignored.
  mLeaving = true;
  cDelayedActivationScreen::OnDefaultHome();
}

// ---------------------------------------------------------------- script functions

bool cScriptedPauseScreen::IsMultiplayLike() const {
  const std::int32_t type = RunningGameType();
  // For example, type -1 or 1 gives true and 0 gives false.
  return type == kSplitScreen || type == kOnlineMultiplay;
}

bool cScriptedPauseScreen::IsOnlineMultiplay() const { return RunningGameType() == kOnlineMultiplay; }

// The argument is ignored, and resuming is the same as Back.
void cScriptedPauseScreen::OnResume(std::int32_t) { OnDefaultBack(); }

void cScriptedPauseScreen::OnRestart() {
  // The restart only asks for confirmation here; OnRestartTable runs only when the player
  // confirms.
  cPauseScreen::AskRestart(
      *this, cGUIMsgBoxProcess::Callback::create<cScriptedPauseScreen, &cScriptedPauseScreen::OnRestartTable>(
                 *this));
}

void cScriptedPauseScreen::OnRuleSheet() { cPauseScreen::OpenRuleSheet(*this); }

void cScriptedPauseScreen::OnStatistics(std::int32_t) { cPauseScreen::OpenStatistics(*this); }

void cScriptedPauseScreen::OnStartOpMenu() {
  // The operator menu also asks for confirmation first, and StartOpMenu runs only from the
  // confirmed callback.
  cPauseScreen::AskOpMenu(
      *this, cGUIMsgBoxProcess::Callback::create<cScriptedPauseScreen,
                                                 &cScriptedPauseScreen::OnStartOpMenuConfirmed>(*this));
}

void cScriptedPauseScreen::OnExitToMainMenu() { OnDefaultHome(); }

void cScriptedPauseScreen::OnRestartTable(cGUIMsgBoxProcess*) {
  // The metric event is recorded before the table restarts.
  gMetricSystem.AddMetricEvent(Jy::PureString("Restart table"));
  RestartTable(true);
}

void cScriptedPauseScreen::OnStartOpMenuConfirmed(cGUIMsgBoxProcess*) { StartOpMenu(); }

void cScriptedPauseScreen::SigninCB_Leaderboard(bool ok) {
  // A failed or cancelled sign-in leaves the pause screen as it is.
  if (ok) Navigate("LBScreen");
}
