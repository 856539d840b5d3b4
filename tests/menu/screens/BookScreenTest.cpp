// The book screen on the generated GUI package: pages turned by buttons,
// keys, taps and the dial (wrapping round), one-page books, reopening, the
// about line, right-to-left books, the table guide's page reports, the
// chapter illustration, the how-to-play entry, the two page dials' sounds,
// animation times and colours; and the skin selector beside it.
#include "menu/screens/BookScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/TableInfoHolder.h"
#include "gui/components/ScrollableText.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "jy/scene/Animation.h"
#include "jy/scene/EffectMaterial.h"
#include "menu/GUISFX.h"
#include "menu/LOMMenuObject.h"
#include "menu/components/TableCollectionComponent.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/BookPaneDialSwitch.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/SkinSelectorScreen.h"
#include "platformlib/system/System.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "telemetry/DownloadEvents.h"
#include "tests/menu/MenuSounds.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tools/guipack/GuiBookKit.h"

namespace {

// The table guide's mode, as the table-guide screen switches it on.
class cTestGuideBook : public cBookScreen {
  RTI_DECLARE_CLASS(cTestGuideBook)

 public:
  // Set in the constructor, so the mode already holds when the layer first builds and opens the
  // screen; the guide test reads it back through IsTableGuideMode.
  cTestGuideBook() { mTableGuideMode = true; }
};
RTI_DEFINE_CLASS(cTestGuideBook)
void cTestGuideBook::InitClass(cClassRTIBase* rti, cTestGuideBook*) { RTI_ADD_PARENT(rti, cBookScreen); }

// Dials whose scroller speed and movement flag the test sets.
class ProbeControls {
 public:
  virtual ~ProbeControls() = default;
  // A separate interface, so a test reaches either probe dial through a single dynamic_cast from
  // the cBookPaneDialSwitch* the book hands out.
  virtual void SetSpeed(float speed) = 0;
  virtual void SetUserScroll(bool on) = 0;
};
// Derives from the dial it is given; mScroller and mUserScroll belong to that dependent base,
// hence the this-> in front of them.
template <class Dial>
class tProbeDial : public Dial, public ProbeControls {
 public:
  void SetSpeed(float speed) override { this->mScroller.velocity = speed; }
  void SetUserScroll(bool on) override { this->mUserScroll = on; }
};
class cProbeBookDial : public tProbeDial<cBookPaneDialSwitch> {
  RTI_DECLARE_CLASS(cProbeBookDial)
};
RTI_DEFINE_CLASS(cProbeBookDial)
void cProbeBookDial::InitClass(cClassRTIBase* rti, cProbeBookDial*) {
  // Every ancestor is named, not only the direct one, and the JYA probe below does the same with
  // three.
  RTI_ADD_PARENT(rti, cBookPaneDialSwitch);
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}
class cProbeJYADial : public tProbeDial<cBookPaneJYADialSwitch> {
  RTI_DECLARE_CLASS(cProbeJYADial)
};
RTI_DEFINE_CLASS(cProbeJYADial)
void cProbeJYADial::InitClass(cClassRTIBase* rti, cProbeJYADial*) {
  RTI_ADD_PARENT(rti, cBookPaneJYADialSwitch);
  RTI_ADD_PARENT(rti, cBookPaneDialSwitch);
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}

Jy::Ucs2 Wide(const std::string& text) {
  Jy::Ucs2 wide;
  // One UCS-2 unit per byte of the text, which is right only for the ASCII entries these tests
  // use.
  wide.set(text.data(), static_cast<std::int32_t>(text.size()));
  return wide;
}

std::string Narrow(const Jy::PureUcs2& text) {
  std::string out;
  // Keeps the low seven bits of each unit; for the ASCII texts here that gives back the same
  // characters.
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text[i] & 0x7F);
  return out;
}

// Pages reported to the table guide's statistics.
struct GuideReports {
  GuideReports() {
    // Registered for the fixture's lifetime and removed by object in the destructor, so only pages
    // reported during one test are collected, in the order they came.
    cTableGuidePageChangedEvent::s_ClassRTI.mEvent.RegisterEventHandler(
        Jy::Delegate<void(cObjectPtr)>::create<GuideReports, &GuideReports::OnEvent>(*this));
  }
  ~GuideReports() {
    cTableGuidePageChangedEvent::s_ClassRTI.mEvent.UnregisterAndDeleteEventHandlerByObject(this);
  }
  void OnEvent(cObjectPtr event) {
    // Only this event type is registered on this handler, which is what makes the static_cast
    // hold.
    pages.push_back(static_cast<cTableGuidePageChangedEvent*>(event.mObject)->GetPage());
  }
  std::vector<std::int32_t> pages;
};

class BookScreenTest : public MenuTest::PackageGlFixture {
 protected:
  // The step of each program frame; Until's default of 600 frames is 20 s of program time.
  static constexpr float kStep = 1.0f / 30.0f;

