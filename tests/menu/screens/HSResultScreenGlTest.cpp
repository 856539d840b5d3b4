// The hot-seat result screen in the game's pause menu ("pause_menu.cfg") on
// the generated GUI packages: the host's list sorted by score with ties in
// the host's order, the rank icons, the slots by orientation code, the rows'
// staggered entry and reversed exit, the players' colours, Restart and Home.
#include "menu/screens/HSResultScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Model.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/HSPlayerResultComponent.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/menu/screens/FakeTableGame.h"
#include "tests/support/FatalCatcher.h"

namespace {

// One 60 Hz frame, the step Frames gives the host.
constexpr float kFrame = 1.0f / 60.0f;

// Narrows each UCS-2 unit to one char; the texts checked here are ASCII.
std::string Utf8Of(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

using Result = PlayTableScreen::HotseatResult;

class HSResultScreenGl : public MenuTest::PackageGlFixture {
 protected:
  HSResultScreenGl() : MenuTest::PackageGlFixture(16) {}

  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    // Stops when the base fixture could not set up, since nothing below can run without it.
    if (HasFatalFailure()) return;
    savedTable = StringTable::sInstance;
    Jy::Ucs2 text;
    text.set("P%n", 3);
    // Row names come out as P plus the player number, e.g. P2.
    strings.addData("HOT_SEAT_PLAYER", text);
    strings.sort();
    StringTable::sInstance = &strings;
    // Orientation 1 is each test's default; tests needing another set it before End.
    holder->orientation = 1;
    // The host takes the GUI scene of the parameter holder when it is made.
    hostPtr = std::make_unique<cGUIPauseMenuObject>();
    hostPtr->CreateFrom(Jy::PureString("pause_menu.cfg"));
    hostPtr->addTo(holder->loads);
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    hostPtr->upload();
    hostPtr->postInitialize();
    // The fake game answers this real pause menu, so the screen's calls reach the host and its
    // actions land in game.calls.
    game.host = hostPtr.get();
    cMenuTableGame::Install(&game);
    GUI::cGUIScreen* found =
        hostPtr->GetMainScreenLayer() != nullptr
            ? hostPtr->GetMainScreenLayer()->GetScreenByName(Jy::PureString("HSResultScreen"))
            : nullptr;
    // The result screen is looked up by name on the host's main layer, and its rows by component
    // index from kFirstRow.
    screen = found != nullptr ? dynamic_cast<cHSResultScreen*>(found->GetHandler()) : nullptr;
    ASSERT_NE(screen, nullptr);
    for (std::int32_t i = 0; i < cHSResultScreen::kMaxPlayers; ++i) {
      rows[i] = dynamic_cast<cHSPlayerResultComponent*>(
          screen->GetComponentGroup()->GetComponent(cHSResultScreen::kFirstRow + i));
      ASSERT_NE(rows[i], nullptr);
    }
  }
  void TearDown() override {
    // The game goes before the host it points to; boxes and processes are cleared before the
    // string table is restored.
    cMenuTableGame::Install(nullptr);
    if (hostPtr) {
      hostPtr->removeFrom();
      hostPtr->destroy();
      hostPtr.reset();
    }
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    MenuTest::SettleProcesses();
    StringTable::sInstance = savedTable;
    MenuTest::PackageGlFixture::TearDown();
  }

  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Each frame updates processes, then processes and prerenders the host.
      PlatformLib::gProcessManager.Update();
      hostPtr->process(kFrame);
      hostPtr->prerender();
    }
  }
  // The table's end with the players' scores in the host's order (highest
  // player number first), as PlayTable hands them over.
  void End(const std::vector<std::uint64_t>& scoresByPlayer) {
    // Walks from the last score back, so {100, 300, 200} hands over (3, 200), (2, 300), (1, 100):
    // the highest player number first.
    std::vector<Result> results;
    for (std::size_t i = scoresByPlayer.size(); i > 0; --i)
      results.push_back({static_cast<std::int32_t>(i), scoresByPlayer[i - 1]});
    hostPtr->showHotseatResults(results.data(), static_cast<std::int32_t>(results.size()));
    // Three frames let the screen open and its rows fill in.
    Frames(3);
  }
  cHSPlayerResultComponent* Row(std::int32_t rank) const { return rows[rank]; }
  static std::string Text(const cGUIJYMovieNodeOwner& owner) {
    const cRenderableTextObject* text = owner.AsText();
    return text != nullptr ? Utf8Of(text->GetLastText()) : "<no text>";
  }
  // Each active row as "name score rank".
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < cHSResultScreen::kMaxPlayers; ++i) {
      const cHSPlayerResultComponent* row = Row(i);
      // Inactive rows are skipped, so the list has as many entries as players.
      if (row == nullptr || !row->HasFlags(GUI::cGUIComponent::kFlagActive)) continue;
      std::string rank = "none";
      // The rank is named by matching the row's texture address against the screen's three rank
      // textures; any other is none.
      for (std::int32_t r = 0; r < 3; ++r)
        if (row->GetRankTexture() == &screen->GetRankTexture(r)) rank = cHSResultScreen::kRankTextures[r];
      out.push_back(Text(row->GetName()) + " " + Text(row->GetScore()) + " " + rank);
    }
    return out;
  }
  std::string Current() const {
    const cLOMScreenLayer* layer = hostPtr->GetMainScreenLayer();
    // "-" when there is no layer or no current screen.
    if (layer == nullptr || layer->mCurrent == nullptr) return "-";
    const Jy::PureString name = layer->mCurrent->GetName();
    return std::string(name.data, static_cast<std::size_t>(name.length));
  }

  StringTable strings;
  StringTable* savedTable = nullptr;
  std::unique_ptr<cGUIPauseMenuObject> hostPtr;
  MenuTest::FakeTableGame game;
  cHSResultScreen* screen = nullptr;
  cHSPlayerResultComponent* rows[cHSResultScreen::kMaxPlayers] = {};
};

