// The avatar cache: one texture object per player at once, the picture
// later, a bounded number kept with the unused ones dropped first.

#include "online/TextureManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jy/core/EngineClock.h"
#include "platformlib/core/Time.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/support/ScriptedPlayerAccount.h"

namespace {

using Host::AccountPlayer;
using PlatformLib::eProcessState;
using PlatformLib::gProcessManager;
using PlatformLib::OnlineID;
using PlatformLib::PPtr;
using Texture = Jy::SharedPointer<TextureObject>;

// Each test gets the shared cache on a virtual clock, with the scripted account installed as the
// player service; the tests expect the cache to start empty and not enabled, as the first test's
// count of 1 after one request shows.
class Avatars : public ::testing::Test {
 protected:
  void SetUp() override { cache = TextureManager::Get(); }
  // Shut down and unregistered before the pointer is dropped; then the pending queries are
  // answered so none is left to a later test, and three frames let the avatar processes take the
  // answers and end.
  void TearDown() override {
    cache->Shutdown_AtExit();
    cache->Unregister();
    cache = nullptr;
    account.deliverPending();
    Frames(3);
  }
  // One frame is 100 ms of virtual time and one process manager update: Frames(3) moves the clock
  // 300 ms.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.advanceMilliseconds(100);
      gProcessManager.Update();
    }
  }
  // The service knows these players; their pictures come.
  void Know(std::int64_t first, std::int64_t last) {
    // Inclusive range: Know(1, 2) adds "G:1" and "G:2", both named "N"; a player never added gets
    // no picture.
    for (std::int64_t id = first; id <= last; ++id)
      account.players.push_back(AccountPlayer{"G:" + std::to_string(id), "N"});
  }
  // Two frames let the avatar processes send their queries, the account answers them all at once,
  // and three more frames let the processes take the answers.
  void Deliver() {
    Frames(2);
    account.deliverPending();
    Frames(3);
  }
  // Matches on the online id alone, so any size of that player counts.
  bool Holds(std::int64_t id) const {
    for (std::int32_t i = 0; i < cache->GetAvatarCount(); ++i)
      if (cache->GetAvatar(i)->GetOnlineID().id == id) return true;
    return false;
  }
  static OnlineID Id(std::int64_t id) { return OnlineID(id); }

  // The platform clock's origin comes from the real clock, before the
  // virtual one stands in (a later test reads it in real time).
  const double realStart = PlatformLib::Time::GetSeconds();
  // Member order matters: realStart is read before this clock stands in, and installed needs
  // account built first, so it is also torn down before account.
  Jy::ScopedVirtualClock clock;
  AppTest::ScriptedPlayerAccount account;
  Host::ScopedPlayerAccount installed{account};
  PPtr<TextureManager> cache;
};

// Before the first update the cache is not enabled and a new avatar waits unregistered; one frame
// enables it and registers the waiting one, and a request after that registers at once.
TEST_F(Avatars, RequestsBeforeTheFirstFrameWaitAndLaterOnesStartAtOnce) {
  Texture early = cache->GetAvatarIconTexture(Id(1), 1);
  ASSERT_EQ(cache->GetAvatarCount(), 1);
  EXPECT_FALSE(cache->IsEnabled());
  EXPECT_FALSE(cache->GetAvatar(0)->IsRegisteredOnce());
  Frames(1);
  EXPECT_TRUE(cache->IsEnabled());
  EXPECT_TRUE(cache->GetAvatar(0)->IsRegisteredOnce());
  Texture late = cache->GetFriendAvatarTexture(Id(2), 1);
  EXPECT_TRUE(cache->GetAvatar(1)->IsRegisteredOnce());
  Know(1, 2);
  Deliver();
  EXPECT_NE(early->GetTexture(), nullptr);
  EXPECT_NE(late->GetTexture(), nullptr);
  // A loaded avatar keeps working rather than finishing, so it stays in the cache.
  EXPECT_EQ(cache->GetAvatar(0)->GetState(), eProcessState::Work) << "a loaded avatar stays";
}

// Player and size form the key: id 7 at size 1 twice shares one texture, id 7 at size 2 is a
// second one, so two queries go out.
TEST_F(Avatars, TheSamePlayerTwiceIsOneTextureAndOneLoad) {
  Frames(1);
  Texture first = cache->GetAvatarIconTexture(Id(7), 1);
  Texture again = cache->GetFriendAvatarTexture(Id(7), 1);
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(cache->GetAvatarCount(), 1);
  Texture bigger = cache->GetAvatarIconTexture(Id(7), 2);
  EXPECT_NE(bigger.get(), first.get()) << "the size is part of the key";
  Frames(2);
  EXPECT_EQ(account.playerQueries.size(), 2u);
}

// The unknown player makes the load finish with an error; the next request for that player makes a
// new process but hands back the same texture object, which the new load fills.
TEST_F(Avatars, AFailedLoadIsReplacedOnTheNextRequestKeepingTheTexture) {
  Frames(1);
  Texture shown = cache->GetAvatarIconTexture(Id(9), 1);
  Deliver();  // the service does not know the player
  PPtr<AvatarTextureProcess> failed = cache->GetAvatar(0);
  ASSERT_EQ(failed->GetState(), eProcessState::Finished);
  EXPECT_TRUE(failed->HasError());
  EXPECT_EQ(shown->GetTexture(), nullptr);
  Know(9, 9);
  Texture again = cache->GetAvatarIconTexture(Id(9), 1);
  EXPECT_EQ(again.get(), shown.get());
  EXPECT_NE(cache->GetAvatar(0).Get(), failed.Get());
  Deliver();
  EXPECT_NE(shown->GetTexture(), nullptr) << "the holder sees the new picture";
}

// Eleven avatars are made one frame apart, so player 1 is used first and player 11 last; once 4
// and 6 lose their holders, the request for 12 drops 4, the unused one used earliest, and the
// count stays 11.
TEST_F(Avatars, AboveTenTheOldestUnusedGoesAndAtFifteenShownOnesNoneIsCached) {
  Frames(1);
  Know(1, 20);
  std::vector<Texture> shown;
  for (std::int64_t id = 1; id <= 11; ++id) {
    shown.push_back(cache->GetAvatarIconTexture(Id(id), 1));
    Frames(1);  // later uses for later players
  }
  Deliver();
  ASSERT_EQ(cache->GetAvatarCount(), 11);
  shown[3] = Texture();  // player 4 is shown by nobody
  shown[5] = Texture();  // player 6 neither, used later
  shown.push_back(cache->GetAvatarIconTexture(Id(12), 1));
  EXPECT_EQ(cache->GetAvatarCount(), 11);
  EXPECT_FALSE(Holds(4)) << "the oldest unused";
  EXPECT_TRUE(Holds(6));
  EXPECT_TRUE(Holds(12));

  // Fill to fifteen, everything shown.
  shown[5] = cache->GetAvatarIconTexture(Id(6), 1);
  for (std::int64_t id = 13; id <= 16; ++id) shown.push_back(cache->GetAvatarIconTexture(Id(id), 1));
  Deliver();
  ASSERT_EQ(cache->GetAvatarCount(), 15);
  // At fifteen with none unused, player 17 gets a texture that only the caller holds (count 1) and
  // that is never loaded or cached.
  Texture none = cache->GetAvatarIconTexture(Id(17), 1);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->GetTexture(), nullptr);
  EXPECT_EQ(none->referenceCount, 1) << "the cache does not keep it";
  EXPECT_EQ(cache->GetAvatarCount(), 15);
  EXPECT_FALSE(Holds(17));
}

}  // namespace
