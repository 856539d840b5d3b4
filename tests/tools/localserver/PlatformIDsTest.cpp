// A platform player's id names one account: the one registered with it, else
// the first that linked it. A later account's link of a held id is refused
// (36) and changes nothing; registrations of the platform player, user info
// and friends lists name the first, also after a restart and after the
// first has changed other things of its account.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/localserver/StateFolders.h"
#include "tests/tools/localserver/StoreHarness.h"
#include "tools/localserver/ServerStore.h"
#include "tools/localserver/Wire.h"

namespace {

using LocalServerTest::StoreHarness;

constexpr int kGameCenter = 7;

class PlatformIDs : public LocalServerTest::StateFolders {};

std::uint64_t UserOfInfo(const std::string& reply) { return LocalServer::Reader(reply).Uint(8); }

// Who an id of the platform names, every way a client asks.
void ExpectNamed(StoreHarness& h, LocalServer::Session& asking, const StoreHarness::Registered& holder) {
  LocalServer::Session platform;
  platform.id = 90;
  const StoreHarness::Registered registered = h.Register(platform, "77", "", kGameCenter);
  EXPECT_EQ(registered.result, 64);
  EXPECT_EQ(registered.user, holder.user);
  EXPECT_EQ(registered.password, holder.password);
  for (const char* form : {"77", "{\"Common\":\"77\"}"}) {
    std::string reply;
    ASSERT_EQ(h.Profile(asking, StoreHarness::UserInfo(kGameCenter, form), &reply), LocalServer::kOK) << form;
    EXPECT_EQ(UserOfInfo(reply), holder.user) << form;
  }
  std::string reply;
  ASSERT_EQ(h.Board(asking, StoreHarness::UpdateFriends(kGameCenter, {"G:77"}), &reply), LocalServer::kOK);
  LocalServer::Reader in(reply);
  ASSERT_EQ(in.Uint(1), 1u);
  in.Uint(2);
  EXPECT_EQ(in.Uint(8), holder.user);
}

TEST_F(PlatformIDs, TheFirstToLinkAnIDKeepsItWhoeverIsOlder) {
  const struct {
    const char* what;
    bool olderLinksFirst;
  } cases[] = {
      {"the older account links first", true},
      {"the younger account links first", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string state = FreshState();
    StoreHarness::Registered older, younger;
    {
      StoreHarness h(state);
      LocalServer::Session o = h.Player(1, "dev-older", &older);
      LocalServer::Session y = h.Player(2, "dev-younger", &younger);
      ASSERT_LT(older.user, younger.user);
      LocalServer::Session& first = c.olderLinksFirst ? o : y;
      LocalServer::Session& later = c.olderLinksFirst ? y : o;
      ASSERT_EQ(h.Profile(first, StoreHarness::Link(kGameCenter, "{\"Common\":\"77\"}")), LocalServer::kOK);
      // In either form the id is the same player's.
      EXPECT_EQ(h.Profile(later, StoreHarness::Link(kGameCenter, "{\"Common\":\"77\"}")),
                LocalServer::kAlreadyExists);
      EXPECT_EQ(h.Profile(later, StoreHarness::Link(kGameCenter, "77")), LocalServer::kAlreadyExists);
      // The first renames itself: its link keeps its place.
      ASSERT_EQ(h.Profile(first, StoreHarness::SetName("First")), LocalServer::kOK);
      ExpectNamed(h, later, c.olderLinksFirst ? older : younger);
    }
    StoreHarness h(state);
    LocalServer::Account account;
    ASSERT_TRUE(h.users->FindAccount(c.olderLinksFirst ? "dev-younger" : "dev-older", account));
    EXPECT_TRUE(account.linked.empty()) << "the refused link was not kept";
    LocalServer::Session asking;
    asking.id = 3;
    ASSERT_EQ(h.SignIn(asking, c.olderLinksFirst ? younger : older,
                       c.olderLinksFirst ? "dev-younger" : "dev-older"),
              0);
    ExpectNamed(h, asking, c.olderLinksFirst ? older : younger);
  }
}

// A platform player registered with the id holds it before any link.
TEST_F(PlatformIDs, AnIDThatIsAnAccountsOwnCannotBeLinkedByAnother) {
  StoreHarness h(FreshState());
  LocalServer::Session platform;
  platform.id = 1;
  const StoreHarness::Registered owner = h.Register(platform, "77", "", kGameCenter);
  ASSERT_EQ(owner.result, 0);
  StoreHarness::Registered guest;
  LocalServer::Session g = h.Player(2, "dev-guest", &guest);
  EXPECT_EQ(h.Profile(g, StoreHarness::Link(kGameCenter, "{\"Common\":\"77\"}")),
            LocalServer::kAlreadyExists);
  ExpectNamed(h, g, owner);
}

// Two accounts that both hold a link to one id (as an earlier server and
// its accounts files allowed): the one that linked it first stays named,
// also when the other is the older and the first changes its account.
TEST_F(PlatformIDs, OfTwoLinkersTheFirstStaysNamedWhenItsAccountChanges) {
  StoreHarness h(FreshState());
  StoreHarness::Registered older, younger;
  LocalServer::Session o = h.Player(1, "dev-older", &older);
  LocalServer::Session y = h.Player(2, "dev-younger", &younger);
  {
    LocalServer::ServerStore::Change change(h.users->GetStore());
    LocalServer::Account account;
    ASSERT_TRUE(change.FindByUserID(younger.user, account));
    account.linked = {{kGameCenter, "{\"Common\":\"77\"}"}};
    ASSERT_TRUE(change.UpdateAccount(account));
    ASSERT_TRUE(change.FindByUserID(older.user, account));
    account.linked = {{kGameCenter, "77"}};
    ASSERT_TRUE(change.UpdateAccount(account));
    ASSERT_TRUE(change.Commit());
  }
  ASSERT_EQ(h.Profile(y, StoreHarness::SetName("First")), LocalServer::kOK);
  ASSERT_EQ(h.Profile(y, StoreHarness::Link(kGameCenter, "{\"Common\":\"other\"}")), LocalServer::kOK);
  ExpectNamed(h, o, younger);
}

}  // namespace