  BookScreenTest() : MenuTest::PackageGlFixture(64) {}

  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    // USER_ID's two %n take the version code and the user, and NOT_AVAILABLE is the text shown for
    // a user that is not there, as the about test expects.
    const char* entries[][2] = {
        {"HOWTOPLAY", "How to play"},      {"HTP_GENERAL_01_HEAD", "Flippers"},
        {"HTP_GENERAL_01_1", "Page one"},  {"HTP_GENERAL_01_2", "Page two"},
        {"HTP_GENERAL_02_HEAD", "Launch"}, {"HTP_GENERAL_02_1", "Page three"},
        {"ONE_01_HEAD", "Alone"},          {"ONE_01_1", "The only page"},
        {"HTP_ABOUT_01_HEAD", "About"},    {"HTP_ABOUT_01_1", "About one"},
        {"HTP_ABOUT_01_2", "About two"},   {"USER_ID", "Version %n, user %n"},
        {"NOT_AVAILABLE", "n/a"},
    };
    for (const auto& entry : entries) table.addData(Jy::PureString(entry[0]), Wide(entry[1]));
    table.sort();
    // Saved before installing this table and restored in TearDown, after the host is unloaded.
    previousTable = StringTable::sInstance;
    StringTable::sInstance = &table;
    host = MenuTest::LoadHost(*holder, "book_test_layers.cfg");
    ASSERT_GE(host->GetLayers().count, 1);
    layer = static_cast<cLOMScreenLayer*>(host->GetLayers()[0].get());
  }

  void TearDown() override {
    MenuTest::MenuSounds::Silence();
    MenuTest::UnloadHost(host);
    // The right-to-left test turns text direction off on the global applet; TearDown always turns
    // it back on for the next test.
    gApplet.SetTextFromLeftToRight(true);
    StringTable::sInstance = previousTable;
    MenuTest::PackageGlFixture::TearDown();
  }

  cBookScreen* Book(const char* name) const {
    GUI::cGUIScreen* screen = layer->GetScreenByName(Jy::PureString(name));
    // Null for an unknown name; the handler is cast without a check, so the name must belong to a
    // book screen.
    return screen != nullptr ? static_cast<cBookScreen*>(screen->GetHandler()) : nullptr;
  }
  static void Frame() { MenuTest::ProgramFrame(kStep); }
  template <class F>
  bool Until(F condition, int limit = 600) {
    // The condition is checked before each frame and once more after the last, so an already-true
    // condition costs no frame.
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }
  // The book filled with the key and shown with the flags, at rest.
  cBookScreen* Open(const char* name, const char* key, std::uint32_t flags = 0) {
    cBookScreen* book = Book(name);
    if (book == nullptr) return nullptr;
    // A reactivation skips SetInfo, so the book keeps its pages and current page, which the reopen
    // test relies on; any other flag refills the book from the key.
    if (flags != cDelayedActivationScreen::kReactivation)
      book->SetInfo(holder->GetGFxPath(), Jy::PureString(key), &table, Jy::PureString("HOWTOPLAY"), 2, 2);
    layer->Activate(Jy::PureString(name), flags);
    GUI::cGUIScreen* screen = layer->GetScreenByName(Jy::PureString(name));
    // A screen that never becomes active is reported with its state and gives null, which the
    // callers then assert on.
    if (!Until([&] { return screen->GetState() == GUI::cGUIScreen::kActive; })) {
      ADD_FAILURE() << "screen " << name << " stays in state " << static_cast<int>(screen->GetState());
      return nullptr;
    }
    return book;
  }
  bool Rests(cBookScreen* book) {
    // At rest means both the book has stopped moving and its dial is idle; either alone can still
    // change the current page.
    return Until(
        [&] { return !book->IsMoving() && book->GetDial()->GetState() == cDialSwitchBaseComponent::kIdle; });
  }
  static GUI::sButtonEventData Button(std::int32_t code) {
    GUI::sButtonEventData event;
    event.button = code;
    return event;
  }
  static bool Active(cBookScreen* book, std::int32_t id) {
    GUI::cGUIComponent* component = book->GetComponentGroup()->GetComponent(id);
    return component != nullptr && component->HasFlags(GUI::cGUIComponent::kFlagActive);
  }
  static bool PageTurnPlaying() {
    // Either slot counts, since a turn plays the forward or the backward page sound.
    return gGUISFX.IsSFXPlaying(gGUISFX.GetSlot(cGUISFX::SlotBookPage)) ||
           gGUISFX.IsSFXPlaying(gGUISFX.GetSlot(cGUISFX::SlotBookPageBack));
  }

  StringTable table;
  StringTable* previousTable = nullptr;
  std::unique_ptr<cLOMMenuObject> host;
  cLOMScreenLayer* layer = nullptr;
};

