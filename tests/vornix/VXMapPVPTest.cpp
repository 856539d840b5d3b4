// The map provider: text form, parsing, and the saved form read back from
// bytes, including counts the bytes cannot hold.

#include "vornix/VXMapPVP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vornix/VXEngine.h"

namespace {

using NameStates = VXMapPVP<VXStr, std::int32_t, VXStringPVP, VXIntPVP>;

// Copies a string reference into a std::string, using the length stored in the struct.
std::string text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

// Builds the bytes the loader reads: a little-endian 32-bit pair count, then for each pair a
// one-byte name length, the name bytes and a little-endian 32-bit state. The count is written
// exactly as given, so it can announce more pairs than actually follow.
std::vector<std::uint8_t> saved(std::int32_t count, std::vector<std::pair<std::string, std::int32_t>> pairs) {
  std::vector<std::uint8_t> bytes;
  auto put32 = [&](std::int32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  };
  put32(count);
  for (const auto& [name, state] : pairs) {
    bytes.push_back(static_cast<std::uint8_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    put32(state);
  }
  return bytes;
}

TEST(VXMapPVP, TextFormNamesItsTypesAndListsThePairs) {
  VXEngine engine(8, 3, 2);
  NameStates provider;
  EXPECT_EQ(text(provider.GetSignature()), "VXStr->int");
  EXPECT_EQ(text(provider.GetDefinition(0)), "Map<VXStr,int>");
  // Spaces around keys and colons are trimmed, and the entry "bad", which has no colon, is
  // dropped, leaving two pairs.
  const VXMap<VXStr, std::int32_t> map =
      provider.ParseValue(&engine, Jy::PureString("{left:2, right : -1,bad}"));
  ASSERT_EQ(map.Count(), 2);
  EXPECT_EQ(text(map.At(1).key), "right");
  EXPECT_EQ(map.At(1).value, -1);
  // The text form quotes its keys, and parsing that text again gives the same two pairs.
  EXPECT_EQ(text(provider.ToStringValue(&engine, map)), "{\"left\":2, \"right\":-1}");
  EXPECT_EQ(provider.ParseValue(&engine, provider.ToStringValue(&engine, map).view()).Count(), 2);
}

TEST(VXMapPVP, TheSavedFormComesBackAndABadCountEndsTheState) {
  VXEngine engine(8, 3, 2);
  NameStates provider;
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::int32_t count;
    bool shortState;
  };
  // A matching count loads both pairs. A count of 3 with one pair keeps that pair and marks the
  // read short. Negative or huge counts load nothing and also mark it short. The preloaded "old"
  // entry is gone in every case, so loading replaces the map.
  const Case cases[] = {
      {saved(2, {{"a", 1}, {"bc", 2}}), 2, false},
      {saved(3, {{"a", 1}}), 1, true},
      {saved(-1, {}), 0, true},
      {saved(1000000, {{"a", 1}}), 0, true},
  };
  for (const Case& c : cases) {
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    VXMap<VXStr, std::int32_t> map;
    map.Add(VXStr::Ref("old"), 9);
    provider.LoadTyped(&engine, in, map, 0);
    EXPECT_EQ(map.Count(), c.count);
    EXPECT_EQ(in.WasShort(), c.shortState) << c.count;
  }
}

}  // namespace
