/*
 * Tests upgrade objects. Covered are the rounding of a float value to int64, the refusal of an
 * unknown upgrade type, progress calls passed to an application counter, Disabled being cleared
 * when a game starts, and the PreSet and Booster values. The fixture replaces the global VX
 * interface with a Host whose string lookups all answer empty text. It destroys that interface
 * before the base fixture tears the table down. The Counter reaches UpgradeProgress only while it
 * is registered on that interface.
 */
#include "rvn/system/Upgrades.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "SystemTableRig.h"

namespace {

using namespace systemtest;

class UpgradesTest : public SystemTableTest {
 protected:
  void SetUp() override {
    SystemTableTest::SetUp();
    // Any interface left over is destroyed first, so the Host created next is the one in use.
    VXInterface::DestroyInterface();
    VXInterface::CreateInterface<Host>();
  }
  void TearDown() override {
    VXInterface::DestroyInterface();
    SystemTableTest::TearDown();
  }

  class Host : public VXInterface {
   public:
    VXUcs2 GetString(const Jy::PureString&, const Jy::PureString&, bool) override { return VXUcs2(); }
    VXUcs2 GetStringU16(const Jy::PureString&, const Jy::PureUcs2&, bool) override { return VXUcs2(); }
    VXUcs2 GetEngString(const Jy::PureString&, const Jy::PureString&) override { return VXUcs2(); }
    VXUcs2 GetEngStringU16(const Jy::PureString&, const Jy::PureUcs2&) override { return VXUcs2(); }
  };
};

// The application's progress counter.
class Counter : public UpgradeProgressInterface {
 public:
  void Enable(std::int32_t type) override { log += "enable" + std::to_string(type) + " "; }
  void Disable(std::int32_t type) override { log += "disable" + std::to_string(type) + " "; }
  void Inc(std::int32_t type, std::int64_t amount) override {
    log += "inc" + std::to_string(type) + "+" + std::to_string(amount) + " ";
  }
  // The counter must be registered before progress calls reach it; after Unregister they are
  // dropped.
  void Register() { VXInterface::m_Instance->RegisterComponentInterface(this); }
  void Unregister() { VXInterface::m_Instance->UnregisterComponentInterface(this); }
  std::string log;
};

// IntValue and Value both go to the int slot, so each OnGet logs the rounded value twice, then the
// float, then the bool.
constexpr const char* kUpgradeWiring =
    "up.connect(\"IntValue\", probe, \"int\")\nup.connect(\"Value\", probe, \"int\")\n"
    "up.connect(\"FloatValue\", probe, \"float\")\nup.connect(\"BoolValue\", probe, \"bool\")\n";

// Rounding goes half up, toward positive infinity: 1.5 gives 2 and -1.5 gives -1. The bool is true
// for any non-zero value, even -0.25, which rounds to 0. The float passes unrounded.
TEST_F(UpgradesTest, GetFiresTheValueRoundedHalfUpThenAsItIs) {
  struct Case {
    float value;
    const char* fired;
  } cases[] = {{1.5f, "int=2 int=2 float=1.5 bool=true "},
               {-1.5f, "int=-1 int=-1 float=-1.5 bool=true "},
               {0.0f, "int=0 int=0 float=0 bool=false "},
               {-0.25f, "int=0 int=0 float=-0.25 bool=true "}};
  ASSERT_TRUE(Build({{"up", "Upgrade"}},
                    std::string("up.UpgradeType = \"BumperScoreMultiplier\"\n") + kUpgradeWiring));
  Upgrade* up = Get<Upgrade>("up");
  // The script's type name resolves to 5.
  EXPECT_EQ(up->UpgradeType, 5);
  up->OnGet();  // a fresh object
  // A new object holds 0, so it fires zeros and false.
  EXPECT_EQ(Probe::log, "int=0 int=0 float=0 bool=false ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Probe::log.clear();
    up->SetValue(c.value);
    up->OnGet();
    EXPECT_EQ(Probe::log, c.fired);
  }
}

// NaN gives 0, and anything beyond the int64 range saturates to its end. 2^63 is one past the
// largest int64, so it saturates. The float just below it, 9223371487098961920, fits exactly.
// 4.6116860e18f is stored as the float 2^62, 4611686018427387904.
TEST_F(UpgradesTest, RoundingSaturatesAndNaNGivesZero) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    float value;
    std::int64_t expected;
  } cases[] = {{std::nanf(""), 0},
               {1e30f, kMax},
               {-1e30f, kMin},
               {std::numeric_limits<float>::infinity(), kMax},
               {-std::numeric_limits<float>::infinity(), kMin},
               {std::ldexp(1.0f, 63), kMax},  // 2^63 itself is past the range
               {-std::ldexp(1.0f, 63), kMin},
               {std::nextafter(std::ldexp(1.0f, 63), 0.0f), 9223371487098961920},
               {4.6116860e18f, 4611686018427387904}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Upgrade::RoundValue(c.value), c.expected);
  }
}