TEST_F(BookScreenTest, ButtonsKeysAndArrowsTurnThePagesRoundTheBook) {
  cBookScreen* book = Open("Book", "HTP_GENERAL");
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->GetPageCount(), 3);
  EXPECT_EQ(book->GetCurrentPage(), 0);
  EXPECT_TRUE(Active(book, cBookScreen::kArrowLeftId));
  EXPECT_TRUE(Active(book, cBookScreen::kArrowRightId));
  // The page handler takes the keys only when the book has more than one page, as the single-page
  // test shows.
  EXPECT_TRUE(book->GetPageKeyboardHandler().HasFocus()) << "a book of several pages takes the keys";
  const struct {
    const char* how;
    std::int32_t code;
    std::int32_t page;
  } steps[] = {{"pad right", 5, 1},
               {"pad right", 5, 2},
               {"past the last", 5, 0},
               {"pad left", 6, 2},
               {"stick right", 29, 0},
               {"stick left", 28, 2},
               {"arrow right", -cBookScreen::kArrowRightId, 0},
               {"arrow left", -cBookScreen::kArrowLeftId, 2}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.how);
    // A negative code stands for an arrow: its id goes in as a component event, as a press on the
    // arrow would send it.
    if (step.code < 0) {
      book->OnComponentEvent(0, -step.code);
    } else {
      GUI::sButtonEventData event = Button(step.code);
      EXPECT_TRUE(book->OnButtonEvent(event));
    }
    ASSERT_TRUE(Rests(book));
    // Turns wrap both ways: right from page 2 gives 0 and left from 0 gives 2.
    EXPECT_EQ(book->GetCurrentPage(), step.page);
    ASSERT_EQ(book->GetActivePages().count, 1) << "at rest only the current page is shown";
    EXPECT_EQ(book->GetActivePages()[0].page, step.page);
    EXPECT_TRUE(book->GetActivePages()[0].slot->page.IsVisible());
    // A page slot without text compares an empty string, so a missing text fails against the
    // expected page instead of crashing.
    EXPECT_EQ(
        Narrow(book->GetActivePages()[0].slot->text == nullptr ? Jy::PureUcs2() : book->PageText(step.page)),
        std::vector<std::string>(
            {"Page one", "Page two", "Page three"})[static_cast<std::size_t>(step.page)]);
  }
  // Keys while the page handler has the focus: 5 on, 6 back.
  GUI::sButtonEventData key = Button(5);
  EXPECT_TRUE(book->OnKeyEvent(key));
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(book->GetCurrentPage(), 0);
  GUI::sButtonEventData held = Button(6);
  held.kind = GUI::sButtonEventData::kHeld;
  // A report of kind kHeld is not taken, and the page stays at 0.
  EXPECT_FALSE(book->OnKeyEvent(held)) << "a held report turns nothing";
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(book->GetCurrentPage(), 0);
}

TEST_F(BookScreenTest, ASinglePageHidesTheArrowsAndIgnoresTurns) {
  cBookScreen* book = Open("Book", "ONE");
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->GetPageCount(), 1);
  EXPECT_FALSE(Active(book, cBookScreen::kArrowLeftId));
  EXPECT_FALSE(Active(book, cBookScreen::kArrowRightId));
  EXPECT_FALSE(book->GetPageKeyboardHandler().HasFocus()) << "a page that fits needs no page handler";
  const float rest = book->GetDial()->GetPosition();
  // Each turn code is still taken (true) yet moves neither the page nor the dial off its rest
  // position.
  for (const std::int32_t code : {5, 6, 28, 29}) {
    GUI::sButtonEventData event = Button(code);
    EXPECT_TRUE(book->OnButtonEvent(event)) << code;
    ASSERT_TRUE(Rests(book));
    EXPECT_EQ(book->GetCurrentPage(), 0) << code;
    EXPECT_FLOAT_EQ(book->GetDial()->GetPosition(), rest) << code;
  }
  // Driving the dial directly gives the same result as the buttons: one page stays.
  book->GetDial()->Next();
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(book->GetCurrentPage(), 0);
}

TEST_F(BookScreenTest, Reopening255RestoresThePageAnyOtherValueStartsAtTheFirst) {
  cBookScreen* book = Open("Book", "HTP_GENERAL");
  ASSERT_NE(book, nullptr);
  GUI::sButtonEventData next = Button(5);
  book->OnButtonEvent(next);
  ASSERT_TRUE(Rests(book));
  book->OnButtonEvent(next);
  ASSERT_TRUE(Rests(book));
  ASSERT_EQ(book->GetCurrentPage(), 2);
  const struct {
    std::uint32_t flags;
    std::int32_t page;
  } cases[] = {{cDelayedActivationScreen::kReactivation, 2}, {1, 0}};
  for (const auto& c : cases) {
    layer->Deactivate(0);
    GUI::cGUIScreen* screen = layer->GetScreenByName("Book");
    ASSERT_TRUE(Until([&] { return screen->GetState() == GUI::cGUIScreen::kInactive; }));
    // A deactivated book shows no pages at all.
    EXPECT_EQ(book->GetActivePages().count, 0);
    ASSERT_EQ(Open("Book", "HTP_GENERAL", c.flags), book);
    EXPECT_EQ(book->GetCurrentPage(), c.page) << c.flags;
  }
}

