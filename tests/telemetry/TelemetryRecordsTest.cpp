/*
 * Checks the binary layout and read rules of the telemetry record sections: the client packet's
 * fixed header and its length-prefixed data, the connection-type byte, the section hash, the user
 * and state records with their maps and send queue, and the client section parsed from config
 * text. Written serialises a section into a buffer sized by GetDataSize, and ReadInto reads bytes
 * back through a ReadBuffer, so each test round-trips through the same pair. Tests that probe bad
 * input start from Written output and overwrite chosen offsets before reading.
 */
#include "telemetry/TelemetryRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace PlatformLib;

namespace {

// Sizes the buffer exactly to GetDataSize and checks the written length against it, so a size
// estimate that disagrees with the real write fails in every test that calls this.
std::vector<std::uint8_t> Written(const Section& section) {
  PPtr<WriteBuffer> buffer(new WriteBuffer(static_cast<std::int32_t>(section.GetDataSize())));
  EXPECT_TRUE(section.Write(*buffer));
  EXPECT_EQ(buffer->GetLength(), static_cast<std::int32_t>(section.GetDataSize()));
  return std::vector<std::uint8_t>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
}

// Copies the bytes into a fresh DataBuffer and reads from its start; an empty vector passes a
// non-null pointer with length 0, so the copy still has a source.
bool ReadInto(Section& section, const std::vector<std::uint8_t>& bytes) {
  PPtr<DataBuffer> buffer = DataBuffer::Copy(bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::int32_t>(bytes.size()));
  ReadBuffer input(buffer.Get());
  return section.Read(input);
}

// Builds a little-endian 32-bit value from four bytes; the top byte is cast to unsigned before its
// shift, so a byte of 0x80 or more does not shift into an int's sign bit.
std::uint32_t LE32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Gives every header field a distinct value and sets no data, so each field's offset in the
// written bytes can be told apart.
TelemetryDataSectionClient Packet() {
  TelemetryDataSectionClient packet;
  packet.SetHash(0x11223344u);
  packet.SetGroupID(0x01020304u);
  packet.SetRetryCount(5);
  packet.SetUserID(0x0A0B0C0D0E0F1011ull);
  packet.SetTelemetryVersion(3676);
  packet.SetConnectionType(eGSConnectionTypeWifi);
  packet.SetPreviousEvents(70000);
  packet.SetEventNum(513);
  return packet;
}

// at keeps the last match, so a name registered twice counts at its later index; each name must
// sit after the one before and must build a version-1 section of that name.
TEST(TelemetryRecords, RegisteredByNameInOrder) {
  const char* const names[] = {"TelemetryClient",     "TelemetryDataBase", "TelemetryDataServer",
                               "TelemetryDataClient", "TelemetryValue",    "TelemetryUserState",
                               "TelemetryState"};
  SectionRegistry& registry = Section::GetRegistry();
  std::int32_t previous = -1;
  for (const char* name : names) {
    std::int32_t at = -1;
    for (std::int32_t i = 0; i < registry.GetCount(); ++i)
      if (registry.GetAt(i)->name == Jy::PureString(name)) at = i;
    ASSERT_GE(at, 0) << name;
    EXPECT_GT(at, previous) << name;
    previous = at;
    RCOReference<Section> made = Section::Create(name, "x", true);
    ASSERT_FALSE(made.IsNull()) << name;
    EXPECT_EQ(made->GetDesc()->name, Jy::PureString(name));
    EXPECT_EQ(made->GetDesc()->version, 1);
  }
}

// Traced from the asserts: version at 0, hash 1-4, GroupID 5-8, retry count 9, user id 10-17 low
// word first, telemetry version 18-19, connection type 20, previous events 21-24, event count
// 25-26, then the data length at 27-30.
TEST(TelemetryRecords, PacketWithoutDataIs31BytesAtFixedOffsets) {
  const std::vector<std::uint8_t> bytes = Written(Packet());
  ASSERT_EQ(bytes.size(), 31u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(LE32(bytes, 1), 0x11223344u);
  EXPECT_EQ(LE32(bytes, 5), 0x01020304u);
  EXPECT_EQ(bytes[9], 5);
  EXPECT_EQ(LE32(bytes, 10), 0x0E0F1011u);
  EXPECT_EQ(LE32(bytes, 14), 0x0A0B0C0Du);
  EXPECT_EQ(bytes[18] | bytes[19] << 8, 3676);
  EXPECT_EQ(bytes[20], eGSConnectionTypeWifi);
  EXPECT_EQ(LE32(bytes, 21), 70000u);
  EXPECT_EQ(bytes[25] | bytes[26] << 8, 513);
  // With no data set, the length is written as four 0xFF bytes, and reading them back gives a null
  // data pointer.
  for (std::size_t i = 27; i < 31; ++i) EXPECT_EQ(bytes[i], 0xFF) << i;

  TelemetryDataSectionClient back(Jy::PureString(), true);
  ASSERT_TRUE(ReadInto(back, bytes));
  EXPECT_EQ(*back.GetUserID(), 0x0A0B0C0D0E0F1011ull);
  EXPECT_EQ(*back.GetEventNum(), 513);
  EXPECT_TRUE(back.GetData()->IsNull());
}

TEST(TelemetryRecords, PacketDataFollowsItsBigEndianLength) {
  TelemetryDataSectionClient packet = Packet();
  const std::uint8_t events[] = {9, 8, 7};
  packet.SetData(DataBuffer::Copy(events, 3));
  const std::vector<std::uint8_t> bytes = Written(packet);
  // Three data bytes make 31 + 4 + 3 = 34 bytes; the length 0,0,0,3 puts its most significant byte
  // first, unlike the header fields.
  ASSERT_EQ(bytes.size(), 34u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 27, bytes.end()),
            (std::vector<std::uint8_t>{0, 0, 0, 3, 9, 8, 7}));

  // The server form refers to the bytes it was read from, which the reader
  // keeps alive here.
  PPtr<DataBuffer> received = DataBuffer::Copy(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  ReadBuffer input(received.Get());
  TelemetryDataSectionServer server;
  ASSERT_TRUE(server.Read(input));
  ASSERT_FALSE(server.GetData()->IsNull());
  EXPECT_EQ((*server.GetData())->GetLength(), 3);
  // The server form points into the received buffer at 31, past the header and length, instead of
  // holding its own copy.
  EXPECT_EQ((*server.GetData())->GetData(), received->GetData() + 31);
}

TEST(TelemetryRecords, ConnectionTypeByteMustNameAKind) {
  struct Case {
    std::uint8_t value;
    bool reads;
    const char* name;
  };
  // Bytes 0 to 6 name a kind and read; 7 and 255 make the whole packet fail and have an empty
  // name.
  const Case cases[] = {{0, true, "None"},          {1, true, "2G"}, {4, true, "Wifi"},
                        {6, true, "MobileUnknown"}, {7, false, ""},  {255, false, ""}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = Written(Packet());
    bytes[20] = c.value;
    TelemetryDataSectionClient back;
    EXPECT_EQ(ReadInto(back, bytes), c.reads) << int(c.value);
    EXPECT_EQ(EnumConnectionType::GetDescriptorStatic().NameOf(static_cast<eGSConnectionType>(c.value)),
              Jy::PureString(c.name));
  }
  // Parse goes from name to value, here for a kind the table does not list.
  eGSConnectionType parsed = eGSConnectionTypeNone;
  EXPECT_TRUE(EnumConnectionType::GetDescriptorStatic().Parse("Wired", parsed));
  EXPECT_EQ(parsed, eGSConnectionTypeWired);
}

TEST(TelemetryRecords, ShortOrNewerPacketsFailToRead) {
  const std::vector<std::uint8_t> bytes = Written(Packet());
  // Every prefix shorter than 31 bytes, the empty one included, must fail; a version byte of 2
  // fails too.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    TelemetryDataSectionClient back;
    EXPECT_FALSE(ReadInto(back, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut))) << cut;
  }
  std::vector<std::uint8_t> newer = bytes;
  newer[0] = 2;
  TelemetryDataSectionClient back;
  EXPECT_FALSE(ReadInto(back, newer));
}

