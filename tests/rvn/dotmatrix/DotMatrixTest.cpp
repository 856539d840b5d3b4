/*
 * Tests how the dot matrix layer arbitrates among its display interfaces. It covers which running
 * interfaces paint each frame and which one becomes visible, how the priority list stays sorted,
 * and how palettes, type registration, saved properties and state loading behave. Each test builds
 * a table from a Skeleton of named objects plus property lines, wraps it in Table (optionally with
 * a version), calls Start and switches interfaces on. It then drives frames with ProcessCoreVX and
 * reads the results from TestDMI::sLog, the layer's GetVisible and List, and the device's present
 * buffer. sLog is static and shared, so tests clear it before the frame they inspect.
 */
#include "rvn/dotmatrix/DotMatrix.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dmd/DotMatrixPalette.h"
#include "rvn/dotmatrix/VXDotMatrixText.h"
#include "tests/rvn/dotmatrix/DotMatrixTestTable.h"
#include "vornix/VXGlobalMemoryHolderManager.h"

using DotMatrixTest::Skeleton;
using DotMatrixTest::Table;
using DotMatrixTest::TestDMI;

namespace {

// Uses the layer fixture's setup unchanged; the subclass only gives these tests their own suite
// name.
class DotMatrixArbitration : public DotMatrixTest::DotMatrixLayerTest {};

// Copies exactly length bytes from data, so the result does not depend on a terminating null.
std::string StockText(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

// Joins lines with commas and no leading comma, so {"a","b"} gives "a,b" and an empty vector gives
// "".
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  // The separator is chosen by whether anything is accumulated yet, so an empty first line leaves
  // all empty and the next line also gets no comma.
  for (const std::string& line : lines) all += (all.empty() ? "" : ",") + line;
  return all;
}

// The paints of one frame, without the steps.
std::string Paints() {
  std::vector<std::string> paints;
  for (const std::string& line : TestDMI::sLog) {
    // rfind with position 0 is a prefix test; substr(6) drops the six characters of "paint ", so
    // "paint a" becomes "a" and "step a" is skipped.
    if (line.rfind("paint ", 0) == 0) paints.push_back(line.substr(6));
  }
  return Joined(paints);
}

// One row of the arbitration table: the extra property lines, which interfaces are switched on,
// the expected paint order for versions below 10 and from 10 on, and the expected visible
// interface name ("" for none).
struct ArbitrationCase {
  const char* what;
  std::vector<std::string> lines;  // properties of a (50), b (30), c (80), d (20) and e (70)
  // Interfaces switched on, in this order, before the frame is run.
  std::vector<std::string> running;
  const char* paintsBefore10;
  const char* paintsFrom10;
  const char* visible;
};

TEST_F(DotMatrixArbitration, PaintsFromTheTopUntilAnInterfaceClaimsThenTheDelayedOnesAboveIt) {
  // With default properties an interface claims the display (stopProcess is true) and stops lower
  // ones from painting. Setting stopProcess to False lets the next lower one paint and claim.
  // delayedPaint makes a higher interface paint after the claimant rather than stopping the walk.
  // Only the fifth row differs between versions: version 9 paints c (80) then e (70), while
  // version 10 paints the lower delayed e first.
  const std::vector<ArbitrationCase> cases = {
      {"50 over 30: only 50 paints", {}, {"a", "b"}, "a", "a", "a"},
      {"50 without stopProcess: 30 paints over it", {"a.stopProcess = False"}, {"a", "b"}, "a,b", "a,b", "b"},
      {"delayed 80 over 50", {"c.delayedPaint = True"}, {"a", "b", "c"}, "a,c", "a,c", "c"},
      {"delayed 20 under the claiming 50 is not painted",
       {"d.delayedPaint = True"},
       {"a", "d"},
       "a",
       "a",
       "a"},
      {"two delayed over 50: version 10 paints the lower first",
       {"c.delayedPaint = True", "c.stopProcess = False", "e.delayedPaint = True", "e.stopProcess = False"},
       {"a", "c", "e"},
       "a,c,e",
       "a,e,c",
       "a"},
      {"nobody claims: nothing becomes visible", {"a.stopProcess = False"}, {"a"}, "a", "a", ""},
  };
  // Every row runs at both versions. Rows whose two paint strings are equal check that the version
  // change leaves them alone.
  for (const std::int32_t version : {9, 10}) {
    for (const ArbitrationCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at version " + std::to_string(version));
      // Fixed priorities for all five. Each row's lines are appended after these, so a row can add
      // flags or override a priority.
      std::vector<std::string> lines = {"a.Priority = 50", "b.Priority = 30", "c.Priority = 80",
                                        "d.Priority = 20", "e.Priority = 70"};
      lines.insert(lines.end(), c.lines.begin(), c.lines.end());
      Table t(
          Skeleton({{"a", "TestDMI"}, {"b", "TestDMI"}, {"c", "TestDMI"}, {"d", "TestDMI"}, {"e", "TestDMI"}},
                   lines),
          version);
      t.Start();
      for (const std::string& name : c.running) t.Find(name.c_str())->On();
      // Start and On may log too; clearing here leaves only the one frame below in sLog.
      TestDMI::sLog.clear();
      t.table->ProcessCoreVX(1.0f / 60);
      EXPECT_EQ(Paints(), version >= 10 ? c.paintsFrom10 : c.paintsBefore10);
      const DMInterfaceBase* visible = t.Layer().GetVisible();
      // A null visible pointer maps to "" so it compares with the "nobody claims" row.
      EXPECT_EQ(visible == nullptr ? "" : static_cast<const TestDMI*>(visible)->Name(), c.visible);
    }
  }
}

TEST_F(DotMatrixArbitration, EveryFrameStartsFromABlankBufferAndTheClaimantPaintsOverTheOnesBelow) {
  Table t(Skeleton({{"a", "TestDMI"}, {"b", "TestDMI"}},
                   {"a.Priority = 5", "b.Priority = 3", "a.stopProcess = False"}));
  t.Start();
  t.Find("a")->On();
  t.Find("b")->On();
  // Lights a dot far past anything painted, to show that the frame clears the whole buffer before
  // painting.
  t.device.presentBuffer()[100] = 1;
  t.table->ProcessCoreVX(0.1f);
  // b (width 3) paints after a (width 5): five lit dots, the rest cleared.
  const std::uint8_t* row = t.device.presentBuffer();
  EXPECT_EQ(std::vector<std::uint8_t>(row, row + 7), (std::vector<std::uint8_t>{2, 2, 2, 2, 2, 0, 0}));
  EXPECT_EQ(row[100], 0);
  // Every running interface steps before any paints, and both phases go from higher to lower
  // priority.
  EXPECT_EQ(Joined(TestDMI::sLog), "step a,step b,paint a,paint b");
}

TEST_F(DotMatrixArbitration, TheInterfaceThatLosesTheDisplayIsClearedOnceInThatFrame) {
  Table t(Skeleton({{"a", "TestDMI"}, {"b", "TestDMI"}}, {"a.Priority = 30", "b.Priority = 50"}));
  t.Start();
  TestDMI* a = t.Find("a");
  TestDMI* b = t.Find("b");
  a->On();
  t.table->ProcessCoreVX(0.1f);
  EXPECT_EQ(t.Layer().GetVisible(), a);
  // b (50) outranks a (30) from the next frame. a, losing the display, gets exactly one clear, and
  // the two further frames must not clear it again.
  b->On();
  t.table->ProcessCoreVX(0.1f);
  EXPECT_EQ(t.Layer().GetVisible(), b);
  EXPECT_EQ(a->clears, 1);
  t.table->ProcessCoreVX(0.1f);
  t.table->ProcessCoreVX(0.1f);
  EXPECT_EQ(a->clears, 1);
  EXPECT_EQ(b->clears, 0);
}

TEST_F(DotMatrixArbitration, AnInterfaceThatEmptiesInItsStepLeavesABlankDisplayAndTheVisibleOneStays) {
  Table t(Skeleton({{"a", "TestDMI"}, {"b", "TestDMI"}}, {"a.Priority = 50", "b.Priority = 30"}));
  t.Start();
  TestDMI* a = t.Find("a");
  TestDMI* b = t.Find("b");
  a->On();
  b->On();
  t.table->ProcessCoreVX(0.1f);
  ASSERT_EQ(t.Layer().GetVisible(), a);

  // a leaves in its step; b moves into its place and waits for the next frame's step.
  a->leaveOnStep = true;
  b->leaveOnStep = true;
  TestDMI::sLog.clear();
  t.table->ProcessCoreVX(0.1f);
  // b is not stepped in the frame where it takes a's place, yet it paints and becomes visible, and
  // a is cleared once as the interface that lost the display.
  EXPECT_EQ(Joined(TestDMI::sLog), "step a,paint b");
  EXPECT_EQ(t.Layer().GetVisible(), b);
  EXPECT_EQ(a->clears, 1);

  TestDMI::sLog.clear();
  t.table->ProcessCoreVX(0.1f);
  // b steps and leaves, so the list is empty and nothing paints. The visible pointer stays on b,
  // but b is not cleared.
  EXPECT_EQ(Joined(TestDMI::sLog), "step b");
  EXPECT_EQ(t.List(), "");
  EXPECT_EQ(t.Layer().GetVisible(), b) << "nobody claimed: the last visible one is kept";
  EXPECT_EQ(b->clears, 0);
  const std::uint8_t* buffer = t.device.presentBuffer();
  // The whole buffer, not just the first row, must be zero after a frame with no painter.
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + DotMatrixDevice::kBufferSize),
            std::vector<std::uint8_t>(DotMatrixDevice::kBufferSize, 0));
}

