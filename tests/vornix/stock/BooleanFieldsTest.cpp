// Boolean fields, their passive interface and the semi-automatic switch over
// them, driven through their slots with their signals wired to probes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectRig.h"
#include "vornix/stock/BooleanFields.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/StockObjects.h"

using StockTest::Fires;
using StockTest::Lines;
using StockTest::ObjectRig;

namespace {

// Every signal of a boolean field of that size, each on a probe.
std::vector<std::string> FieldSignals(std::int32_t size) {
  // Numbered signals use 1-based names for flags 0 to size-1, so size 2 gives turnOn1 and turnOn2.
  // The unnumbered turnOn, turnOff and intValue are listed without a type and appear in the fires
  // with an int: the 0-based flag index or the word.
  std::vector<std::string> signals;
  for (const char* family : {"turnOn", "turnOff"}) {
    for (std::int32_t k = 1; k <= size; ++k) signals.push_back(family + std::to_string(k) + ":void");
  }
  for (const char* family : {"changed", "value"}) {
    for (std::int32_t k = 1; k <= size; ++k) signals.push_back(family + std::to_string(k) + ":bool");
  }
  signals.insert(signals.end(), {"turnOn", "turnOff", "allTurnedOn:void", "allTurnedOff:void", "intValue"});
  return signals;
}

// For each changed flag the order is the numbered turnOn or turnOff, then the unnumbered one with
// the 0-based index, then the numbered changed. The full check, when it is made, comes last.
TEST(BooleanField, EachSlotEmitsItsSignalsInOrderAndLeavesTheWord) {
  struct Case {
    std::int32_t size;
    std::int32_t field;
    const char* slot;
    std::int64_t argument;
    Fires fired;
    std::int32_t after;
  };
  // setIntValue 0x7FFFFFFF2 on size 3 keeps only the low three bits of the low word, 010, so from
  // 5 (101) flag 0 goes off, flag 1 on and flag 2 off, reported from flag 0 up, and the word ends
  // at 2. shiftUp reports changed flags from the top down (7 to 14: flag 3 on, then flag 0 off),
  // and shiftDown reports them from the bottom up.
  const Case cases[] = {
      {4, 0, "setOn", 2, {"turnOn3 void", "turnOn int 2", "changed3 bool true"}, 4},
      {4, 7, "setOn4", 0, {"turnOn4 void", "turnOn int 3", "changed4 bool true", "allTurnedOn void"}, 15},
      {4, 1, "setOff1", 0, {"turnOff1 void", "turnOff int 0", "changed1 bool false", "allTurnedOff void"}, 0},
      {4, 4, "setOn", 2, {}, 4},                          // already on: not even the full check
      {4, 0, "setOn", 4, {}, 0},                          // past the size
      {4, 0, "setOn", -1, {}, 0},                         // below 0
      {4, 0, "setOn5", 0, {}, 0},                         // a numbered slot past the size
      {4, 0, "setOff", 9, {}, 0},                         //
      {3, 7, "setAllOn", 0, {}, 7},                       // nothing changes: no full check either
      {3, 7, "setIntValue", 7, {"allTurnedOn void"}, 7},  // checks in every case
      // The bits of the low word, up to the size, each set in turn.
      {3,
       5,
       "setIntValue",
       0x7FFFFFFF2,
       {"turnOff1 void", "turnOff int 0", "changed1 bool false", "turnOn2 void", "turnOn int 1",
        "changed2 bool true", "turnOff3 void", "turnOff int 2", "changed3 bool false"},
       2},
      {4,
       1,
       "shiftUp",
       0,
       {"turnOn2 void", "turnOn int 1", "changed2 bool true", "turnOff1 void", "turnOff int 0",
        "changed1 bool false"},
       2},
      {4,
       1,
       "shiftDown",
       0,
       {"turnOff1 void", "turnOff int 0", "changed1 bool false", "turnOn4 void", "turnOn int 3",
        "changed4 bool true"},
       8},
      {4,
       8,
       "shiftUp",
       0,
       {"turnOff4 void", "turnOff int 3", "changed4 bool false", "turnOn1 void", "turnOn int 0",
        "changed1 bool true"},
       1},
      {4,
       7,
       "shiftUp",
       0,
       {"turnOn4 void", "turnOn int 3", "changed4 bool true", "turnOff1 void", "turnOff int 0",
        "changed1 bool false"},
       14},  // flag 0 changed, but not all on
      {1, 1, "shiftUp", 0, {}, 1},
      {1, 1, "shiftDown", 0, {}, 1},
      {1, 0, "invert", 0, {"turnOn1 void", "turnOn int 0", "changed1 bool true", "allTurnedOn void"}, 1},
      {4, 4, "get", 2, {"value3 bool true"}, 4},
      {4, 4, "get", 1, {"value2 bool false"}, 4},
      {4, 15, "get", 5, {}, 15},
      {4, 15, "get4", 0, {"value4 bool true"}, 15},
      {4, -1, "getIntValue", 0, {"intValue int -1"}, -1},
      // A bit above the size is counted: it turns "all on" early.
      {2, 4, "setOn1", 0, {"turnOn1 void", "turnOn int 0", "changed1 bool true", "allTurnedOn void"}, 5},
      {2, 5, "setOff1", 0, {"turnOff1 void", "turnOff int 0", "changed1 bool false"}, 4},
  };
  // The last two cases match a count of set bits compared with the size: on size 2, word 5 has two
  // set bits, so allTurnedOn fires while flag 1 is off; after setOff1, word 4 has one set bit, so
  // allTurnedOff does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slot) + " on size " + std::to_string(c.size) + ", field " +
                 std::to_string(c.field));
    ObjectRig rig("BooleanField" + std::to_string(c.size), {}, {}, FieldSignals(c.size));
    ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
    // Loading resets the field, so the word is written only afterwards.
    rig.Get<BooleanField>()->field = c.field;
    rig.Call(c.slot, c.argument);
    EXPECT_EQ(rig.Fired(), c.fired);
    EXPECT_EQ(rig.Get<BooleanField>()->field, c.after);
  }
}