TEST(TelemetryRecords, HashCoversEveryFieldButItself) {
  TelemetryDataSectionClient packet = Packet();
  packet.SetSectionHash();
  const std::uint32_t first = *packet.GetHash();
  EXPECT_NE(first, 0x11223344u);

  // The old hash value does not enter the result: 12345 in the field still yields the first hash,
  // while a new retry count or data changes it.
  packet.SetHash(12345);
  packet.SetSectionHash();
  EXPECT_EQ(*packet.GetHash(), first);

  packet.SetRetryCount(6);
  packet.SetSectionHash();
  EXPECT_NE(*packet.GetHash(), first);
  packet.SetRetryCount(5);
  const std::uint8_t events[] = {1};
  packet.SetData(DataBuffer::Copy(events, 1));
  packet.SetSectionHash();
  EXPECT_NE(*packet.GetHash(), first);
}

TEST(TelemetryRecords, UserStateDefaults) {
  TelemetryUserStateSection user;
  EXPECT_EQ(*user.GetParameterAndStateDataVersion(), 12);
  // An unset time reads as the earliest date, the first of January of year 1.
  EXPECT_EQ(user.GetLastForcedStateTime()->GetYear(), 1);
  EXPECT_EQ(user.GetLastForcedStateTime()->GetMonth(), 1);
  EXPECT_EQ(user.GetLastForcedStateTime()->GetDay(), 1);
  // Version, id, time, blob version, length -1.
  EXPECT_EQ(Written(user).size(), 1u + 8 + 8 + 1 + 4);
}

