// The football team in a leaderboard entry's extra data: only version 1 and
// the football table name a team; broken lengths end the reading.
#include "menu/lb/LBTeamRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Checks ReadLBTeamRecord against hand-built byte streams. S16 and S32 write little-endian values,
// Build lays a 16-bit version followed by records of 16-bit type, 16-bit length and body, and Team
// makes the six-byte body of table and team. Each case pairs a stream with the team expected, -1
// where no team is read.
void S16(std::vector<std::uint8_t>& out, std::int32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void S32(std::vector<std::uint8_t>& out, std::int32_t v) {
  S16(out, v & 0xffff);
  S16(out, (v >> 16) & 0xffff);
}

struct Record {
  std::int32_t type;
  std::int32_t length;
  std::vector<std::uint8_t> body;
};

// Lengths are written as given, not taken from the body, so a case can state a length its body
// does not match.
std::vector<std::uint8_t> Build(std::int32_t version, const std::vector<Record>& records) {
  std::vector<std::uint8_t> out;
  S16(out, version);
  for (const Record& r : records) {
    S16(out, r.type);
    S16(out, r.length);
    out.insert(out.end(), r.body.begin(), r.body.end());
  }
  return out;
}

// Six bytes: the table as 16 bits, then the team as 32, matching the length 6 the cases give.
std::vector<std::uint8_t> Team(std::int32_t table, std::int32_t team) {
  std::vector<std::uint8_t> body;
  S16(body, table);
  S32(body, team);
  return body;
}

TEST(LBTeamRecord, TheFirstTeamRecordOfVersionOneDecides) {
  const std::vector<std::uint8_t> other = {1, 2, 3};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
    std::int32_t team;
  };
  const Case cases[] = {
      {"team of the football table", Build(1, {{1, 6, Team(49, 7)}}), 7},
      {"another record skipped first", Build(1, {{5, 3, other}, {1, 6, Team(49, 300)}}), 300},
      {"version 2", Build(2, {{1, 6, Team(49, 7)}}), -1},
      {"another table", Build(1, {{1, 6, Team(12, 7)}}), -1},
      {"the first team record decides", Build(1, {{1, 6, Team(12, 7)}, {1, 6, Team(49, 8)}}), -1},
      {"no team record", Build(1, {{5, 3, other}}), -1},
      {"version only", Build(1, {}), -1},
      {"team record cut short",
       [] {
         std::vector<std::uint8_t> d = Build(1, {{1, 6, Team(49, 7)}});
         // Drops the last two bytes of the team, leaving the record short of its stated six.
         d.resize(d.size() - 2);
         return d;
       }(),
       -1},
      {"negative length", Build(1, {{5, -4, other}, {1, 6, Team(49, 7)}}), -1},
      {"length past the data", Build(1, {{5, 200, other}, {1, 6, Team(49, 7)}}), -1},
      {"zero-length records then a team", Build(1, {{5, 0, {}}, {6, 0, {}}, {1, 6, Team(49, 9)}}), 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLBTeamRecord(c.data.data(), static_cast<std::int32_t>(c.data.size())), c.team) << c.what;
  }
  // A null buffer of length zero reads as no team.
  EXPECT_EQ(ReadLBTeamRecord(nullptr, 0), -1);
}

}  // namespace
