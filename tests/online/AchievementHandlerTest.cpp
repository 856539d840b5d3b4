// The achievement handler: unlock flags of the current platform player, the
// checks with the platform one at a time, the unlock events, and the trophy
// groups read from the trophy list.

#include "online/AchievementHandler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/GUIConfigLoader.h"
#include "jy/core/Config.h"
#include "jy/core/EngineClock.h"
#include "jy/core/Log.h"
#include "jy/render/BitmapRepository.h"
#include "online/OnlinePlayer.h"
#include "platformlib/core/Time.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace {

using PlatformLib::gProcessManager;
using PlatformLib::OnlineID;
using PlatformLib::PPtr;

class Player final : public cOnlinePlayer {
 public:
  bool online = true;
  OnlineID user{Jy::PureString("P1")};
  Jy::Ucs2 name;
  bool IsUserOnline() const override { return online; }
  bool IsOnlineRestricted() const override { return false; }
  const OnlineID& GetCurrentUser() const override { return user; }
  OnlineID GetUserOnlineIDForScoreboard(std::int32_t) const override { return user; }
  const Jy::Ucs2& GetUserOnlineName() const override { return name; }
  void SetUserOnlineName(const Jy::PureUcs2& newName) override { name = newName; }
};

// The platform's record of the player, as the hooks reach it.
struct Platform {
  // Reading an ID that was never set through operator[] inserts false, so any ID a test did not
  // mark reads as locked.
  std::map<std::int64_t, bool> unlocked;
  // Every ID asked through IsUnlocked, in call order, so a test can see that checks go one at a
  // time and each ID only once.
  std::vector<std::int64_t> checks;
  // Every ID sent to the platform, repeats included, because an unlock is sent even when the flag
  // was already set.
  std::vector<std::int64_t> unlocks;
};
// The hooks are free functions, so they reach the test's Platform through this pointer. SetUp sets
// it and TearDown clears it, so a hook called outside a test dereferences null.
Platform* gPlatform = nullptr;
bool IsUnlocked(std::int64_t id) {
  gPlatform->checks.push_back(id);
  return gPlatform->unlocked[id];
}
void Unlock(std::int64_t id) { gPlatform->unlocks.push_back(id); }

// The unlock-event hook's counterpart of gPlatform, pointing at the fixture's `raised` while a
// test runs.
std::vector<std::int32_t>* gRaised = nullptr;
void RaiseEvent(std::int32_t id) { gRaised->push_back(id); }

// Serves the trophy list from a text.
class TextLoader final : public cGUIConfigLoader {
 public:
  std::string text;
  bool present = true;
  Jy::Config* LoadConfig(const Jy::PureString&, Jy::FileSystem*) override { return nullptr; }
  // Records each path asked for, then gives one of three results. When `present` is false it
  // returns kMissing. When the text fails to parse it deletes the config and returns
  // kReportedProblems. Otherwise it returns kLoaded with `out` holding a new config that
  // ReleaseConfig deletes.
  std::int32_t TryLoadConfig(const Jy::PureString& path, Jy::Config*& out, Jy::FileSystem*) override {
    paths.push_back(std::string(path.data, static_cast<std::size_t>(path.length)));
    if (!present) return kMissing;
    auto* config = new Jy::Config;
    Jy::TextFileMessages messages;
    if (!config->load(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())), messages)) {
      delete config;
      return kReportedProblems;
    }
    out = config;
    return kLoaded;
  }
  void ReleaseConfig(Jy::Config& config) override { delete &config; }
  std::vector<std::string> paths;
};

class UnlockRecorder {
 public:
  void OnUnlocked(std::int32_t id) { ids.push_back(id); }
  std::vector<std::int32_t> ids;
};