TEST(TelemetryRecords, StateRoundTripsWithoutTheEventCounters) {
  TelemetryStateSection state;
  state.SetLastValidUserID(77);
  state.SetPreviousEvents(10);
  state.SetNextEventID(12);
  state.SetNextGroupID(3);
  TelemetryStateSection::EventIDMap counters;
  counters[1603] = 4;
  state.SetEventIDMap(counters);
  TelemetryStateSection::UserMap users;
  TelemetryUserStateSection user;
  user.SetUserID(99);
  user.SetLastForcedStateTime(DateTime(2026, 12, 15, 1, 2, 3));
  const std::uint8_t blob[] = {1, 2};
  user.SetParameterAndStateData(DataBuffer::Copy(blob, 2));
  users[99] = user;
  state.SetUsers(users);
  // The open event buffer is stored with its contents; its one byte 0xAB comes back first after
  // the read.
  PPtr<WriteBuffer> open(new WriteBuffer(16));
  open->WriteUInt8(0xAB);
  state.SetEventBuffer(open);
  state.SetEventNum(1);
  // Two packets that differ only in GroupID show the queue is written and read back in push order.
  TelemetryStateSection::PacketQueue queue;
  queue.Push(Packet());
  TelemetryDataSectionClient second = Packet();
  second.SetGroupID(2);
  queue.Push(second);
  state.SetSendQueue(queue);

  const std::vector<std::uint8_t> bytes = Written(state);
  TelemetryStateSection back;
  TelemetryStateSection::EventIDMap held;
  // A preset entry in the reader's map, so a read that leaves the map alone can be told from one
  // that clears it.
  held[5] = 6;
  back.SetEventIDMap(held);
  ASSERT_TRUE(ReadInto(back, bytes));
  EXPECT_EQ(*back.GetLastValidUserID(), 77u);
  EXPECT_EQ(*back.GetNextEventID(), 12u);
  EXPECT_EQ(*back.GetNextGroupID(), 3u);
  // Version 1 carries no counters: the reader's stay as they were.
  EXPECT_EQ(back.GetEventIDMap()->GetSize(), 1u);
  std::uint32_t kept = 0;
  EXPECT_TRUE(back.GetEventIDMap()->Find(5, kept));
  EXPECT_EQ(kept, 6u);
  ASSERT_EQ(back.GetUsers()->GetSize(), 1u);
  // GetUsers returns a const map, so FindValue is reached through a const_cast.
  TelemetryUserStateSection* readUser =
      const_cast<TelemetryStateSection::UserMap*>(back.GetUsers())->FindValue(99);
  ASSERT_NE(readUser, nullptr);
  EXPECT_EQ(readUser->GetLastForcedStateTime()->GetSecond(), 3);
  EXPECT_EQ((*readUser->GetParameterAndStateData())->GetLength(), 2);
  ASSERT_FALSE(back.GetEventBuffer()->IsNull());
  EXPECT_EQ((*back.GetEventBuffer())->GetData()[0], 0xAB);
  ASSERT_EQ(back.GetSendQueue()->GetCount(), 2);
  std::vector<std::uint32_t> groups;
  back.GetSendQueue()->ForEachNoLock(
      [&](const TelemetryDataSectionClient& packet) { groups.push_back(*packet.GetGroupID()); });
  EXPECT_EQ(groups, (std::vector<std::uint32_t>{0x01020304u, 2}));
}

