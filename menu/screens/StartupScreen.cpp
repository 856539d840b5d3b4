/*
 * Backs the start-up menu screen. It picks the table PLAY would start and makes it the active one
 * on activation, exposes CanPlay, OpenCollection and Quit to the menu scripts through its class
 * registration, and confirms quitting with a message box whose YES ends the run. TableToPlay is
 * shared by these paths, and it reads the global active table id before the table list.
 */
#include "menu/screens/StartupScreen.h"

#include "content/TableInfoHolder.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/screens/BookScreenOpenParams.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/TableScreen.h"
#include "menu/screens/SettingsProfileLink.h"
#include "menu/screens/TrophyScreen.h"
#include "menu/sets/GUIMenuOptions.h"
#include "shell/GameFlow.h"

RTI_DEFINE_CLASS(cStartupScreen)
void cStartupScreen::InitClass(cClassRTIBase* rti, cStartupScreen*) {
  RTI_ADD_PARENT(rti, cMenuScreen);
  // Menu data calls these functions by name, so a name changed here no longer matches the script
  // that uses it.
  RTI_ADD_FUNCTION(rti, cStartupScreen, "CanPlay", CanPlay);
  RTI_ADD_FUNCTION(rti, cStartupScreen, "OpenCollection", OpenCollection);
  RTI_ADD_FUNCTION(rti, cStartupScreen, "Quit", Quit);
}

cStartupScreen::cStartupScreen() {
  // The first screen of the run: nowhere to go back or home to.
  mUseBackButton = false;
  mUseHomeButton = false;
}

std::int32_t cStartupScreen::TableToPlay() {
  // An active table wins as it is. Otherwise the first record that is non-null, startable and
  // installed, in list order, is chosen, and -1 when none matches.
  if (gActiveTableID != -1) return gActiveTableID;
  for (const Jy::SharedPointer<cTableInfoBase>& record : gTableInfoHolder.tables) {
    if (record.get() != nullptr && record->IsStartable() &&
        record->GetTableInfo(cTableInfoBase::kStateInstalled))
      return record->contextId;
  }
  return -1;
}

void cStartupScreen::Activate(std::int32_t flags) {
  // This runs before the base activation so the screen comes up with the chosen table already
  // active; an already active table is kept.
  if (gActiveTableID == -1) gActiveTableID = TableToPlay();
  cMenuScreen::Activate(flags);
}

void cStartupScreen::OpenCollection(std::int32_t) {
  if (gActiveTableID == -1) gActiveTableID = TableToPlay();
  NavToScreen(Jy::PureString("CollectionScreen"), 0);
}

void cStartupScreen::Quit(std::int32_t) {
  auto* box = new cGUIMsgBoxProcess(Jy::PureString("AYS_EXIT"), 4, 1, 0, nullptr);
  // Only YES has a callback; NO just closes the box.
  box->AddFunction("MBYES", 0,
                   cGUIMsgBoxProcess::Callback::create<cStartupScreen, &cStartupScreen::OnQuitYes>(*this), 0);
  box->AddFunction("MBNO", 1, {}, 0);
}

void cStartupScreen::OnQuitYes(cGUIMsgBoxProcess*) { gameFlow.quit(); }

// Taking each registration's address keeps it referenced so the linker keeps the class; the calls
// below do the same for the other screen groups.
void EnsureMenuScreenClassesLinked() {
  // The screens are named only in the menus' data.
  (void)&cStartupScreen::s_ClassRTI;
  (void)&cMenuScreen::s_ClassRTI;
  (void)&cMenuScreenInterface::s_ClassRTI;
  (void)&cLoadingScreen::s_ClassRTI;
  (void)&cDelayedActivationScreen::s_ClassRTI;
  (void)&cBookScreenOpenParams::s_ClassRTI;
  EnsureTableScreenClassesLinked();
  EnsureMenuSetClassesLinked();
  EnsureSettingsScreenClassesLinked();
  EnsureTrophyScreenClassesLinked();
}
