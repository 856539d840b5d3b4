#include "content/PushNotificationManager.h"

#include <gtest/gtest.h>

#include "tests/content/ContentTestSupport.h"
#include "tests/support/FatalCatcher.h"

namespace {

using ContentTest::str;
using Manager = cJXPushNotificationManager;

TEST(PushNotificationManager, EachCallKeepsWhatItWasGivenInArrivalOrder) {
  Manager manager;
  manager.TableReleased("n1", 3, -4, "pack", "key");
  manager.TexturedInform("n2", "tex", 9);
  manager.OpenURL("n3", "http://a", "title");
  manager.Inform("n4", "hello");
  manager.ShowBundle("n5", "bundle");
  manager.StartSkillzGame("n6");
  ASSERT_EQ(manager.GetPendingCount(), 6);

  struct Expected {
    Manager::eCommand command;
    const char* id;
    std::int32_t numberCount;
    std::int32_t numbers[2];
    std::int32_t textCount;
    const char* texts[2];
  };
  const Expected expected[] = {
      {Manager::TableReleasedCommand, "n1", 2, {3, -4}, 2, {"pack", "key"}},
      {Manager::TexturedInformCommand, "n2", 1, {9, 0}, 1, {"tex", ""}},
      {Manager::OpenURLCommand, "n3", 0, {0, 0}, 2, {"http://a", "title"}},
      {Manager::InformCommand, "n4", 0, {0, 0}, 1, {"hello", ""}},
      {Manager::ShowBundleCommand, "n5", 0, {0, 0}, 1, {"bundle", ""}},
      {Manager::StartSkillzGameCommand, "n6", 0, {0, 0}, 0, {"", ""}},
  };
  for (std::int32_t i = 0; i < 6; ++i) {
    const Manager::sNotification& got = manager.GetPending(i);
    const Expected& want = expected[i];
    EXPECT_EQ(got.command, want.command) << i;
    EXPECT_EQ(str(got.id), want.id) << i;
    ASSERT_EQ(got.numberCount, want.numberCount) << i;
    for (std::int32_t k = 0; k < got.numberCount; ++k) EXPECT_EQ(got.numbers[k], want.numbers[k]) << i;
    ASSERT_EQ(got.textCount, want.textCount) << i;
    for (std::int32_t k = 0; k < got.textCount; ++k) EXPECT_EQ(str(got.texts[k]), want.texts[k]) << i;
  }

  Manager::sNotification popped;
  ASSERT_TRUE(manager.PopPending(popped));
  EXPECT_EQ(str(popped.id), "n1");
  EXPECT_EQ(manager.GetPendingCount(), 5);
  EXPECT_EQ(str(manager.GetPending(0).id), "n2");
  manager.Clear();
  EXPECT_FALSE(manager.PopPending(popped));
}

TEST(PushNotificationManager, MultiTableReleasedKeepsAtMostFourMoreTexts) {
  const Jy::PureString more[] = {"b", "c", "d", "e", "f"};
  const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 1}, {2, 3}, {4, 5}, {5, 5}};
  for (const auto& [given, kept] : cases) {
    Manager manager;
    manager.MultiTableReleased("id", "a", more, given);
    const Manager::sNotification& got = manager.GetPending(0);
    EXPECT_EQ(got.command, Manager::MultiTableReleasedCommand);
    ASSERT_EQ(got.textCount, kept) << given;
    EXPECT_EQ(str(got.texts[0]), "a");
    for (std::int32_t k = 1; k < kept; ++k) EXPECT_EQ(str(got.texts[k]), str(more[k - 1])) << given;
  }
  Manager manager;
  manager.MultiTableReleased("id", "a", nullptr, 3);
  EXPECT_EQ(manager.GetPending(0).textCount, 1);
}

TEST(PushNotificationManager, FlagsAndTheSingleton) {
  Manager manager;
  EXPECT_FALSE(manager.IsStartWithNotification());
  manager.SetStartWithNotification(true);
  EXPECT_TRUE(manager.IsStartWithNotification());
  manager.SetStartWithNotification(false);
  EXPECT_FALSE(manager.IsStartWithNotification());
  EXPECT_FALSE(manager.ArePopupsEnabled());
  manager.SetPopupsEnabled(true);
  EXPECT_TRUE(manager.ArePopupsEnabled());
  EXPECT_EQ(Manager::Get(), Manager::Get());
}

TEST(PushNotificationManager, APendingIndexOutsideTheListStops) {
  Manager manager;
  EXPECT_FATAL(manager.GetPending(0));
  manager.Inform("x", "y");
  EXPECT_FATAL(manager.GetPending(1));
  EXPECT_FATAL(manager.GetPending(-1));
}

}  // namespace