TEST_F(HSResultScreenGl, TheTablesEndOpensTheScreenWithRowsBestFirstAndTiesToTheHigherPlayer) {
  const struct {
    std::vector<std::uint64_t> scores;
    std::vector<std::string> rows;
  } cases[] = {
      {{100, 300, 200},
       {"P2 300 gui_rank_gold.jyt", "P3 200 gui_rank_silver.jyt", "P1 100 gui_rank_bronze.jyt"}},
      {{50, 50}, {"P2 50 gui_rank_gold.jyt", "P1 50 gui_rank_silver.jyt"}},
      {{7, 9, 7, 1234567},
       {"P4 1,234,567 gui_rank_gold.jyt", "P2 9 gui_rank_silver.jyt", "P3 7 gui_rank_bronze.jyt",
        "P1 7 none"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows.front());
    End(c.scores);
    EXPECT_EQ(Current(), "HSResultScreen");
    EXPECT_TRUE(hostPtr->IsPauseMenuActive());
    EXPECT_EQ(Rows(), c.rows);
    // Only the four-player case has a fourth row to check.
    if (c.scores.size() == 4) {
      EXPECT_FALSE(Row(3)->GetRankIcon().GetNode()->IsVisible()) << "no fourth icon";
    }
    hostPtr->OnDeactivatePauseMenu();
    // Sixty frames give the screen time to leave before the next case.
    Frames(60);
    EXPECT_EQ(screen->GetPlayerCount(), 0) << "the list goes with the screen";
  }
}

// Orientations 1 and 3 take the table, 0 and 2 the centred rule, by code.
TEST_F(HSResultScreenGl, RowsTakeTheirSlotsByTheNumericOrientationCode) {
  const struct {
    std::int32_t orientation;
    std::int32_t count;
    std::vector<std::int32_t> slots;
  } cases[] = {
      {1, 2, {3, 5}},    {3, 3, {1, 2, 6}},    {1, 4, {1, 2, 6, 7}}, {0, 2, {3, 5}},
      {2, 3, {2, 4, 6}}, {0, 4, {1, 3, 5, 7}}, {0, 1, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.orientation) + "/" + std::to_string(c.count));
    for (std::int32_t rank = 0; rank < c.count; ++rank) {
      std::int32_t slot = 0;
      float delay = 0.0f;
      ASSERT_TRUE(cHSResultScreen::Placement(c.orientation, c.count, rank, slot, delay));
      EXPECT_EQ(slot, c.slots[static_cast<std::size_t>(rank)]);
      // The in-delay grows by 0.05 per rank: 0.05, 0.10, 0.15.
      EXPECT_FLOAT_EQ(delay, 0.05f * static_cast<float>(rank + 1));
    }
  }
  std::int32_t slot = 0;
  float delay = 0.0f;
  EXPECT_FALSE(cHSResultScreen::Placement(1, 1, 0, slot, delay)) << "the table has no single row";
  EXPECT_FALSE(cHSResultScreen::Placement(0, 5, 0, slot, delay));

  // On the screen: each row hangs on its slot's space of the panel.
  for (const std::int32_t orientation : {1, 0}) {
    holder->orientation = orientation;
    End({10, 30, 20});
    const Jy::Fp::Model* panel = screen->GetPanel().AsModel();
    ASSERT_NE(panel, nullptr);
    // Indexed by orientation, which here is only 0 or 1.
    const std::int32_t slots[2][3] = {{2, 4, 6}, {1, 2, 6}};
    for (std::int32_t rank = 0; rank < 3; ++rank) {
      auto* node = cGUIJYModelNode::AsModelNode(Row(rank)->GetOwner().GetNode());
      ASSERT_NE(node, nullptr);
      // The slot's space name, e.g. dummy_pos02 for slot 2.
      const std::string name = "dummy_pos0" + std::to_string(slots[orientation][rank]);
      // The row's position dummy and the panel's named space are compared by address.
      EXPECT_EQ(static_cast<const Jy::Fp::Space*>(node->GetPositionDummy()),
                panel->findSpaceByName(Jy::PureString(name.c_str())))
          << orientation << " " << rank;
    }
    hostPtr->OnDeactivatePauseMenu();
    Frames(60);
  }
}