TEST_F(BookScreenTest, AnAboutBookAddsVersionUserAndDeviceToItsLastPageOnly) {
  cBookScreen* book = Open("Book", "HTP_ABOUT");
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->GetPageCount(), 2);
  EXPECT_EQ(Narrow(book->PageText(0)), "About one");
  PlatformLib::System& system = *PlatformLib::System::Get();
  const std::string version(system.GetGameVersionCode().data,
                            static_cast<std::size_t>(system.GetGameVersionCode().length));
  // Only the last page gets the line: a blank line, the USER_ID text filled with the version code
  // and NOT_AVAILABLE, then the device id on its own line.
  const std::string expected =
      "About two\n\nVersion " + version + ", user n/a/\n" + std::to_string(system.GetDeviceID());
  EXPECT_EQ(Narrow(book->PageText(1)), expected);
  EXPECT_EQ(Narrow(book->PageText(5)), "") << "a page outside the book is empty";
  // A book whose first page key holds no "ABOUT" gets no line.
  ASSERT_NE(Open("Book", "HTP_GENERAL"), nullptr);
  EXPECT_EQ(Narrow(book->PageText(2)), "Page three");
}

TEST_F(BookScreenTest, RightToLeftShowsTheLastPageOfTheTableFirst) {
  gApplet.SetTextFromLeftToRight(false);
  cBookScreen* book = Open("Book", "HTP_GENERAL");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->GetCurrentPage(), 0);
  // In right-to-left order the pages are reversed, so page 0 shows the last page's text and its
  // chapter's illustration is loaded first.
  EXPECT_EQ(Narrow(book->PageText(0)), "Page three");
  EXPECT_EQ(Narrow(book->PageText(2)), "Page one");
  ASSERT_NE(book->GetImageHolder(), nullptr);
  const std::string path(book->GetImageHolder()->GetPath().data,
                         static_cast<std::size_t>(book->GetImageHolder()->GetPath().length));
  EXPECT_NE(path.find("htp_general_02.jyt"), std::string::npos) << path;
}

TEST_F(BookScreenTest, TheTableGuideHearsOfEveryShownPageOnce) {
  GuideReports reports;
  cBookScreen* book = Open("GuideBook", "HTP_GENERAL");
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(book->IsTableGuideMode());
  EXPECT_EQ(book->GetImageHolder(), nullptr) << "the guide shows no illustration";
  // Opening reports page 0 once; the turn then adds page 1.
  EXPECT_EQ(reports.pages, (std::vector<std::int32_t>{0}));
  GUI::sButtonEventData next = Button(5);
  book->OnButtonEvent(next);
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(reports.pages, (std::vector<std::int32_t>{0, 1}));
  // Showing the page reported last again reports nothing.
  book->DeactivatePage(1);
  book->ActivatePage(1);
  EXPECT_EQ(reports.pages, (std::vector<std::int32_t>{0, 1}));
  // A neighbour that slides into view is reported even when the turn
  // snaps back.
  book->ActivatePage(2);
  // Page 2 is reported on activation, before OnScrollFinished settles the book back on page 1.
  book->OnScrollFinished();
  EXPECT_EQ(reports.pages, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(book->GetCurrentPage(), 1);
}

TEST_F(BookScreenTest, TheSameIllustrationDoesNotRestartTheFade) {
  cBookScreen* book = Open("Book", "HTP_GENERAL");
  ASSERT_NE(book, nullptr);
  cBookImageHolder* image = book->GetImageHolder();
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(Until([&] { return image->GetState() == cBookImageHolder::kIdle; }));
  EXPECT_NE(image->GetShownTexture().texture(), nullptr) << "the first chapter's illustration is shown";
  const Jy::String prefix = holder->GetGFxPath();
  // Asking for the texture already shown starts no fade, and the state stays kIdle.
  image->ChangeTexture(prefix, "htp_general_01.jyt");
  EXPECT_EQ(image->GetState(), cBookImageHolder::kIdle);
  // Page two is in the same chapter: no fade either.
  GUI::sButtonEventData next = Button(5);
  book->OnButtonEvent(next);
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(image->GetState(), cBookImageHolder::kIdle);
  book->OnButtonEvent(next);
  ASSERT_TRUE(Rests(book));
  // Page 3 belongs to the second chapter, whose different picture starts a fade, so the state
  // leaves kIdle.
  EXPECT_NE(image->GetState(), cBookImageHolder::kIdle) << "the next chapter fades its picture in";
  ASSERT_TRUE(Until([&] { return image->GetState() == cBookImageHolder::kIdle; }));
  // A file that cannot be read ends with the panel's own texture.
  image->ChangeTexture(prefix, "no_such_picture.jyt");
  ASSERT_TRUE(Until([&] { return image->GetState() == cBookImageHolder::kIdle; }));
  EXPECT_EQ(image->GetShownTexture().texture(), nullptr);
}

// ---------------------------------------------------------------- dials

TEST_F(BookScreenTest, APlayersTurnSoundsOnceTheDefaultDialOnlyWhenFast) {
  MenuTest::MenuSounds sounds({"lapozas04", "lapozas04r"});
  const struct {
    const char* screen;
    float speed;
    bool sounds;
  } cases[] = {{"ProbeBook", 10.0f, false},
               {"ProbeBook", -16.0f, true},
               {"ProbeJyaBook", 10.0f, true},
               {"ProbeJyaBook", -30.0f, true}};
  // The default dial stays silent at 10 and sounds at -16; the movie dial sounds at both speeds,
  // slow or fast, in either direction.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + std::to_string(c.speed));
    cBookScreen* book = Open(c.screen, "HTP_GENERAL");
    ASSERT_NE(book, nullptr);
    MenuTest::MenuSounds::Silence();
    cBookPaneDialSwitch* dial = book->GetDial();
    auto* probe = dynamic_cast<ProbeControls*>(dial);
    ASSERT_NE(probe, nullptr);
    probe->SetSpeed(c.speed);
    // Marks the movement as the player's, which is the condition for a turn sound; the dial clears
    // the mark after the first sounded change.
    probe->SetUserScroll(true);
    cDialSwitchBaseComponent::sVisibleOption visible;
    visible.index = 1;
    // The option is placed at page 1's own centre and size, so UpdateVisibleOption treats page 1
    // as having arrived.
    visible.size = dial->GetOptionInfo(1).size;
    visible.position = dial->GetOptionInfo(1).centre;
    book->ActivatePage(1);
    dial->UpdateVisibleOption(visible, 0.0f, visible.position);
    EXPECT_EQ(book->GetCurrentPage(), 1);
    EXPECT_EQ(PageTurnPlaying(), c.sounds);
    EXPECT_EQ(dial->IsUserScroll(), !c.sounds) << "the first sounded change ends the movement's sound";
    // The same page again sounds nothing.
    MenuTest::MenuSounds::Silence();
    probe->SetUserScroll(true);
    dial->UpdateVisibleOption(visible, 0.0f, visible.position);
    EXPECT_FALSE(PageTurnPlaying());
    // Each case closes its screen, so the next case's Open fills and starts the next book from
    // scratch.
    layer->Deactivate(0);
    GUI::cGUIScreen* screen = layer->GetScreenByName(Jy::PureString(c.screen));
    ASSERT_TRUE(Until([&] { return screen->GetState() == GUI::cGUIScreen::kInactive; }));
  }
}

