#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "online/records/GameServerRecords.h"
#include "platformlib/core/DateTime.h"

// Expected record images spelled field by field: big-endian numbers, counted
// texts and the date-time defaults, which hold the moment the descriptions
// were built; and a scoreboard description filled away from every default.

namespace RecordTest {

// The wall clock of the virtual clock every test of this program runs under
// (installed before the first test), and so the build time of every date-time
// default: 2020-09-13 12:26:40 UTC.
inline PlatformLib::DateTime BuildTime() { return PlatformLib::DateTime(2020, 9, 13, 12, 26, 40); }

struct Image {
  std::vector<std::uint8_t> bytes;

  Image& Be(std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return *this;
  }
  Image& U8(std::uint64_t value) { return Be(value, 1); }
  Image& U16(std::uint64_t value) { return Be(value, 2); }
  Image& U32(std::uint64_t value) { return Be(value, 4); }
  Image& U64(std::uint64_t value) { return Be(value, 8); }
  Image& Raw(std::initializer_list<std::uint8_t> raw) {
    bytes.insert(bytes.end(), raw);
    return *this;
  }
  Image& Add(const Image& other) {
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
  }
  Image& Text1(const std::string& text) {
    U8(text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  Image& Text2(const std::string& text) {
    U16(text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  Image& Date(const PlatformLib::DateTime& date) {
    return U64(static_cast<std::uint64_t>(date.ToJyTime().value));
  }
  Image& Built() { return Date(BuildTime()); }
  Image& Float(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return U32(bits);
  }
};

// A view of a literal (which outlives every record that refers to it).
inline Jy::ConstString View(const char* text) {
  return Jy::ConstString(text, static_cast<std::int32_t>(std::strlen(text)));
}

inline const PlatformLib::DateTime kDay(2024, 5, 6, 7, 8, 9);

inline void FillResult(PlatformLib::ScoreboardResultSection& r) {
  using namespace PlatformLib;
  r.SetScoreboardID(0x01020304);
  r.SetScoreboardName(View("Weekly"));
  r.SetOwnerID(0x1122334455667788ull);
  r.SetOwnerName(View("owner"));
  r.SetCreator(View("maker"));
  r.SetVisibility(eScoreboardVisibilityFriends);
  r.SetType(eScoreboardTypeCumulative);
  r.SetResetType(eScoreboardResetTypeTournament);
  r.SetResetInterval(View("1w"));
  r.SetNextResetDate(kDay);
  r.SetValidFrom(DateTime(2024, 1, 1));
  r.SetValidTo(DateTime(2025, 1, 1));
  r.SetPriority(7);
  IntValues8 ints;
  for (std::int64_t i = 0; i < 8; ++i) ints.add(-i * 1000);
  r.SetIntProperty(ints);
  TextViews4 texts;
  texts.add(View("a"));
  texts.add(View("bc"));
  r.SetStrProperty(texts);
  r.SetSize(300);
  r.SetSeason(12);
  r.SetTopUserID(99);
  r.SetTopUserName(View("top"));
  r.SetTopUserScore(-5);
  r.SetUserRank(3);
  r.SetUserScore(1234567890123ll);
}

}  // namespace RecordTest
