/*
 * Loads key-to-text tables from language files and looks texts up by key. addFile picks the first
 * language whose file opens, and readFile checks the marker line. createDataList then scans the
 * body, and addData merges each entry it finds. sort orders the entries so getIndex can
 * binary-search them, which is why every load sequence ends with a sorting call. sInstance holds
 * the GUI table, and two globals hold the running table's texts in the current language and in
 * English.
 */
#include "shell/StringTable.h"

#include "jy/base/Fatal.h"
#include "jy/core/Ucs2.h"
#include "jy/io/FileSystem_General.h"
#include "shell/AppLog.h"
#include "shell/Applet.h"

StringTable* StringTable::sInstance = nullptr;
StringTable tableStringTable;
StringTable tableStringTable_eng;

namespace {

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

struct EntryOrder {
  std::int32_t compare(const StringTable::Entry& a, const StringTable::Entry& b) const {
    return a.key.compare(b.key);
  }
  std::int32_t compare(const Jy::PureString& key, const StringTable::Entry& entry) const {
    return key.compare(entry.key);
  }
};

Jy::Ucs2 ucs2FromAscii(const char* text) {
  Jy::Ucs2 result;
  result.set(text, static_cast<std::int32_t>(std::strlen(text)));
  return result;
}

}  // namespace

StringTable::StringTable() : mMissingText(ucs2FromAscii("NOT_LOCALIZED_YET")) {
  const std::uint16_t nothing = 0;
  mEmptyText.set(&nothing, 0);
}

StringTable::~StringTable() = default;

void StringTable::initialize() {
  mEntries.destroy();
  mAddedFiles.destroy();
}

void StringTable::createInstance() {
  auto* table = new StringTable();
  table->initialize();
  // Sorting is asked for here, because the GUI table is searched by key as soon as it is
  // installed.
  table->addFile(Jy::PureString("txt.jyp|gui"), true);
  // The old table is deleted only after the new one is filled, so sInstance never points at a
  // half-read table.
  delete sInstance;
  sInstance = table;
}

void StringTable::destroyInstance() {
  delete sInstance;
  sInstance = nullptr;
}

bool StringTable::addFile(const Jy::PureString& baseName, bool sortAfter) {
  // The base name is remembered even when no language file opened; a name already listed is not
  // added twice.
  const bool read = addFile(*Jy::fileSystem, baseName, sortAfter);
  for (const Jy::String& added : mAddedFiles) {
    if (added == baseName) return read;
  }
  mAddedFiles.add(baseName);
  return read;
}

bool StringTable::addFile(Jy::FileSystem& fileSystem, const Jy::PureString& baseName, bool sortAfter) {
  const Jy::PureString language = gApplet.GetLanguage();
  const Jy::PureString fallback = gApplet.GetFallbackLanguage();
  const Jy::PureString english("eng");
  // A refused file counts as a missing one: the next language stands in.
  const bool read = readNamed(fileSystem, baseName, language) || readNamed(fileSystem, baseName, fallback) ||
                    (fallback != english && readNamed(fileSystem, baseName, english));
  // A caller adding several files can pass false for all but the last and sort once, as
  // loadTableStringTables does.
  if (sortAfter) sort();
  return read;
}

bool StringTable::addFile_enghack(const Jy::PureString& baseName, bool sortAfter) {
  const bool read = readNamed(*Jy::fileSystem, baseName, Jy::PureString("eng"));
  if (sortAfter) sort();
  return read;
}

bool StringTable::readNamed(Jy::FileSystem& fileSystem, const Jy::PureString& baseName,
                            const Jy::PureString& language) {
  Jy::String name;
  // A base of "txt.jyp|gui" and the language "eng" give "txt.jyp|gui_eng.lst".
  name.format("%n_%n.lst", baseName, language);
  Jy::InputStream* stream = fileSystem.eopen(name);
  if (stream == nullptr) return false;
  const bool read = readFile(*stream, name);
  fileSystem.close(*stream);
  return read;
}

bool StringTable::readFile(Jy::InputStream& stream, const Jy::PureString& fileName) {
  if (!startDataFile(stream)) {
    JY_LOG(log_app, Jy::logError, "%n: the first line lacks <UTF-8>; the string table is refused", fileName);
    return false;
  }
  createDataList(stream);
  return true;
}

bool StringTable::startDataFile(Jy::InputStream& stream) {
  Jy::Ucs2 line;
  // A first line that cannot be read within kMaxFirstLineLength refuses the file.
  if (!stream.readLine_utf8(line, kMaxFirstLineLength)) return false;
  static const char kMarker[] = "<UTF-8>";
  constexpr std::int32_t kMarkerLength = sizeof kMarker - 1;
  // Each start position is compared unit by unit against the ASCII marker: "xx <UTF-8>" matches at
  // start 3.
  for (std::int32_t start = 0; start + kMarkerLength <= line.length; ++start) {
    std::int32_t i = 0;
    while (i < kMarkerLength && line.data[start + i] == static_cast<std::uint16_t>(kMarker[i])) ++i;
    if (i == kMarkerLength) return true;
  }
  return false;
}

