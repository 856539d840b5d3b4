/*
 * Tests Net, which holds the platform player's sign-in state, through its event streams and
 * accessors. NetRecorder subscribes to the user, net and name-change events of one Net and writes
 * them as short tagged strings, so a test can compare whole sequences: user event 2 is a sign-out,
 * 3 a change of player and 1 a sign-in. The first group of tests needs only fake platform
 * services. The second adds a virtual clock and an InternetSwitch that drives the game's internet
 * check, to test Update, the auth info, scoreboard identities and the forced sign-in processes run
 * by the process manager.
 */
#include "app/online/Net.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "content/UserProfile.h"
#include "menu/GUIMsgBoxProcess.h"
#include "tests/app/online/InternetSupport.h"
#include "tests/support/FakePlatformServices.h"

namespace {

// Builds tags such as u3 or n1 for NetRecorder.
std::string tagged(char tag, int value) {
  std::string text(1, tag);
  text += std::to_string(value);
  return text;
}

// Records every event of one Net in order: user events as "u<n>", net events
// as "n<n>", name changes as "name:<text>" (ASCII only).
class NetRecorder {
 public:
  explicit NetRecorder(Net& target)
      : user_(target.OnUserEvent, Jy::Delegate<void(int)>::create<NetRecorder, &NetRecorder::onUser>(*this)),
        net_(target.OnNetEvent, Jy::Delegate<void(int)>::create<NetRecorder, &NetRecorder::onNet>(*this)),
        name_(target.OnUserOnlineNameChanged,
              Jy::Delegate<void(const Jy::PureUcs2&)>::create<NetRecorder, &NetRecorder::onName>(*this)),
        target_(target) {}

  std::vector<std::string> events;
  // What a handler saw of the state when its event came.
  std::vector<bool> signedInSeen;

 private:
  void onUser(int value) {
    events.push_back(tagged('u', value));
    // Read during the event, so it shows the state Net had already switched to.
    signedInSeen.push_back(target_.IsPlatformSignedIn());
  }
  void onNet(int value) { events.push_back(tagged('n', value)); }
  void onName(const Jy::PureUcs2& name) {
    std::string text;
    // Narrows each unit to a char, so only ASCII names read back intact.
    for (std::int32_t i = 0; i < name.length; ++i) text += static_cast<char>(name.data[i]);
    events.push_back("name:" + text);
  }

  PlatformLib::EventHandler<void(int)> user_;
  PlatformLib::EventHandler<void(int)> net_;
  PlatformLib::EventHandler<void(const Jy::PureUcs2&)> name_;
  Net& target_;
};

std::int64_t hashOf(const char* text) {
  // Goes through uint64 so the 32-bit hash is zero-extended and never negative, matching how
  // OnlineID derives its id.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(Jy::PureString(text).hashcode_fast()));
}

std::u16string nameOf(const Net& n) {
  const Jy::Ucs2& name = n.GetUserOnlineName();
  // Copies the name's units as UTF-16 so they can be compared directly with u literals.
  return std::u16string(reinterpret_cast<const char16_t*>(name.data), static_cast<std::size_t>(name.length));
}

class NetTest : public ::testing::Test {
 protected:
  AppTest::FakePlatformServices services;
  Net n;
  void SetUp() override { n.Init(); }
};

TEST(OnlineID, FormsOfTheIdentifier) {
  const PlatformLib::OnlineID none;
  EXPECT_EQ(none.id, -1);
  EXPECT_EQ(none.text, Jy::PureString(""));
  EXPECT_FALSE(none.IsValid());

  const PlatformLib::OnlineID number(std::int64_t{123456789012});
  EXPECT_EQ(number.id, 123456789012);
  EXPECT_EQ(number.text, Jy::PureString(""));

  // The hash is zero-extended: a hash with its top bit set stays positive.
  for (const char* text : {"G:1234", "G:99999999", "", "player with a long identifier text"}) {
    // A text ID keeps the text and takes its id from the text's hash, and this holds for empty
    // text too.
    const PlatformLib::OnlineID fromText{Jy::PureString(text)};
    EXPECT_EQ(fromText.text, Jy::PureString(text));
    EXPECT_EQ(fromText.id, hashOf(text)) << text;
    EXPECT_GE(fromText.id, 0) << text;
  }
}

TEST_F(NetTest, SignInRaisesChangeThenSignInAndOnlyForANewPlayer) {
  NetRecorder recorder(n);
  struct Step {
    const char* player;
    std::vector<std::string> events;
  };
  // Net compares against the last user, not against a fixed first one, so returning to 1111 after
  // 2222 is a change again.
  const Step steps[] = {
      {"1111", {"u3", "u1"}},
      {"1111", {"u1"}},  // the same player again: no change event
      {"2222", {"u3", "u1"}},
      {"1111", {"u3", "u1"}},  // back to the first: different from the last one
  };
  for (const Step& step : steps) {
    recorder.events.clear();
    n.OnUserLoggedIn(step.player, "alias");
    EXPECT_EQ(recorder.events, step.events) << step.player;
    EXPECT_TRUE(n.IsPlatformSignedIn());
    EXPECT_EQ(n.GetCurrentUser().text, Jy::PureString(step.player));
    EXPECT_EQ(n.GetCurrentUser().id, hashOf(step.player));
    EXPECT_EQ(n.GetLastUser().id, hashOf(step.player));
  }
}

TEST_F(NetTest, AnAuthenticationIsASignOutThenASignIn) {
  NetRecorder recorder(n);
  // A sign-out with no player still raises event 2.
  n.OnUserLoggedOut("");
  n.OnUserLoggedIn("7", "Seven");
  n.OnUserLoggedOut("7");
  n.OnUserLoggedIn("7", "Seven");
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"u2", "u3", "u1", "u2", "u1"}));
  // Handlers see the new state: signed out at 2, signed in at 3 and 1.
  EXPECT_EQ(recorder.signedInSeen, (std::vector<bool>{false, false, true, false, true}));

  n.OnUserLoggedOut("7");
  EXPECT_FALSE(n.IsPlatformSignedIn());
  EXPECT_EQ(n.GetCurrentUser().id, -1);
  EXPECT_EQ(n.GetCurrentUser().text, Jy::PureString(""));
  // The last user survives the sign-out, so the same player coming back is no change.
  EXPECT_EQ(n.GetLastUser().id, hashOf("7"));
}

