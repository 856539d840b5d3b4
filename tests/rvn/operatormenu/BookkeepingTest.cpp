// The operator menu's bookkeeping: the texts of each kind of booking, the
// booking interfaces through the settings handler, the ranked statistics and
// the audits page on the display.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/operatormenu/BookingInterfaces.h"
#include "rvn/operatormenu/SettingsHandler.h"
#include "rvn/runtime/VXTable.h"
#include "tests/rvn/operatormenu/MenuGolden.h"
#include "tests/rvn/operatormenu/MenuTestSupport.h"

namespace {

using namespace MenuTest;

// Copies a length-counted text (data plus length) into a std::string so that load errors and
// definitions can be compared as plain strings.
template <class S>
std::string Text(const S& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// Logs the texts it is sent.
class TextProbe : public VXTargetClass<TextProbe, VXTarget> {
 public:
  // One log shared by every TextProbe instance; SetUp clears it, so a test sees only its own
  // texts.
  static inline std::vector<std::u16string> sLog;
  static void DescribeType(VXTypeBuilder<TextProbe>& type) {
    type.Name("TextProbe");
    type.Slot<&TextProbe::Ontext>("text");
  }
  void Ontext(const VXUcs2& text) { sLog.push_back(OperatorMenuUnits(text)); }
};

// Hears the handler's change event: "name old->new" of the all-time values.
struct ChangeLog {
  std::vector<std::string> seen;
  // Keeps On registered on the handler's changeEvent for as long as this ChangeLog lives; the
  // delegate is bound to this object.
  SettingsHandler::ChangeEvent::Handler handler;
  explicit ChangeLog(SettingsHandler& settings)
      : handler(settings.changeEvent,
                SettingsHandler::ChangeEvent::DelegateType::create<ChangeLog, &ChangeLog::On>(*this)) {}
  // Records only the all-time values, each read as an integer, so float or text values would show
  // through AsInt.
  void On(const Jy::PureString& name, const BookingValue& before, const BookingValue& after) {
    seen.push_back(std::string(name.data, static_cast<std::size_t>(name.length)) + " " +
                   std::to_string(before.AsInt()) + "->" + std::to_string(after.AsInt()));
  }
};

class Bookkeeping : public MenuFixture {
 protected:
  void SetUp() override {
    // The base setup runs first; TextProbe must then be registered before BuildAudits names it as
    // an object type.
    MenuFixture::SetUp();
    VXRegisterTypes<TextProbe>();
    TextProbe::sLog.clear();
    UseFont5x7(files);
  }
  // The audits folder "aud" (tag B) under "top": games, balls, time, the
  // average play time "avg", the share of balls "pct" and the player's
  // "name"; an interface for each value kind; "pa" and "pt" hear "get".
  void BuildAudits(std::vector<std::string> extra = {}) {
    // Audit pages hang om -> top -> rep -> aud -> items, and items feeds the six bookings in
    // order, which fixes both their storage indices 0 to 5 and their tags B00 to B05. Games and
    // time share rank 2 while balls has rank 1. Avg divides time by games and pct divides balls by
    // games. gi reports the actual value to pa and the all-time value to pt, while si sends both
    // to tx.
    std::vector<std::string> lines{"f.font_file = \"font5x7.dmf\"",
                                   "om.connect(\"Childs\", top, \"parent\")",
                                   "top.connect(\"Childs\", rep, \"input\")",
                                   "rep.connect(\"Signal1\", aud, \"parent\")",
                                   "aud.connect(\"Childs\", items, \"input\")",
                                   "aud.tag = \"B\"",
                                   "items.connect(\"Signal1\", games, \"parent\")",
                                   "items.connect(\"Signal2\", balls, \"parent\")",
                                   "items.connect(\"Signal3\", time, \"parent\")",
                                   "items.connect(\"Signal4\", avg, \"parent\")",
                                   "items.connect(\"Signal5\", pct, \"parent\")",
                                   "items.connect(\"Signal6\", name, \"parent\")",
                                   "games.EntryName = \"Games\"",
                                   "games.statRank = 2",
                                   "balls.EntryName = \"Balls\"",
                                   "balls.statRank = 1",
                                   "time.EntryName = \"Time\"",
                                   "time.statRank = 2",
                                   "avg.EntryName = \"Avg time\"",
                                   "avg.summa = time",
                                   "avg.count = games",
                                   "pct.EntryName = \"Share\"",
                                   "pct.part = balls",
                                   "pct.total = games",
                                   "name.EntryName = \"Name\"",
                                   "name.measurement = \"pts\"",
                                   "gi.Booking = games",
                                   "ti.Booking = time",
                                   "si.Booking = name",
                                   "gi.connect(\"valueActual\", pa, \"int\")",
                                   "gi.connect(\"valueAllTime\", pt, \"int\")",
                                   "si.connect(\"valueActual\", tx, \"text\")",
                                   "si.connect(\"valueAllTime\", tx, \"text\")"};
    // Extra lines come last, so a test can set a reference that was already given back to None.
    lines.insert(lines.end(), extra.begin(), extra.end());
    Build({{"sh", "SettingsHandler", ""},
           {"top", "GUIMenu", ""},
           {"rep", "ReplicatorFocus", ""},
           {"aud", "GUIItemFolder", ""},
           {"items", "ReplicatorFocus", ""},
           {"games", "BookingINT", ""},
           {"balls", "BookingINT", ""},
           {"time", "BookingTIME", ""},
           {"avg", "BookingAverage", ""},
           {"pct", "BookingPercent", ""},
           {"name", "BookingString", ""},
           {"gi", "BookingInterface_INT", ""},
           {"ti", "BookingInterface_Time", ""},
           {"si", "BookingInterface_String", ""},
           {"pa", "MenuProbe", ""},
           {"pt", "MenuProbe", ""},
           {"tx", "TextProbe", ""}},
          lines);
    handler_ = Get<SettingsHandler>("sh");
    ASSERT_NE(handler_, nullptr);
  }
  template <class T = Booking>
  T* B(const char* name) {
    return Get<T>(name);
  }
  // Returns a reference to the table's showAllTime flag, so tests can both read and flip the view
  // the pages follow.
  bool& View() { return t_->table->showAllTime; }

  SettingsHandler* handler_ = nullptr;
};

TEST_F(Bookkeeping, TimeTextsRoundTheSecondsAndCarryThem) {
  BuildAudits();
  // The day word in a time text is looked up under "day", so it reads "Tag" here.
  host.current["day"] = "Tag";
  auto* time = B<BookingTIME>("time");
  struct Case {
    float seconds;
    const char16_t* text;
  } cases[] = {
      {3700.4f, u"01:01:40"}, {3659.6f, u"01:01:00"},
      {59.5f, u"00:01:00"},   {86400.0f + 3661.0f, u"1 Tag 01:01:01"},
      {0.0f, u"00:00:00"},    {-61.0f, u"-00:01:01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(time->Convert(BookingValue::Float(c.seconds)), c.text);
  }
}

TEST_F(Bookkeeping, KindsConvertTheirOwnWay) {
  BuildAudits();
  // Percentages keep two decimals and pad to at least two integer digits: 5.25 reads 05.25%.
  EXPECT_EQ(B<BookingPercent>("pct")->Convert(BookingValue::Float(5.25f)), u"05.25%");
  EXPECT_EQ(B<BookingPercent>("pct")->Convert(BookingValue::Float(100.0f)), u"100.00%");
  // A float given to a counter drops its fraction towards zero, so -3.7 reads -3.
  EXPECT_EQ(B<BookingINT>("games")->Convert(BookingValue::Float(-3.7f)), u"-3");
  EXPECT_EQ(B<BookingINT>("games")->Convert(BookingValue::Int(12)), u"12");
  EXPECT_TRUE(BookingValue::Equal(B("avg")->GetDefault(), UndefinedBookingValue()));
  EXPECT_EQ(B("name")->GetDefault().kind, BookingValue::kText);
  EXPECT_EQ(B("time")->GetDefault().kind, BookingValue::kFloat);
}

TEST_F(Bookkeeping, AveragesAndPercentagesDivideTheCurrentView) {
  BuildAudits();
  struct Case {
    std::int64_t games;
    std::int64_t balls;
    float seconds;
    const char16_t* average;
    const char16_t* share;
  } cases[] = {
      {3, 1, 7200.0f, u"00:40:00", u"33.33%"},
      {0, 1, 7200.0f, u"--", u"--"},
      {2, 7, 0.0f, u"00:00:00", u"350.00%"},
  };
  for (const Case& c : cases) {
    handler_->SetBooking(B("games"), BookingValue::Int(c.games));
    handler_->SetBooking(B("balls"), BookingValue::Int(c.balls));
    handler_->SetBooking(B("time"), BookingValue::Float(c.seconds));
    EXPECT_EQ(B("avg")->GetValue(), c.average);
    EXPECT_EQ(B("pct")->GetValue(), c.share);
  }
  // An average of a counter is its quotient rounded: 7 over 2 reads 4.
  handler_->SetBooking(B("games"), BookingValue::Int(2));
  B<BookingAverage>("avg")->summa = B("balls");
  // 7 balls over 2 games is 3.5, which reads 4 once rounded.
  handler_->SetBooking(B("balls"), BookingValue::Int(7));
  EXPECT_EQ(B("avg")->GetValue(), u"4");
  // The all-time view divides the all-time values.
  handler_->Reset(false);
  EXPECT_EQ(B("avg")->GetValue(), u"--");
  View() = true;
  EXPECT_EQ(B("avg")->GetValue(), u"4");
  // Averages and percentages keep their undefined value through resets.
  handler_->Reset(true);
  EXPECT_TRUE(BookingValue::Equal(B("pct")->Get().allTime, UndefinedBookingValue()));
}

TEST_F(Bookkeeping, InterfacesChangeBothValuesThroughTheHandler) {
  BuildAudits();
  auto* gi = Get<BookingInterface_INT>("gi");
  // Three increments reach both values, so Onget reports 3 to pa and 3 to pt; after ResetBookings
  // the actual value is 0 and the all-time value stays 3.
  for (int i = 0; i < 3; ++i) gi->Oninc();
  gi->Onget();
  EXPECT_EQ(Joined(Probe::sLog), "pa 3, pt 3");
  menu_->ResetBookings();
  Probe::sLog.clear();
  gi->Onget();
  EXPECT_EQ(Joined(Probe::sLog), "pa 0, pt 3");

  // A counter fed a float becomes a float; a text fed a number stays text.
  handler_->SetBooking(B("games"), BookingValue::Int(5));
  // 5 + 1.5 = 6.5, which changes the all-time kind from integer to float.
  handler_->AddBooking(B("games"), BookingValue::Float(1.5f));
  EXPECT_EQ(B("games")->Get().allTime.kind, BookingValue::kFloat);
  EXPECT_FLOAT_EQ(B("games")->Get().allTime.AsFloat(), 6.5f);
  auto* si = Get<BookingInterface_String>("si");
  VXUcs2 x;
  x.Set("x");
  si->Onset(x);
  // Adding 5 to the text "x" appends its digits, and Onget sends both the actual and the all-time
  // value, "x5" each time.
  handler_->AddBooking(B("name"), BookingValue::Int(5));
  si->Onget();
  EXPECT_EQ(TextProbe::sLog, (std::vector<std::u16string>{u"x5", u"x5"}));
}

TEST_F(Bookkeeping, SetMaxRaisesEachValueOnItsOwn) {
  BuildAudits();
  // (7, 3), as a profile may hold them.
  PermanentStorage& storage = t_->table->GetPermanentStorage();
  // Slot 0 of each group belongs to games, the first booking created; "booking" holds the actual
  // values and "perm_booking" the all-time ones.
  storage.GetSettings(VXStr::Ref("booking")).values[0] = BookingValue::Int(7);
  storage.GetSettings(VXStr::Ref("perm_booking")).values[0] = BookingValue::Int(3);
  // setMax raises each value only where it is lower: actual 7 stays, all-time 3 becomes 5; the
  // later 9 raises both.
  Get<BookingInterface_INT>("gi")->OnsetMax(5);
  EXPECT_EQ(B("games")->Get().actual.AsInt(), 7);
  EXPECT_EQ(B("games")->Get().allTime.AsInt(), 5);
  Get<BookingInterface_INT>("gi")->OnsetMax(9);
  EXPECT_EQ(B("games")->Get().actual.AsInt(), 9);
  EXPECT_EQ(B("games")->Get().allTime.AsInt(), 9);
}

TEST_F(Bookkeeping, TheTimeInterfaceCountsTheScriptClock) {
  BuildAudits();
  auto* ti = Get<BookingInterface_Time>("ti");
  // Moves the game clock to exactly 10 s, whatever it read after loading.
  t_->table->AdvanceGameClock(10.0f - t_->table->GetGameClock());
  ti->OnstartTimer();
  t_->table->AdvanceGameClock(2.5f);
  ti->OnaddTimeAndRestartTimer();
  EXPECT_FLOAT_EQ(B("time")->Get().allTime.AsFloat(), 2.5f);
  // The timer restarted at the last add and the clock has not moved since, so this call adds 0 s.
  ti->OnaddTimeAndRestartTimer();
  EXPECT_FLOAT_EQ(B("time")->Get().allTime.AsFloat(), 2.5f);
  ti->Onadd(0.5f);
  // The actual value already holds the 2.5 s from the timer, and 0.5 more gives 3.0.
  EXPECT_FLOAT_EQ(B("time")->Get().actual.AsFloat(), 3.0f);
}

TEST_F(Bookkeeping, SplitScreenAndMatchGamesCountNothing) {
  BuildAudits();
  ChangeLog log(*handler_);
  auto* gi = Get<BookingInterface_INT>("gi");
  for (RVNMultiplayerMode mode : {kMultiplayerMatch, kMultiplayerSplitScreen}) {
    ASSERT_TRUE(t_->table->SetMultiplayerMode(mode));
    gi->Oninc();
    gi->Onset(9);
    // In match and split-screen modes, neither inc nor set changes the all-time value, and neither
    // raises the change event.
    EXPECT_EQ(B("games")->Get().allTime.AsInt(), 0);
  }
  EXPECT_TRUE(log.seen.empty());
  ASSERT_TRUE(t_->table->SetMultiplayerMode(kMultiplayerHotseat2));
  gi->Oninc();
  EXPECT_EQ(log.seen.size(), 1u);
}

TEST_F(Bookkeeping, TheChangeEventCarriesTheNameAndTheAllTimeValues) {
  BuildAudits();
  ChangeLog log(*handler_);
  handler_->IncBooking(B("games"));
  handler_->Reset(false);
  handler_->AddBooking(B("games"), BookingValue::Int(4));
  // Reset(false) raises no event, and the add reports all-time 1 -> 5 because the reset left that
  // value alone.
  EXPECT_EQ(log.seen, (std::vector<std::string>{"Games 0->1", "Games 1->5"}));
}

TEST_F(Bookkeeping, StatisticsListTheRankedBookingsInRankThenCreationOrder) {
  BuildAudits();
  host.current["pts"] = "POINTS";
  // games 2, balls 1, time 2, the rest unranked.
  ASSERT_EQ(handler_->GetStatsNum(), 3);
  EXPECT_EQ(t_->table->GetStatsNum(), 3);
  EXPECT_EQ(handler_->GetStatName(0), u"Balls");
  EXPECT_EQ(handler_->GetStatName(1), u"Games");
  EXPECT_EQ(handler_->GetStatName(2), u"Time");
  // Beyond the list: empty, never past it.
  EXPECT_EQ(handler_->GetStatName(3), u"");
  EXPECT_EQ(handler_->GetStatName(-1), u"");
  EXPECT_EQ(handler_->GetStatValue(3, true), u"");

  handler_->SetBooking(B("balls"), BookingValue::Int(4));
  handler_->Reset(false);
  // The second argument picks the all-time value (4) or the actual one (0) and does not switch the
  // view.
  EXPECT_EQ(handler_->GetStatValue(0, false), u"0");
  EXPECT_EQ(handler_->GetStatValue(0, true), u"4");
  EXPECT_FALSE(View());
  View() = true;
  // Even with the table's view on all-time, false still returns the actual 0.
  EXPECT_EQ(handler_->GetStatValue(0, false), u"0");
  EXPECT_TRUE(View());

  // With a measurement: the value, a blank and the looked-up unit.
  B("balls")->measurement.Set("pts");
  // The unit "pts" is looked up through host.current, giving "POINTS" after a blank.
  EXPECT_EQ(handler_->GetStatValue(0, true), u"4 POINTS");
}

TEST_F(Bookkeeping, EveryBookingAndSettingIsBoundInCreationOrder) {
  BuildAudits();
  const char* names[] = {"games", "balls", "time", "avg", "pct", "name"};
  // Storage indices follow creation order, matching the order of the items connections.
  for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(B(names[i])->GetStorageIndex(), i) << names[i];
  EXPECT_EQ(handler_->GetBookingCount(), 6);
  const PermanentStorageGroup& booking = t_->table->GetPermanentStorage().GetSettings(VXStr::Ref("booking"));
  const PermanentStorageGroup& allTime =
      t_->table->GetPermanentStorage().GetSettings(VXStr::Ref("perm_booking"));
  ASSERT_EQ(booking.values.count, 6);
  // Slot 2 (time) holds a float and slot 5 (name) holds a text, so each slot takes its booking's
  // kind.
  EXPECT_EQ(booking.values[2].kind, BookingValue::kFloat);
  EXPECT_EQ(booking.values[5].kind, BookingValue::kText);
  // Both groups share one hash, which differs from the legacy hash.
  EXPECT_EQ(VXHash::Compare(booking.hash, allTime.hash), 0);
  EXPECT_NE(VXHash::Compare(booking.hash, booking.legacyHash), 0);
  EXPECT_EQ(handler_->Settings, &t_->table->GetPermanentStorage().GetSettings(VXStr::Ref("settings")));
}

TEST_F(Bookkeeping, TheAuditsPageShowsTheViewAndEnterSwitchesEveryPage) {
  BuildAudits();
  // Games ends at 1 since the last reset and 43 all-time, so the two goldens differ.
  handler_->SetBooking(B("games"), BookingValue::Int(42));
  handler_->Reset(false);
  handler_->IncBooking(B("games"));
  menu_->Activate();
  Frame(kEnter);  // into the audits: the first page
  ASSERT_EQ(Current(), "games");
  EXPECT_EQ(B("games")->GetTag(), u"B00");
  ExpectGolden(Rows(), "booking_last_reset.txt");
  // Enter on an audits page flips the view; here it turns the all-time view on.
  Frame(kEnter);
  EXPECT_TRUE(View());
  ExpectGolden(Rows(), "booking_all_time.txt");
  // Every page follows the view; the folder steps with Left and Right.
  Frame(kRight);
  Frame(kRight);
  Frame(kRight);
  // Three steps right pass balls and time, landing on avg, whose tag is B plus its two-digit
  // index.
  ASSERT_EQ(Current(), "avg");
  EXPECT_EQ(B("avg")->GetTag(), u"B03");
  Frame(kEnter);
  EXPECT_FALSE(View());
  Frame(kLeft);
  EXPECT_EQ(Current(), "time");
  // A fresh text booking shows a blank and its unit.
  EXPECT_EQ(B("name")->GetValue() + u" " + B("name")->Measurement(), u" pts");
}

TEST_F(Bookkeeping, BookingsAnnounceTheirNamesAndUnits) {
  BuildAudits();
  auto has = [this](const std::string& entry) {
    return std::find(host.registered.begin(), host.registered.end(), entry) != host.registered.end();
  };
  EXPECT_TRUE(has("Table.name:Name"));
  EXPECT_TRUE(has("Table.name:pts"));
  EXPECT_TRUE(has("Table.games:Games"));
  // Games has no measurement, so no unit entry is announced for it.
  EXPECT_FALSE(has("Table.games:"));
}

TEST_F(Bookkeeping, ReferencesOfAnotherKindAreRefused) {
  VXObjectPVPBookingINT counter;
  BuildAudits();
  // The selector for counters refuses the BookingTIME named "time", records an error naming both
  // types and returns null.
  EXPECT_EQ(counter.ParseValue(t_->table.get(), Jy::PureString("time")), nullptr);
  EXPECT_TRUE(counter.HasError());
  EXPECT_EQ(Text(counter.GetErrorText()),
            "Type mismatch !\nExpected type : BookingINT\nActual type : BookingTIME");
  EXPECT_EQ(counter.ParseValue(t_->table.get(), Jy::PureString("games")), B("games"));
  // A null reference prints as "None".
  EXPECT_EQ(Text(counter.ToStringValue(t_->table.get(), nullptr)), "None");
  EXPECT_EQ(Text(counter.GetDefinition(0)), "ObjectSelector(BookingINT,True)");
  EXPECT_EQ(Text(VXObjectPVPBooking().GetDefinition(0)), "ObjectSelector(Booking,True)");
  EXPECT_EQ(Text(VXObjectPVPBookingString().GetDefinition(0)), "ObjectSelector(BookingString,True)");
  EXPECT_EQ(Text(VXObjectPVPBookingTIME().GetDefinition(0)), "ObjectSelector(BookingTIME,True)");
  // Any booking serves as a summa.
  EXPECT_EQ(VXObjectPVPBooking().ParseValue(t_->table.get(), Jy::PureString("time")), B("time"));
}

TEST_F(Bookkeeping, UnsetRequiredReferencesRefuseTheTable) {
  // Each case leaves one required reference unset, and the load error names the object by its
  // "Table." path.
  const char* cases[][2] = {
      {"gi.Booking = None", "booking interface \"Table.gi\" has no Booking"},
      {"avg.summa = None", "average \"Table.avg\" has no summa"},
      {"pct.total = None", "percentage \"Table.pct\" has no total"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    BuildAudits({c[0]});
    EXPECT_FALSE(t_->table->IsLoaded());
    EXPECT_NE(Text(t_->table->GetLoadError()).find(c[1]), std::string::npos)
        << Text(t_->table->GetLoadError());
  }
}

TEST_F(Bookkeeping, ABookingWithoutASettingsHandlerRefusesTheTable) {
  // A lone booking with no SettingsHandler among the objects keeps the table from loading.
  Build({{"games", "BookingINT", ""}}, {});
  EXPECT_FALSE(t_->table->IsLoaded());
  EXPECT_NE(Text(t_->table->GetLoadError()).find("booking \"Table.games\" has no SettingsHandler"),
            std::string::npos)
      << Text(t_->table->GetLoadError());
}

}  // namespace
