/*
 * Test helpers for record and section code: they turn buffers into bytes or text, make read
 * cursors over copied bytes, write or save a `Section` and return the result, and parse config
 * text. `MapSource` is a fake data source whose rows are string maps walked by an index. `Written`
 * also checks that a section fills exactly the size it reports.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platformlib/io/ConfigFile.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/records/Section.h"

namespace RecordTest {

inline std::vector<std::uint8_t> Bytes(const PlatformLib::DataBuffer& buffer) {
  return std::vector<std::uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

inline std::string Text(const PlatformLib::DataBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                     static_cast<std::size_t>(buffer.GetLength()));
}

// A null string shows as "<null>", so a failing check can tell it apart from an empty one.
inline std::string Text(const Jy::PureString& text) {
  return text.isNull() ? std::string("<null>")
                       : std::string(text.data, static_cast<std::size_t>(text.length));
}

// A read cursor over a copy of the bytes (the copy lives as long as the cursor).
inline PlatformLib::ReadBuffer ReaderOf(const std::vector<std::uint8_t>& bytes) {
  // An empty vector passes a pointer to an empty literal, because `data()` of an empty vector may
  // be null.
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer =
      PlatformLib::DataBuffer::Copy(bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<std::int32_t>(bytes.size()));
  return PlatformLib::ReadBuffer(buffer.Get());
}

inline std::vector<std::uint8_t> Written(const PlatformLib::Section& section) {
  // The buffer is sized to exactly `GetDataSize()`, so the second check fails if `Write` fills
  // less or more than the section reports.
  PlatformLib::PPtr<PlatformLib::WriteBuffer> buffer(
      new PlatformLib::WriteBuffer(static_cast<std::int32_t>(section.GetDataSize())));
  EXPECT_TRUE(section.Write(*buffer));
  EXPECT_EQ(buffer->GetLength(), static_cast<std::int32_t>(section.GetDataSize()));
  return Bytes(*buffer);
}

inline std::string SavedText(const PlatformLib::Section& section, const char* name) {
  PlatformLib::ConfigFile file;
  section.SaveToConfig(file, name);
  // With no output buffer the result is an empty string, not a failure.
  return file.GetOutputBuffer() == nullptr ? std::string() : Text(*file.GetOutputBuffer());
}

// Parses text held by the test (the views stay valid while it lives).
struct ParsedText {
  // `text` is declared before `file`, so `file` is destroyed first and never holds views into
  // freed text.
  explicit ParsedText(const std::string& t) : text(t) {
    EXPECT_TRUE(
        file.Parse(PlatformLib::ReadBuffer::Attach(text.data(), static_cast<std::int32_t>(text.size()))));
  }
  PlatformLib::ConfigPosition Root() { return file.GetRoot(); }
  std::string text;
  PlatformLib::ConfigFile file;
};

class MapSource : public PlatformLib::DataSource {
 public:
  // Starts with one empty row, so `GetCount()` is 1 and every key reads as null until a test fills
  // `entries`.
  std::vector<std::map<std::string, std::string>> entries{1};
  std::int32_t current = 0;
  // Every key given to `IsNull` is recorded in order, duplicates included, so tests can check
  // which keys were asked.
  std::vector<std::string> asked;
  void Begin() override { current = 0; }
  void Next() override { ++current; }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(entries.size()); }
  bool IsNull(const Jy::PureString& key) override {
    asked.push_back(Text(key));
    // Past the last row every key reads as null, and `GetValue` gives a null string.
    if (current >= GetCount()) return true;
    return entries[static_cast<std::size_t>(current)].count(Text(key)) == 0;
  }
  Jy::PureString GetValue(const Jy::PureString& key) override {
    if (current >= GetCount()) return Jy::PureString();
    auto& entry = entries[static_cast<std::size_t>(current)];
    auto found = entry.find(Text(key));
    if (found == entry.end()) return Jy::PureString();
    // The view points into the stored map string and stays valid only while `entries` is left
    // unchanged.
    return Jy::PureString(found->second.data(), static_cast<std::int32_t>(found->second.size()));
  }
};

}  // namespace RecordTest