TEST_F(DotMatrixArbitration, ResetForgetsTheVisibleInterface) {
  Table t(Skeleton({{"a", "TestDMI"}}, {"a.Priority = 1"}));
  t.Start();
  TestDMI* a = t.Find("a");
  a->On();
  t.table->ProcessCoreVX(0.1f);
  ASSERT_EQ(t.Layer().GetVisible(), a);
  // Reset forgets the visible interface but leaves a running, since the next frame shows it again.
  t.table->Reset();
  EXPECT_EQ(t.Layer().GetVisible(), nullptr);
  // Showing again is a new claim, with nobody to clear.
  t.table->ProcessCoreVX(0.1f);
  EXPECT_EQ(t.Layer().GetVisible(), a);
  // With no previous visible interface at the new claim, nobody is cleared, including a itself.
  EXPECT_EQ(a->clears, 0);
}

TEST_F(DotMatrixArbitration, PalettesAreClampedToTheEightStandardOnes) {
  Table t(Skeleton({{"a", "TestDMI"}}, {}));
  DotMatrix& layer = t.Layer();
  // A freshly built layer already has a palette, and it is the one the device uses.
  ASSERT_NE(layer.GetPalette(), nullptr);
  EXPECT_EQ(t.device.palette(), layer.GetPalette());
  EXPECT_EQ(t.device.palette()->colours, DotMatrixColors[0]) << "SetDMD selects palette 0";
  // The layer reports a 128 by 32 display.
  EXPECT_EQ(layer.GetWidth(), 128);
  EXPECT_EQ(layer.GetHeight(), 32);
  // Pairs of requested and expected palette index. Values above 7 clamp to 7 (9 gives 7), and any
  // negative value, INT32_MIN included, clamps to 0.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{3, 3}, {9, 7}, {-1, 0},
                                                         {7, 7}, {0, 0}, {INT32_MIN, 0}};
  for (const auto& [asked, selected] : cases) {
    layer.SetDMDPalette(asked);
    EXPECT_EQ(t.device.palette()->colours, DotMatrixColors[static_cast<std::size_t>(selected)]) << asked;
  }
}

