// The operator's testers: what each lists, how its keys step and what it
// raises, and the pages they (and the menu, messages and questions) draw,
// against golden dumps in the 5 x 7 font.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dmd/DotMatrixMovie.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/lights/LampFx.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/lights/Lamps.h"
#include "tests/rvn/operatormenu/MenuGolden.h"
#include "tests/rvn/operatormenu/MenuTestSupport.h"

namespace {

using namespace MenuTest;

// A movie of n frames, frame i lighting column i of row 31.
std::vector<std::uint8_t> CountingMovie(std::int32_t n) {
  // Each frame is 32 rows of 128 columns, blank except column i of the last row, so the lit column
  // read back on row 31 is the frame number; n must not exceed 128.
  JyTool::DotMatrixMovieArt art;
  for (std::int32_t i = 0; i < n; ++i) {
    std::vector<std::string> rows(32, std::string(128, ' '));
    rows[31][static_cast<std::size_t>(i)] = '#';
    art.frames.push_back(DmdTest::picture(rows));
  }
  return JyTool::encodeMovie(art);
}

class Testers : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    RegisterLampTypes();
    UseFont5x7(files);
    // Eight frames of the counting movie, which the animation objects below load as count.dmv.
    files.put("t/dotmatrix/count.dmv", CountingMovie(8));
  }
  // The tester "t" as the third child of "top", the objects and lines
  // given, in the 5 x 7 font.
  void BuildTester(const char* type, std::vector<Object> objects, std::vector<std::string> lines) {
    // The menu's objects go first and the test's own follow; t is the third entry of top, after a
    // and b.
    objects.insert(objects.begin(), {{"top", "GUIMenu", ""},
                                     {"rep", "ReplicatorFocus", ""},
                                     {"a", "GUIEntry", ""},
                                     {"b", "GUIEntry", ""},
                                     {"t", type, ""}});
    // The menu's lines go first, so a test's lines come after them.
    lines.insert(lines.begin(),
                 {"f.font_file = \"font5x7.dmf\"", "om.connect(\"Childs\", top, \"parent\")",
                  "top.connect(\"Childs\", rep, \"input\")", "top.tag = \"3\"",
                  "rep.connect(\"Signal1\", a, \"parent\")", "rep.connect(\"Signal2\", b, \"parent\")",
                  "rep.connect(\"Signal3\", t, \"parent\")", "t.EntryName = \"Tester\""});
    Build(objects, lines);
    menu_->Activate();
    // Left wraps to the last entry, t, and Enter opens it.
    Frame(kLeft);
    Frame(kEnter);
    ASSERT_EQ(Current(), "t");
  }
  void ExpectGolden(const std::string& file) { MenuTest::ExpectGolden(Rows(), file); }
};

TEST_F(Testers, TheSoundTesterListsTheTestableSamplesAndAlwaysSoundsFailed) {
  // Five probes: roll is physical and hidden is skipped for testing, so the list is voice, bumper
  // and the menu's failed sound sf.
  BuildTester("GUISoundTester",
              {{"voice", "SoundProbe", "intro.voice"},
               {"bumper", "SoundProbe", "Bumper"},
               {"roll", "SoundProbe", "ball.roll"},
               {"hidden", "SoundProbe", "hidden.one"},
               {"sf", "SoundProbe", ""}},
              {"roll.physical = True", "hidden.skipTest = True", "om.snd_failed = sf"});
  auto* tester = Get<GUISoundTester>("t");
  ASSERT_EQ(tester->Len(), 3);  // the menu's own failed sound is a sample too
  EXPECT_EQ(tester->GetSample(0), Get<SoundProbe>("voice"));
  EXPECT_EQ(tester->GetSample(1), Get<SoundProbe>("bumper"));
  ExpectGolden("sound_tester_intro.txt");
  Frame(kRight);
  ExpectGolden("sound_tester_bumper.txt");
  Frame(kLeft);
  Frame(kLeft);
  // From bumper at 1, Left reaches 0 and the next Left wraps to 2.
  EXPECT_EQ(tester->GetSelected(), 2);
  Frame(kEnter);
  // Left, right, left, left and enter: each answered false.
  EXPECT_EQ(Get<SoundProbe>("sf")->plays, 4);
  Frame(kBack);
  EXPECT_EQ(Current(), "top");
}