// The flags are reported in turn from flag 0, and the full check comes once, after all of them.
TEST(BooleanField, SettingAllReportsEachFlagThenOneFullCheck) {
  ObjectRig rig("BooleanField3", {}, {}, FieldSignals(3));
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  rig.Call("setAllOn");
  EXPECT_EQ(rig.Fired(), (Fires{"turnOn1 void", "turnOn int 0", "changed1 bool true", "turnOn2 void",
                                "turnOn int 1", "changed2 bool true", "turnOn3 void", "turnOn int 2",
                                "changed3 bool true", "allTurnedOn void"}));
  rig.Call("setAllOn");
  EXPECT_EQ(rig.Fired(), Fires{});
  rig.Call("setAll", false);
  EXPECT_EQ(rig.Fired().back(), "allTurnedOff void");
  EXPECT_EQ(rig.Get<BooleanField>()->field, 0);
}

TEST(BooleanField, ReadsAsABaseOfItsSizeAndFlags) {
  RegisterStockTypes();
  VXEngine engine(64, 100, 1);
  VXTarget* field = engine.AddObject("BooleanField4", VXStr::Ref("f"), VXStr::Ref("f"), false);
  ASSERT_NE(field, nullptr);
  // The sized name is an instance of the base type, and its GetLength is the number in the name.
  EXPECT_TRUE(VXTarget::IsInstanceOf(field->GetDesc(), VXStr::Ref("BooleanFieldBase")));
  EXPECT_EQ(static_cast<BooleanFieldBase*>(field)->GetLength(), 4u);
  static_cast<BooleanField*>(field)->field = 1 << 3;
  EXPECT_TRUE(static_cast<BooleanFieldBase*>(field)->GetAt(3));
  EXPECT_TRUE(static_cast<BooleanFieldBase*>(field)->GetAt(35));  // modulo 32
  EXPECT_FALSE(static_cast<BooleanFieldBase*>(field)->GetAt(2));
  // More flags or outputs than the ports hold are refused by name.
  for (const char* type : {"BooleanField25", "BooleanFieldPassiveInterface21", "CircularRandomSwitchINT40"})
    EXPECT_EQ(engine.AddObject(type, VXStr::Ref("big"), VXStr::Ref("big"), false), nullptr) << type;
}

// The table's start resets the field too, so a "Field" from the table data
// does not last.
TEST(BooleanField, ResetClearsTheFlagsSilently) {
  ObjectRig rig("BooleanField4", {}, {"x.Field = 9"}, FieldSignals(4));
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  EXPECT_EQ(rig.Get<BooleanField>()->field, 0);
  rig.Get<BooleanField>()->field = 9;
  // Reset also clears a word set after loading, and fires no turnOff or changed signal.
  rig.Get<BooleanField>()->Reset();
  EXPECT_EQ(rig.Get<BooleanField>()->field, 0);
  EXPECT_EQ(rig.Fired(), Fires{});
}