TEST_F(BookScreenTest, TheMovieDialSeeksItsAnimationAndColoursByPage) {
  // The holder's colour table is replaced before the book opens, so the dial builds its materials
  // from these two colours.
  auto* colors = const_cast<Jy::DynamicArray<std::int32_t>*>(&holder->GetColors());
  colors->removeAll();
  for (const std::int32_t c : {0xFF0000, 0x00FF00}) colors->add(c);
  cBookScreen* book = Open("JyaBook", "HTP_GENERAL");
  ASSERT_NE(book, nullptr);
  auto* dial = static_cast<cBookPaneJYADialSwitch*>(book->GetDial());
  ASSERT_EQ(dial->GetColorMaterialCount(), 2);
  EXPECT_EQ(dial->GetPageSpaces().count, 3);
  const auto color = [&](std::int32_t i) {
    Jy::EffectMaterial* material = dial->GetColorMaterial(i).AsMaterial(0);
    const std::int32_t index = material->findParameterIndexByName(Jy::PureString("color"));
    float rgb[3] = {};
    std::memcpy(rgb, material->parameters[index].value, sizeof rgb);
    // Rounds each 0..1 channel to the nearest of 0..255 and packs the three into one 0xRRGGBB
    // value for comparison.
    const auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return byte(rgb[0]) << 16 | byte(rgb[1]) << 8 | byte(rgb[2]);
  };
  // Two colours for three pages: they repeat every two pages.
  const struct {
    std::int32_t page;
    std::uint32_t first;
    std::uint32_t second;
  } pages[] = {{0, 0xFF0000, 0x00FF00}, {1, 0x00FF00, 0xFF0000}, {2, 0xFF0000, 0x00FF00}};
  for (const auto& p : pages) {
    dial->SetColors(p.page);
    EXPECT_EQ(color(0), p.first) << p.page;
    EXPECT_EQ(color(1), p.second) << p.page;
  }
  // An empty colour table recolours nothing.
  colors->removeAll();
  // With the table empty, the colours from page 2's call above stay as they were.
  dial->SetColors(1);
  EXPECT_EQ(color(0), 0xFF0000u);
  EXPECT_EQ(color(1), 0x00FF00u);
  // The animation's time for offsets of a quarter page either way: into
  // the second clip ahead, back from the first clip's start behind.
  cGameGUIJYAnim* anim = dial->GetAnim().AsAnim();
  ASSERT_NE(anim, nullptr);
  const Jy::Fp::Animation* a = anim->GetAnimation();
  ASSERT_GE(a->clips.count, 2);
  // Clip lengths are in animation frames; dividing by the rate gives seconds, as GetTime reports.
  const float length0 = (a->clips[0].end - a->clips[0].start) / a->rate;
  const float w = dial->GetOptionInfo(0).size;
  const struct {
    float offset;
    float time;
  } offsets[] = {{0.25f, a->clips[1].start / a->rate + 0.25f * length0},
                 {-0.25f, a->clips[0].start / a->rate + 0.25f * length0}};
  for (const auto& o : offsets) {
    cDialSwitchBaseComponent::sVisibleOption visible;
    visible.index = 0;
    visible.size = w;
    // The option is shifted off the dial's position by the given fraction of a page width.
    visible.position = dial->GetPosition() + o.offset * w;
    dial->UpdateVisibleOption(visible, 0.0f, dial->GetPosition());
    EXPECT_NEAR(anim->GetTime(), o.time, 1e-4f) << o.offset;
  }
  // Turning parks the shown pages on the page spaces and comes back to
  // time 0 at rest.
  GUI::sButtonEventData next = Button(5);
  book->OnButtonEvent(next);
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(book->GetCurrentPage(), 1);
  // At rest after the turn the animation stands at time 0 again.
  EXPECT_NEAR(anim->GetTime(), 0.0f, 1e-4f);
}

}  // namespace