// SetUp installs the test's hooks, loader and player and keeps the previous ones. TearDown puts
// them back in the reverse order, so tests don't leak state into each other.
class AchievementHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    gPlatform = &platform;
    gRaised = &raised;
    // Only the unlock and is-unlocked slots are filled; the other two hooks stay null.
    previousHooks = SetPlatformLeaderboardHooks({nullptr, &Unlock, &IsUnlocked, nullptr});
    previousEventHook = cZaruvidAchievementHandler::SetUnlockEventHook(&RaiseEvent);
    previousLoader = std::exchange(gGUIConfigLoader, &loader);
    previousPlayer = cOnlinePlayer::Install(&player);
    account.authenticated = true;
    // One made earlier in this program follows another player: each test
    // starts its own.
    Dispose(cZaruvidAchievementHandler::Get());
    // Taken after Dispose, so Get hands out a fresh handler with no flags or player from earlier
    // tests.
    handler = cZaruvidAchievementHandler::Get();
    // Subscribes the recorder to OnUnlocked. TearDown drops this first, so no event reaches the
    // recorder while the handler is torn down.
    listener = std::make_unique<PlatformLib::EventHandler<void(std::int32_t)>>(
        handler->OnUnlocked,
        Jy::Delegate<void(std::int32_t)>::create<UnlockRecorder, &UnlockRecorder::OnUnlocked>(recorder));
  }
  // Three frames after disposal let the process manager run any pending work while the test's
  // hooks and globals are still in place.
  void TearDown() override {
    listener.reset();
    handler->Reset();
    Dispose(handler);
    handler = nullptr;
    Frames(3);
    cOnlinePlayer::Install(previousPlayer);
    gGUIConfigLoader = previousLoader;
    cZaruvidAchievementHandler::SetUnlockEventHook(previousEventHook);
    SetPlatformLeaderboardHooks(previousHooks);
    gPlatform = nullptr;
    gRaised = nullptr;
  }
  static void Dispose(PPtr<cZaruvidAchievementHandler> old) {
    old->Shutdown_AtExit();
    old->Unregister();
  }
  // Each frame advances the virtual clock by `milliseconds`, 100 by default, and then updates the
  // process manager; Frames(10) is therefore one second of virtual time.
  void Frames(int n, std::int64_t milliseconds = 100) {
    for (int i = 0; i < n; ++i) {
      clock.advanceMilliseconds(milliseconds);
      gProcessManager.Update();
    }
  }

  // The platform clock's origin comes from the real clock, before the
  // virtual one stands in (a later test reads it in real time).
  const double realStart = PlatformLib::Time::GetSeconds();
  // Stands in for the engine clock, so the handler's delays advance only through Frames.
  Jy::ScopedVirtualClock clock;
  AppTest::ScriptedPlayerAccount account;
  // Installs the scripted account for the fixture's lifetime; SetUp marks it authenticated.
  Host::ScopedPlayerAccount installed{account};
  Player player;
  Platform platform;
  std::vector<std::int32_t> raised;
  TextLoader loader;
  UnlockRecorder recorder;
  PlatformLeaderboardHooks previousHooks;
  cZaruvidAchievementHandler::UnlockEventHook previousEventHook = nullptr;
  cGUIConfigLoader* previousLoader = nullptr;
  cOnlinePlayer* previousPlayer = nullptr;
  PPtr<cZaruvidAchievementHandler> handler;
  std::unique_ptr<PlatformLib::EventHandler<void(std::int32_t)>> listener;
};

// Asking about ID 3 before InitFullGame adds nothing, so the count stays 0. After
// InitFullGame(false) and SetPlayerOnline(true), the same question adds the ID and the count
// becomes 1.
TEST_F(AchievementHandler, BeforeTheFullGameNothingIsAskedOrAdded) {
  EXPECT_FALSE(handler->IsAchivementUnlocked(3));
  EXPECT_EQ(handler->GetCount(), 0);
  EXPECT_FALSE(handler->AchievementsEnabled());
  handler->InitFullGame(false);
  handler->SetPlayerOnline(true);
  EXPECT_TRUE(handler->AchievementsEnabled());
  EXPECT_FALSE(handler->IsAchivementUnlocked(3));
  EXPECT_EQ(handler->GetCount(), 1);
}

