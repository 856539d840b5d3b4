/*
 * Ties a menu screen to profile loads so its menu set refreshes whenever a profile loads. Follow
 * registers for the notification, and Stop unregisters it and forgets the screen. SaveAndApply
 * forces the profile to be written, then applies it to a running table.
 */
#include "menu/screens/SettingsProfileLink.h"

#include "content/UserProfile.h"
#include "content/UserProfileHandler.h"
#include "menu/MenuTableGame.h"
#include "menu/screens/MenuScreen.h"
#include "platformlib/core/Singleton.h"

void cSettingsProfileLink::Follow(cMenuScreen& screen) {
  // The screen is stored before registering, so a notification arriving during registration
  // already has a screen to refresh.
  mScreen = &screen;
  mChanged.Register(
      PlatformLib::Singleton<cUserProfileHandler>::Get()->profileLoaded,
      Jy::Delegate<void()>::create<cSettingsProfileLink, &cSettingsProfileLink::OnProfileChanged>(*this));
}

void cSettingsProfileLink::Stop() {
  // Unregistering comes before clearing the pointer. Even so, OnProfileChanged checks for null.
  mChanged.Unregister();
  mScreen = nullptr;
}

void cSettingsProfileLink::OnProfileChanged() {
  if (mScreen != nullptr) Refresh(*mScreen);
}

void cSettingsProfileLink::Refresh(cMenuScreen& screen) {
  if (cGUIMenuSet* set = screen.GetMenuSet()) set->Refresh();
}

void cSettingsProfileLink::SaveAndApply() {
  userProfile.forceWrite(true);
  // With no table running the profile is only written.
  if (cMenuTableGame* game = cMenuTableGame::Current()) game->ApplyProfileSettings();
}

void EnsureSettingsScreenClassesLinked() {
  // A call into each screen's own file keeps it in the program.
  EnsureAudioSettingsScreenLinked();
  EnsureVisualSettingsScreenLinked();
  EnsureAFXSettingScreenLinked();
}
