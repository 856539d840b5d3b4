/*
 * Small helpers for profile tests: they turn a data buffer into a byte vector, find where two byte
 * strings diverge for failure messages, feed bytes into a UserProfile, join byte pieces, and print
 * a table node's high-score entries as text.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/UserProfile.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "tools/profile/ProfileImageWriter.h"

namespace ProfileTest {

using ProfileTool::Bytes;

inline Bytes BytesOf(const PlatformLib::PPtr<PlatformLib::DataBuffer>& image) {
  // A null buffer gives an empty vector instead of being dereferenced.
  if (image.IsNull()) return Bytes();
  return Bytes(image->GetData(), image->GetData() + image->GetLength());
}

// Where two byte strings first differ (the shorter one's length when one
// is the other's start; -1 when equal): for messages.
inline long FirstDifference(const Bytes& a, const Bytes& b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  // For example "abc" and "abd" give 2, "ab" and "abc" give 2, and two equal strings give -1.
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

inline bool Load(UserProfile& profile, const Bytes& bytes) {
  return profile.setValuesFrom(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline std::string Name(const sTableNodeBase::LocalHighScore& entry) {
  std::string name;
  // Each of the first length units of name is narrowed to one char.
  for (std::int32_t c = 0; c < entry.length; ++c) name += static_cast<char>(entry.name[c]);
  return name;
}

// "NAME:score" per entry, highest first.
inline std::vector<std::string> Entries(const sTableNodeBase& node) {
  std::vector<std::string> list;
  for (std::int32_t i = 0; i < node.entryCount; ++i)
    list.push_back(Name(node.entries[i]) + ":" + std::to_string(node.entries[i].score));
  return list;
}

}  // namespace ProfileTest