TEST_F(NetTest, PlayersWhoseTextsHashAlikeCountAsTheSamePlayer) {
  // Two different texts with the same 32-bit hash (a birthday search).
  std::string first;
  std::string second;
  std::unordered_map<std::uint32_t, std::string> seen;
  // P0, P1 and so on are hashed until two share a 32-bit hash; by the birthday bound, a pair is
  // expected after roughly 2^16 texts, well inside the 400000 limit.
  for (std::uint32_t i = 0; i < 400000 && second.empty(); ++i) {
    std::string text(1, 'P');
    text += std::to_string(i);
    const std::uint32_t h = Jy::PureString(text.c_str()).hashcode_fast();
    // emplace leaves the first text in place on a repeat, so that text and the current one form
    // the pair.
    const auto [it, inserted] = seen.emplace(h, text);
    if (!inserted) {
      first = it->second;
      second = text;
    }
  }
  if (second.empty()) GTEST_SKIP() << "no colliding pair in the searched range";
  NetRecorder recorder(n);
  n.OnUserLoggedIn(first.c_str(), "A");
  recorder.events.clear();
  n.OnUserLoggedIn(second.c_str(), "B");
  // Only a sign-in event appears because identity is compared by hash, yet the stored text is the
  // newer one.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"u1"}));
  EXPECT_EQ(n.GetCurrentUser().text, Jy::PureString(second.c_str()));
}

TEST_F(NetTest, TheAliasBecomesTheOnlineNameWithoutANameEvent) {
  NetRecorder recorder(n);
  struct Case {
    const char* alias;
    std::u16string expected;
  };
  const Case cases[] = {
      {"Ann", u"Ann"},
      {"J\xC3\xBCrgen \xE2\x82\xAC", u"J\u00FCrgen \u20AC"},
      // Beyond 16 bits: the previous name stays.
      {"Emoji \xF0\x9F\x98\x80", u"J\u00FCrgen \u20AC"},
      // Malformed UTF-8 leaves it too.
      {"bad \xC3", u"J\u00FCrgen \u20AC"},
      {"", u""},
  };
  for (const Case& c : cases) {
    n.OnUserLoggedIn("42", c.alias);
    EXPECT_EQ(nameOf(n), c.expected) << c.alias;
  }
  // Taking the alias never raises OnUserOnlineNameChanged.
  for (const std::string& event : recorder.events) EXPECT_EQ(event.rfind("name:", 0), std::string::npos);
}

TEST_F(NetTest, SetUserOnlineNameStoresAndAnnouncesACopy) {
  NetRecorder recorder(n);
  const std::uint16_t units[] = {'B', 'o', 'b'};
  n.SetUserOnlineName(Jy::PureUcs2(units, 3));
  EXPECT_EQ(nameOf(n), u"Bob");
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"name:Bob"}));
}

TEST_F(NetTest, InitForgetsThePlayerAndTheName) {
  n.OnUserLoggedIn("42", "Ann");
  n.Init();
  EXPECT_FALSE(n.IsPlatformSignedIn());
  EXPECT_FALSE(n.IsUserOnline());
  EXPECT_EQ(n.GetCurrentUser().id, -1);
  EXPECT_EQ(n.GetLastUser().id, -1);
  EXPECT_EQ(n.GetUserOnlineName().length, 0);
  EXPECT_FALSE(n.GetUserOnlineName().isNull());
  // After Init the same player is new again.
  NetRecorder recorder(n);
  n.OnUserLoggedIn("42", "Ann");
  // Init also clears the last user, so the same player raises a change event again.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"u3", "u1"}));
}