TEST_F(HSResultScreenGl, ALandscapeResultForOnePlayerIsAFatalStop) {
  holder->orientation = 3;
  const sHotSeatPlayer one[1] = {{1, 10}};
  // SetPlayers without End, so StartActivation itself meets the one-player landscape layout and
  // must stop fatally.
  screen->SetPlayers(one, 1);
  EXPECT_FATAL(screen->StartActivation());
}

TEST_F(HSResultScreenGl, RowsEnterOneAfterAnotherAndLeaveInReverse) {
  End({100, 300, 200});
  // Back to the start: the rows' clock from their activation.
  std::vector<int> entered(3, -1);
  for (std::int32_t rank = 0; rank < 3; ++rank) {
    EXPECT_FLOAT_EQ(Row(rank)->GetInDelay(), 0.05f * static_cast<float>(rank + 1));
    // Deactivated then Activate puts each row's clock back to the start of its in-delay.
    Row(rank)->Deactivated();
    Row(rank)->Activate();
  }
  GUI::cGUIComponentGroup* group = screen->GetComponentGroup();
  for (int frame = 0; frame < 40; ++frame) {
    group->Update(0.01f);
    for (std::int32_t rank = 0; rank < 3; ++rank)
      if (entered[rank] < 0 && Row(rank)->GetPhase() != cHSPlayerResultComponent::kWaiting)
        entered[rank] = frame;
  }
  // With 0.01 s updates the 0.05 s steps between delays are five updates each.
  EXPECT_EQ(entered[1] - entered[0], 5);
  EXPECT_EQ(entered[2] - entered[1], 5);
  EXPECT_GE(entered[0], 4);

  std::vector<int> left(3, -1);
  for (std::int32_t rank = 0; rank < 3; ++rank) {
    Row(rank)->Deactivate();
    // The delays reverse on leaving: rank 0 waits 0.10, rank 1 0.05, rank 2 none, so the last row
    // leaves first.
    EXPECT_NEAR(Row(rank)->GetDelay(), 0.15f - 0.05f * static_cast<float>(rank + 1), 1e-6f);
  }
  for (int frame = 0; frame < 40; ++frame) {
    group->Update(0.01f);
    for (std::int32_t rank = 0; rank < 3; ++rank)
      if (left[rank] < 0 && Row(rank)->GetPhase() != cHSPlayerResultComponent::kWaiting) left[rank] = frame;
  }
  EXPECT_LT(left[2], left[1]);
  EXPECT_LT(left[1], left[0]);
  EXPECT_EQ(left[0] - left[1], 5);
}

