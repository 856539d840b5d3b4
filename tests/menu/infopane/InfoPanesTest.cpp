// The panes: dial-driven activation, the movie-moved panes' Activated at
// rest, headers written into the layer's, and the description pane's texts
// from the table list.
#include <gtest/gtest.h>

#include <string>

#include "content/PreviewTableInfo.h"
#include "gui/components/Labels.h"
#include "gui/input/GUIButtonEvent.h"
#include "tests/menu/infopane/InfoPaneFixture.h"

namespace InfoPaneTest {
namespace {

class InfoPanesTest : public Fixture {
 protected:
  // Waits up to 600 frames, or 20 seconds, for the given layer to be idle.
  bool Rests(cInfoPaneLayer* layer) {
    return Until([&] { return layer->GetState() == cInfoPaneLayer::kIdle; });
  }
  static std::string Header(cInfoPaneLayer* layer) {
    auto* header = static_cast<cDynamicTextComponent*>(
        layer->GetComponentGroup().GetComponent(cInfoPaneLayer::kHeaderId));
    return header != nullptr ? Narrow(header->GetText()) : std::string("<none>");
  }
  static std::string PanelName(cInfoPaneLayer* layer) {
    auto* name = static_cast<cDynamicTextComponent*>(
        layer->GetComponentGroup().GetComponent(cInfoPaneLayer::kPanelNameId));
    return name != nullptr ? Narrow(name->GetText()) : std::string("<none>");
  }
  // Uses code 29, which turns the layer forward.
  static GUI::sButtonEventData Next() {
    GUI::sButtonEventData event;
    event.button = 29;
    return event;
  }
};

// The pane being left is still activating while the dial moves, and so is the pane coming in. Only
// once the dial rests does the new pane become active and the old one finish.
TEST_F(InfoPanesTest, ADialDrivenPaneStaysActivatingUntilTheDialRests) {
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* probe = Layer("InfoPaneProbe");
  ASSERT_TRUE(Show(probe));
  GUI::cGUIScreen* first = probe->GetPanes()[0];
  EXPECT_EQ(first->GetState(), GUI::cGUIScreen::kActive);
  EXPECT_EQ(Probe(probe, 0)->GetActivationState(), cInfoPane::kSettled);
  GUI::sButtonEventData next = Next();
  probe->OnButtonEvent(next);
  // The press alone switches the focused pane to dial-driven, before any frame runs.
  EXPECT_EQ(Probe(probe, 0)->GetActivationState(), cInfoPane::kDialDriven);
  Frames(2);
  ASSERT_EQ(probe->GetState(), cInfoPaneLayer::kScrolling);
  EXPECT_EQ(first->GetState(), GUI::cGUIScreen::kActivation) << "dial-driven: still activating";
  ASSERT_TRUE(Until([&] { return probe->GetFocusedPane() == probe->GetPanes()[1]; }));
  EXPECT_EQ(probe->GetPanes()[1]->GetState(), GUI::cGUIScreen::kActivation);
  ASSERT_TRUE(Rests(probe));
  ASSERT_TRUE(Until([&] { return probe->GetPanes()[1]->GetState() == GUI::cGUIScreen::kActive; }, 60));
  EXPECT_FALSE(first->IsActive()) << "the pane turned away from is finished";
  EXPECT_EQ(probe->GetActivePanes().count, 0);
}

// Here the pane is moved by the movie rather than by the dial, so Activated is counted. The count
// is sampled once the pane is focused and compared after the rest.
TEST_F(InfoPanesTest, AMovieMovedPaneIsActivatedWhenTheDialRests) {
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* jya = Layer("InfoPaneJYA");
  ASSERT_TRUE(Show(jya));
  cProbeInfoPane* second = Probe(jya, 1);
  GUI::sButtonEventData next = Next();
  jya->OnButtonEvent(next);
  ASSERT_TRUE(Until([&] { return jya->GetFocusedPane() == jya->GetPanes()[1]; }));
  const std::int32_t before = second->activated;
  ASSERT_TRUE(Rests(jya));
  EXPECT_EQ(second->GetActivationState(), cInfoPane::kSettled);
  EXPECT_GT(second->activated, before) << "Activated at once when the dial rests";
}

TEST_F(InfoPanesTest, APaneWithoutItsOwnHeaderWritesTheLayersWhenFocused) {
  Load("info_pane_test_layers.cfg");
  cInfoPaneLayer* probe = Layer("InfoPaneProbe");
  // The headers are set before the show, so the first focused pane already writes its header into
  // the layer's.
  for (std::int32_t i = 0; i < 3; ++i) Probe(probe, i)->header = Wide("Pane " + std::to_string(i));
  ASSERT_TRUE(Show(probe));
  EXPECT_TRUE(Until([&] { return Header(probe) == "Pane 0"; }, 60)) << Header(probe);
  GUI::sButtonEventData next = Next();
  probe->OnButtonEvent(next);
  ASSERT_TRUE(Rests(probe));
  EXPECT_TRUE(Until([&] { return Header(probe) == "Pane 1"; }, 60)) << Header(probe);
}

// Uses the package's own layers file. The cast below expects the first focused pane of InfoPane to
// be the description pane.
TEST_F(InfoPanesTest, TheDescriptionPaneShowsTheTablesNameAndTextAndTheProgramsPanels) {
  Load("layers.cfg");
  cInfoPaneLayer* panes = Layer("InfoPane");
  ASSERT_NE(panes, nullptr);
  ASSERT_EQ(panes->GetPanes().count, 8);
  ASSERT_NE(Layer("GroupInfoPane"), nullptr);
  ASSERT_TRUE(Show(panes));
  auto* description = static_cast<cDescriptionPane*>(panes->GetFocusedHandler());
  EXPECT_EQ(Narrow(description->GetHeaderText()), "First table");
  EXPECT_TRUE(Until([&] { return Header(panes) == "First table"; }, 60)) << Header(panes);
  // The panel name comes from the string table entry INFOPANEL_DESCRIPTION, which the fixture
  // fills with "Description".
  EXPECT_TRUE(Until([&] { return PanelName(panes) == "Description"; }, 60)) << PanelName(panes);
  auto* text = static_cast<cDynamicTextComponent*>(
      panes->GetFocusedPane()->GetComponentGroup().GetComponent(cDescriptionPane::kDescriptionId));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(Until([&] { return Narrow(text->GetText()) == "About the first"; }, 60));
  gActiveTableID = 2;
  Frames(1);
  EXPECT_EQ(Narrow(description->GetHeaderText()), "Second table");
  EXPECT_TRUE(Until([&] { return Header(panes) == "Second table"; }, 60))
      << "shown: the header follows at once";
  // Without a record, the pane keeps both the texts and the context id of table 2.
  gActiveTableID = 77;  // no record: index -1
  Frames(1);
  EXPECT_EQ(Narrow(description->GetHeaderText()), "Second table") << "the last table's texts stay";
  EXPECT_EQ(description->GetTableContextId(), 2);
}

TEST_F(InfoPanesTest, AGroupedTableThatCannotStartShowsItsPackagesTexts) {
  auto* preview = new cPreviewTableInfo;
  previews.push_back(preview);
  preview->packageKey = Jy::String("PKG_NAME");
  preview->packageDesc = Jy::String("PKG_DESC");
  // State 3 with group 5 and a preview that names a package: the header comes from the string
  // table entry PKG_NAME. Table 4 has the same state but no group, so it keeps its own name.
  cTableInfoBase& locked = AddTable(3, "Locked table", "Its own text", 3, 5);
  locked.preview = preview;
  AddTable(4, "Loose table", "Loose text", 3, -1);
  // The records are added before the layers load, so the pane finds them at its first frame.
  Load("layers.cfg");
  cInfoPaneLayer* panes = Layer("InfoPane");
  ASSERT_TRUE(Show(panes));
  auto* description = static_cast<cDescriptionPane*>(panes->GetFocusedHandler());
  const struct {
    std::int32_t table;
    const char* header;
  } cases[] = {{3, "Pack name"}, {4, "Loose table"}, {1, "First table"}};
  for (const auto& c : cases) {
    gActiveTableID = c.table;
    Frames(1);
    EXPECT_EQ(Narrow(description->GetHeaderText()), c.header) << c.table;
  }
  gActiveTableID = 3;
  Frames(1);
  auto* text = static_cast<cDynamicTextComponent*>(
      panes->GetFocusedPane()->GetComponentGroup().GetComponent(cDescriptionPane::kDescriptionId));
  // The text follows the package too, through PKG_DESC.
  EXPECT_TRUE(Until([&] { return Narrow(text->GetText()) == "Pack text"; }, 60)) << Narrow(text->GetText());
}

// CutLength returns how many units to keep under a limit. A surrogate pair is never split, so 63
// letters followed by a pair that would end at unit 65 cut to 63.
TEST_F(InfoPanesTest, LongNamesAreCutToSixtyFourUnitsOnACharacterBoundary) {
  const std::uint16_t a = 'a';
  const std::uint16_t high = 0xD83D;
  const std::uint16_t low = 0xDE00;
  std::vector<std::uint16_t> plain(70, a);
  EXPECT_EQ(cDescriptionPane::CutLength(Jy::PureUcs2(plain.data(), 70), 64), 64);
  EXPECT_EQ(cDescriptionPane::CutLength(Jy::PureUcs2(plain.data(), 64), 64), 64);
  std::vector<std::uint16_t> pair(63, a);
  pair.push_back(high);
  pair.push_back(low);
  EXPECT_EQ(cDescriptionPane::CutLength(Jy::PureUcs2(pair.data(), 65), 64), 63) << "the pair is not split";
  std::vector<std::uint16_t> whole(62, a);
  whole.push_back(high);
  whole.push_back(low);
  whole.push_back(a);
  // Here the pair ends exactly at unit 64, so the cut falls after it and keeps 64.
  EXPECT_EQ(cDescriptionPane::CutLength(Jy::PureUcs2(whole.data(), 65), 64), 64);

  // An 80-unit name on the active table, set before Load, must come out as a header of exactly 64
  // units.
  AddTable(5, std::string(80, 'x').c_str(), "Long", 6, -1);
  gActiveTableID = 5;
  Load("layers.cfg");
  cInfoPaneLayer* panes = Layer("InfoPane");
  ASSERT_TRUE(Show(panes));
  EXPECT_EQ(panes->GetFocusedHandler()->GetHeaderText().length, 64);
}

}  // namespace
}  // namespace InfoPaneTest