// The first frame starts the handler. After 8 more frames, 900 ms in all, nothing has been
// checked. After 4 more, 1.3 s in all, only ID 10 has been checked.
TEST_F(AchievementHandler, NewIdsAreCheckedOneAtATimeInOrderAfterTheDelay) {
  handler->InitFullGame(true);
  platform.unlocked[20] = true;
  for (std::int32_t id : {10, 20, 30}) EXPECT_FALSE(handler->IsAchivementUnlocked(id));
  Frames(1);  // the handler starts and takes the player over
  EXPECT_EQ(handler->GetPlayerID().id, player.user.id);
  Frames(8);
  EXPECT_TRUE(platform.checks.empty()) << "one second passes first";
  Frames(4);
  ASSERT_FALSE(platform.checks.empty());
  EXPECT_EQ(platform.checks, (std::vector<std::int64_t>{10}));
  Frames(1);
  EXPECT_EQ(handler->GetCheckIndex(), 1);
  Frames(6);
  EXPECT_EQ(platform.checks, (std::vector<std::int64_t>{10, 20, 30}));
  EXPECT_EQ(handler->GetCheckIndex(), 3);
  EXPECT_FALSE(handler->IsAchivementUnlocked(10));
  EXPECT_TRUE(handler->IsAchivementUnlocked(20));
  EXPECT_FALSE(handler->IsAchivementUnlocked(30));
  EXPECT_TRUE(raised.empty()) << "a check raises no unlock";
  Frames(10);
  EXPECT_EQ(platform.checks.size(), 3u) << "each once per player";
}

// SetUnlocked returns true only when the flag changes. The platform still gets 5 twice, while the
// recorder and the event hook hear each ID once.
TEST_F(AchievementHandler, AnUnlockIsAlwaysSentButAnnouncedOnce) {
  handler->InitFullGame(true);
  EXPECT_TRUE(handler->SetUnlocked(5));
  EXPECT_FALSE(handler->SetUnlocked(5));
  EXPECT_TRUE(handler->SetUnlocked(9));
  Frames(3);
  EXPECT_EQ(platform.unlocks, (std::vector<std::int64_t>{5, 5, 9}));
  EXPECT_EQ(recorder.ids, (std::vector<std::int32_t>{5, 9}));
  EXPECT_EQ(raised, (std::vector<std::int32_t>{5, 9}));
  const std::int32_t version = handler->GetVersion();
  // Reset raises the version, sets the check index back to 0 and clears every flag, so unlocking 5
  // again is announced again.
  handler->Reset();
  EXPECT_GT(handler->GetVersion(), version);
  EXPECT_EQ(handler->GetCheckIndex(), 0);
  for (std::int32_t i = 0; i < handler->GetCount(); ++i) EXPECT_FALSE(handler->GetAt(i).unlocked);
  EXPECT_TRUE(handler->SetUnlocked(5));
  EXPECT_EQ(raised, (std::vector<std::int32_t>{5, 9, 5}));
}

// Signing out drops the player ID. Signing the same player back in keeps flag 7 and restarts the
// check delay at kCheckDelay. A different user clears the flags and becomes the loaded player.
TEST_F(AchievementHandler, TheSamePlayerKeepsTheFlagsAndAnotherClearsThem) {
  handler->InitFullGame(true);
  Frames(15);
  handler->SetUnlocked(7);
  player.OnUserEvent.Trigger(cOnlinePlayer::kUserSignedOut);
  EXPECT_FALSE(handler->GetPlayerID().IsValid());
  player.OnUserEvent.Trigger(cOnlinePlayer::kUserSignedIn);
  EXPECT_TRUE(handler->IsAchivementUnlocked(7)) << "the same player";
  EXPECT_FLOAT_EQ(handler->GetRemainingCheckDelay(), cZaruvidAchievementHandler::kCheckDelay);
  player.user = OnlineID(Jy::PureString("P2"));
  player.OnUserEvent.Trigger(cOnlinePlayer::kUserChanged);
  EXPECT_FALSE(handler->IsAchivementUnlocked(7));
  EXPECT_EQ(handler->GetLoadedPlayerID().id, player.user.id);
  // Signed out: nothing is checked.
  player.OnUserEvent.Trigger(cOnlinePlayer::kUserSignedOut);
  // Two seconds while signed out, well past the delay, still bring no check.
  Frames(20);
  EXPECT_TRUE(platform.checks.empty());
}