TEST_F(NetTest, SignInCredentialComesFromTheSettingsWithTheFixedDefault) {
  struct Case {
    const char* name;
    bool present;
    bool unreadable;
    std::string stored;
    const char* expected;
  };
  // Any value that is not readable and non-empty falls back to the fixed default, and 300
  // characters is rejected as oversized.
  const Case cases[] = {
      {"absent", false, false, "", "prukel"},
      {"configured", true, false, "s3cret", "s3cret"},
      {"empty", true, false, "", "prukel"},
      {"oversized", true, false, std::string(300, 'x'), "prukel"},
      {"damaged", true, true, "whatever", "prukel"},
  };
  for (const Case& c : cases) {
    // Both stores are cleared for each case so earlier cases leave nothing behind; Init then
    // rereads the setting.
    services.settingsStore.clear();
    services.unreadableSettings.clear();
    if (c.present) services.settingsStore[Net::kSignInCredentialSetting] = c.stored;
    if (c.unreadable) services.unreadableSettings.push_back(Net::kSignInCredentialSetting);
    n.Init();
    EXPECT_EQ(n.GetSignInCredential(), Jy::PureString(c.expected)) << c.name;
  }
}

}  // namespace

namespace {

using AppOnlineTest::Frames;
using AppOnlineTest::InternetSwitch;

class NetOnlineTest : public ::testing::Test {
 protected:
  AppTest::FakePlatformServices services;
  Jy::ScopedVirtualClock clock;
  // Declared after clock because it keeps a reference to the clock and runs frames in its
  // destructor, so it must be destroyed before the clock is.
  InternetSwitch internet{clock};
  Net n;
  void SetUp() override { n.Init(); }
};

// Finds the newest process of that name among the active ones.
PlatformLib::Process* findActive(const char* name) {
  // Walks back from the newest active process and returns null when no process has the name.
  for (std::int32_t i = PlatformLib::gProcessManager.GetActiveCount() - 1; i >= 0; --i) {
    PlatformLib::Process* process = PlatformLib::gProcessManager.GetActive(i);
    if (process->GetName() == Jy::PureString(name)) return process;
  }
  return nullptr;
}

TEST_F(NetOnlineTest, UpdateFollowsTheInternetCheckAndAnnouncesChanges) {
  NetRecorder recorder(n);
  n.OnUserLoggedIn("42", "Ann");
  // Set runs three frames so the check already has its answer.
  internet.Set(true);
  // The check knows, Net has not looked yet.
  EXPECT_TRUE(n.IsInternet());
  // IsUserOnline reflects only what Update last read from the check.
  EXPECT_FALSE(n.IsUserOnline());
  recorder.events.clear();
  n.Update();
  EXPECT_TRUE(n.IsUserOnline());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"n1"}));
  // No change, no event.
  n.Update();
  EXPECT_EQ(recorder.events.size(), 1u);
  internet.Set(false);
  n.Update();
  EXPECT_FALSE(n.IsUserOnline());
  // Each change of the online state raises net event 1, whichever way it goes.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"n1", "n1"}));
  // A player signing out is offline whatever the connection.
  internet.Set(true);
  n.Update();
  n.OnUserLoggedOut("42");
  // A sign-out drops the online state at once, without an Update.
  EXPECT_FALSE(n.IsUserOnline());
}

TEST_F(NetOnlineTest, CredentialsOfThePlatformPlayer) {
  EXPECT_FALSE(n.GetAuthInfo().IsValid());
  EXPECT_EQ(n.GetAuthInfo().mAuthType, PlatformLib::eGameServerAuthenticationType::None);
  n.OnUserLoggedIn("1234", "Ann");
  // With a player, the auth info uses Game Center authentication with the player's ID and the
  // current sign-in credential.
  const sQRTAuthInfo info = n.GetAuthInfo();
  ASSERT_TRUE(info.IsValid());
  EXPECT_EQ(info.mAuthType, PlatformLib::eGameServerAuthenticationType::GameCenter);
  EXPECT_EQ(info.mAuthID, Jy::PureString("1234"));
  EXPECT_EQ(info.mPassword, Jy::PureString("prukel"));
  EXPECT_EQ(n.GetThirdpartyAuthInfo().mAuthID, Jy::PureString("1234"));
  n.SetSignInCredential("other");
  // A changed credential shows up in the next GetAuthInfo.
  EXPECT_EQ(n.GetAuthInfo().mPassword, Jy::PureString("other"));
  n.OnUserLoggedOut("1234");
  EXPECT_FALSE(n.GetAuthInfo().IsValid());
}

