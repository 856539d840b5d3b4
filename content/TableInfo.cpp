#include "content/TableInfo.h"

#include <cstring>

#include "content/ContentFiles.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "shell/PlatformHelpers.h"

Jy::DynamicArray<TableInfo> fsTableInfo;
Jy::DynamicArray<TableInfo> tableInfo;
std::int32_t tableInfoStamp = 0;

namespace {

bool enumerationRequested = false;

bool startsWith(const Jy::PureString& text, const char* key, Jy::PureString& rest) {
  const auto n = static_cast<std::int32_t>(std::strlen(key));
  if (text.length < n || std::memcmp(text.data, key, static_cast<std::size_t>(n)) != 0) return false;
  rest = Jy::PureString(text.data + n, text.length - n);
  return true;
}

void setS32(const Jy::PureString& value, std::int32_t& out) {
  if (value.isS32()) out = value.asS32();
}

void setU32(const Jy::PureString& value, std::uint32_t& out) {
  if (value.isU32()) out = value.asU32();
}

// "NN=value": a slot 00 to 14 and its id; other slots are not the table's.
void parseAchievement(TableInfo& record, const Jy::PureString& rest) {
  if (rest.length < 3 || rest.data[2] != '=') return;
  const char tens = rest.data[0];
  const char ones = rest.data[1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return;
  const std::int32_t slot = (tens - '0') * 10 + (ones - '0');
  if (slot >= TableInfo::kAchievementSlots) return;
  setS32(Jy::PureString(rest.data + 3, rest.length - 3), record.systemAchievements[slot]);
}

// "initials:score"; an eleventh entry, or one without a score, is dropped,
// and initials keep their first four bytes, ending on a whole UTF-8
// character.
void parseDefaultHighScore(TableInfo& record, const Jy::PureString& rest) {
  if (record.defaultHighScoreCount >= TableInfo::kMaxDefaultHighScores) return;
  std::int32_t colon = 0;
  while (colon < rest.length && rest.data[colon] != ':') ++colon;
  if (colon >= rest.length) return;
  const Jy::PureString score(rest.data + colon + 1, rest.length - colon - 1);
  if (!score.isS64()) return;
  TableInfo::DefaultHighScore& entry = record.defaultHighScores[record.defaultHighScoreCount++];
  std::int32_t kept = colon < TableInfo::kMaxInitialsBytes ? colon : TableInfo::kMaxInitialsBytes;
  // Back off continuation bytes the cut would split from their lead byte.
  if (kept < colon) {
    while (kept > 0 && (static_cast<std::uint8_t>(rest.data[kept]) & 0xC0) == 0x80) --kept;
  }
  std::memcpy(entry.initials, rest.data, static_cast<std::size_t>(kept));
  entry.length = kept;
  entry.score = score.asS64();
}

void parseLine(TableInfo& record, Jy::PureString line) {
  static const char kBom[] = "\xEF\xBB\xBF";
  Jy::PureString rest;
  if (startsWith(line, kBom, rest)) line = rest;
  if (line.length < 5) return;
  if (startsWith(line, "name=", rest)) {
    record.name = rest;
  } else if (startsWith(line, "shortName=", rest)) {
    record.shortName = rest;
  } else if (startsWith(line, "packName=", rest)) {
    record.packName = rest;
  } else if (startsWith(line, "contextId=", rest)) {
    setS32(rest, record.contextId);
  } else if (startsWith(line, "PITid=", rest)) {
    setS32(rest, record.pltId);
  } else if (startsWith(line, "groupId=", rest)) {
    setS32(rest, record.groupId);
  } else if (startsWith(line, "guiIndex=", rest)) {
    setS32(rest, record.guiIndex);
  } else if (startsWith(line, "guiCategory=", rest)) {
    setS32(rest, record.guiCategory);
  } else if (startsWith(line, "leaderboardId_allTime=", rest)) {
    setS32(rest, record.leaderboardIdAllTime);
  } else if (startsWith(line, "leaderboardId_3min=", rest)) {
    setS32(rest, record.leaderboardId3Min);
  } else if (startsWith(line, "appVersion=", rest)) {
    setS32(rest, record.appVersion);
  } else if (startsWith(line, "version=", rest)) {
    setS32(rest, record.version);
  } else if (startsWith(line, "vornixVersion=", rest)) {
    setU32(rest, record.vornixVersion);
  } else if (startsWith(line, "debugVersion=", rest)) {
    setU32(rest, record.debugVersion);
  } else if (startsWith(line, "gfxVersion=", rest)) {
    setU32(rest, record.gfxVersion);
  } else if (startsWith(line, "baseTable=", rest)) {
    if (rest.isU32()) record.baseTable = rest.asU32() != 0;
  } else if (startsWith(line, "skinOfTable=", rest)) {
    if (rest.isS32()) record.skinOfTable = static_cast<std::int8_t>(rest.asS32() & 0xFF);
  } else if (startsWith(line, "systemachievement", rest)) {
    parseAchievement(record, rest);
  } else if (startsWith(line, "highScore=", rest)) {
    parseDefaultHighScore(record, rest);
  }
}

Jy::FileSystem& filesOr(Jy::FileSystem* fileSystem) {
  return fileSystem != nullptr ? *fileSystem : *Jy::fileSystem;
}

bool exists(Jy::FileSystem& files, const Jy::PureString& name) { return files.eexists(name) == 0; }

}  // namespace

void TableInfo::setFileDefaults() {
  name = Jy::PureString("", 0);
  packName = Jy::String();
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
  for (std::int32_t& id : systemAchievements) id = -1;
  defaultHighScoreCount = 0;
}

void TableInfo::parseTableCfg(const Jy::PureString& text) {
  setFileDefaults();
  std::int32_t position = 0;
  char line[kMaxLineBytes];
  while (position < text.length) {
    std::int32_t kept = 0;
    while (position < text.length && text.data[position] != '\n') {
      const char c = text.data[position++];
      if (c != '\r' && kept < kMaxLineBytes) line[kept++] = c;
    }
    ++position;  // the line feed
    parseLine(*this, Jy::PureString(line, kept));
  }
  if (packName.isNull()) packName = name;
}

void initializeTableInfo() {
  fsTableInfo.destroy();
  tableInfo.destroy();
}

bool readTableInfo(const Jy::PureString& root, TableInfo& record, Jy::FileSystem* fileSystem) {
  Jy::String name;
  name.format("%nmeta/table.cfg", root);
  Jy::String text;
  if (!readWholeSmallFile(name, TableInfo::kMaxFileBytes, text, &filesOr(fileSystem))) return false;
  record.parseTableCfg(text);
  record.dataPath = root;
  record.metaPath.format("%nmeta/", root);
  record.gfxPath.format("%ngfx/", root);
  record.sfxPath.format("%nsfx/", root);
  return true;
}

std::int32_t addTable(const Jy::PureString& root, Jy::FileSystem* fileSystem) {
  Jy::FileSystem& files = filesOr(fileSystem);
  TableInfo record;
  if (!readTableInfo(root, record, &files)) return -1;
  for (std::int32_t i = 0; i < fsTableInfo.count; ++i) {
    if (fsTableInfo.items[i].contextId == record.contextId) return i;
  }
  fsTableInfo.add(record);
  const std::int32_t index = fsTableInfo.count - 1;

  // A skin table may carry its base table when that is not installed itself.
  if (record.skinOfTable != -1) {
    for (std::int32_t i = 0; i < fsTableInfo.count; ++i) {
      if (fsTableInfo.items[i].contextId == record.skinOfTable) return index;
    }
    Jy::String name;
    Jy::String text;
    name.format("%nmeta/base/table.cfg", root);
    if (readWholeSmallFile(name, TableInfo::kMaxFileBytes, text, &files)) {
      TableInfo base;
      base.parseTableCfg(text);
      base.dataPath = root;
      base.metaPath.format("%nmeta/base/", root);
      base.gfxPath = record.gfxPath;
      base.sfxPath = record.sfxPath;
      fsTableInfo.add(base);
    }
  }
  return index;
}

void processDir(const Jy::PureString& folder, Jy::FileSystem* fileSystem) {
  Jy::FileSystem& files = filesOr(fileSystem);
  Jy::DynamicArray<Jy::String> entries;
  if (files.getFileList(folder, entries, 1) != 0) return;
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
  fsTableInfo.destroy();
  processDir(".");
  // A folder the platform does not have is not scanned (an empty path would
  // name the game data folder a second time).
  const Jy::String library = getLibraryPath();
  if (library.length > 0) processDir(library);
  const Jy::String caches = getLibraryCachesPath();
  if (caches.length > 0) processDir(caches);
  Jy::fileSystem->closeCached();
  tableInfo = fsTableInfo;
  ++tableInfoStamp;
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
