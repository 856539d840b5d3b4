/*
 * Tests the telemetry state types: single bool, float, text, enum and integer values, keyed
 * collections of them, and the registry that finds states by name or 16-bit id. A state set before
 * OnInitialized queues its values and replays them as StateChanged events when initialised; after
 * that each real change sends one event, which SentEvents captures and decodes. Stored and Load
 * round-trip a state's stored form, Load passing data version 12 and reporting the bytes consumed.
 * Collections create an element on the first GetState of its key and put that key after the id in
 * their events.
 */
#include "telemetry/TelemetryStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "telemetry/GameServerTelemetry.h"
#include "tests/support/FatalCatcher.h"
#include "tests/telemetry/SentEvents.h"

namespace {

using namespace PlatformLib;
using TelemetryTest::SentEvents;

// The index a stand-alone state is built with, as opposed to an element of a collection.
constexpr std::int32_t kNo = GameServerStateBase::kNoIndex;

// A zero or negative length yields an empty string without touching data.
std::string Str(const Jy::PureString& text) {
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// Writes into a buffer of exactly GetDataSize bytes and checks the write filled it.
std::vector<std::uint8_t> Stored(const GameServerStateBase& state) {
  PPtr<WriteBuffer> buffer(new WriteBuffer(state.GetDataSize()));
  state.Write(*buffer);
  EXPECT_EQ(buffer->GetLength(), state.GetDataSize());
  return std::vector<std::uint8_t>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
}

// Reads the bytes into the state; the buffer lives through the call.
bool Load(GameServerStateBase& state, const std::vector<std::uint8_t>& bytes, std::int32_t* used = nullptr) {
  PPtr<DataBuffer> data = DataBuffer::Copy(bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::int32_t>(bytes.size()));
  ReadBuffer input(data.Get());
  const bool read = state.Read(input, 12);
  // The reader's position after the call tells how many bytes the state consumed, so trailing
  // bytes can be shown to stay unread.
  if (used != nullptr) *used = input.GetPosition();
  return read;
}

// Integers of a state-changed event: (id, previous, current) or with the
// index after the id.
std::vector<std::int64_t> Ints(const TelemetryTest::Sent& sent) {
  std::vector<std::int64_t> out;
  for (const TelemetryTest::Value& v : sent.record.values) out.push_back(v.integer);
  return out;
}

// The second Set of 5 is no change and sends nothing. The event is 15 bytes plus 27 of values:
// three integers of 9 bytes (id, previous 0, current 5). Afterwards GetPrevious has caught up with
// the current value.
TEST(TelemetryStates, AnInitialisedStateWritesOneEventPerRealChange) {
  GameServerIntState state("TestInt", 90010, "account", kNo, 0, 999999, 0);
  state.OnInitialized();
  SentEvents sent;
  state.Set(5);
  state.Set(5);
  ASSERT_EQ(sent.sent.size(), 1u);
  const TelemetryTest::Sent& event = sent.sent[0];
  EXPECT_EQ(event.name, "StateChanged");
  EXPECT_EQ(event.id, 1);
  ASSERT_TRUE(event.decoded);
  EXPECT_EQ(event.record.typeID, 1);
  EXPECT_EQ(Ints(event), (std::vector<std::int64_t>{90010, 0, 5}));
  for (const TelemetryTest::Value& v : event.record.values) EXPECT_EQ(v.tag, kGSETagInt);
  EXPECT_EQ(event.bytes.size(), 15u + 27u);
  EXPECT_EQ(state.GetPrevious(), 5);
}

TEST(TelemetryStates, ValuesSetBeforeInitialisationAreReplayedInOrder) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> set;
    std::int32_t queued;
    std::int64_t seen;
    std::vector<std::vector<std::int64_t>> events;
  };
  // Before initialisation Get already shows the last value, and consecutive equal values queue
  // once. Replay compares each queued value with the one before, starting from the default 0: 1 2
  // 1 sends three events, 4 4 sends one, and a queued default sends none.
  const Case cases[] = {
      {"1 2 1", {1, 2, 1}, 3, 1, {{90011, 0, 1}, {90011, 1, 2}, {90011, 2, 1}}},
      {"4 4", {4, 4}, 1, 4, {{90011, 0, 4}}},
      {"the default", {0}, 1, 0, {}},
  };
  for (const Case& c : cases) {
    GameServerIntState state("TestReplay", 90011, "account", kNo, 0, 999999, 0);
    SentEvents sent;
    for (std::int64_t v : c.set) state.Set(v);
    EXPECT_EQ(state.GetPendingCount(), c.queued) << c.what;
    EXPECT_EQ(state.Get(), c.seen) << c.what;
    EXPECT_TRUE(sent.sent.empty()) << c.what;
    state.OnInitialized();
    EXPECT_EQ(state.GetPendingCount(), 0) << c.what;
    std::vector<std::vector<std::int64_t>> events;
    for (const TelemetryTest::Sent& s : sent.sent) events.push_back(Ints(s));
    EXPECT_EQ(events, c.events) << c.what;
    EXPECT_EQ(state.Get(), c.seen) << c.what;
  }
}