TEST_F(NetOnlineTest, ScoreboardIdentityDependsOnWhoKeepsTheBoard) {
  n.OnUserLoggedIn("1234", "Ann");
  struct Case {
    std::int32_t board;
    bool gameServer;
  };
  for (const Case& c :
       {Case{-2, true}, Case{-260, true}, Case{-1, false}, Case{0, false}, Case{978836, false}}) {
    const PlatformLib::OnlineID id = n.GetUserOnlineIDForScoreboard(c.board);
    if (c.gameServer) {
      EXPECT_EQ(id.text, Jy::PureString("")) << c.board;
      EXPECT_EQ(id.id, static_cast<std::int64_t>(gVELMORGameServer.GetUserID())) << c.board;
    } else {
      EXPECT_EQ(id.text, Jy::PureString("1234")) << c.board;
      EXPECT_EQ(id.id, hashOf("1234")) << c.board;
    }
  }
}

TEST_F(NetOnlineTest, SignInSwitchesTheProfileToThePlayer) {
  n.OnUserLoggedIn("77", "Ann");
  // Each sign-in moves the profile to the hashed ID of the new player.
  EXPECT_EQ(userProfile.GetUserID(), hashOf("77"));
  n.OnUserLoggedIn("78", "Bo");
  EXPECT_EQ(userProfile.GetUserID(), hashOf("78"));
}

class CallbackRecorder {
 public:
  void On(bool ok) { results.push_back(ok); }
  std::vector<bool> results;
};

TEST_F(NetOnlineTest, ForcedSignInTellsThePlayerWithoutInternet) {
  CallbackRecorder recorder;
  const auto callback = Jy::Delegate<void(bool)>::create<CallbackRecorder, &CallbackRecorder::On>(recorder);
  internet.Set(false);
  const std::int32_t pending = PlatformLib::gProcessManager.GetPendingCount();
  // Returns false at once and queues one process rather than running it synchronously.
  EXPECT_FALSE(n.ForceSignInIfNeeded(callback));
  EXPECT_EQ(PlatformLib::gProcessManager.GetPendingCount(), pending + 1);
  Frames(clock, 1);
  // After one frame, the queued message box is active.
  auto* box = static_cast<cGUIMsgBoxProcess*>(findActive("cGUIMsgBoxProcess"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetFunctionCount(), 1);
  // Pins the box's flags, priority and keep values as Net sets them.
  EXPECT_EQ(box->GetBox()->flags, 2u);
  EXPECT_EQ(box->GetBox()->priority, 1);
  EXPECT_EQ(box->GetBox()->keep, 0);
  // Without a string table the key is shown as it stands.
  const Jy::Ucs2& literal = box->GetLiteralText();
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(literal.data),
                           static_cast<std::size_t>(literal.length)),
            u"GO_ONLINE");
  // Without internet, no third-party sign-in process is started.
  EXPECT_FALSE(findActive("cThirdpartySignInProcess"));
  Frames(clock, 5);
  // The callback stays silent while the box is open.
  EXPECT_TRUE(recorder.results.empty());
  box->Cancel();
  // After Cancel, the box leaves the active list within three frames.
  Frames(clock, 3);
  EXPECT_EQ(findActive("cGUIMsgBoxProcess"), nullptr);
}

TEST_F(NetOnlineTest, ForcedSignInWaitsForThePlatformOrAnswersAtOnce) {
  CallbackRecorder recorder;
  const auto callback = Jy::Delegate<void(bool)>::create<CallbackRecorder, &CallbackRecorder::On>(recorder);
  internet.Set(true);
  n.Update();
  // Online already: nothing to start.
  n.OnUserLoggedIn("5", "Ann");
  const std::int32_t pending = PlatformLib::gProcessManager.GetPendingCount();
  // Already online with a player, the call returns true and queues nothing.
  EXPECT_TRUE(n.ForceThirdpartySignIn(callback, true));
  EXPECT_EQ(PlatformLib::gProcessManager.GetPendingCount(), pending);
  // No player: the wait for the platform's sign-in starts.
  n.OnUserLoggedOut("5");
  EXPECT_FALSE(n.ForceThirdpartySignIn(callback, false));
  EXPECT_EQ(PlatformLib::gProcessManager.GetPendingCount(), pending + 1);
  // The game cannot sign a platform player in itself: the wait reports a
  // failure to the callback.
  Frames(clock, 5);
  // The callback gets exactly one false, and neither the sign-in process nor a box is left active.
  EXPECT_EQ(recorder.results, std::vector<bool>{false});
  EXPECT_EQ(findActive("cThirdpartySignInProcess"), nullptr);
  EXPECT_EQ(findActive("cGUIMsgBoxProcess"), nullptr);
}

}  // namespace
