#pragma once

#include <cstdint>
#include <memory>

#include "gui/ClassRTI.h"
#include "gui/GUIJYTexture.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "online/LeaderboardProcesses.h"
#include "online/OnlineID.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Service.h"

namespace Jy {
class Texture;
}

// UTF-8 text of at most N bytes; a longer text is cut before the character
// that would not fit whole.
template <int N>
struct tTrophyText {
  char bytes[N] = {};
  std::int32_t length = 0;

  void Set(const Jy::PureString& text) {
    std::int32_t n = text.isNull() || text.length < 0 ? 0 : text.length;
    if (n > N) {
      n = N;
      // Back off over continuation bytes to the start of the cut character.
      while (n > 0 && (static_cast<unsigned char>(text.data[n]) & 0xC0) == 0x80) --n;
    }
    for (std::int32_t i = 0; i < n; ++i) bytes[i] = text.data[i];
    length = n;
  }
  Jy::PureString View() const { return Jy::PureString(bytes, length); }
};

// One table's social trophies for the trophy screens: an id, a picture and
// the trophies with their texts, as "SocialTrophyList.cfg" describes them.
class cZaruvidSocialTrophyGroup {
  RTI_DECLARE_ROOT_CLASS_KIND(cZaruvidSocialTrophyGroup, tForwardingClassRTI<cZaruvidSocialTrophyGroup>)

 public:
  struct sTrophyEntry {
    std::int32_t systemId = -1;
    tTrophyText<32> name;
    tTrophyText<32> description;
    tTrophyText<32> unlockedDescription;
    tTrophyText<64> texture;
  };

  cZaruvidSocialTrophyGroup() = default;
  virtual ~cZaruvidSocialTrophyGroup();
  cZaruvidSocialTrophyGroup(const cZaruvidSocialTrophyGroup&) = delete;
  cZaruvidSocialTrophyGroup& operator=(const cZaruvidSocialTrophyGroup&) = delete;

  // Reads "Trophies": structures with "SystemID", "Name", "Desc",
  // "Texture" and optionally "UnlockedDesc" ("Desc" when absent).
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);

  void SetTextureName(const Jy::PureString& name);
  Jy::PureString GetTextureName() const { return mTextureName; }
  // The group picture's engine texture; null until it loaded.
  Jy::Texture* GetTexture() const { return mTexture ? mTexture->texture() : nullptr; }
  void UploadTexture();

  std::int32_t GetID() const { return mID; }
  std::int32_t GetTrophyCount() const { return mTrophies.count; }
  const sTrophyEntry& GetTrophy(std::int32_t index) const;

  std::int32_t mID = -1;

 private:
  Jy::String mTextureName{""};
  std::unique_ptr<cGUIJYTexture> mTexture;
  Jy::DynamicArray<sTrophyEntry> mTrophies;
};

// Which achievements the current platform player has unlocked, as far as the
// game knows, checked with the platform one at a time; and the trophy
// groups of the trophy screens. Ids are the game's achievement numbers.
class cZaruvidAchievementHandler : public PlatformLib::Service,
                                   public PlatformLib::Singleton<cZaruvidAchievementHandler> {
 public:
  static constexpr const char* kProcessName = "ZaruvidAchievementHandler";
  static constexpr const char* kTrophyListPath = "game_cfg.jyp|SocialTrophyList.cfg";
  // Seconds after a new player before the checks begin.
  static constexpr float kCheckDelay = 1.0f;

  struct sAchiInfo {
    std::int32_t id = 0;
    bool unlocked = false;
  };

  // The application event of a first unlock lives above this layer; the
  // layer that raises it installs the call. Returns the previous one.
  using UnlockEventHook = void (*)(std::int32_t id);
  static UnlockEventHook SetUnlockEventHook(UnlockEventHook hook);

  cZaruvidAchievementHandler();
  ~cZaruvidAchievementHandler() override;

  // Raised with the id when an achievement becomes unlocked for the first
  // time since the last Reset.
  PlatformLib::Event<void(std::int32_t)> OnUnlocked;

  // Loads the trophy groups (a missing list leaves none).
  void Init();
  // Achievements count from now on.
  void InitFullGame(bool) { Enable(true); }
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
  // Tells the platform (always) and marks the id unlocked (adding it when
  // unknown); true, with the unlock events, when it was not.
  bool SetUnlocked(std::int32_t id);
  // Every known achievement back to locked and checking from the first
  // again: the known unlocks belonged to another player or are stale.
  void Reset();
  // A platform user event (signed in, signed out, another player).
  void OnUserEvent(int kind);

  std::int32_t GetCount() const { return mAchievements.count; }
  const sAchiInfo& GetAt(std::int32_t index) const;
  // Index of the id in the list, or -1.
  std::int32_t Find(std::int32_t id) const;
  // Index of the next achievement to check with the platform.
  std::int32_t GetCheckIndex() const { return mCheckIndex; }
  // Bumped on every change of a flag.
  std::int32_t GetVersion() const { return mVersion; }
  const PlatformLib::OnlineID& GetPlayerID() const { return mPlayerId; }
  const PlatformLib::OnlineID& GetLoadedPlayerID() const { return mLoadedPlayerId; }
  float GetRemainingCheckDelay() const { return mCheckDelay; }
  const PlatformLib::PPtr<cZaruvidCheckAchiProcess>& GetCheck() const { return mCheck; }

  // Index of the trophy group with that id, or -1.
  std::int32_t FindSocialTrophyGrp(std::int32_t groupId) const;
  std::int32_t GetSocialTrophyGrpCount() const { return mGroups.count; }
  cZaruvidSocialTrophyGroup* GetSocialTrophyGrp(std::int32_t index) const;

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

 private:
  // The entry of the id, added as locked when unknown.
  sAchiInfo& FindOrAdd(std::int32_t id);
  void DestroyGroups();

  Jy::DynamicArray<sAchiInfo> mAchievements;
  std::int32_t mCheckIndex = 0;
  std::int32_t mVersion = 0;
  float mCheckDelay = 0.0f;
  bool mEnabled = false;
  bool mPlayerOnline = false;
  PlatformLib::OnlineID mPlayerId;
  PlatformLib::OnlineID mLoadedPlayerId;
  PlatformLib::PPtr<cZaruvidCheckAchiProcess> mCheck;
  Jy::DynamicArray<cZaruvidSocialTrophyGroup*> mGroups;
  std::unique_ptr<PlatformLib::EventHandler<void(int)>> mUserHandler;
};