TEST_F(DotMatrixArbitration, TheListStaysSortedAndEqualPrioritiesKeepTheirOrderOfArrival) {
  Table t(Skeleton({{"a", "TestDMI"}, {"b", "TestDMI"}, {"c", "TestDMI"}, {"d", "TestDMI"}},
                   {"a.Priority = 5", "b.Priority = 5", "c.Priority = 9", "d.Priority = 5"}));
  t.Start();
  // b, a and d share priority 5 and arrive in that order; c (9) sorts ahead of them all, giving
  // c,b,a,d.
  for (const char* name : {"b", "a", "c", "d"}) t.Find(name)->On();
  EXPECT_EQ(t.List(), "c,b,a,d");
  t.Find("a")->On();  // already running: no second entry
  EXPECT_EQ(t.List(), "c,b,a,d");

  // A priority change re-sorts; the equals stay in their order.
  t.Find("c")->SetPriority(5);
  EXPECT_EQ(t.List(), "c,b,a,d");
  // d at 6 now outranks the three at 5 and moves to the front.
  t.Find("d")->SetPriority(6);
  EXPECT_EQ(t.List(), "d,c,b,a");
  // Setting priority through the layer also writes the interface's own Priority field, as checked
  // after the re-sort.
  t.Layer().SetPriority(t.Find("a"), 7);
  EXPECT_EQ(t.List(), "a,d,c,b");
  EXPECT_EQ(t.Find("a")->Priority, 7);

  TestDMI::sLog.clear();
  // Dump visits the interfaces in list order, highest priority first.
  t.table->Dump();
  EXPECT_EQ(Joined(TestDMI::sLog), "dump a,dump d,dump c,dump b");
}

