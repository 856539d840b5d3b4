#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/NameTally.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "jy/io/FileSystem.h"
#include "jy/io/InputStream.h"

// One text of a string table and its key.
struct StringTableEntry {
  Jy::String key;
  Jy::Ucs2 text;
};

namespace Jy {
// Two owning texts: the entry's bytes may move.
template <>
struct IsRelocatable<StringTableEntry> : std::true_type {};
}  // namespace Jy

// Texts the player reads, looked up by key. A table is read from ".lst"
// files of one language, named "%n_%n.lst" after a base name and a language
// code, with a fallback to a second language and to English:
//
//   first line   must hold "<UTF-8>" somewhere
//   body         UTF-8; an entry is a key in square brackets and a text in
//                braces, in either order; everything between entries is
//                ignored; carriage returns inside a text are dropped
//
//   <UTF-8> gui texts
//   [MBOK]{OK}
//   [GO_ONLINE]{Connect to the
//   game server?}
//
// A later entry of the same key replaces the earlier one. Files can be
// downloaded, so they are checked: a file without the marker is refused, and
// a key or text longer than 2048 characters drops its entry.
class StringTable {
 public:
  static constexpr std::int32_t kMaxKeyLength = 2048;
  static constexpr std::int32_t kMaxTextLength = 2048;
  static constexpr std::int32_t kMaxFirstLineLength = 1024;

  using Entry = StringTableEntry;

  // The GUI table, made by the start-up once the language is known.
  static StringTable* sInstance;

  StringTable();
  ~StringTable();
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // Removes every entry and forgets the added files.
  void initialize();

  // Replaces sInstance by a new table holding the GUI texts ("txt.jyp|gui",
  // sorted) of the applet's language.
  static void createInstance();
  static void destroyInstance();

  // Reads the first of "%n_%n.lst" with the base name and the applet's
  // language, then its fallback language, then "eng" (when that is not the
  // fallback) that the file system can open; a table gains nothing when none
  // opens. Sorts afterwards if asked (lookups need sorted entries). True when
  // a file was read. The form without a file system uses the engine's and
  // remembers the base name among the added files.
  bool addFile(const Jy::PureString& baseName, bool sort);
  bool addFile(Jy::FileSystem& fileSystem, const Jy::PureString& baseName, bool sort);
  // Reads only the English file "%n_eng.lst" of the base name.
  bool addFile_enghack(const Jy::PureString& baseName, bool sort);
  // Reads a table file from an open stream: the first line, then the body.
  // False, having added nothing, when the first line lacks the marker.
  bool readFile(Jy::InputStream& stream, const Jy::PureString& fileName);

  // Reads the first line; false when it does not hold "<UTF-8>".
  bool startDataFile(Jy::InputStream& stream);
  // Parses the body and adds every entry.
  void createDataList(Jy::InputStream& stream);

  // Replaces the text of an existing key (found by a linear search) or
  // appends a new entry.
  void addData(const Jy::PureString& key, const Jy::PureUcs2& text);
  // Orders the entries by key, as the lookups need.
  void sort();

  // The text of the key, or "NOT_LOCALIZED_YET" when the key is not there;
  // such a key is noted among the missing texts.
  const Jy::Ucs2& getData(const Jy::PureString& key) const;
  // The entry index of the key, or -1.
  std::int32_t getIndex(const Jy::PureString& key) const;
  // The text of an entry; an index outside the entries stops the program.
  const Jy::Ucs2& getData(std::int32_t index) const;
  const Jy::String& getKey(std::int32_t index) const;
  std::int32_t getCount() const { return mEntries.count; }

  const Jy::Ucs2& getEmptyText() const { return mEmptyText; }
  const Jy::Ucs2& getMissingText() const { return mMissingText; }
  const Jy::DynamicArray<Jy::String>& getAddedFiles() const { return mAddedFiles; }

  // The keys of every table that a text was asked for and not found, each
  // once, for as long as the program runs: the player read
  // "NOT_LOCALIZED_YET" in their place.
  static Jy::NameTally& missingTexts();

 private:
  bool readNamed(Jy::FileSystem& fileSystem, const Jy::PureString& baseName, const Jy::PureString& language);

  Jy::DynamicArray<Entry> mEntries;
  Jy::Ucs2 mEmptyText;
  Jy::Ucs2 mMissingText;
  Jy::DynamicArray<Jy::String> mAddedFiles;
};

// The running table's own texts, in the current language and in English.
extern StringTable tableStringTable;
extern StringTable tableStringTable_eng;

// Fills both afresh from the program's common table texts
// ("txt.jyp|Common/common_txt") and then the table's own ("table_txt" in
// the table's folder, which ends in '/'), a key of the table's replacing a
// common one; through the engine's file system.
void loadTableStringTables(const Jy::PureString& tableFolder);
// Empties both.
void clearTableStringTables();

// The GUI table's text of a key as UTF-8; empty when there is no table or
// the key has no entry there.
Jy::String localisedUtf8(const Jy::PureString& key);