TEST_F(Testers, ATesterWithNothingToTestShowsItsTitleAndNumberAndIgnoresKeys) {
  struct Case {
    const char* type;
    std::vector<Object> objects;
  };
  // Each case leaves its tester nothing to list: a physical sample only, no animations, a lamp
  // that is no flasher, or no lamps.
  const Case cases[] = {{"GUISoundTester", {{"roll", "SoundProbe", ""}}},
                        {"GUIDotmatrixAnimTester", {}},
                        {"GUIFlasherTester", {{"lamp", "Light", ""}}},
                        {"GUILightTester", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BuildTester(c.type, c.objects, {"roll.physical = True"});
    auto* tester = static_cast<GUIParent*>(Get<GUIElement>("t"));
    // Every key on an empty tester answers false.
    EXPECT_FALSE(tester->Enter());
    EXPECT_FALSE(tester->Left());
    EXPECT_FALSE(tester->Right());
    Frame();
    EXPECT_EQ(Current(), "t");
    std::vector<std::string> rows = Rows();
    // Title on row 0 (the animation tester's page has none), the item
    // number "302" on row 12, nothing below.
    EXPECT_EQ(LitColumns(0, 8).first >= 0, std::string(c.type) != "GUIDotmatrixAnimTester");
    EXPECT_EQ(LitColumns(12, 8).first, 0);
    EXPECT_EQ(LitColumns(20, 12).first, -1);
    // The table is dropped so the next case builds a fresh one.
    t_.reset();
  }
}

TEST_F(Testers, AnimationNamesAndTheirOrder) {
  struct Case {
    const char* name;
    const char* shown;
  };
  // The cases show the first dot part never counts and a trailing Animation part is passed over;
  // the next part back gives the name, and a lone or blank part gives an empty one.
  const Case cases[] = {{"Intro.Animation", ""},
                        {"Intro.Multiball.Animation", "Multiball"},
                        {"Intro.Jackpot", "Jackpot"},
                        {"Animation", ""},
                        {"a.b.c", "c"},
                        {".Animation", ""},
                        {"plain", ""},
                        {"x.Animation.y", "y"}};
  for (const Case& c : cases) {
    EXPECT_EQ(GUIDotmatrixAnimTester::GetAnimName(Jy::PureString(c.name)), c.shown) << c.name;
  }
  BuildTester("GUIDotmatrixAnimTester",
              {{"m", "DotmatrixAnimation", "Intro.Multiball.Animation"},
               {"i", "DotmatrixAnimation", "Intro.Animation"},
               {"j", "DotmatrixAnimation", "Intro.Jackpot"},
               {"j2", "DotmatrixAnimation", "Other.Jackpot"}},
              {"m.filename = \"count.dmv\"", "i.filename = \"count.dmv\"", "j.filename = \"count.dmv\"",
               "j2.filename = \"count.dmv\""});
  auto* tester = Get<GUIDotmatrixAnimTester>("t");
  ASSERT_EQ(tester->Len(), 4);
  // By display name; an equal name goes before those already listed.
  EXPECT_EQ(tester->GetAnimation(0), Get<DotmatrixAnimation>("i"));
  EXPECT_EQ(tester->GetAnimation(1), Get<DotmatrixAnimation>("j2"));
  EXPECT_EQ(tester->GetAnimation(2), Get<DotmatrixAnimation>("j"));
  EXPECT_EQ(tester->GetAnimation(3), Get<DotmatrixAnimation>("m"));
}

TEST_F(Testers, TheAnimationTesterPlaysOverItsPageAndStartsTheSoundOnItsFrameOnce) {
  // Eight frames at 15 frames a second, with the sound due at frame index 5.
  BuildTester(
      "GUIDotmatrixAnimTester",
      {{"anim", "DotmatrixAnimation", "Intro.Jackpot.Animation"}, {"snd", "SoundProbe", "jackpot.voice"}},
      {"anim.filename = \"count.dmv\"", "anim.fps = 15.0", "anim.sound = snd", "anim.sound_delay_idx = 5",
       "anim.top = True"});
  auto* tester = Get<GUIDotmatrixAnimTester>("t");
  auto* sound = Get<SoundProbe>("snd");
  ExpectGolden("anim_tester.txt");
  Frame(kEnter);
  EXPECT_TRUE(tester->IsPlaying());
  // The device steps the movie; the menu draws the frame on show over the
  // page ("top").
  std::int32_t soundFrame = -1;
  // Each step advances the device by a sixtieth of a second, so eight frames at 15 a second take
  // about 32 steps, within the 40 allowed.
  for (std::int32_t i = 0; i < 40 && tester->IsPlaying(); ++i) {
    t_->device.process(1.0f / 60.0f);
    Frame();
    // The lit column on row 31 is the frame on show; the first frame seen after the sound has
    // played is the one recorded.
    const std::int32_t frame = LitColumns(31, 1).first;
    if (sound->plays == 1 && soundFrame < 0) soundFrame = frame;
  }
  EXPECT_EQ(soundFrame, 5);
  EXPECT_EQ(sound->plays, 1);
  // The page is back by itself once the movie ended.
  EXPECT_FALSE(tester->IsPlaying());
  Frame(kLeft);  // the only animation again, in the blink's visible half
  ExpectGolden("anim_tester.txt");
  // A second Enter during a play returns to the page; a new play sounds
  // again.
  Frame(kEnter);
  Frame(kEnter);
  EXPECT_FALSE(tester->IsPlaying());
  // A third Enter starts a fresh play, whose sound brings the count to 2.
  Frame(kEnter);
  for (std::int32_t i = 0; i < 40 && tester->IsPlaying(); ++i) {
    t_->device.process(1.0f / 60.0f);
    Frame();
  }
  EXPECT_EQ(sound->plays, 2);
}

TEST_F(Testers, TheFlasherTesterListsSortsAndReportsFlashers) {
  // lamp is no flasher and skip is skipped for testing, leaving zf and af, listed in the order
  // they were built.
  BuildTester(
      "GUIFlasherTester",
      {{"lamp", "Light", ""},
       {"zf", "Light", "Table.z_flash"},
       {"af", "Light", "Table.a_flash"},
       {"skip", "Light", "Table.b_flash"},
       {"idx", "MenuProbe", ""},
       {"leave", "MenuProbe", ""}},
      {"zf.isFlasher = True", "af.isFlasher = True", "skip.isFlasher = True", "skip.skipTest = True",
       "zf.geometry = \"ZF\"", "af.geometry = \"AF\"", "t.connect(\"activatedFlasherIdx\", idx, \"int\")",
       "t.connect(\"leave\", leave, \"void\")", "t.connect(\"Childs\", idx, \"focus\")"});
  auto* tester = Get<GUIFlasherTester>("t");
  ASSERT_EQ(tester->Len(), 2);
  EXPECT_EQ(tester->GetFlasher(0), Get<VXLight>("zf"));
  ExpectGolden("flasher_tester.txt");
  // Sorting puts af ahead of zf.
  tester->OnsortFlashers();
  EXPECT_EQ(tester->GetFlasher(0), Get<VXLight>("af"));
  // Right then Enter activates index 1, the next Right wraps to 0, and Back raises leave.
  Frame(kRight);
  Frame(kEnter);
  Frame(kRight);
  Frame(kEnter);
  Frame(kBack);
  EXPECT_EQ(Joined(Probe::sLog), "idx 1, idx 0, leave");
  EXPECT_EQ(Current(), "top");
}

TEST_F(Testers, TheLightTesterStepsLampsAndAlternatesItsPrograms) {
  // fl is a flasher and stays out of the lamp list; prg0 and prg2 name the two Flash programs.
  BuildTester("GUILightTester",
              {{"l1", "Light", ""},
               {"l2", "Light", ""},
               {"fl", "Light", ""},
               {"p0", "Flash", ""},
               {"p2", "Flash", ""},
               {"prg", "MenuProbe", ""},
               {"light", "MenuProbe", ""},
               {"leave", "MenuProbe", ""}},
              {"fl.isFlasher = True", "l1.geometry = \"INSERT_1\"", "l1.nameForTheOpMenu = \"Left lane\"",
               "t.prg0 = p0", "t.prg2 = p2", "t.connect(\"apply_prg\", prg, \"int\")",
               "t.connect(\"selected_light\", light, \"int\")", "t.connect(\"leave\", leave, \"void\")"});
  auto* tester = Get<GUILightTester>("t");
  ASSERT_EQ(tester->Len(), 2);  // the lamps, not the flasher
  // Building already selects lamp 0 and program 0.
  EXPECT_EQ(Joined(Probe::sLog), "light 0, prg 0");
  ExpectGolden("light_tester.txt");
  Probe::sLog.clear();
  Frame(kEnter);
  Frame(kEnter);
  Frame(kEnter);
  // Each Enter switches between programs 0 and 1, and p2 follows the selected lamp's index.
  EXPECT_EQ(Joined(Probe::sLog), "prg 1, prg 0, prg 1");
  EXPECT_EQ(Get<Flash>("p2")->idx, tester->GetLightIndex(0));
  Probe::sLog.clear();
  Frame(kLeft);
  // Left moves to lamp 1 and keeps program 1, which is applied again for the new lamp.
  EXPECT_EQ(Joined(Probe::sLog), "light 1, prg 1");
  EXPECT_EQ(Get<Flash>("p2")->idx, tester->GetLightIndex(1));
  Probe::sLog.clear();
  // Back raises leave and returns to top.
  Frame(kBack);
  EXPECT_EQ(Joined(Probe::sLog), "leave");
  EXPECT_EQ(Current(), "top");
}

TEST_F(Testers, MenuPagesMessagesAndQuestionsMatchTheirDumps) {
  files.put("t/dotmatrix/font5x7.dmf", FileBytes(DMD_CONTENT_DIR "/font5x7.dmf"));
  // top lists service, raise, ask and long; raise opens the message and ask opens the question.
  Build({{"top", "GUIMenu", ""},
         {"rep", "ReplicatorFocus", ""},
         {"service", "GUIMenu", ""},
         {"raise", "GUIEntry", ""},
         {"ask", "GUIEntry", ""},
         {"msg", "GUIMessage", ""},
         {"q", "GUIQuestion", ""},
         {"long", "GUIMenu", ""}},
        {"f.font_file = \"font5x7.dmf\"",
         "om.connect(\"Childs\", top, \"parent\")",
         "top.connect(\"Childs\", rep, \"input\")",
         "rep.connect(\"Signal1\", service, \"parent\")",
         "rep.connect(\"Signal2\", raise, \"parent\")",
         "rep.connect(\"Signal3\", ask, \"parent\")",
         "rep.connect(\"Signal4\", long, \"parent\")",
         "raise.connect(\"activated\", msg, \"setFocus\")",
         "ask.connect(\"activated\", q, \"setFocus\")",
         "top.EntryName = \"Main menu\"",
         "top.tag = \"1\"",
         "service.EntryName = \"Settings\"",
         "raise.EntryName = \"Clear\"",
         "ask.EntryName = \"Reset\"",
         "long.EntryName = \"A title far too wide for the display\"",
         "msg.Line1 = \"Bookings\"",
         "msg.Line2 = \"cleared\"",
         "msg.MaxTime = 10.0",
         "q.Line1 = \"Reset all\"",
         "q.Line2 = \"settings?\"",
         "q.TrueTxt = \"Yes\"",
         "q.FalseTxt = \"No\""});
  menu_->Activate();
  Frame();
  ExpectGolden("menu_page.txt");
  // Right moves to raise, and Enter opens the message.
  Frame(kRight);
  Frame(kEnter);
  ExpectGolden("message.txt");
  Frame(kBack);
  // After Back, Right moves to ask and Enter opens the question.
  Frame(kRight);
  Frame(kEnter);
  ExpectGolden("question.txt");
  // Left picks the No answer, which the next dump shows.
  Frame(kLeft);
  ExpectGolden("question_no.txt");
  // Enter answers; then Right and Enter open long, whose title is wider than the display.
  Frame(kEnter);
  Frame(kRight);
  Frame(kEnter);
  // The scrolling title a second after it showed.
  for (std::int32_t i = 0; i < 60; ++i) Frame();
  ExpectGolden("scrolling_title.txt");
}

}  // namespace