TEST(TelemetryStates, EveryValueKindHasItsStoredAndEventForm) {
  GameServerBoolState flag("TestBool", 90020, "account", kNo, 0, 999999, false);
  GameServerFloatState number("TestFloat", 90021, "account", kNo, 0, 999999, 1.5f);
  GameServerStrState text("TestText", 90022, "account", kNo, 0, 999999, "de");
  GameServerEnumState<TableState> table("TestEnum", 90023, "account", kNo, 0, 999999, TableStateUnlocked);
  struct Case {
    GameServerStateBase* state;
    std::int32_t type;
    std::vector<std::uint8_t> stored;
    const char* value;
  };
  // Event data is 9 bytes of id plus the stored form twice, previous then current; both are equal
  // here, so the event's last bytes are the stored form itself. The enum is stored in the same
  // nine bytes as an integer and reports the integer type.
  const Case cases[] = {
      {&flag, kGSETypeBool, {3, 0}, "False"},
      {&number, kGSETypeFloat, {1, 0x3F, 0xC0, 0, 0}, "1.500000"},
      {&text, kGSETypeText, {4, 0, 2, 'd', 'e'}, "de"},
      {&table, kGSETypeInt, {0, 0, 0, 0, 0, 0, 0, 0, 2}, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Str(c.state->GetName()));
    EXPECT_EQ(c.state->GetType(), c.type);
    EXPECT_EQ(Stored(*c.state), c.stored);
    EXPECT_EQ(Str(c.state->ValueToString()), c.value);
    // The event form: the id, then previous and current (equal here).
    EXPECT_EQ(c.state->GetEventDataSize(), 9 + 2 * static_cast<std::int32_t>(c.stored.size()));
    SentEvents sent;
    c.state->CreateTelemetryEvent();
    ASSERT_EQ(sent.sent.size(), 1u);
    ASSERT_TRUE(sent.sent[0].decoded);
    EXPECT_EQ(sent.sent[0].Count(), 3u);
    EXPECT_EQ(sent.sent[0].Int(0), c.state->GetID());
    const std::vector<std::uint8_t> tail(
        sent.sent[0].bytes.end() - static_cast<std::ptrdiff_t>(c.stored.size()), sent.sent[0].bytes.end());
    EXPECT_EQ(tail, c.stored);
  }
}

