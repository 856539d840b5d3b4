#pragma once

#include "platformlib/core/Event.h"

class cMenuScreen;

// What the settings screens share about the profile: while shown they
// follow a loaded or replaced profile (the menu set shows the new values),
// and once saved the running table takes the new settings at once, so a
// change made in the pause menu holds in the resumed game. Main thread
// only.
class cSettingsProfileLink {
 public:
  cSettingsProfileLink() = default;
  cSettingsProfileLink(const cSettingsProfileLink&) = delete;
  cSettingsProfileLink& operator=(const cSettingsProfileLink&) = delete;

  // Registers with the profile-changed event; each change refreshes the
  // screen's menu set.
  void Follow(cMenuScreen& screen);
  void Stop();
  bool IsFollowing() const { return mChanged.IsRegistered(); }

  // The profile is saved now (also when unchanged) and a running table
  // takes the new settings.
  static void SaveAndApply();
  // The screen's menu set shows the current values.
  static void Refresh(cMenuScreen& screen);

 private:
  void OnProfileChanged();

  cMenuScreen* mScreen = nullptr;
  PlatformLib::EventHandler<void()> mChanged;
};

// Links the settings screens' registrations (they are named only in the
// menus' data).
void EnsureSettingsScreenClassesLinked();
void EnsureAudioSettingsScreenLinked();
void EnsureVisualSettingsScreenLinked();
void EnsureAFXSettingScreenLinked();