TEST_F(DotMatrixArbitration, InterfaceReferencesTakeOnlyDisplayInterfaces) {
  Table t(Skeleton({{"a", "TestDMI"}, {"f", "Font"}}, {}));
  VXObjectPVPDMInterfaceBase provider;
  EXPECT_EQ(StockText(provider.GetSignature()), "DMInterfaceBase");
  // The definition names a selector restricted to DMInterfaceBase objects.
  EXPECT_EQ(StockText(provider.GetDefinition(0)), "ObjectSelector(DMInterfaceBase,True)");
  EXPECT_EQ(provider.ParseValue(t.table.get(), Jy::PureString("a")), t.Find("a"));
  // f is a Font, not a display interface, so the name does not resolve.
  EXPECT_EQ(provider.ParseValue(t.table.get(), Jy::PureString("f")), nullptr);
  EXPECT_EQ(StockText(provider.ToStringValue(t.table.get(), nullptr)), "None");
  // A null reference prints as None; an interface prints as Table followed by its object name.
  EXPECT_EQ(StockText(provider.ToStringValue(t.table.get(), t.Find("a"))), "Table.a");
}

TEST_F(DotMatrixArbitration, RegistrationListsTheClassesAndThePoolCleanup) {
  ::DotMatrixTest::RegisterTestTypes();
  ::DotMatrixTest::RegisterTestTypes();  // a second run adds nothing
  // Registration also hands the text pool's cleanup to the global memory holder manager.
  EXPECT_TRUE(VXGlobalMemoryHolderManager::Get().Contains(&VXDotMatrixTextPool::CleanupGlobalMemory));
  const std::int32_t count = VXTypeInitializer::Get().GetCount();
  RegisterDotMatrixTypes();
  // Registering again once the types are listed must not grow the initializer's count.
  EXPECT_EQ(VXTypeInitializer::Get().GetCount(), count);
  VXTypeInitializer::Get().InitializeTypes();  // as every engine does first
  for (const char* type : {"DMInterfaceBase", "DotmatrixMessageClip", "Font", "DotMatrix"}) {
    VXTargetDesc* desc = nullptr;
    std::int32_t size = 0;
    // FindType fills desc and size through its reference parameters and reports whether the script
    // name is known.
    EXPECT_TRUE(VXTarget::FindType(Jy::PureString(type), desc, size)) << type;
  }
}