TEST_F(UpgradesTest, AnUnknownUpgradeTypeIsRefusedToNone) {
  ASSERT_TRUE(Build({{"up", "Upgrade"}}, "up.UpgradeType = \"TripleFlippers\"\n"));
  // An unknown name leaves the smallest int32 as the "none" type.
  EXPECT_EQ(Get<Upgrade>("up")->UpgradeType, std::numeric_limits<std::int32_t>::min());
}

TEST_F(UpgradesTest, ProgressReachesTheCounterOncePerChange) {
  ASSERT_TRUE(Build({{"prog", "UpgradeProgress"}}, "prog.UpgradeType = \"BallSaveMultiplier\"\n"));
  UpgradeProgress* prog = Get<UpgradeProgress>("prog");
  // Without a counter only Disabled changes.
  prog->OnDisable();
  EXPECT_TRUE(prog->Disabled);
  prog->OnEnable();
  EXPECT_FALSE(prog->Disabled);
  prog->OnInc(1);

  Counter counter;
  counter.Register();
  prog->OnDisable();
  prog->OnDisable();
  prog->OnInc(3);  // disabled: the counter still decides
  prog->OnEnable();
  prog->OnEnable();
  counter.Unregister();
  prog->OnInc(4);
  // Repeated disables and enables reach the counter once per actual change. The increment made
  // while disabled still goes through, and the one after Unregister is dropped. The type name
  // resolves to 7.
  EXPECT_EQ(counter.log, "disable7 inc7+3 enable7 ");
}

TEST_F(UpgradesTest, EveryGameStartsWithProgressEnabled) {
  ASSERT_TRUE(Build({{"prog", "UpgradeProgress"}}, "prog.Disabled = True\n"));
  UpgradeProgress* prog = Get<UpgradeProgress>("prog");
  // Disabled = True from the script is already cleared once the table initializes, and a reset
  // clears it again.
  EXPECT_FALSE(prog->Disabled);
  prog->OnDisable();
  table().Reset();
  EXPECT_FALSE(prog->Disabled);
}

TEST_F(UpgradesTest, PreSetAndBoosterAnswerWhatTheApplicationGives) {
  ASSERT_TRUE(Build({{"pre", "PreSet"}, {"boost", "Booster"}},
                    "boost.BoosterID = 12\npre.connect(\"Value\", probe, \"int\")\n"
                    "boost.connect(\"Value\", probe, \"int\")\n"));
  Get<VXTablePreSet>("pre")->OnGet();
  Get<Booster>("boost")->OnGet();
  EXPECT_EQ(Probe::log, "int=0 int=0 ");
  Probe::log.clear();
  // m_PreSet is static and shared by every PreSet, so it is put back to 0 before the checks end.
  VXTablePreSet::m_PreSet = -3;
  Get<Booster>("boost")->SetValue(5000000000);
  Get<VXTablePreSet>("pre")->OnGet();
  Get<Booster>("boost")->OnGet();
  VXTablePreSet::m_PreSet = 0;
  // The Booster's value passes through as int64, intact beyond the 32-bit range.
  EXPECT_EQ(Probe::log, "int=-3 int=5000000000 ");
}

}  // namespace