// A row runs its own node: updated as a component alone it plays its clip
// through, and in the program's frames (the screen's movie processed too)
// the clip takes its own length, not half of it.
TEST_F(HSResultScreenGl, ARowPlaysItsClipOnItsOwnClock) {
  End({100, 300});
  cHSPlayerResultComponent* row = Row(0);
  const cGameGUIJYAnim* anim = row->GetAnim().AsAnim();
  ASSERT_NE(anim, nullptr);
  const auto restart = [&] {
    row->Deactivated();
    row->Activate();
    ASSERT_EQ(row->GetPhase(), cHSPlayerResultComponent::kWaiting);
  };
  restart();
  const float length = anim->GetToTime() - anim->GetFromTime();
  ASSERT_GT(length, 0.1f);
  int updates = 0;
  // Up to 400 updates of 0.01 s; done should come after the in-delay plus the clip's length,
  // within 0.035 s.
  for (; updates < 400 && row->GetPhase() != cHSPlayerResultComponent::kDone; ++updates) row->Update(0.01f);
  EXPECT_EQ(row->GetPhase(), cHSPlayerResultComponent::kDone);
  EXPECT_NEAR(static_cast<float>(updates) * 0.01f, row->GetInDelay() + length, 0.035f);

  restart();
  int frames = 0;
  // In whole program frames the time must match the clip's own length, within 2.5 frames.
  for (; frames < 400 && row->GetPhase() != cHSPlayerResultComponent::kDone; ++frames) Frames(1);
  EXPECT_EQ(row->GetPhase(), cHSPlayerResultComponent::kDone);
  EXPECT_NEAR(static_cast<float>(frames) * kFrame, row->GetInDelay() + length, 2.5f * kFrame);
}

TEST_F(HSResultScreenGl, AColourOfZeroKeepsTheRowsOwnColour) {
  // Colour 0 leaves player 1's row in its material colour; 0xFF8000 gives player 2 red 1.0, green
  // 128/255 and blue 0.
  screen->mColor1 = 0;
  screen->mColor2 = 0xFF8000;
  End({5, 9});
  const auto colour = [](const cHSPlayerResultComponent* row) {
    Jy::EffectMaterial* material = row->GetMaterial().AsMaterial(0);
    if (material == nullptr) return std::vector<float>{};
    const std::int32_t index = material->findParameterIndexByName(Jy::PureString("color"));
    if (index < 0) return std::vector<float>{};
    float rgb[3];
    // The first three floats of the color parameter are taken as red, green and blue.
    std::memcpy(rgb, material->parameters[index].value, sizeof rgb);
    return std::vector<float>{rgb[0], rgb[1], rgb[2]};
  };
  // Rank 0 is player 2 (9), rank 1 player 1 (5).
  EXPECT_EQ(colour(Row(0)), (std::vector<float>{1.0f, 128.0f / 255.0f, 0.0f}));
  EXPECT_EQ(colour(Row(1)), (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

TEST_F(HSResultScreenGl, RestartAndHomeByTouchAndByButton) {
  End({1, 2});
  // A component event with first argument 0 on kRestart resets boosters and restarts the table.
  screen->OnComponentEvent(0, cHSResultScreen::kRestart);
  EXPECT_EQ(game.calls, (std::vector<std::string>{"resetboosters", "restart"}));
  game.calls.clear();
  GUI::sButtonEventData button;
  button.button = 0;
  EXPECT_TRUE(screen->OnButtonEvent(button));
  EXPECT_EQ(game.calls, (std::vector<std::string>{"resetboosters", "restart"}));
  // Button 0 restarts; other codes, or button 0 with kind kHeld, are not taken.
  button.button = 3;
  EXPECT_FALSE(screen->OnButtonEvent(button)) << "other buttons are not ours";
  button.button = 0;
  button.kind = GUI::sButtonEventData::kHeld;
  EXPECT_FALSE(screen->OnButtonEvent(button));
  game.calls.clear();
  // First argument 1 is focus, which triggers nothing.
  screen->OnComponentEvent(1, cHSResultScreen::kRestart);
  EXPECT_TRUE(game.calls.empty()) << "focus is no press";

  // The screen is opened again, so Home starts from the result screen.
  End({1, 2});
  button.kind = GUI::sButtonEventData::kPressed;
  button.button = 1;
  // Button 1 is Home: the loading screen becomes current with no call to the game.
  EXPECT_TRUE(screen->OnButtonEvent(button));
  EXPECT_EQ(Current(), "LoadingScreen");
  EXPECT_TRUE(game.calls.empty());
}

}  // namespace