// The display layer's whole registration order. Entries marked later
// belong to classes not built yet: they are skipped until they are.
struct RegistrationEntry {
  const char* name;
  // A null scriptType marks a pool cleanup entry and is shown as "pool of" plus the name.
  const char* scriptType;  // null: the cleanup of the class's pool
  // Entries with later set are left out of the expected list and of the type lookups.
  bool later = false;
};

TEST_F(DotMatrixArbitration, TheRegistrationFollowsTheLayersWholeOrder) {
  // Each VideoTimer, SimpleTimer, EndlessTimer, Msg and ScrolledMsg class is preceded by its pool
  // cleanup entry. VXFont is registered under the script name Font.
  const RegistrationEntry order[] = {
      {"Cast_DMI_AND_Data_Ref_VOID", "Cast_DMI_AND_Data_Ref_VOID"},
      {"DMInterfaceBase", "DMInterfaceBase"},
      {"DotmatrixMessageClip", "DotmatrixMessageClip"},
      {"VXDotMatrixTextPool", nullptr},
      {"VXFont", "Font"},
      {"MessageBase", "MessageBase"},
      {"DotmatrixAnimation", "DotmatrixAnimation"},
      {"ScrolledMessage", "ScrolledMessage"},
      {"Message", "Message"},
      {"Event", "Event"},
      {"TimerBase", "TimerBase"},
      {"VideoTimer", nullptr},
      {"VideoTimer", "VideoTimer"},
      {"SimpleTimer", nullptr},
      {"SimpleTimer", "SimpleTimer"},
      {"EndlessTimer", nullptr},
      {"EndlessTimer", "EndlessTimer"},
      {"MsgBase", "MsgBase"},
      {"Msg", nullptr},
      {"Msg", "Msg"},
      {"ScrolledMsg", nullptr},
      {"ScrolledMsg", "ScrolledMsg"},
      {"DMInterface", "DMInterface"},
      {"ReplicatorDMI_AND_Data_Ref", "ReplicatorDMI_AND_Data_Ref"},
      {"CaseDMI_AND_Data_Ref", "CaseDMI_AND_Data_Ref"},
      {"StateDiverterDMI_AND_Data_Ref", "StateDiverterDMI_AND_Data_Ref"},
      {"GameModeSwitchDMI_AND_Data_Ref", "GameModeSwitchDMI_AND_Data_Ref"},
      {"CircularRandomSwitchDMI_AND_DataRef", "CircularRandomSwitchDMI_AND_DataRef"},
      {"ReportBoxDMI_AND_Data_Ref", "ReportBoxDMI_AND_Data_Ref"},
      {"ReporterDMI_AND_Data_Ref", "ReporterDMI_AND_Data_Ref"},
      {"StateSwitchDMI_AND_Data_Ref", "StateSwitchDMI_AND_Data_Ref"},
      {"StateCaseDMI_AND_Data_Ref", "StateCaseDMI_AND_Data_Ref"},
      {"DotMatrixClearer", "DotMatrixClearer"},
      {"DotMatrix", "DotMatrix"},
      {"ScoreingForwarder", "ScoreingForwarder"},
      {"EventEmiter", "EventEmiter"},
      {"EventEmiterInterface", "EventEmiterInterface"},
      {"EventEmiterNG", "EventEmiterNG"},
      {"DMING_Interface", "DMING_Interface"},
      {"DMING", "DMING"},
      {"ReplicatorDMING_Interface", "ReplicatorDMING_Interface"},
      {"CaseDMING", "CaseDMING"},
      {"StateCaseDMING", "StateCaseDMING"},
      {"StateDiverterDMING", "StateDiverterDMING"},
      {"GameModeSwitchDMING", "GameModeSwitchDMING"},
      {"InitialsConsole", "InitialsConsole"},
      {"DMING_Text", "DMING_Text"},
      {"DMING_Animation", "DMING_Animation"},
      {"DotmatrixAnimationManualController", "DotmatrixAnimationManualController"},
  };
  std::vector<std::string> expected;
  for (const RegistrationEntry& entry : order) {
    if (!entry.later)
      expected.push_back(std::string(entry.scriptType != nullptr ? "" : "pool of ") + entry.name);
  }
  std::vector<std::string> registered;
  // Each registration has a name, a type function or null, and a cleanup; entries with a type must
  // carry no cleanup.
  for (const DotMatrixRegistration& entry : DotMatrixRegistrations()) {
    registered.push_back(std::string(entry.type != nullptr ? "" : "pool of ") + entry.name);
    if (entry.type != nullptr) {
      // Each entry is the class it names: its script type.
      for (const RegistrationEntry& known : order) {
        // Matches by name, skipping pool rows (null scriptType) that share a class's name, so each
        // typed entry is checked against its own script name.
        if (known.scriptType != nullptr && std::string(known.name) == entry.name) {
          EXPECT_EQ(StockText(entry.type()->typeName), known.scriptType) << entry.name;
        }
      }
      EXPECT_EQ(entry.cleanup, nullptr) << entry.name;
    }
  }
  // Comparing whole vectors checks count and order, not just membership.
  EXPECT_EQ(registered, expected);

  // Registering lists them in that order, the buttons from their own file
  // after them, and every type is known by its script name.
  RegisterDotMatrixTypes();
  VXTypeInitializer::Get().InitializeTypes();
  for (const RegistrationEntry& entry : order) {
    // Pool entries have no script type to look up.
    if (entry.later || entry.scriptType == nullptr) continue;
    VXTargetDesc* desc = nullptr;
    std::int32_t size = 0;
    EXPECT_TRUE(VXTarget::FindType(Jy::PureString(entry.scriptType), desc, size)) << entry.scriptType;
  }
  VXTargetDesc* buttons = nullptr;
  std::int32_t size = 0;
  // The buttons type is registered by the same call but is absent from the ordered list.
  EXPECT_TRUE(VXTarget::FindType(Jy::PureString("DotMatrixButtons"), buttons, size));
}

