/*
 * Tests watchTrailer against records in the global table info holder: table 4 has a trailer
 * address, table 5 a coming-soon key, table 6 neither, and 99 has no record at all. For each ask,
 * the test checks the watch-trailer event that was emitted, the returned outcome, the address the
 * fake services were asked to open, and the message boxes left with the process manager, which
 * takeBoxes reads and cancels. The holder and the active table id are global, so SetUp builds them
 * and TearDown clears them for every test.
 */
#include "app/views/Trailer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/PreviewTableInfo.h"
#include "content/TableInfoHolder.h"
#include "jy/core/EngineClock.h"
#include "menu/GUIMsgBoxProcess.h"
#include "platformlib/process/ProcessManager.h"
#include "telemetry/AppEvents.h"
#include "tests/support/FakePlatformServices.h"

namespace {

std::string str(const Jy::PureString& text) {
  return text.data != nullptr ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

class Trailer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The holder is global; destroying it first means each test starts with only the three records
    // made here.
    gTableInfoHolder.Destroy();
    cTableInfoBase& withTrailer = gTableInfoHolder.GetCreateTableInfo(4);
    four_.contextId = 4;
    four_.trailerURL = "https://video.invalid/four";
    withTrailer.AddDataSource(four_);
    cTableInfoBase& soon = gTableInfoHolder.GetCreateTableInfo(5);
    five_.contextId = 5;
    five_.comingSoonPopupKey = "SOON_FIVE";
    soon.AddDataSource(five_);
    gTableInfoHolder.GetCreateTableInfo(6);
    // Table 4 becomes the active table, so asking for -1 resolves to it.
    gActiveTableID = 4;
  }
  void TearDown() override {
    gTableInfoHolder.Destroy();
    gActiveTableID = -1;
  }

  // The catalogue entries the records take their trailer and key from.
  cPreviewTableInfo four_;
  cPreviewTableInfo five_;

  // The message boxes that watchTrailer left with the process manager, taken
  // out again.
  static std::vector<std::string> takeBoxes() {
    // The virtual clock moves 16 ms before each update, so the update sees time pass without
    // waiting in real time.
    Jy::ScopedVirtualClock clock;
    clock.advanceMilliseconds(16);
    PlatformLib::gProcessManager.Update();
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < PlatformLib::gProcessManager.GetActiveCount(); ++i) {
      auto* box = dynamic_cast<cGUIMsgBoxProcess*>(PlatformLib::gProcessManager.GetActive(i));
      // Processes that are not message boxes are skipped, and so are boxes already cancelling,
      // which an earlier call would have left.
      if (box == nullptr || box->GetState() >= PlatformLib::eProcessState::CancelPending) continue;
      EXPECT_EQ(box->GetBox()->GetButtonCount(), 1);
      EXPECT_EQ(str(box->GetBox()->GetButton(0).textKey), "MBOK");
      std::string text;
      // The literal text is copied one unit at a time, narrowed to char; when it is empty, the
      // box's text key is reported instead, so both kinds compare as plain strings.
      for (std::int32_t k = 0; k < box->GetLiteralText().length; ++k) {
        text += static_cast<char>(box->GetLiteralText().data[k]);
      }
      texts.push_back(text.empty() ? str(box->GetTextKey()) : text);
      box->Cancel();
    }
    // This second update lets the boxes cancelled above end, so the next case starts with none.
    clock.advanceMilliseconds(16);
    PlatformLib::gProcessManager.Update();
    return texts;
  }

  AppTest::FakePlatformServices services_;
};

struct TrailerEvents {
  std::vector<std::int32_t> ids;
  void onEvent(cObjectPtr handle) {
    // The cast takes the event's type from the class the listener is registered for below.
    ids.push_back(static_cast<cZaruvidWatchTrailerEvent*>(handle.mObject)->GetContextID());
  }
};

TEST_F(Trailer, ATrailerIsPlayedOtherwiseTheComingSoonMessageIsShown) {
  struct Case {
    std::int32_t asked;
    std::int32_t table;
    bool played;
    const char* message;
  };
  const Case cases[] = {
      {4, 4, true, ""},
      {-1, 4, true, ""},  // the active table
      {5, 5, false, "SOON_FIVE"},
      {6, 6, false, "COMING_SOON_MESSAGE"},
      {99, 99, false, "COMING_SOON_MESSAGE"},  // no record
  };
  TrailerEvents events;
  // A single listener stays registered for the whole loop; events.ids is cleared before each case.
  tEventEmitterRTIClass::HandlerType listener(
      cZaruvidWatchTrailerEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<TrailerEvents, &TrailerEvents::onEvent>(events));
  for (const Case& c : cases) {
    services_.opened.clear();
    events.ids.clear();
    const sTrailerOutcome outcome = watchTrailer(c.asked);
    // Every call emits exactly one event, with the resolved table id, whether or not a trailer
    // plays.
    EXPECT_EQ(events.ids, std::vector<std::int32_t>{c.table}) << c.asked;
    const std::vector<std::string> boxes = takeBoxes();
    if (c.played) {
      EXPECT_TRUE(boxes.empty()) << c.asked;
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.asked;
    }
    EXPECT_EQ(outcome.tableId, c.table) << c.asked;
    EXPECT_EQ(outcome.played, c.played) << c.asked;
    EXPECT_EQ(str(outcome.messageKey), c.message) << c.asked;
    EXPECT_EQ(services_.opened.size(), c.played ? 1u : 0u) << c.asked;
    if (c.played) {
      EXPECT_EQ(services_.opened[0], "https://video.invalid/four");
    }
  }
}

TEST_F(Trailer, APlayerThatRefusesShowsNoComingSoonText) {
  // The fake services refuse to open the address: the outcome is not played and carries no message
  // key, and no box is shown.
  services_.openAnswer = false;
  const sTrailerOutcome outcome = watchTrailer(4);
  EXPECT_FALSE(outcome.played);
  EXPECT_EQ(str(outcome.messageKey), "");
  EXPECT_TRUE(takeBoxes().empty());
}

}  // namespace