void StringTable::createDataList(Jy::InputStream& stream) {
  // Two scanners over the same characters, each waiting (0), inside (1) or
  // complete (2); an entry is added once both are complete.
  char key[kMaxKeyLength];
  std::uint16_t text[kMaxTextLength];
  std::int32_t keyLength = 0;
  std::int32_t textLength = 0;
  bool keyTooLong = false;
  bool textTooLong = false;
  std::int32_t keyState = 0;
  std::int32_t textState = 0;
  std::int32_t codePoint;
  while (stream.read_utf8(codePoint)) {
    // A negative code point from read_utf8 is kept as U+FFFD rather than ending the scan.
    const std::uint32_t c = codePoint < 0 ? kReplacementCharacter : static_cast<std::uint32_t>(codePoint);

    // Both scanners see every character, so a '[' inside a text starts a key, and a '{' inside a
    // key starts a text.
    if (keyState == 1) {
      if (c == ']') {
        keyState = 2;
      } else if (keyLength < kMaxKeyLength) {
        // Only the low 8 bits of a key character are kept: U+0141 is stored as 0x41.
        key[keyLength++] = static_cast<char>(c & 0xFF);
      } else {
        // Characters past the limit are discarded, and the flag drops the whole entry once it
        // completes.
        keyTooLong = true;
      }
    } else if (keyState == 0 && c == '[') {
      keyState = 1;
    }

    if (textState == 1) {
      // continue also skips the completion check below; a carriage return cannot complete either
      // part.
      if (c == '\r') continue;
      if (c != '}') {
        if (textLength < kMaxTextLength) {
          // A code point above U+FFFF keeps only its low 16 bits.
          text[textLength++] = static_cast<std::uint16_t>(c & 0xFFFF);
        } else {
          textTooLong = true;
        }
        continue;
      }
      // The closing brace falls through to the completion check, so "[k]{t}" adds its entry here.
      textState = 2;
    } else if (textState == 0) {
      if (c == '{') textState = 1;
      // While no text has started, the completion check is skipped, so a finished key waits for
      // its text. In "{t}[k]" the entry is instead added when the ']' arrives.
      continue;
    }

    if (keyState == 2 && textState == 2) {
      const Jy::PureString keyView(key, keyLength);
      if (keyTooLong || textTooLong) {
        // The message names kMaxKeyLength for either overflow; both limits are 2048.
        JY_LOG(log_app, Jy::logWarning, "String table entry [%n] longer than %n characters dropped", keyView,
               kMaxKeyLength);
      } else {
        addData(keyView, Jy::PureUcs2(text, textLength));
      }
      // After a reset only '[' and '{' start anything, so stray ']' and '}' between entries are
      // ignored.
      keyState = textState = 0;
      keyLength = textLength = 0;
      keyTooLong = textTooLong = false;
    }
  }
}

void StringTable::addData(const Jy::PureString& key, const Jy::PureUcs2& text) {
  // The search is linear because the entries may be unsorted while a file is read, and getIndex
  // needs them sorted.
  for (Entry& entry : mEntries) {
    if (entry.key == key) {
      entry.text = text;
      return;
    }
  }
  Entry& entry = mEntries.add();
  entry.key = key;
  entry.text = text;
}

void StringTable::sort() {
  // The bounds are 0 and count - 1; with fewer than two entries there is nothing to order.
  if (mEntries.count > 1) mEntries.quickSort(0, mEntries.count - 1, EntryOrder());
}

std::int32_t StringTable::getIndex(const Jy::PureString& key) const {
  // The result is meaningful only after sort; the search compares the key itself against each
  // entry's key.
  return mEntries.lazyBinarySearch(key, EntryOrder());
}

const Jy::Ucs2& StringTable::getData(const Jy::PureString& key) const {
  const std::int32_t index = getIndex(key);
  if (index >= 0) return mEntries.items[index].text;
  // The tally lists each key once, so the warning is logged only the first time a key is missing.
  if (missingTexts().note(key)) JY_LOG(log_app, Jy::logWarning, "No text for the key [%n]", key);
  return mMissingText;
}

Jy::NameTally& StringTable::missingTexts() {
  // Built on first use: the table globals are made by static initialisers.
  static Jy::NameTally tally;
  return tally;
}

const Jy::Ucs2& StringTable::getData(std::int32_t index) const {
  if (index < 0 || index >= mEntries.count) JY_FATAL("StringTable: entry index out of range");
  return mEntries.items[index].text;
}

const Jy::String& StringTable::getKey(std::int32_t index) const {
  if (index < 0 || index >= mEntries.count) JY_FATAL("StringTable: entry index out of range");
  return mEntries.items[index].key;
}

Jy::String localisedUtf8(const Jy::PureString& key) {
  Jy::String text;
  const StringTable* table = StringTable::sInstance;
  if (table == nullptr) return text;
  const std::int32_t index = table->getIndex(key);
  if (index < 0) return text;
  const Jy::Ucs2& units = table->getData(index);
  // A text whose UTF-8 size is zero or below gives the empty string without converting.
  if (Jy::Utf8Util::encodedSize(units.data, units.length) <= 0) return text;
  return Jy::toUtf8(units.data, units.length);
}

void loadTableStringTables(const Jy::PureString& tableFolder) {
  static constexpr const char* kCommonTexts = "txt.jyp|Common/common_txt";
  // Both tables are emptied first, so no key of a previously loaded table survives.
  clearTableStringTables();
  Jy::String tableTexts;
  tableTexts.format("%ntable_txt", tableFolder);
  tableStringTable.addFile(Jy::PureString(kCommonTexts), false);
  // The table's own file is read after the common one, so addData replaces a common text of the
  // same key; the sort comes once, after both files.
  tableStringTable.addFile(tableTexts, true);
  // The English copies read only "_eng" files, with no language fallback.
  tableStringTable_eng.addFile_enghack(Jy::PureString(kCommonTexts), false);
  tableStringTable_eng.addFile_enghack(tableTexts, true);
}

void clearTableStringTables() {
  tableStringTable.initialize();
  tableStringTable_eng.initialize();
}