TEST_F(DotMatrixArbitration, TheSetPrioritySlotTakesTheLow32Bits) {
  Table t(Skeleton({{"a", "TestDMI"}, {"b", "TestDMI"}}, {"a.Priority = 3", "b.Priority = 2"}));
  t.Start();
  TestDMI* a = t.Find("a");
  a->On();
  t.Find("b")->On();
  const std::int32_t slot = a->FindSlot(VXStr::Ref("setPriority"));
  ASSERT_GE(slot, 0);
  const std::pair<std::int64_t, std::int32_t> cases[] = {
      {4294967297LL, 1}, {-1, -1}, {0x7FFFFFFFLL + 1, INT32_MIN}, {12, 12}};
  for (const auto& [value, priority] : cases) {
    // The setter is passed a pointer to the 64-bit value and is expected to take its low 32 bits.
    a->GetSlot(static_cast<std::uint32_t>(slot)).setter.Call(a, &value);
    EXPECT_EQ(a->Priority, priority) << value;
  }
  // The last value, 12, puts a back above b (2), while INT32_MIN had sorted it below b. So the
  // final order shows the slot re-sorts on each call.
  EXPECT_EQ(t.List(), "a,b") << "the slot re-sorts a running interface";
}

TEST_F(DotMatrixArbitration, TheTableLinksEveryInterfaceAndInterfacesFindTheLayer) {
  Table t(Skeleton({{"a", "TestDMI"}, {"base", "DMInterfaceBase"}, {"b", "TestDMI"}}, {}));
  // The table's own accessor and the layer's static Find must agree.
  EXPECT_EQ(t.table->GetDotMatrix(), DotMatrix::Find(t.table.get()));
  // Before Start no interface is linked to the layer.
  EXPECT_EQ(t.Find("a")->GetDotMatrix(), nullptr);
  t.Start();
  for (const char* name : {"a", "b"}) {
    // Start links each interface exactly once.
    EXPECT_EQ(t.Find(name)->links, 1) << name;
    EXPECT_EQ(t.Find(name)->GetDotMatrix(), &t.Layer()) << name;
    EXPECT_EQ(t.Find(name)->GetPostLoadOrder(), DMInterfaceBase::kPostLoadOrder);
  }
  // The base type is created and runs, but paints nothing and claims nothing.
  DMInterfaceBase* base = t.Find<DMInterfaceBase>("base");
  base->Priority = 100;
  base->On();
  t.table->ProcessCoreVX(0.1f);
  EXPECT_EQ(t.Layer().GetVisible(), nullptr);
  EXPECT_EQ(t.List(), "base");
}

