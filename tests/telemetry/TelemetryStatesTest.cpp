#include "telemetry/TelemetryStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/FatalCatcher.h"

namespace {

using PlatformLib::GameServerFloatState;
using PlatformLib::GameServerStateBase;
using PlatformLib::GameServerStrState;

struct Change {
  std::string name;
  std::string previous;
  std::string current;
};

class ChangeRecorder {
 public:
  ChangeRecorder()
      : handler_(GameServerStateBase::GetChangedEvent(),
                 Jy::Delegate<void(GameServerStateBase*)>::create<ChangeRecorder, &ChangeRecorder::OnChanged>(
                     *this)) {}
  void OnChanged(GameServerStateBase* state) {
    const Jy::String previous = state->PreviousValueToString();
    const Jy::String current = state->ValueToString();
    changes.push_back({std::string(state->GetName().data, static_cast<std::size_t>(state->GetName().length)),
                       std::string(previous.data, static_cast<std::size_t>(previous.length)),
                       std::string(current.data, static_cast<std::size_t>(current.length))});
  }
  std::vector<Change> changes;

 private:
  PlatformLib::EventHandler<void(GameServerStateBase*)> handler_;
};

TEST(TelemetryStates, ValuesSetBeforeInitialisationAreReplayedInOrder) {
  ChangeRecorder recorder;
  GameServerStrState state("TestReplay", 90001, "account", GameServerStateBase::kNoIndex, 0, 999999, "0");
  state.Set("1");
  state.Set("2");
  state.Set("2");  // equal to the newest queued: dropped
  state.Set("1");
  EXPECT_EQ(state.Get(), Jy::PureString("1"));
  EXPECT_EQ(state.GetPendingCount(), 3);
  EXPECT_TRUE(recorder.changes.empty());

  state.OnInitialized();
  EXPECT_TRUE(state.IsInitialized());
  EXPECT_EQ(state.GetPendingCount(), 0);
  ASSERT_EQ(recorder.changes.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {{"0", "1"}, {"1", "2"}, {"2", "1"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(recorder.changes[i].name, "TestReplay");
    EXPECT_EQ(recorder.changes[i].previous, expected[i].first);
    EXPECT_EQ(recorder.changes[i].current, expected[i].second);
  }
  // After each announcement previous catches up with current.
  EXPECT_EQ(state.GetPrevious(), Jy::PureString("1"));
}

TEST(TelemetryStates, AnInitialisedStateAnnouncesOnlyRealChanges) {
  ChangeRecorder recorder;
  GameServerFloatState state("TestFloat", 90002, "account", GameServerStateBase::kNoIndex, 0, 999999, 1.5f);
  state.OnInitialized();
  state.Set(1.5f);
  EXPECT_TRUE(recorder.changes.empty());
  state.Set(2.5f);
  state.Set(2.5f);
  ASSERT_EQ(recorder.changes.size(), 1u);
  EXPECT_EQ(recorder.changes[0].previous, "1.500000");
  EXPECT_EQ(recorder.changes[0].current, "2.500000");
  // NaN never equals itself: setting it again still counts.
  state.Set(std::numeric_limits<float>::quiet_NaN());
  state.Set(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(recorder.changes.size(), 3u);
}

TEST(TelemetryStates, AccessorsMakeOneRegisteredObjectEach) {
  PlatformLib::InitTelemetry();
  GameServerStrState* language = PlatformLib::GameServerTelemetryStates::StateLanguage();
  EXPECT_EQ(language, PlatformLib::GameServerTelemetryStates::StateLanguage());
  EXPECT_EQ(language->GetName(), Jy::PureString("Language"));
  EXPECT_EQ(language->GetID(), 250);
  EXPECT_EQ(language->GetScope(), Jy::PureString("account"));
  EXPECT_EQ(language->GetCollectionIndex(), GameServerStateBase::kNoIndex);
  EXPECT_EQ(language->GetExtra1(), 0);
  EXPECT_EQ(language->GetExtra2(), 999999);
  EXPECT_EQ(language->GetType(), GameServerStateBase::kTypeText);
  EXPECT_EQ(GameServerStateBase::FindByName("Language"), language);
  EXPECT_EQ(GameServerStateBase::FindByID(250), language);
  EXPECT_EQ(GameServerStateBase::FindByName("PlayMark"),
            PlatformLib::GameServerTelemetryStates::StatePlayMark());
  EXPECT_EQ(GameServerStateBase::FindByID(252)->GetType(), GameServerStateBase::kTypeFloat);
  EXPECT_EQ(GameServerStateBase::FindByName("language"), nullptr);
  const std::int32_t count = GameServerStateBase::GetRegisteredCount();
  PlatformLib::InitTelemetry();
  EXPECT_EQ(GameServerStateBase::GetRegisteredCount(), count);

  language->Set("eng");
  EXPECT_EQ(language->Get(), Jy::PureString("eng"));
}

TEST(TelemetryStates, AStateLeavesTheRegistryWithItsObject) {
  const std::int32_t before = GameServerStateBase::GetRegisteredCount();
  {
    GameServerStrState state("TestScoped", 90003, "account", GameServerStateBase::kNoIndex, 0, 999999, "");
    EXPECT_EQ(GameServerStateBase::GetRegisteredCount(), before + 1);
    EXPECT_EQ(GameServerStateBase::GetRegistered(before), &state);
  }
  EXPECT_EQ(GameServerStateBase::GetRegisteredCount(), before);
  EXPECT_EQ(GameServerStateBase::FindByID(90003), nullptr);
  EXPECT_EQ(GameServerStateBase::GetRegistered(-1), nullptr);
}

TEST(TelemetryStates, ASecondStateOfTheSameNameOrIdIsRefused) {
  GameServerStrState state("TestUnique", 90004, "account", GameServerStateBase::kNoIndex, 0, 999999, "");
  EXPECT_FATAL(
      GameServerStrState("TestUnique", 90005, "account", GameServerStateBase::kNoIndex, 0, 999999, ""));
  EXPECT_FATAL(
      GameServerStrState("TestOther", 90004, "account", GameServerStateBase::kNoIndex, 0, 999999, ""));
}

TEST(TelemetryStates, TextFormNamesTheStateItsIndexAndACutValue) {
  GameServerStrState plain("TestText", 90006, "account", GameServerStateBase::kNoIndex, 0, 999999, "deu");
  EXPECT_EQ(plain.ToString(), Jy::PureString("State[Name='TestText', Value=deu]"));
  const std::string big(1000, 'x');
  GameServerStrState indexed("TestIndexed", 90007, "account", 4, 0, 999999, Jy::PureString(big.c_str()));
  const Jy::String text = indexed.ToString();
  const std::string expected = "State[Name='TestIndexed', Dim=4, Value=" + std::string(900, 'x') + "]";
  EXPECT_EQ(std::string(text.data, static_cast<std::size_t>(text.length)), expected);
}

}  // namespace
