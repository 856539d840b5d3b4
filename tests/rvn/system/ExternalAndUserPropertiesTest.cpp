/*
 * Tests two kinds of system object built in a SystemTableTest from script text: external
 * slot/signal pairs and UserPropertyInt. The script's connect lines route outputs to the probe, so
 * Probe::log collects "type=value " entries in call order. ExternalSlot::Pair links one slot with
 * one signal, so calls on the slot fire the signal's outputs only while the two are paired.
 * UserPropertyInt reads and writes through the static m_Interface. The tests point it at an
 * in-memory Store, and TearDown resets it to null.
 */
#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "SystemTableRig.h"
#include "rvn/system/ExternalSignals.h"
#include "rvn/system/UserProperties.h"

namespace {

using namespace systemtest;

class ExternalSignalsTest : public SystemTableTest {
 protected:
  // Only the signal's five outputs are connected to the probe, so probe entries can only come
  // through a pairing.
  bool BuildBridge() {
    return Build({{"slot", "ExternalSlot"}, {"sig", "ExternalSignal"}},
                 "sig.connect(\"Void\", probe, \"void\")\nsig.connect(\"Boolean\", probe, \"bool\")\n"
                 "sig.connect(\"Int\", probe, \"int\")\nsig.connect(\"Float\", probe, \"float\")\n"
                 "sig.connect(\"String\", probe, \"ucs2\")\n");
  }
  // Calls each of the slot's five inputs once, in the order the probe log lists them. -5000000000
  // needs more than 32 bits, and the probe logs the string's length of 3.
  void CallEverySlot(ExternalSlot* slot) {
    slot->OnVoid();
    slot->OnBoolean(true);
    slot->OnInt(-5000000000);
    slot->OnFloat(0.25f);
    VXUcs2 text;
    text.Set("abc", 3);
    slot->OnString(text);
  }
};

// Before pairing, all five calls are silent; after pairing each is forwarded with its value
// intact.
TEST_F(ExternalSignalsTest, APairedSlotFiresItsSignalAndAnUnpairedOneIsSilent) {
  ASSERT_TRUE(BuildBridge());
  auto* slot = Get<ExternalSlot>("slot");
  CallEverySlot(slot);
  EXPECT_EQ(Probe::log, "");
  ExternalSlot::Pair(slot, Get<ExternalSignal>("sig"));
  CallEverySlot(slot);
  EXPECT_EQ(Probe::log, "void bool=true int=-5000000000 float=0.25 ucs2=3 ");
}

// Dropping the signal's last reference clears the slot's partner, so a later OnInt reaches
// nothing.
TEST_F(ExternalSignalsTest, DestroyingAnEndUnpairsTheOther) {
  ASSERT_TRUE(BuildBridge());
  auto* slot = Get<ExternalSlot>("slot");
  auto* signal = Get<ExternalSignal>("sig");
  ExternalSlot::Pair(slot, signal);
  signal->AddRef();
  signal->RemoveRef();  // the last reference: the end is destroyed
  EXPECT_EQ(slot->GetPartner(), nullptr);
  slot->OnInt(4);
  EXPECT_EQ(Probe::log, "");
}

// A signal keeps one partner: pairing it with b clears a, and b and the signal then point at each
// other.
TEST_F(ExternalSignalsTest, PairingAgainLeavesTheEarlierPartner) {
  ASSERT_TRUE(Build({{"a", "ExternalSlot"}, {"b", "ExternalSlot"}, {"sig", "ExternalSignal"}}, ""));
  auto* a = Get<ExternalSlot>("a");
  auto* b = Get<ExternalSlot>("b");
  auto* signal = Get<ExternalSignal>("sig");
  ExternalSlot::Pair(a, signal);
  ExternalSlot::Pair(b, signal);
  EXPECT_EQ(a->GetPartner(), nullptr);
  EXPECT_EQ(b->GetPartner(), signal);
  EXPECT_EQ(signal->GetPartner(), b);
}

// A user-property store in memory.
class Store : public UserPropertyInterface {
 public:
  // Keys by the name's text and overwrites any earlier value.
  void Set(const Jy::PureString& name, std::int32_t value) override { values[Text(name)] = value; }
  // Returns false and leaves value untouched for a missing name.
  bool Get(const Jy::PureString& name, std::int32_t& value) override {
    const auto found = values.find(Text(name));
    if (found == values.end()) return false;
    value = found->second;
    return true;
  }
  // Public, so tests can seed and read the store directly.
  std::map<std::string, std::int32_t> values;
};

class UserPropertiesTest : public SystemTableTest {
 protected:
  // Tests point m_Interface at a Store on their stack, which dies with the test, so the static
  // must not outlive it.
  void TearDown() override {
    UserPropertyInt::m_Interface = nullptr;
    SystemTableTest::TearDown();
  }
  // Writes the name and the raw default text into the script and connects the "Value" output to
  // the probe's int handler.
  UserPropertyInt* BuildProperty(const char* name, const char* defaultValue) {
    EXPECT_TRUE(Build({{"prop", "UserPropertyInt"}}, std::string("prop.PropertyName = \"") + name +
                                                         "\"\nprop.DefaultValue = " + defaultValue +
                                                         "\nprop.connect(\"Value\", probe, \"int\")\n"));
    return Get<UserPropertyInt>("prop");
  }
};

// Without a store, only OnGet acts, emitting the default 4294967301 (2^32+5) in full. Set, Inc and
// SetDefault emit and store nothing.
TEST_F(UserPropertiesTest, WithoutAStoreGetAnswersTheWholeDefaultAndTheRestDoNothing) {
  UserPropertyInt* prop = BuildProperty("plays", "4294967301");
  prop->OnSet(3);
  prop->OnInc();
  prop->OnSetDefault();
  prop->OnGet();
  EXPECT_EQ(Probe::log, "int=4294967301 ");
}

// 4294967301 is 2^32+5, so the store gets 5. SetDefault also stores 5, while a stored -1 reads
// back as -1.
TEST_F(UserPropertiesTest, TheStoreKeepsTheLow32Bits) {
  Store store;
  UserPropertyInt::m_Interface = &store;
  UserPropertyInt* prop = BuildProperty("plays", "4294967301");
  prop->OnSet(4294967301);
  EXPECT_EQ(store.values["plays"], 5);
  store.values["plays"] = -1;
  prop->OnGet();
  EXPECT_EQ(Probe::log, "int=-1 ");
  prop->OnSetDefault();
  EXPECT_EQ(store.values["plays"], 5);
}

// A missing name makes Inc start from the default's low 32 bits: 5 becomes 6, then 7, without
// firing. At 2147483647, Inc wraps to -2147483648.
TEST_F(UserPropertiesTest, IncStartsFromTheDefaultAndFiresNothing) {
  Store store;
  UserPropertyInt::m_Interface = &store;
  UserPropertyInt* prop = BuildProperty("wins", "4294967301");
  prop->OnInc();
  EXPECT_EQ(store.values["wins"], 6);
  prop->OnInc();
  EXPECT_EQ(Probe::log, "");
  prop->OnGet();
  EXPECT_EQ(Probe::log, "int=7 ");
  store.values["wins"] = 2147483647;
  prop->OnInc();  // wraps as the store's 32 bits do
  EXPECT_EQ(store.values["wins"], -2147483647 - 1);
}

// A name the store never saw answers the default, here -7.
TEST_F(UserPropertiesTest, AMissingNameAnswersTheDefault) {
  Store store;
  UserPropertyInt::m_Interface = &store;
  UserPropertyInt* prop = BuildProperty("never", "-7");
  prop->OnGet();
  EXPECT_EQ(Probe::log, "int=-7 ");
}

}  // namespace