namespace {

// The how-to-play book as the menus open it: the "HTP_GENERAL" pages with
// the generated chapter illustrations, turned by the pad through the screen
// layer and by a tap on the page's right edge.
TEST_F(BookScreenTest, TheHelpBookOpensOnItsFirstChapterAndTurnsByPadAndTap) {
  ASSERT_TRUE(cBookScreen::ShowHowToPlay(*layer));
  cBookScreen* book = Book("HelpScreen");
  ASSERT_NE(book, nullptr);
  GUI::cGUIScreen* screen = layer->GetScreenByName("HelpScreen");
  ASSERT_TRUE(Until([&] { return screen->GetState() == GUI::cGUIScreen::kActive; }));
  ASSERT_EQ(book->GetPageCount(), 3);
  cBookImageHolder* image = book->GetImageHolder();
  ASSERT_TRUE(Until([&] { return image->GetState() == cBookImageHolder::kIdle; }));
  const auto shows = [&](const char* file) {
    // True only when the path ends in the file's name and its texture is loaded; a path no longer
    // than the name does not count.
    const std::string path(image->GetPath().data, static_cast<std::size_t>(image->GetPath().length));
    return path.size() > std::strlen(file) &&
           path.compare(path.size() - std::strlen(file), std::string::npos, file) == 0 &&
           image->GetShownTexture().texture() != nullptr;
  };
  EXPECT_TRUE(shows(GuiPack::kBookIllustrations[0].file));
  // The pad's right turns to the first chapter's second page.
  GUI::sButtonEventData right = Button(5);
  // The press goes through the screen layer, which hands it on to the active book.
  EXPECT_TRUE(layer->OnButtonEvent(right));
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(book->GetCurrentPage(), 1);
  // A tap on the right edge of the page turns on into the second chapter.
  GUI::sGestureData tap;
  tap.type = GUI::sGestureData::kTap;
  // The tap ray starts at z = 50 above the page's right edge, at the page's height, and points
  // straight down along -z.
  const float origin[3] = {GuiPack::kBookPageWidth / 2.0f, GuiPack::kBookPageY, 50.0f};
  const float direction[3] = {0.0f, 0.0f, -100.0f};
  std::memcpy(tap.rayOrigin, origin, sizeof origin);
  std::memcpy(tap.rayDirection, direction, sizeof direction);
  book->OnGestureEvent(tap);
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(book->GetCurrentPage(), 2);
  ASSERT_TRUE(Until([&] { return image->GetState() == cBookImageHolder::kIdle; }));
  EXPECT_TRUE(shows(GuiPack::kBookIllustrations[1].file));
  // A tap a component took, or one beside the page, turns nothing.
  GUI::sGestureData taken = tap;
  // A tap already taken by a component does not turn the book.
  taken.SetTaken();
  book->OnGestureEvent(taken);
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(book->GetCurrentPage(), 2);
  // A point beside the page hits nothing that turns it.
  const float away[3] = {-3.9f, 3.9f, 50.0f};
  std::memcpy(tap.rayOrigin, away, sizeof away);
  book->OnGestureEvent(tap);
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(book->GetCurrentPage(), 2);
  // The left edge turns back, into the first chapter's picture again.
  const float left[3] = {-GuiPack::kBookPageWidth / 2.0f, GuiPack::kBookPageY, 50.0f};
  std::memcpy(tap.rayOrigin, left, sizeof left);
  book->OnGestureEvent(tap);
  ASSERT_TRUE(Rests(book));
  EXPECT_EQ(book->GetCurrentPage(), 1);
  ASSERT_TRUE(Until([&] { return image->GetState() == cBookImageHolder::kIdle; }));
  EXPECT_TRUE(shows(GuiPack::kBookIllustrations[0].file));
}

}  // namespace

namespace {

// The skin selector over a base table (10) with two available skins (11,
// 12) and an announced one (13); the GUI skins and trailers asked for are
// recorded.
class SkinSelectorTest : public BookScreenTest {
 protected:
  // The hooks are captureless lambdas, which cannot reach the fixture, so the ids they see go into
  // these static lists, cleared in each SetUp.
  static inline std::vector<std::int32_t> sSkins;
  static inline std::vector<std::int32_t> sTrailers;