TEST(TelemetryStates, ReadSetsOnlyTheCurrentValueAndRefusesShortStores) {
  GameServerStrState text("TestRead", 90030, "account", kNo, 0, 999999, "old");
  text.OnInitialized();
  SentEvents sent;
  std::int32_t used = 0;
  // Six bytes are consumed and the trailing 9 is left; the read replaces the current value but not
  // the previous one and sends no event.
  ASSERT_TRUE(Load(text, {4, 0, 3, 'n', 'e', 'w', 9}, &used));
  EXPECT_EQ(used, 6);
  EXPECT_EQ(text.Get(), Jy::PureString("new"));
  EXPECT_EQ(text.GetPrevious(), Jy::PureString("old"));
  EXPECT_TRUE(sent.sent.empty());
  // A text shorter than its length, or a missing length, fails and leaves the value read before.
  EXPECT_FALSE(Load(text, {4, 0, 9, 'x'}));
  EXPECT_FALSE(Load(text, {4, 0}));
  EXPECT_EQ(text.Get(), Jy::PureString("new"));

  // A stored enumeration keeps its low 32 bits.
  GameServerEnumState<ConnectionState> connection("TestConn", 90031, "account", kNo, 0, 999999,
                                                  ConnectionStateOffline);
  ASSERT_TRUE(Load(connection, {0, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 3}));
  EXPECT_EQ(connection.Get(), ConnectionStateSignedIn);
  GameServerIntState integer("TestIntRead", 90032, "account", kNo, 0, 999999, 7);
  // An integer store takes nine bytes, so eight fail and the value 7 stays.
  EXPECT_FALSE(Load(integer, {0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(integer.Get(), 7);
}

TEST(TelemetryStates, AFloatThatIsNotFiniteGoesAsZeroButStaysAsGiven) {
  GameServerFloatState number("TestInf", 90040, "account", kNo, 0, 999999, 0.0f);
  number.OnInitialized();
  SentEvents sent;
  number.Set(std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isinf(number.Get()));
  // Infinity stays in memory but is stored as 0.0.
  EXPECT_EQ(Stored(number), (std::vector<std::uint8_t>{1, 0, 0, 0, 0}));
  // NaN never equals itself: setting it again still counts as a change.
  number.Set(std::numeric_limits<float>::quiet_NaN());
  number.Set(std::numeric_limits<float>::quiet_NaN());
  ASSERT_EQ(sent.sent.size(), 3u);
  // The first event, for infinity, also carries 0.0 as its current value.
  EXPECT_EQ(sent.sent[0].Float(2), 0.0f);
}

TEST(TelemetryStates, CollectionsStoreTheirElementsAndSendOneEventEach) {
  GameServerStateCollection<GameServerBoolState> owned("TestOwned", 90050, "account", kNo, 1, 2);
  EXPECT_TRUE(owned.IsCollection());
  EXPECT_EQ(owned.GetType(), kGSETypeBool);
  EXPECT_EQ(Str(owned.ValueToString()), "...");
  // An empty collection stores only a two-byte count and sends no event.
  EXPECT_EQ(Stored(owned), (std::vector<std::uint8_t>{0, 0}));
  {
    SentEvents sent;
    owned.CreateTelemetryEvent();
    EXPECT_TRUE(sent.sent.empty());
  }
  owned.GetState(3)->Set(true);
  owned.GetState(7)->Set(false);
  // Two elements of a 4-byte key and a 2-byte bool value follow the 2-byte count: 2 + 12 = 14.
  EXPECT_EQ(owned.GetDataSize(), 2 + 2 * (4 + 2));
  EXPECT_EQ(Stored(owned).size(), 14u);
  GameServerBoolState* element = owned.GetState(3);
  EXPECT_EQ(element->GetName(), owned.GetName());
  EXPECT_EQ(element->GetCollectionIndex(), 3);
  EXPECT_EQ(element->GetExtra1(), 1);
  EXPECT_EQ(element->GetExtra2(), 2);
  // Elements are not registered on their own.
  EXPECT_EQ(GameServerTelemetry::GetStateByName("TestOwned"), &owned);

  SentEvents sent;
  owned.OnInitialized();
  // The element set before the collection was initialised replays its value.
  ASSERT_EQ(sent.sent.size(), 1u);
  // A collection event carries four values: the collection id, the element's key, previous and
  // current.
  EXPECT_EQ(sent.sent[0].Count(), 4u);
  EXPECT_EQ(sent.sent[0].Int(0), 90050);
  EXPECT_EQ(sent.sent[0].Int(1), 3);
  EXPECT_EQ(sent.sent[0].record.values[3].flag, true);
  sent.sent.clear();
  owned.CreateTelemetryEvent();
  // After initialisation one event goes per element, including key 7, whose replay sent nothing
  // because false equals its default.
  EXPECT_EQ(sent.sent.size(), 2u);

  // An element made after initialisation is initialised: its first change
  // is sent at once.
  sent.sent.clear();
  GameServerBoolState* fresh = owned.GetState(9);
  EXPECT_TRUE(fresh->IsInitialized());
  EXPECT_FALSE(fresh->Get());
  fresh->Set(true);
  ASSERT_EQ(sent.sent.size(), 1u);
  EXPECT_EQ(sent.sent[0].Int(1), 9);
  // An element's text form adds its key as Dim; the collection's has none.
  EXPECT_EQ(Str(fresh->ToString()), "State[Name='TestOwned', Dim=9, Value=True]");
  EXPECT_EQ(Str(owned.ToString()), "State[Name='TestOwned', Value=...]");
}

TEST(TelemetryStates, ACollectionReadsBackWhatItStored) {
  // Stored values are the current ones: set once the user is known.
  GameServerStateCollection<GameServerStrState> names("TestNames", 90060, "account", kNo, 0, 999999);
  names.OnInitialized();
  names.GetState(-5)->Set("minus");
  names.GetState(40000)->Set("big");
  const std::vector<std::uint8_t> bytes = Stored(names);
  GameServerStateCollection<GameServerStrState> back("TestNamesBack", 90061, "account", kNo, 0, 999999);
  // Load replaces the reader's elements, so the key-1 element is gone; the second count check
  // shows GetState on keys already present adds none.
  back.GetState(1)->Set("dropped");
  ASSERT_TRUE(Load(back, bytes));
  EXPECT_EQ(back.GetElementCount(), 2);
  EXPECT_EQ(back.GetState(-5)->Get(), Jy::PureString("minus"));
  EXPECT_EQ(back.GetState(40000)->Get(), Jy::PureString("big"));
  EXPECT_EQ(back.GetElementCount(), 2);

  // Enumeration collections round-trip their elements the same way.
  GameServerEnumCollectionState<TableState> tables("TestTables", 90062, "account", kNo, 0, 999999);
  tables.OnInitialized();
  tables.GetState(2)->Set(TableStateDownloaded);
  GameServerEnumCollectionState<TableState> tablesBack("TestTablesBack", 90063, "account", kNo, 0, 999999);
  ASSERT_TRUE(Load(tablesBack, Stored(tables)));
  EXPECT_EQ(tablesBack.GetState(2)->Get(), TableStateDownloaded);
}

// A store that ends early fails and keeps no half-read element.
TEST(TelemetryStates, AShortCollectionStoreKeepsNoHalfElement) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int32_t kept;
  };
  const Case cases[] = {
      {"no count", {0}, 0},
      {"count beyond the elements", {0xFF, 0xFF}, 0},
      {"a key cut short", {0, 1, 0, 0}, 0},
      {"a value cut short", {0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0}, 1},
      {"the stand-alone mark as a key", {0, 1, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    GameServerStateCollection<GameServerIntState> counts("TestShort", 90070, "account", kNo, 0, 999999);
    // Every failing read drops this preset key-8 element too; in the one case that keeps an
    // element, it is the complete element read before the cut.
    counts.GetState(8)->Set(8);
    EXPECT_FALSE(Load(counts, c.bytes)) << c.what;
    EXPECT_EQ(counts.GetElementCount(), c.kept) << c.what;
  }
}

TEST(TelemetryStates, ACollectionHasNoValueOfItsOwn) {
  GameServerStateCollection<GameServerIntState> counts("TestNoValue", 90080, "account", kNo, 0, 999999);
  PPtr<WriteBuffer> buffer(new WriteBuffer(64));
  // A collection holds only elements, so its value accessors, EventWrite and GetState with
  // kNoIndex are fatal.
  EXPECT_FATAL(counts.Set(1));
  EXPECT_FATAL(counts.Get());
  EXPECT_FATAL(counts.EventWrite(*buffer));
  EXPECT_FATAL(counts.GetState(GameServerStateBase::kNoIndex));
}

TEST(TelemetryStates, RegistrationByNameAndSixteenBitId) {
  InitTelemetry();
  GameServerStrState* language = GameServerTelemetryStates::StateLanguage();
  EXPECT_EQ(language, GameServerTelemetryStates::StateLanguage());
  EXPECT_EQ(language->GetID(), 250);
  EXPECT_EQ(language->GetScope(), Jy::PureString("account"));
  EXPECT_EQ(language->GetExtra2(), 999999);
  EXPECT_EQ(GameServerTelemetry::GetStateByName("Language"), language);
  EXPECT_EQ(GameServerTelemetry::GetStateByID(250), language);
  // Adding 65536 still finds state 250, so ids match on their low 16 bits; name lookup is
  // case-sensitive.
  EXPECT_EQ(GameServerTelemetry::GetStateByID(250 + 65536), language);
  EXPECT_EQ(GameServerTelemetry::GetStateByName("language"), nullptr);
  const std::int32_t count = GameServerTelemetry::GetStateCount();
  // A second InitTelemetry registers nothing more.
  InitTelemetry();
  EXPECT_EQ(GameServerTelemetry::GetStateCount(), count);
  {
    GameServerIntState scoped("TestScoped", 90090, "account", kNo, 0, 999999, 0);
    // A named stand-alone state joins at the end of the registry and leaves it when it goes out of
    // scope.
    EXPECT_EQ(GameServerTelemetry::GetState(count), &scoped);
    // An element or a nameless state is not entered.
    GameServerIntState element("TestScoped", 90090, "account", 3, 0, 999999, 0);
    GameServerIntState nameless("", 90091, "account", kNo, 0, 999999, 0);
    EXPECT_EQ(GameServerTelemetry::GetStateCount(), count + 1);
    // A second state with the same name, or with an id equal in its low 16 bits, is fatal.
    EXPECT_FATAL(GameServerIntState("TestScoped", 90092, "account", kNo, 0, 999999, 0));
    EXPECT_FATAL(GameServerIntState("TestOther", 90090 + 65536, "account", kNo, 0, 999999, 0));
  }
  EXPECT_EQ(GameServerTelemetry::GetStateCount(), count);
  EXPECT_EQ(GameServerTelemetry::GetState(-1), nullptr);
}

TEST(TelemetryStates, InitialisingTheStatesReplaysEachOnesQueue) {
  GameServerIntState first("TestFirst", 90100, "account", kNo, 0, 999999, 0);
  GameServerIntState second("TestSecond", 90101, "account", kNo, 0, 999999, 0);
  first.Set(1);
  second.Set(2);
  SentEvents sent;
  GameServerTelemetry::InitializeStates();
  std::vector<std::vector<std::int64_t>> events;
  for (const TelemetryTest::Sent& s : sent.sent)
    if (s.Int(0) >= 90100) events.push_back(Ints(s));
  EXPECT_EQ(events, (std::vector<std::vector<std::int64_t>>{{90100, 0, 1}, {90101, 0, 2}}));
}

TEST(TelemetryStates, TextFormNamesTheStateItsIndexAndACutValue) {
  GameServerIntState friends("TestFriends", 90110, "account", kNo, 0, 999999, 3);
  EXPECT_EQ(Str(friends.ToString()), "State[Name='TestFriends', Value=3]");
  const std::string big(1000, 'x');
  GameServerStrState indexed("TestIndexed", 90111, "account", 2, 0, 999999, Jy::PureString(big.c_str()));
  // The value in the text form is cut to 900 characters.
  EXPECT_EQ(Str(indexed.ToString()), "State[Name='TestIndexed', Dim=2, Value=" + std::string(900, 'x') + "]");
}

}  // namespace
