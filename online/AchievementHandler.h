#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/Singleton.h"

// Which achievements the current platform player has unlocked, as far as the
// game knows. Ids are the game's achievement numbers.
class cZaruvidAchievementHandler : public PlatformLib::Singleton<cZaruvidAchievementHandler> {
 public:
  struct sAchiInfo {
    std::int32_t id = 0;
    bool unlocked = false;
  };

  cZaruvidAchievementHandler() = default;

  // Raised with the id when an achievement becomes unlocked for the first
  // time since the last Reset.
  PlatformLib::Event<void(std::int32_t)> OnUnlocked;

  void Enable(bool enabled) { mEnabled = enabled; }
  bool IsEnabled() const { return mEnabled; }
  // Whether the platform's player is signed in to its achievement service;
  // the platform layer tells it with every authentication result.
  void SetPlayerOnline(bool online) { mPlayerOnline = online; }
  // Achievements may be reported: enabled, and the player is online.
  bool AchievementsEnabled() const { return mEnabled && mPlayerOnline; }

  // False while disabled; otherwise the flag of the id. An id not yet known
  // is added as locked (so it will be checked) and answers false.
  bool IsAchivementUnlocked(std::int32_t id);
  // Marks the id unlocked (adding it when unknown); true when it was not.
  bool SetUnlocked(std::int32_t id);
  // Every known achievement back to locked and checking from the first
  // again: the known unlocks belonged to another player or are stale.
  void Reset();

  std::int32_t GetCount() const { return mAchievements.count; }
  const sAchiInfo& GetAt(std::int32_t index) const;
  // Index of the id in the list, or -1.
  std::int32_t Find(std::int32_t id) const;
  // Index of the next achievement to check with the platform.
  std::int32_t GetCheckIndex() const { return mCheckIndex; }
  // Bumped on every change of a flag.
  std::int32_t GetVersion() const { return mVersion; }

 private:
  // The entry of the id, added as locked when unknown.
  sAchiInfo& FindOrAdd(std::int32_t id);

  Jy::DynamicArray<sAchiInfo> mAchievements;
  std::int32_t mCheckIndex = 0;
  std::int32_t mVersion = 0;
  bool mEnabled = false;
  bool mPlayerOnline = false;
};