// A version-0 store still carries the per-type counters after NextGroupID.
TEST(TelemetryRecords, VersionZeroStateCarriesTheCounters) {
  TelemetryStateSection empty;
  std::vector<std::uint8_t> bytes = Written(empty);
  // A version byte of 0 makes the reader expect the counter block that version 1 leaves out.
  bytes[0] = 0;
  // After version, user id, previous, next event, next group: one counter.
  const std::size_t at = 1 + 8 + 4 + 4 + 4;
  // The test expects these twelve bytes, inserted 21 bytes in, to read as one counter for event
  // 1603 with the value 9.
  const std::uint8_t counter[] = {0, 0, 0, 1, 0x43, 0x06, 0, 0, 9, 0, 0, 0};
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), counter, counter + sizeof counter);
  TelemetryStateSection back;
  ASSERT_TRUE(ReadInto(back, bytes));
  std::uint32_t count = 0;
  ASSERT_TRUE(back.GetEventIDMap()->Find(1603, count));
  EXPECT_EQ(count, 9u);
}

// A stored count far beyond the bytes left fails before anything is made.
TEST(TelemetryRecords, ImpossibleCountsFailTheRead) {
  TelemetryStateSection empty;
  const std::vector<std::uint8_t> bytes = Written(empty);
  struct Case {
    const char* what;
    std::size_t countAt;
  };
  // Users' count follows the four numbers; the queue's count is last.
  const Case cases[] = {{"users", 1 + 8 + 4 + 4 + 4}, {"send queue", bytes.size() - 4}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = bytes;
    bad[c.countAt] = 0x00;
    bad[c.countAt + 1] = 0x20;
    bad[c.countAt + 2] = 0x00;
    bad[c.countAt + 3] = 0x00;
    TelemetryStateSection back;
    EXPECT_FALSE(ReadInto(back, bad)) << c.what;
    // After the failed read both the users map and the send queue are still empty, so no element
    // was built before the count was rejected.
    EXPECT_EQ(back.GetUsers()->GetSize(), 0u) << c.what;
    EXPECT_EQ(back.GetSendQueue()->GetCount(), 0) << c.what;
  }
}

TEST(TelemetryRecords, ClientSectionReadFromConfigText) {
  Serializer serializer;
  // The text before the colon is the section name used by GetSection, the text after it the
  // section type; values stay raw text, so the $RandomRange expression comes back as written.
  const std::string text =
      "Telemetry:TelemetryClient = {\nSystemParameters = [\nSend_freq_sec = \"30\"\n]\n"
      "GameParameters = [\nBonus = \"$RandomRange(1,5,2)\"\nMode = \"x\"\n]\n}\n";
  PPtr<DataBuffer> buffer = DataBuffer::Copy(text.data(), static_cast<std::int32_t>(text.size()));
  ReadBuffer input(buffer.Get());
  ASSERT_TRUE(serializer.LoadFromConfigMemory(input));
  RCOReference<TelemetryClientSection> client = serializer.GetSection<TelemetryClientSection>("Telemetry");
  ASSERT_FALSE(client.IsNull());
  EXPECT_EQ(client->GetSystemParameters()->GetSize(), 1u);
  EXPECT_EQ(client->GetGameParameters()->GetSize(), 2u);
  Jy::ConstString value;
  ASSERT_TRUE(client->GetGameParameters()->Find(Jy::ConstString("Bonus"), value));
  EXPECT_EQ(Jy::PureString(value), Jy::PureString("$RandomRange(1,5,2)"));

  // The binary form: version, then each map as a count and NUL-ended texts,
  // read as views into the bytes (kept alive here).
  const std::vector<std::uint8_t> bytes = Written(*client);
  PPtr<DataBuffer> stored = DataBuffer::Copy(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  ReadBuffer storedInput(stored.Get());
  TelemetryClientSection back;
  // back holds its strings as views into stored, which must outlive the lookups that follow.
  ASSERT_TRUE(back.Read(storedInput));
  ASSERT_TRUE(back.GetSystemParameters()->Find(Jy::ConstString("Send_freq_sec"), value));
  EXPECT_EQ(Jy::PureString(value), Jy::PureString("30"));
}

}  // namespace