  void SetUp() override {
    BookScreenTest::SetUp();
    if (HasFatalFailure()) return;
    // The holder is emptied first, so tables 10 to 13 are the only ones known.
    gTableInfoHolder.Destroy();
    cTableInfoBase& base = Add(10, 6);
    base.tableInfo.baseTable = true;
    base.tableInfo.shortName = Jy::String("MOON");
    for (const auto& [id, state] : {std::pair{11, 6}, std::pair{12, 6}, std::pair{13, 2}}) {
      // States 6 give the two available skins and 2 the announced one; each skin points to the
      // base table and is added to its list.
      cTableInfoBase& skin = Add(id, static_cast<std::int8_t>(state));
      skin.parent = &base;
      base.skins.add(&skin);
    }
    table.addData(Jy::PureString("MOON_SELECT_SKIN"), Wide("Moon skins"));
    table.sort();
    // The selector opens for the active table, here the base table 10.
    gActiveTableID = 10;
    sSkins.clear();
    sTrailers.clear();
    previousActivator = cLoadingScreen::GetSkinActivator();
    cLoadingScreen::SetSkinActivator([](std::int32_t id) { sSkins.push_back(id); });
    cSkinSelectorScreen::SetTrailerHook([](std::int32_t id) { sTrailers.push_back(id); });
    // The book is opened first, so NavBack and a press come back to it.
    ASSERT_NE(Open("Book", "HTP_GENERAL"), nullptr);
    layer->NavForward(Jy::PureString("SkinSelector"), 0, 0);
    screen = layer->GetScreenByName("SkinSelector");
    ASSERT_TRUE(Until([&] { return screen->GetState() == GUI::cGUIScreen::kActive; }));
    selector = static_cast<cSkinSelectorScreen*>(screen->GetHandler());
  }
  void TearDown() override {
    // TearDown restores the previous activator, drops the trailer hook, and resets the holder and
    // gActiveTableID after the host is unloaded.
    cLoadingScreen::SetSkinActivator(previousActivator);
    cSkinSelectorScreen::SetTrailerHook(nullptr);
    BookScreenTest::TearDown();
    gTableInfoHolder.Destroy();
    gActiveTableID = -1;
  }
  static cTableInfoBase& Add(std::int32_t id, std::int8_t state) {
    cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(id);
    record.hasTableInfo = true;
    record.state = state;
    return record;
  }
  // The icon of the skin in the grid, -1 when it has none.
  std::int32_t IconOf(std::int32_t contextId) const {
    // Component index of the skin's icon in the grid; FocusSkin asserts it is not -1.
    return selector->GetGrid()->FindComponentByCtxID(contextId);
  }
  // The focus moved to the skin's icon, left to rest.
  void FocusSkin(std::int32_t contextId) {
    cTableCollectionComponent* grid = selector->GetGrid();
    const std::int32_t icon = IconOf(contextId);
    ASSERT_GE(icon, 0) << contextId;
    grid->SetFocused(&grid->GetIcon(icon)->GetNavNode());
    // Ten frames let the focus come to rest, which is when a skin is previewed or named.
    for (int i = 0; i < 10; ++i) Frame();
  }
  bool Current(const char* name) const {
    // True only when the named screen is the layer's current one.
    return layer->mCurrent == layer->GetScreenByName(Jy::PureString(name));
  }

