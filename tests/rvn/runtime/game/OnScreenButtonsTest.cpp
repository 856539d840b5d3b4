// On-screen buttons: the table's eight records, what reaches the HUD and
// when, the enumerations' texts and bytes, and the system event.

#include <string>
#include <vector>

#include "rvn/runtime/OnScreenButtons.h"
#include "tests/rvn/runtime/game/TableStateRig.h"
#include "vornix/VXInterface.h"

namespace {

using BallsTest::Log;
using TableStateTest::MakeTable;

// Exactly length bytes are copied, so no terminator is needed.
std::string Text(const Jy::String& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

// Every text lookup answers an empty string.
class Host : public VXInterface {
 public:
  VXUcs2 GetString(const Jy::PureString&, const Jy::PureString&, bool) override { return VXUcs2(); }
  VXUcs2 GetStringU16(const Jy::PureString&, const Jy::PureUcs2&, bool) override { return VXUcs2(); }
  VXUcs2 GetEngString(const Jy::PureString&, const Jy::PureString&) override { return VXUcs2(); }
  VXUcs2 GetEngStringU16(const Jy::PureString&, const Jy::PureUcs2&) override { return VXUcs2(); }
};

// The HUD: notes every button it is told of.
class RecordingHud : public OSBInterface {
 public:
  // The global interface is replaced with a fresh host, and the HUD registers itself with it so
  // the table's button updates reach it.
  RecordingHud() {
    VXInterface::DestroyInterface();
    VXInterface::CreateInterface<Host>();
    VXInterface::m_Instance->RegisterComponentInterface(this);
  }
  ~RecordingHud() override {
    // Unregistering comes before the interface is destroyed, since the interface holds the
    // registration.
    VXInterface::m_Instance->UnregisterComponentInterface(this);
    VXInterface::DestroyInterface();
  }
  // Each update is noted as component, visibility, enabled state, position and both textures, so a
  // test can match the whole state in one string.
  void SetOSBComponentState(VXTable*, std::int32_t component, const OSBState& state) override {
    shown.push_back(std::to_string(component) + (state.visible ? " shown" : " hidden") +
                    (state.enabled ? " enabled" : " disabled") + " at " + std::to_string(state.position) +
                    " " + Text(state.texture) + "/" + Text(state.disabledTexture));
  }
  // Swapping the list out leaves each check with only the updates since the previous Take.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(shown);
    return taken;
  }
  std::vector<std::string> shown;
};

TEST(OnScreenButtons, AStateSetBeforeInitialisationShowsNothingAfterItShowsAtOnce) {
  RecordingHud hud;
  BallsTest::Table t =
      MakeTable({{"launch", "OnScreenButtons"}},
                {"launch.State = True", "launch.Position = \"Right\"", "launch.Texture = \"plunger\""});
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* launch = t.Get<OnScreenButtons>("launch");
  // The parse stored the value; the reset at the end of initialisation
  // hides the button with the object's own values.
  EXPECT_EQ(hud.Take(), std::vector<std::string>{"2 hidden enabled at 2 plunger/"});
  StockTest::Call(launch, "On");
  EXPECT_EQ(hud.Take(), std::vector<std::string>{"2 shown enabled at 2 plunger/"});
  EXPECT_TRUE(t.table->GetOSBState(kOSBLaunch).visible);
}

// Both objects take component 0 ("Left"), so each call from either of them sends the one record's
// full state.
TEST(OnScreenButtons, TwoObjectsOfOneTypeShareTheTablesRecord) {
  RecordingHud hud;
  BallsTest::Table t =
      MakeTable({{"a", "OnScreenButtons"}, {"b", "OnScreenButtons"}, {"state", "Rec"}},
                {"a.Type = \"Left\"", "b.Type = \"Left\"", "b.connect(\"State\", state, \"b\")"});
  ASSERT_TRUE(t.Ok()) << t.error;
  hud.Take();
  StockTest::Call(t.Get<OnScreenButtons>("a"), "On");
  // The texture set by b keeps the disabled state b set just before, because both calls change the
  // same record.
  StockTest::Call(t.Get<OnScreenButtons>("b"), "SetEnabled", false);
  StockTest::Call(t.Get<OnScreenButtons>("b"), "SetTexture", VXStr::Ref("flip"));
  EXPECT_EQ(hud.Take(), (std::vector<std::string>{"0 shown enabled at 0 /", "0 shown disabled at 0 /",
                                                  "0 shown disabled at 0 flip/"}));
  // "Get" answers the table's record, which b's own State does not hold.
  Log().clear();
  StockTest::Call(t.Get<OnScreenButtons>("b"), "Get");
  // The record is hidden directly on the table, and b's next Get reports the change through its
  // State output.
  t.table->SetOSBState(kOSBLeft, false, true, 0, {}, {});
  StockTest::Call(t.Get<OnScreenButtons>("b"), "Get");
  EXPECT_EQ(Log(), (std::vector<std::string>{"state true", "state false"}));
}

TEST(OnScreenButtons, ATypeOrPositionOutsideItsListIsRefused) {
  BallsTest::Table t = MakeTable(
      {{"b", "OnScreenButtons"}},
      {"b.Type = \"Back\"", "b.Type = \"launch\"", "b.Position = \"Top\"", "b.Position = \"Middle\""});
  ASSERT_TRUE(t.Ok()) << t.error;
  EXPECT_EQ(t.Get<OnScreenButtons>("b")->Type, kOSBBack);
  EXPECT_EQ(t.Get<OnScreenButtons>("b")->Position, 3);
  // Indices 8 and -1 lie outside the eight records and are ignored, so no record turns visible.
  t.table->SetOSBState(8, true, true, 0, {}, {});
  t.table->SetOSBState(-1, true, true, 0, {}, {});
  for (std::int32_t i = 0; i < kOSBCount; ++i) EXPECT_FALSE(t.table->GetOSBState(i).visible) << i;
}

TEST(OnScreenButtons, TheEnumerationsTextsBytesAndOrder) {
  VXOSBPVP buttons;
  EXPECT_EQ(StockTest::Text(buttons.GetDefinition(0)),
            "StringListProvider([\"Left\", \"Right\", \"Launch\", \"Back\", \"Fullscreen Launch\", \"Wok "
            "PlotFill\", "
            "\"Wok HordeSwarm\", \"Special1\"])");
  // Parsing is case-sensitive, and a text outside the list gives INT32_MIN, which prints as
  // "None".
  EXPECT_EQ(buttons.ParseValue(nullptr, Jy::PureString("Launch")), 2);
  EXPECT_EQ(buttons.ParseValue(nullptr, Jy::PureString("launch")), INT32_MIN);
  EXPECT_EQ(StockTest::Text(buttons.ToStringValue(nullptr, INT32_MIN)), "None");
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(2));
  DataBufferIOHandler out(buffer);
  // Each value is saved as one byte, so the two-byte buffer holds both, and 8, which is past the
  // list, is stored as 255.
  buttons.SaveTyped(out, 7, 44);
  buttons.SaveTyped(out, 8, 44);
  EXPECT_EQ(buffer->GetData()[0], 7);
  EXPECT_EQ(buffer->GetData()[1], 255);
  VXOSBPosPVP positions;
  // These results fix how the position enumeration orders its values.
  EXPECT_EQ(positions.CompareValues(1, 4), 3);
  EXPECT_EQ(positions.CompareValues(6, 0), 1);
}

TEST(SysEvent, TheLaunchButtonEventsGoToTheHudPastTheTable) {
  RecordingHud hud;
  BallsTest::Table t = MakeTable({{"start", "SysEvent"}, {"stop", "SysEvent"}, {"other", "SysEvent"}},
                                 {"start.type = \"launchbutton_start\"", "stop.type = \"launchbutton_stop\"",
                                  "other.type = \"launchbutton\""});
  ASSERT_TRUE(t.Ok()) << t.error;
  hud.Take();
  // "launchbutton_start" shows the launch button and "launchbutton_stop" hides it, while plain
  // "launchbutton" sends nothing.
  for (const char* name : {"start", "other", "stop"}) StockTest::Call(t.Get<SysEvent>(name), "trigger");
  EXPECT_EQ(hud.Take(), (std::vector<std::string>{"2 shown enabled at 0 /", "2 hidden enabled at 0 /"}));
  // The events reach the HUD without touching the table's own record, which stays hidden.
  EXPECT_FALSE(t.table->GetOSBState(kOSBLaunch).visible);
}

}  // namespace
