#include "content/TableInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "content/ContentFiles.h"
#include "gui/GUI.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/BitmapRepository.h"
#include "shell/AppLog.h"
#include "shell/Applet.h"
#include "shell/DataWarnings.h"
#include "shell/PlatformHelpers.h"
#include "shell/StringTable.h"
#include "sound/SfxManager.h"

Jy::DynamicArray<TableInfo> fsTableInfo;
Jy::DynamicArray<TableInfo> tableInfo;
std::int32_t tableInfoStamp = 0;

namespace {

bool enumerationRequested = false;

// What one parse needs besides the record: the language rule's codes and
// whether a description line was taken yet.
struct ParseState {
  Jy::PureString language;
  Jy::PureString fallback;
  // The file the text came from, for the warnings.
  Jy::PureString fileName;
  bool descriptionTaken = false;
};

// A line whose key is known and whose value is not of its kind (or has no
// room left) is left out, and the warning names the file and the field.
void skipped(const ParseState& state, const Jy::PureString& field, const char* what,
             const Jy::PureString& value) {
  // A file read again (the table a run plays is read beside the scan, and a
  // download rescans every folder) says each of its faults once.
  warnFileFault(state.fileName, "%n: %n: \"%n\" %n; the line is left out", state.fileName, field,
                shownValue(value), Jy::PureString(what));
}

// The key of a line up to its "=" (or the whole line), as the field's name.
Jy::PureString fieldOf(const Jy::PureString& line) {
  std::int32_t end = 0;
  while (end < line.length && line.data[end] != '=') ++end;
  return Jy::PureString(line.data, end);
}

bool startsWith(const Jy::PureString& text, const char* key, Jy::PureString& rest) {
  const auto n = static_cast<std::int32_t>(std::strlen(key));
  if (text.length < n || std::memcmp(text.data, key, static_cast<std::size_t>(n)) != 0) return false;
  rest = Jy::PureString(text.data + n, text.length - n);
  return true;
}

bool setS32(const Jy::PureString& value, std::int32_t& out) {
  if (!value.isS32()) return false;
  out = value.asS32();
  return true;
}

bool setU32(const Jy::PureString& value, std::uint32_t& out) {
  if (!value.isU32()) return false;
  out = value.asU32();
  return true;
}

// "NN=value": a slot 00 to 14 and its id; other slots are not the table's.
bool parseAchievement(std::int32_t (&slots)[TableInfo::kAchievementSlots], const Jy::PureString& rest) {
  if (rest.length < 3 || rest.data[2] != '=') return false;
  const char tens = rest.data[0];
  const char ones = rest.data[1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return false;
  const std::int32_t slot = (tens - '0') * 10 + (ones - '0');
  if (slot >= TableInfo::kAchievementSlots) return false;
  return setS32(Jy::PureString(rest.data + 3, rest.length - 3), slots[slot]);
}

// 0xRRGGBB into three channels from 0 to 1.
bool parseColour(const Jy::PureString& value, float (&out)[3]) {
  if (!value.isS32()) return false;
  splitRgb(value.asS32(), out);
  return true;
}

// "name:a:b:c:d"; an eleventh entry or one that is not a name and four
// numbers is dropped; the name keeps its first 128 bytes on a whole
// character.
bool parsePlunger(TableInfo& record, const Jy::PureString& rest) {
  if (record.plungerCount >= TableInfo::kMaxPlungers) return false;
  Jy::PureString cursor = rest;
  const Jy::PureString name = NextToken(cursor, ':');
  if (cursor.length == 0) return false;
  float values[4];
  for (float& value : values) {
    const Jy::PureString field = NextToken(cursor, ':');
    // A placement is a finite number: "nan" and "inf" place nothing.
    if (!field.isFloat() || !std::isfinite(field.asFloat())) return false;
    value = field.asFloat();
  }
  TableInfo::Plunger& entry = record.plungers[record.plungerCount++];
  entry.length = utf8PrefixLength(name, TableInfo::kMaxPlungerNameBytes);
  std::memcpy(entry.name, name.data, static_cast<std::size_t>(entry.length));
  for (std::int32_t i = 0; i < 4; ++i) entry.values[i] = values[i];
  return true;
}

// "description_<code>=text": the current language always wins; the fallback
// only while no description was taken; other languages are ignored.
void parseDescription(TableInfo& record, ParseState& state, const Jy::PureString& rest) {
  std::int32_t equals = 0;
  while (equals < rest.length && rest.data[equals] != '=') ++equals;
  if (equals >= rest.length) return;
  const Jy::PureString code(rest.data, equals);
  const Jy::PureString text(rest.data + equals + 1, rest.length - equals - 1);
  if (code.length > 0 && code == state.language) {
    record.description = text;
    state.descriptionTaken = true;
  } else if (code.length > 0 && code == state.fallback && !state.descriptionTaken) {
    record.description = text;
    state.descriptionTaken = true;
  }
}

// "initials:score"; an eleventh entry, or one without a score, is dropped,
// and initials keep their first four bytes, ending on a whole UTF-8
// character.
bool parseDefaultHighScore(TableInfo& record, const Jy::PureString& rest) {
  if (record.defaultHighScoreCount >= TableInfo::kMaxDefaultHighScores) return false;
  Jy::PureString cursor = rest;
  const Jy::PureString initials = NextToken(cursor, ':');
  if (initials.length == rest.length || !cursor.isS64()) return false;
  TableInfo::DefaultHighScore& entry = record.defaultHighScores[record.defaultHighScoreCount++];
  entry.length = utf8PrefixLength(initials, TableInfo::kMaxInitialsBytes);
  std::memcpy(entry.initials, initials.data, static_cast<std::size_t>(entry.length));
  entry.score = cursor.asS64();
  return true;
}

void parseLine(TableInfo& record, ParseState& state, Jy::PureString line) {
  static const char kBom[] = "\xEF\xBB\xBF";
  Jy::PureString rest;
  if (startsWith(line, kBom, rest)) line = rest;
  if (line.length < 5) return;
  // Keys that take a number: the field, the key and its kind.
  struct S32Key {
    const char* key;
    std::int32_t TableInfo::*field;
  };
  static const S32Key kS32Keys[] = {
      {"contextId=", &TableInfo::contextId},
      {"PITid=", &TableInfo::pltId},
      {"groupId=", &TableInfo::groupId},
      {"guiIndex=", &TableInfo::guiIndex},
      {"guiCategory=", &TableInfo::guiCategory},
      {"leaderboardId_allTime=", &TableInfo::leaderboardIdAllTime},
      {"leaderboardId_3min=", &TableInfo::leaderboardId3Min},
      {"appVersion=", &TableInfo::appVersion},
      {"version=", &TableInfo::version},
  };
  struct U32Key {
    const char* key;
    std::uint32_t TableInfo::*field;
  };
  static const U32Key kU32Keys[] = {
      {"vornixVersion=", &TableInfo::vornixVersion},
      {"debugVersion=", &TableInfo::debugVersion},
      {"gfxVersion=", &TableInfo::gfxVersion},
  };
  for (const S32Key& key : kS32Keys) {
    if (!startsWith(line, key.key, rest)) continue;
    if (!setS32(rest, record.*key.field))
      skipped(state, fieldOf(line), "is not a whole number from -2147483648 to 2147483647", rest);
    return;
  }
  for (const U32Key& key : kU32Keys) {
    if (!startsWith(line, key.key, rest)) continue;
    if (!setU32(rest, record.*key.field))
      skipped(state, fieldOf(line), "is not a whole number of 0 or more, up to 4294967295", rest);
    return;
  }
  bool good = true;
  if (startsWith(line, "name=", rest)) {
    record.name = rest;
  } else if (startsWith(line, "shortName=", rest)) {
    record.shortName = rest;
  } else if (startsWith(line, "packName=", rest)) {
    record.packName = rest;
  } else if (startsWith(line, "description_", rest)) {
    parseDescription(record, state, rest);
  } else if (startsWith(line, "hideForMirror=", rest)) {
    record.hideForMirror.add(Jy::String(rest));
  } else if (startsWith(line, "baseTable=", rest)) {
    if ((good = rest.isU32())) record.baseTable = rest.asU32() != 0;
  } else if (startsWith(line, "skinOfTable=", rest)) {
    // A context id of one byte: a wider number is no table's, never the
    // table of its low byte.
    if ((good = rest.isS32() && std::in_range<std::int8_t>(rest.asS32())))
      record.skinOfTable = static_cast<std::int8_t>(rest.asS32());
  } else if (startsWith(line, "skinColor1=", rest)) {
    good = parseColour(rest, record.skinColor1);
  } else if (startsWith(line, "skinColor2=", rest)) {
    good = parseColour(rest, record.skinColor2);
  } else if (startsWith(line, "systemachievement", rest)) {
    good = parseAchievement(record.systemAchievements, rest);
  } else if (startsWith(line, "achievementNFriends", rest)) {
    good = parseAchievement(record.friendsAchievements, rest);
  } else if (startsWith(line, "highScore=", rest)) {
    good = parseDefaultHighScore(record, rest);
  } else if (startsWith(line, "plunger=", rest)) {
    good = parsePlunger(record, rest);
  }
  if (!good) {
    const char* what = "is not a value of its kind";
    if (startsWith(line, "highScore=", rest)) {
      if (record.defaultHighScoreCount >= TableInfo::kMaxDefaultHighScores)
        what = "is one score too many";
      else
        what = "is not initials, \":\" and a whole number";
    } else if (startsWith(line, "plunger=", rest)) {
      if (record.plungerCount >= TableInfo::kMaxPlungers)
        what = "is one plunger too many";
      else
        what = "is not a name and four finite numbers, each after a \":\"";
    } else if (startsWith(line, "systemachievement", rest) || startsWith(line, "achievementNFriends", rest)) {
      what = "is not a slot 00 to 14 with a whole number";
    } else if (startsWith(line, "skinOfTable=", rest)) {
      what = "is not a whole number from -128 to 127";
    } else if (startsWith(line, "baseTable=", rest)) {
      what = "is not a whole number of 0 or more, up to 4294967295";
    }
    const Jy::PureString field = fieldOf(line);
    skipped(state, field, what,
            field.length < line.length
                ? Jy::PureString(line.data + field.length + 1, line.length - field.length - 1)
                : Jy::PureString(line.data + field.length, 0));
  }
}

Jy::FileSystem& filesOr(Jy::FileSystem* fileSystem) {
  return fileSystem != nullptr ? *fileSystem : *Jy::fileSystem;
}

bool exists(Jy::FileSystem& files, const Jy::PureString& name) { return files.eexists(name) == 0; }

// The GUI's graphics context, null before the GUI root is initialised (and
// in tests without a screen).
Jy::GraphicsContext* guiGraphicsContext() {
  if (!GUI::gGUI.IsInitialized() || GUI::gGUI.GetParamHolder() == nullptr) return nullptr;
  return GUI::gGUI.GetParamHolder()->GetGraphicsContext();
}

}  // namespace

void TableInfo::setFileDefaults() {
  name = Jy::PureString("", 0);
  packName = Jy::String();
  description = Jy::String();
  shortName = "TABLE";
  contextId = -1;
  pltId = -1;
  groupId = -1;
  guiIndex = -1;
  guiCategory = -1;
  leaderboardIdAllTime = -1;
  leaderboardId3Min = -1;
  appVersion = 1;
  version = 0;
  vornixVersion = 1;
  debugVersion = 0;
  gfxVersion = 0;
  baseTable = false;
  skinOfTable = -1;
  for (float& channel : skinColor1) channel = 1.0f;
  for (float& channel : skinColor2) channel = 1.0f;
  for (std::int32_t& id : systemAchievements) id = -1;
  for (std::int32_t& id : friendsAchievements) id = -1;
  hideForMirror.destroy();
  defaultHighScoreCount = 0;
  plungerCount = 0;
}

void TableInfo::parseTableCfg(const Jy::PureString& text, const Jy::PureString& fileName) {
  parseTableCfg(text, gApplet.GetLanguage(), gApplet.GetFallbackLanguage(), fileName);
}

void TableInfo::parseTableCfg(const Jy::PureString& text, const Jy::PureString& language,
                              const Jy::PureString& fallback, const Jy::PureString& fileName) {
  setFileDefaults();
  ParseState state;
  state.language = language;
  state.fallback = fallback;
  state.fileName = fileName;
  std::int32_t position = 0;
  char line[kMaxLineBytes];
  while (position < text.length) {
    std::int32_t kept = 0;
    while (position < text.length && text.data[position] != '\n') {
      const char c = text.data[position++];
      if (c != '\r' && kept < kMaxLineBytes) line[kept++] = c;
    }
    ++position;  // the line feed
    parseLine(*this, state, Jy::PureString(line, kept));
  }
  if (packName.isNull()) packName = name;
  if (description.isNull()) description = name;
}

void initializeTableInfo() {
  eraseTableInfo(fsTableInfo);
  eraseTableInfo(tableInfo);
}

void releaseIcons(TableInfo& record) {
  Jy::GraphicsContext* context = guiGraphicsContext();
  if (record.iconsLoaded && context != nullptr) {
    if (record.icon.get() != nullptr) record.icon->removeFrom(*context);
    if (record.iconUnlocked.get() != nullptr) record.iconUnlocked->removeFrom(*context);
  }
  record.icon = nullptr;
  record.iconUnlocked = nullptr;
  record.iconsLoaded = false;
}

void eraseTableInfo(Jy::DynamicArray<TableInfo>& records) {
  for (TableInfo& record : records) releaseIcons(record);
  records.destroy();
}

Jy::SharedPointer<Jy::Texture> loadTexture(const Jy::PureString& name, Jy::FileSystem& fileSystem) {
  return loadNamedTexture(name, name, fileSystem, true);
}

Jy::SharedPointer<Jy::Texture> loadNamedTexture(const Jy::PureString& registryName,
                                                const Jy::PureString& path, Jy::FileSystem& fileSystem,
                                                bool upload) {
  Jy::SharedPointer<Jy::Texture> texture;
  const std::int32_t index = Jy::bitmapRepository.findTexture(registryName);
  if (index >= 0 && Jy::bitmapRepository.hasTexture(index)) {
    texture = Jy::bitmapRepository.texture(index);
  } else {
    Jy::InputStream* stream = fileSystem.eopen(path);
    if (stream == nullptr) return texture;
    Jy::Texture* loaded = Jy::BitmapLoader::sloadTexture(*stream, Jy::bitmapRepository.objectAllocator,
                                                         Jy::bitmapRepository.pixelAllocator);
    fileSystem.close(*stream);
    if (loaded == nullptr) {
      JY_LOG(log_app, Jy::logWarning, "Icon %n is not a texture", path);
      return texture;
    }
    loaded->name = registryName;
    // The menus free a texture's pixels once it is up and read them again
    // from its file: from the engine's files by the path, when that is not
    // its name; files that live only in memory go, so their pixels stay.
    if (&fileSystem != Jy::fileSystem) {
      loaded->keepPixels = true;
    } else if (path != registryName) {
      loaded->pixelSource = path;
    }
    texture = loaded;
    Jy::bitmapRepository.add(*loaded, false);
  }
  if (!upload) return texture;
  if (Jy::GraphicsContext* context = guiGraphicsContext()) {
    Jy::bitmapRepository.updateBitmapManagers();
    texture->upload(*context, false);
  }
  return texture;
}

void fill(TableInfo& record, Jy::FileSystem& fileSystem, const Jy::PureString& root,
          const Jy::PureString& metaPath, const Jy::PureString& gfxPath, const Jy::PureString& sfxPath) {
  Jy::String name;
  name.format("%nicon.jyt", metaPath);
  record.icon = loadTexture(name, fileSystem);
  // A table without its icon is listed with the missing texture's look.
  if (record.icon.get() == nullptr) {
    Jy::bitmapRepository.noteMissing(name);
    record.icon = Jy::bitmapRepository.missingTexture;
  }
  record.iconUnlocked = record.icon;
  record.iconsLoaded = true;
  record.dataPath = root;
  record.metaPath = metaPath;
  record.gfxPath = gfxPath;
  record.sfxPath = sfxPath;
  static const char kIcon[] = "\xEF\x80\x80";  // U+F000
  record.nameWithLeadingIcon.format("%n %n", Jy::PureString(kIcon), record.name);
  record.nameWithTrailingIcon.format("%n %n", record.name, Jy::PureString(kIcon));
  record.nameVoiceOver = -1;
  if (!gApplet.IsLimitedDevice()) {
    name.format("%nvo_table_name", metaPath);
    record.nameVoiceOver = sfxManager.addWave(name, 0, -1);
  }
  if (StringTable::sInstance != nullptr) {
    name.format("%nHTP", root);
    StringTable::sInstance->addFile(fileSystem, name, true);
  }
}

Jy::PureString NextToken(Jy::PureString& cursor, char separator) {
  std::int32_t at = 0;
  while (at < cursor.length && cursor.data[at] != separator) ++at;
  const Jy::PureString token(cursor.data, at);
  cursor = at < cursor.length ? Jy::PureString(cursor.data + at + 1, cursor.length - at - 1)
                              : Jy::PureString(cursor.data + at, 0);
  return token;
}

namespace {

// The file's record with its file defaults; false when it cannot be read,
// and false with the reason in `why` (and the log) when it is no table: an
// empty file, or one that gives the table no identity.
bool parseFile(const Jy::PureString& name, TableInfo& record, Jy::FileSystem& files,
               Jy::String* why = nullptr) {
  Jy::String text;
  if (!readWholeSmallFile(name, TableInfo::kMaxFileBytes, text, &files)) return false;
  record.parseTableCfg(text, name);
  Jy::String reason;
  std::int32_t blank = 0;
  while (blank < text.length && (text.data[blank] == ' ' || text.data[blank] == '\t' ||
                                 text.data[blank] == '\r' || text.data[blank] == '\n'))
    ++blank;
  if (blank == text.length) {
    reason.format("%n is empty", name);
  } else if (record.contextId == -1) {
    reason.format("%n: contextId: missing (no line \"contextId=\" with a usable table number)", name);
  } else {
    return true;
  }
  warnFileFault(name, "%n; the table is left out", reason);
  if (why != nullptr) *why = reason;
  return false;
}

// A folder that lists at least one entry.
bool listsEntries(Jy::FileSystem& files, const Jy::PureString& folder) {
  Jy::DynamicArray<Jy::String> entries;
  return files.getFileList(folder, entries, 1) == 0 && entries.count > 0;
}

}  // namespace

std::string tableRootOf(const std::string& path) {
  std::string root = path;
  if (!root.empty() && root.back() == '|') root.pop_back();
  // Packages are known by their name, as the scan of the library knows them.
  const std::string package = ".jyp";
  if (root.size() > package.size() &&
      root.compare(root.size() - package.size(), package.size(), package) == 0)
    return root + '|';
  if (root.empty() || root.back() != '/') root += '/';
  return root;
}

bool readTableInfo(const Jy::PureString& root, TableInfo& record, Jy::FileSystem* fileSystem,
                   Jy::String* why) {
  Jy::String name;
  name.format("%nmeta/table.cfg", root);
  if (!parseFile(name, record, filesOr(fileSystem), why)) return false;
  record.dataPath = root;
  record.metaPath.format("%nmeta/", root);
  record.gfxPath.format("%ngfx/", root);
  record.sfxPath.format("%nsfx/", root);
  return true;
}

std::int32_t addTable(const Jy::PureString& root, Jy::FileSystem* fileSystem) {
  Jy::FileSystem& files = filesOr(fileSystem);
  TableInfo record;
  Jy::String name;
  name.format("%nmeta/table.cfg", root);
  if (!parseFile(name, record, files)) return -1;
  for (std::int32_t i = 0; i < fsTableInfo.count; ++i) {
    if (fsTableInfo.items[i].contextId == record.contextId) return i;
  }
  Jy::String meta;
  Jy::String gfx;
  Jy::String sfx;
  meta.format("%nmeta/", root);
  gfx.format("%ngfx/", root);
  sfx.format("%nsfx/", root);
  name.format("%nmeta/skin2/", root);
  if (listsEntries(files, name)) {
    record.skinPath = name;
  } else {
    record.skinPath.format("%nmeta/skin/", root);
  }
  fill(record, files, root, meta, gfx, sfx);
  fsTableInfo.add(record);
  const std::int32_t index = fsTableInfo.count - 1;

  // A skin table may carry its base table when that is not installed itself.
  const std::int8_t baseId = fsTableInfo.items[index].skinOfTable;
  if (baseId != -1) {
    for (std::int32_t i = 0; i < fsTableInfo.count; ++i) {
      if (fsTableInfo.items[i].contextId == baseId) return index;
    }
    name.format("%nmeta/base/table.cfg", root);
    TableInfo base;
    if (files.eexists(name) == 0 && parseFile(name, base, files)) {
      meta.format("%nmeta/base/", root);
      fill(base, files, root, meta, gfx, sfx);
      fsTableInfo.add(base);
    }
  }
  return index;
}

void processDir(const Jy::PureString& folder, Jy::FileSystem* fileSystem) {
  Jy::FileSystem& files = filesOr(fileSystem);
  Jy::DynamicArray<Jy::String> entries;
  if (files.getFileList(folder, entries, 1) != 0) return;
  // In name order, whatever order the file system lists in: the first skin
  // found of a base table is the one it plays until the player chooses.
  std::sort(entries.items, entries.items + entries.count,
            [](const Jy::String& a, const Jy::String& b) { return a < b; });
  for (std::int32_t i = 0; i < entries.count; ++i) {
    Jy::String path;
    path.format("%n/%n", folder, entries.items[i]);
    Jy::String probe;
    if (path.endsWith(".jyp")) {
      Jy::String root;
      root.format("%n|", path);
      bool listed = false;
      for (std::int32_t j = 0; j < fsTableInfo.count && !listed; ++j)
        listed = fsTableInfo.items[j].dataPath == root;
      probe.format("%nmeta/table.cfg", root);
      if (!listed && exists(files, probe)) addTable(root, &files);
    } else {
      probe.format("%n/meta/table.cfg", path);
      if (exists(files, probe)) {
        Jy::String root;
        root.format("%n/", path);
        addTable(root, &files);
      }
    }
  }
}

void refreshFsTableInfo() {
  Jy::fileSystem->closeCached();
  eraseTableInfo(fsTableInfo);
  readFsTableInfo();
  tableInfo = fsTableInfo;
  ++tableInfoStamp;
}

void readFsTableInfo() {
  processDir(".");
  // A folder the platform does not have is not scanned (an empty path would
  // name the game data folder a second time).
  const Jy::String library = getLibraryPath();
  if (library.length > 0) processDir(library);
  const Jy::String caches = getLibraryCachesPath();
  if (caches.length > 0) processDir(caches);
  Jy::bitmapRepository.cleanup();
  Jy::fileSystem->closeCached();
}

std::int32_t findTableInfoByContextId(std::int32_t contextId) {
  for (std::int32_t i = 0; i < tableInfo.count; ++i) {
    if (tableInfo.items[i].contextId == contextId) return i;
  }
  return -1;
}

void requestTableEnumeration() { enumerationRequested = true; }

bool enumerateTables_process() {
  if (!enumerationRequested) return false;
  enumerationRequested = false;
  refreshFsTableInfo();
  return true;
}

Jy::String TableInfo::gameDataPathCommon() const {
  Jy::String path;
  path.format("%ngame", dataPath);
  return path;
}

Jy::String TableInfo::gameDataPathPlatform(Jy::FileSystem* fileSystem) const {
  Jy::FileSystem& files = filesOr(fileSystem);
  Jy::String path;
  for (const char* folder : {"game", "game_oldgen"}) {
    path.format("%n%n", dataPath, folder);
    Jy::DynamicArray<Jy::String> entries;
    if (files.getFileList(path, entries, 1) == 0 && entries.count > 0) return path;
  }
  path.format("%ngame_mobil", dataPath);
  return path;
}