  cLoadingScreen::SkinActivator previousActivator = nullptr;
  GUI::cGUIScreen* screen = nullptr;
  cSkinSelectorScreen* selector = nullptr;
};

TEST_F(SkinSelectorTest, TheGridListsTheTablesSkinsAndTheFocusPreviewsThem) {
  cTableCollectionComponent* grid = selector->GetGrid();
  EXPECT_EQ(grid->GetSkinOwner(), 10);
  // The skins in menu order, one icon each; the base table itself is no
  // choice, and the cells left over show the empty slot.
  std::vector<std::int32_t> shown;
  for (std::int32_t k = 0; k < grid->GetCellCount(); ++k) shown.push_back(grid->GetIcon(k)->GetTableID());
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(std::vector<std::int32_t>(shown.begin(), shown.begin() + 3), (std::vector<std::int32_t>{11, 12, 13}));
  // Cells beyond the three skins hold table id -1, the empty slot.
  for (std::size_t k = 3; k < shown.size(); ++k) EXPECT_EQ(shown[k], -1) << k;
  ASSERT_FALSE(sSkins.empty());
  EXPECT_EQ(sSkins.back(), 10) << "the entry skin";
  FocusSkin(12);
  EXPECT_EQ(grid->GetSelected(), 12);
  EXPECT_EQ(sSkins.back(), 12) << "the focused skin is shown once the focus rests";
  // Focusing only previews: the activator shows skin 12, but gActiveTableID stays 10.
  EXPECT_EQ(gActiveTableID, 10) << "looking changes no choice";
  // Back: the entry skin comes back.
  layer->NavBack(1, 0, 0);
  ASSERT_TRUE(Until([&] { return screen->GetState() == GUI::cGUIScreen::kInactive; }));
  EXPECT_EQ(sSkins.back(), 10);
  EXPECT_TRUE(Current("Book"));
}

TEST_F(SkinSelectorTest, APressStoresTheSkinForTheBaseTableAndGoesBack) {
  for (const std::int32_t pass : {0, 1}) {
    SCOPED_TRACE(pass);
    // The second pass presses the skin that is active already.
    selector->OnComponentEvent(cTableCollectionComponent::kEventIconPressed, IconOf(11));
    EXPECT_EQ(gActiveTableID, 11);
    EXPECT_EQ(gTableInfoHolder.FindTableInfoPtrByContextID(10)->activeSkin, 11);
    EXPECT_EQ(sSkins.back(), 11);
    ASSERT_TRUE(Until([&] { return screen->GetState() == GUI::cGUIScreen::kInactive; }));
    EXPECT_TRUE(Current("Book"));
    // The active table is set back to 10 before reopening, so the second pass finds skin 11
    // already stored as the one the base table uses.
    gActiveTableID = 10;
    layer->NavForward(Jy::PureString("SkinSelector"), 0, 0);
    ASSERT_TRUE(Until([&] { return screen->GetState() == GUI::cGUIScreen::kActive; }));
  }
  // Available skins never ask for a trailer.
  EXPECT_TRUE(sTrailers.empty());
}

// The skins' names as spoken waves: skin 11 has one (the table's "failed"
// wave stands in for it), skin 12 none.
TEST_F(SkinSelectorTest, APressSaysTheSkinsNameAndOnlyWithoutOneThePressSound) {
  MenuTest::MenuSounds sounds({"gomb_megnyomas", "failed"});
  // The failed slot's wave serves as skin 11's name; 12 keeps none.
  const Sfx name = gGUISFX.GetSlot(cGUISFX::SlotFailed);
  ASSERT_GE(name, 0);
  gTableInfoHolder.FindTableInfoPtrByContextID(11)->tableInfo.nameVoiceOver = name;
  const auto press = [&](std::int32_t skin) {
    MenuTest::MenuSounds::Silence();
    selector->OnComponentEvent(cTableCollectionComponent::kEventIconPressed, IconOf(skin));
  };
  const auto reopen = [&] {
    ASSERT_TRUE(Until([&] { return screen->GetState() == GUI::cGUIScreen::kInactive; }));
    gActiveTableID = 10;
    layer->NavForward(Jy::PureString("SkinSelector"), 0, 0);
    ASSERT_TRUE(Until([&] { return screen->GetState() == GUI::cGUIScreen::kActive; }));
  };
  // The focus coming to rest on a skin with a name says it.
  FocusSkin(12);
  MenuTest::MenuSounds::Silence();
  FocusSkin(11);
  EXPECT_TRUE(gGUISFX.IsSFXPlaying(name)) << "the focused skin's name";
  EXPECT_FALSE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
  // A skin without a name: the press sound.
  press(12);
  EXPECT_TRUE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
  EXPECT_FALSE(gGUISFX.IsSFXPlaying(name));
  reopen();
  // Another skin with a name, and the active one pressed again: its name,
  // no press sound.
  for (const std::int32_t pass : {0, 1}) {
    SCOPED_TRACE(pass);
    press(11);
    EXPECT_TRUE(gGUISFX.IsSFXPlaying(name));
    EXPECT_FALSE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
    reopen();
  }
  // While its name is still being said: the press sound instead, and the
  // name is not said over itself.
  MenuTest::MenuSounds::Silence();
  // With the name already playing, a press gives the press sound, and the voice loop below finds
  // the name in exactly one voice.
  gGUISFX.PlaySFX(name);
  selector->OnComponentEvent(cTableCollectionComponent::kEventIconPressed, IconOf(11));
  EXPECT_TRUE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
  std::int32_t saying = 0;
  for (std::int32_t i = 0; i < cGUISFX::voiceCount; ++i) {
    const SfxInstance& voice = gGUISFX.GetVoice(i);
    saying += !voice.isEmpty() && voice->sfx == name && voice->voice.isPlaying() ? 1 : 0;
  }
  EXPECT_EQ(saying, 1);
  reopen();
  // An announced skin: its trailer, neither sound.
  press(13);
  // An announced skin asks for its trailer with -1 and plays neither the name nor the press sound.
  EXPECT_EQ(sTrailers, (std::vector<std::int32_t>{-1}));
  EXPECT_FALSE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
  EXPECT_FALSE(gGUISFX.IsSFXPlaying(name));
  MenuTest::MenuSounds::Silence();
}

TEST_F(SkinSelectorTest, AnAnnouncedSkinShowsTheTrailerAndStays) {
  FocusSkin(13);
  ASSERT_EQ(selector->GetGrid()->GetSelected(), 13);
  selector->OnComponentEvent(cTableCollectionComponent::kEventIconPressed, IconOf(13));
  EXPECT_EQ(sTrailers, (std::vector<std::int32_t>{-1}));
  // Neither the active table nor the base table's skin changes, and after 30 frames the selector
  // is still the current screen.
  EXPECT_EQ(gActiveTableID, 10);
  EXPECT_EQ(gTableInfoHolder.FindTableInfoPtrByContextID(10)->activeSkin, -1);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(screen->GetState(), GUI::cGUIScreen::kActive);
  EXPECT_TRUE(Current("SkinSelector"));
}

}  // namespace