// Two groups come from the list. Trophies skip the plain value and the entry whose SystemID is not
// a number. UnlockedDesc falls back to Desc, and a name is cut to 31 bytes.
TEST_F(AchievementHandler, TrophyGroupsComeFromTheTrophyList) {
  loader.text =
      "A = { Class = cZaruvidSocialTrophyGroup ID = 4 TextureName = \"missing_a.jyt\"\n"
      "  Trophies = [ { SystemID = \"101\" Name = \"First\" Desc = \"Do it\" Texture = \"t1.jyt\" }\n"
      "               { SystemID = \"102\" Name = \"Second\" Desc = \"Again\" UnlockedDesc = \"Done\" "
      "Texture = \"t2.jyt\" }\n"
      "               plain\n"
      "               { SystemID = \"x\" Name = \"Bad\" }\n"
      "               { SystemID = \"103\" Name = \"0123456789012345678901234567890\xC3\xA9\" } ] }\n"
      "B = { Class = cZaruvidSocialTrophyGroup ID = 9 TextureName = \"missing_b.jyt\" }\n";
  // Cleared so the count below holds only what this Init reported: the two group pictures.
  Jy::bitmapRepository.missingTextures().clear();
  handler->Init();
  // A group picture the list names but no package holds is a gap in the
  // run's data, counted with the run's missing textures.
  EXPECT_EQ(Jy::bitmapRepository.missingTextures().count(), 2);
  EXPECT_TRUE(Jy::bitmapRepository.missingTextures().contains(Jy::PureString("missing_a.jyt")));
  Jy::bitmapRepository.missingTextures().clear();
  // The list is read once, from this single path.
  EXPECT_EQ(loader.paths, (std::vector<std::string>{"game_cfg.jyp|SocialTrophyList.cfg"}));
  ASSERT_EQ(handler->GetSocialTrophyGrpCount(), 2);
  // FindSocialTrophyGrp returns the group's index by ID, or -1 when no group has that ID.
  EXPECT_EQ(handler->FindSocialTrophyGrp(9), 1);
  EXPECT_EQ(handler->FindSocialTrophyGrp(5), -1);
  const cZaruvidSocialTrophyGroup& group = *handler->GetSocialTrophyGrp(handler->FindSocialTrophyGrp(4));
  EXPECT_EQ(group.GetTextureName(), Jy::PureString("missing_a.jyt"));
  EXPECT_EQ(group.GetTexture(), nullptr) << "no such picture";
  ASSERT_EQ(group.GetTrophyCount(), 3) << "a plain value and a trophy without a number are skipped";
  EXPECT_EQ(group.GetTrophy(0).systemId, 101);
  EXPECT_EQ(group.GetTrophy(0).unlockedDescription.View(), Jy::PureString("Do it"));
  EXPECT_EQ(group.GetTrophy(1).unlockedDescription.View(), Jy::PureString("Done"));
  EXPECT_EQ(group.GetTrophy(1).texture.View(), Jy::PureString("t2.jyt"));
  // 31 bytes and a two-byte character: cut before the character.
  EXPECT_EQ(group.GetTrophy(2).name.View(), Jy::PureString("0123456789012345678901234567890"));

  // Loaded again without a list: no groups.
  loader.present = false;
  // A second Init with the list missing leaves no groups, so the earlier ones are not kept.
  handler->Init();
  EXPECT_EQ(handler->GetSocialTrophyGrpCount(), 0);
}

// tTrophyText<4> holds at most 4 bytes. When byte 4 would split a multibyte UTF-8 sequence, the
// cut falls before that sequence. For example, "abc" plus a two-byte sequence is 5 bytes, so it
// becomes "abc". In "a" plus a three-byte sequence plus "!", the sequence fills bytes 2 to 4 and
// only "!" is dropped.
TEST(TrophyText, LongTextsAreCutOnACharacter) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"abcd", "abcd"},
      {"abcde", "abcd"},
      {"ab\xC3\xA9", "ab\xC3\xA9"},
      {"abc\xC3\xA9", "abc"},
      {"a\xE2\x82\xAC!", "a\xE2\x82\xAC"},
      {"ab\xE2\x82\xAC", "ab"},
  };
  for (const auto& c : cases) {
    // A fresh text for each case, so no earlier case's length carries over.
    tTrophyText<4> text;
    text.Set(Jy::PureString(c.in));
    EXPECT_EQ(std::string(text.bytes, static_cast<std::size_t>(text.length)), std::string(c.out)) << c.in;
  }
}

}  // namespace