TEST_F(DotMatrixArbitration, PortsHaveTheirDefaultsAndOnlyPriorityAndRunAreSaved) {
  Table t(Skeleton({{"a", "DMInterfaceBase"}}, {}));
  DMInterfaceBase* a = t.Find<DMInterfaceBase>("a");
  EXPECT_EQ(a->Priority, 0);
  EXPECT_FALSE(a->Run);
  EXPECT_EQ(a->Owner, nullptr);
  EXPECT_EQ(a->priorityDelta, 0);
  EXPECT_FALSE(a->userClearAllowed);
  EXPECT_TRUE(a->stopProcess);
  EXPECT_FALSE(a->delayedPaint);
  std::vector<std::string> saved;
  const VXTargetDesc* desc = a->GetDesc();
  // Keeps only properties flagged kSaved, in declaration order.
  for (const VXPropertyDesc& property : desc->properties) {
    if (property.flags & VXPropertyDesc::kSaved)
      saved.emplace_back(property.name.data, static_cast<std::size_t>(property.name.length));
  }
  EXPECT_EQ(Joined(saved), "Priority,Run");
  // The description inherits from StateHolder.
  EXPECT_TRUE(VXTarget::IsInstanceOf(desc, VXStr::Ref("StateHolder")));
}

TEST_F(DotMatrixArbitration, ALoadedStateRestoresListMembershipFromRunAndRepaints) {
  const std::string skeleton = Skeleton({{"a", "TestDMI"}, {"b", "TestDMI"}, {"c", "TestDMI"}},
                                        {"a.Priority = 10", "b.Priority = 20", "c.Priority = 30"});
  Table t(skeleton);
  t.Start();
  t.Find("a")->On();
  t.Find("b")->On();
  // b drops to 5, below a (10), so the list becomes a,b before the snapshot.
  t.Find("b")->SetPriority(5);
  t.table->ProcessCoreVX(0.1f);
  ASSERT_EQ(t.List(), "a,b");
  // The snapshot holds a and b running and c not running, with b at priority 5.
  const std::vector<std::uint8_t> state = t.Save();

  // Into the same table after things changed: c leaves, b returns.
  t.Find("c")->On();
  t.Find("b")->Run = false;
  // Clearing Run and removing b from the list both change the live state, so the load must restore
  // the field and the list membership.
  t.Layer().Remove(t.Find("b"));
  ASSERT_EQ(t.List(), "c,a");
  TestDMI::sLog.clear();
  // The load rebuilds the list from the saved Run and Priority values: c, switched on after the
  // snapshot, leaves, and b returns at 5.
  ASSERT_TRUE(t.Load(state));
  EXPECT_EQ(t.List(), "a,b");
  EXPECT_EQ(t.Find("b")->Priority, 5);
  // a (10) claims with the default stopProcess, so the single repaint after the load shows only a.
  EXPECT_EQ(Paints(), "a") << "the table repaints once after a load";

  // Into a fresh table.
  Table fresh(skeleton);
  fresh.Start();
  // A table that never switched anything on reaches the same list from the same bytes.
  ASSERT_TRUE(fresh.Load(state));
  EXPECT_EQ(fresh.List(), "a,b");
  fresh.table->ProcessCoreVX(0.1f);
  EXPECT_EQ(fresh.Layer().GetVisible(), fresh.Find("a"));
}

}  // namespace