TEST(BooleanField, FlagsSurviveAReloadUnlessHotseatSkipped) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "saved");
    ObjectRig rig("BooleanField4", {}, {std::string("x.skipHotseat = ") + (skip ? "True" : "False")}, {});
    ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
    // setOn 1 makes the word 2 and it is saved with hotseat on; then flag 3 is set with hotseat
    // off, giving 10, before the restore with hotseat on. With skipHotseat the restore leaves 10;
    // without it the field comes back as 2.
    rig.Call("setOn", std::int64_t{1});
    rig.Bench().SetHotseat(true);
    const std::vector<std::uint8_t> state = rig.Bench().Save();
    rig.Bench().SetHotseat(false);
    rig.Call("setOn", std::int64_t{3});
    rig.Bench().SetHotseat(true);
    ASSERT_TRUE(rig.Bench().Restore(state));
    // Skipped: the player's state leaves the shared flags as they are.
    EXPECT_EQ(rig.Get<BooleanField>()->field, skip ? 10 : 2);
  }
}

// --- passive interface -------------------------------------------------------------

TEST(BooleanFieldPassiveInterface, ReadsAnyFlagUpToItsEighteenSignals) {
  std::vector<std::string> signals;
  for (std::int32_t k = 1; k <= 18; ++k) signals.push_back("value" + std::to_string(k) + ":bool");
  ObjectRig rig("BooleanFieldPassiveInterface20", {{"f", "BooleanField20"}}, {"x.field = f"}, signals);
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  // Flags 0, 17 and 19 are set, but only value1 to value18 are on probes, so the set flag 19 fires
  // nothing on any of them.
  rig.Get<BooleanField>("f")->field = (1 << 17) | (1 << 19) | 1;
  struct Case {
    std::int64_t index;
    Fires fired;
  };
  const Case cases[] = {
      {17, {"value18 bool true"}},
      {0, {"value1 bool true"}},
      {1, {"value2 bool false"}},
      {19, {}},  // a flag of the field, but no signal
      {20, {}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    rig.Call("get", c.index);
    EXPECT_EQ(rig.Fired(), c.fired) << c.index;
  }
}

TEST(BooleanFieldPassiveInterface, WithoutAFieldReadsNothing) {
  ObjectRig rig("BooleanFieldPassiveInterface", {}, {}, {"value1:bool"});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  // With no field to read, even index 0 fires no value signal.
  rig.Call("get", std::int64_t{0});
  EXPECT_EQ(rig.Fired(), Fires{});
}

// --- semi-automatic switch -----------------------------------------------------------

const char* const kSwitch = "SemiAutomaticCircularSwitchControllOverABooleanField";
// pointerValue is listed without a type and appears in the fires as an int.
const std::vector<std::string> kSwitchSignals = {"cantStep:void", "allCasesClosed:void", "pointerValue"};

// The field and pointer go into the switch's "filed" and "pointer" properties, the pointer's start
// value is set in the script, and its own changed signal goes to probe nc. Extra lines come last,
// so they can overwrite these, as a later case does by setting either property to None.
Lines SwitchLines(std::int64_t at, bool selectable, const Lines& extra) {
  Lines lines = {"x.filed = f", "x.pointer = n",
                 std::string("x.selectableValue = ") + (selectable ? "True" : "False"),
                 "n.Number = " + std::to_string(at), "n.connect(\"changed\", nc, \"int\")"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return lines;
}

// A field of `size` with the flags of `word`, a pointer at `at`, and the
// pointer's "changed" on a probe ("nc") too.
class SwitchRig : public ObjectRig {
 public:
  SwitchRig(std::int32_t size, std::int32_t word, std::int64_t at, bool selectable = true,
            const char* pointerType = "IntNumber", const Lines& extra = {})
      : ObjectRig(kSwitch,
                  {{"f", "BooleanField" + std::to_string(size)}, {"n", pointerType}, {"nc", "Probe"}},
                  SwitchLines(at, selectable, extra), kSwitchSignals) {
    // The word is written only when the load succeeded, since a failed rig has no field to get.
    if (loaded) Get<BooleanField>("f")->field = word;
  }
};

std::int64_t Pointer(ObjectRig& rig) { return rig.Get<IntNumber>("n")->number; }

// With selectableValue true the switch steps among the flags that are on (1 and 4); with false it
// steps among those that are off (0, 2, 3 and 5), wrapping at both ends. From an unselectable or
// outside pointer it moves to the nearest selectable flag in the step's direction: from 3, next
// gives 4 and prev gives 1; from -7, next gives 1; from 9, prev gives 4. The number's changed
// fires before pointerValue.
TEST(SemiAutomaticSwitch, NextAndPrevStepOverTheSelectableFlagsAndWrap) {
  struct Case {
    bool selectable;
    std::int64_t at;
    const char* slot;
    std::int64_t to;
  };
  // Flags 1 and 4 of 6 are on.
  const Case cases[] = {
      {true, 1, "setNext", 4},  {true, 4, "setNext", 1},  {true, 1, "setPrev", 4},  {true, 4, "setPrev", 1},
      {true, 3, "setNext", 4},  {true, 3, "setPrev", 1},  {true, -7, "setNext", 1}, {true, 9, "setPrev", 4},
      {false, 0, "setNext", 2}, {false, 3, "setNext", 5}, {false, 5, "setNext", 0}, {false, 0, "setPrev", 5},
      {false, 4, "setPrev", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slot) + " from " + std::to_string(c.at));
    SwitchRig rig(6, 0b010010, c.at, c.selectable);
    ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
    rig.Call(c.slot);
    EXPECT_EQ(Pointer(rig), c.to);
    EXPECT_EQ(rig.Fired(),
              (Fires{"nc int " + std::to_string(c.to), "pointerValue int " + std::to_string(c.to)}));
  }
}

TEST(SemiAutomaticSwitch, DifferentRandomNeverKeepsThePointer) {
  SwitchRig rig(6, 0b010010, 1);
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  for (std::int32_t i = 0; i < 20; ++i) {
    rig.Call("setDifferentRandom");
    // Two selectable flags leave one other choice, so from 1 the pointer alternates 4, 1, 4 and so
    // on.
    EXPECT_EQ(Pointer(rig), i % 2 == 0 ? 4 : 1);
  }
  // setRandom lands only on selectable flags, and reaches both.
  bool seen[6] = {};
  // With two choices, forty draws miss one of them only if every draw lands on the same flag.
  for (std::int32_t i = 0; i < 40; ++i) {
    rig.Call("setRandom");
    ASSERT_TRUE(Pointer(rig) == 1 || Pointer(rig) == 4) << Pointer(rig);
    seen[Pointer(rig)] = true;
  }
  EXPECT_TRUE(seen[1] && seen[4]);
}

TEST(SemiAutomaticSwitch, OneSelectableFlagCannotStepAndNoneClosesAllCases) {
  for (const char* slot : {"setRandom", "setDifferentRandom", "setNext", "setPrev"}) {
    SCOPED_TRACE(slot);
    // Only flag 2 is on: every slot fires cantStep and still moves the pointer onto flag 2.
    SwitchRig one(4, 0b0100, 0);
    ASSERT_TRUE(one.loaded) << one.Bench().Error();
    one.Call(slot);
    EXPECT_EQ(one.Fired(), (Fires{"cantStep void", "nc int 2", "pointerValue int 2"}));
    one.Call(slot);  // on it already: the number reports no change
    EXPECT_EQ(one.Fired(), (Fires{"cantStep void", "pointerValue int 2"}));

    SwitchRig none(4, 0, 3);
    ASSERT_TRUE(none.loaded) << none.Bench().Error();
    none.Call(slot);
    EXPECT_EQ(none.Fired(), (Fires{"allCasesClosed void"}));
    EXPECT_EQ(Pointer(none), 3);
  }
}

TEST(SemiAutomaticSwitch, ARangedPointerClampsAndReportsWhatItHolds) {
  // The step from 1 targets flag 4, but the ranged number clamps it to its max of 3, and both
  // signals report 3, the value held, not 4.
  SwitchRig rig(6, 0b010010, 1, true, "IntRangedNumber", {"n.Min = 0", "n.Max = 3"});
  ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
  rig.Call("setNext");
  EXPECT_EQ(rig.Fired(), (Fires{"nc int 3", "pointerValue int 3"}));
}

TEST(SemiAutomaticSwitch, WithoutAFieldOrPointerNothingHappens) {
  for (const char* missing : {"filed", "pointer"}) {
    // The extra line comes after the script's own, so it sets "filed" or "pointer" back to None.
    SwitchRig rig(4, 0b0101, 0, true, "IntNumber", {std::string("x.") + missing + " = None"});
    ASSERT_TRUE(rig.loaded) << rig.Bench().Error();
    for (const char* slot : {"setRandom", "setDifferentRandom", "setNext", "setPrev"}) rig.Call(slot);
    EXPECT_EQ(rig.Fired(), Fires{}) << missing;
    EXPECT_EQ(Pointer(rig), 0);
  }
}

}  // namespace
