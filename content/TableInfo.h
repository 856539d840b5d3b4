#pragma once

#include <cstdint>
#include <string>

#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/render/Texture.h"

namespace Jy {
class FileSystem;
}  // namespace Jy

// One installed table as its meta/table.cfg describes it. A plain value:
// copies own their texts.
class TableInfo {
 public:
  // Longer lines of table.cfg keep this many bytes.
  static constexpr std::int32_t kMaxLineBytes = 1024;
  // A table.cfg longer than this is damage and is not read.
  static constexpr std::int32_t kMaxFileBytes = 1 << 20;

  // Root of the table: a folder path and "/", or a package path and "|".
  Jy::String dataPath;
  Jy::String gfxPath;
  Jy::String sfxPath;
  Jy::String metaPath;
  // Texts as UTF-8.
  Jy::String name;
  Jy::String packName;
  // In the user's language, else the fallback language ("description_eng=").
  Jy::String description;
  // The name behind and before the icon glyph U+F000, set by fill.
  Jy::String nameWithLeadingIcon;
  Jy::String nameWithTrailingIcon;
  Jy::String shortName;
  // The table's identity everywhere in the system.
  std::int32_t contextId = -1;
  std::int32_t pltId = -1;
  std::int32_t groupId = -1;
  // Position in the menus; -1: the context id.
  std::int32_t guiIndex = -1;
  std::int32_t guiCategory = -1;
  std::int32_t leaderboardIdAllTime = -1;
  std::int32_t leaderboardId3Min = -1;
  // Lowest program version that may start the table.
  std::int32_t appVersion = 1;
  std::int32_t version = 0;
  std::uint32_t vornixVersion = 1;
  std::uint32_t debugVersion = 0;
  std::uint32_t gfxVersion = 0;
  // Folder of the table's menu skin ("meta/skin2/" when it lists entries,
  // else "meta/skin/"); empty in a base record.
  Jy::String skinPath;
  // Menu skin colours, red, green and blue from 0 to 1 ("skinColor1=0xRRGGBB").
  float skinColor1[3] = {1.0f, 1.0f, 1.0f};
  float skinColor2[3] = {1.0f, 1.0f, 1.0f};
  // The icon ("meta/icon.jyt", the missing texture when the table has none);
  // the unlocked look holds the same texture. Shared through the texture
  // registry by file name.
  Jy::SharedPointer<Jy::Texture> icon;
  Jy::SharedPointer<Jy::Texture> iconUnlocked;
  bool iconsLoaded = false;
  // The table's look is chosen among skin tables.
  bool baseTable = false;
  // Context id of the base table of which this table is a skin; -1 none.
  std::int8_t skinOfTable = -1;
  // The table's achievement ids by position ("systemachievementNN="); -1
  // where a position has none.
  static constexpr std::int32_t kAchievementSlots = 15;
  std::int32_t systemAchievements[kAchievementSlots] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                        -1, -1, -1, -1, -1, -1, -1};
  // Further achievement ids by position ("achievementNFriendsNN=").
  std::int32_t friendsAchievements[kAchievementSlots] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                         -1, -1, -1, -1, -1, -1, -1};
  // Model nodes left out of the playfield's reflection ("hideForMirror=").
  Jy::DynamicArray<Jy::String> hideForMirror;
  // Sound id of the spoken table name; -1 none (and on a limited device).
  std::int32_t nameVoiceOver = -1;
  // The local high scores a new profile starts with ("highScore=ABC:1000"):
  // at most ten, initials of at most four bytes, in their stored order.
  static constexpr std::int32_t kMaxDefaultHighScores = 10;
  static constexpr std::int32_t kMaxInitialsBytes = 4;
  struct DefaultHighScore {
    char initials[kMaxInitialsBytes] = {};
    std::int32_t length = 0;
    std::int64_t score = 0;
  };
  DefaultHighScore defaultHighScores[kMaxDefaultHighScores];
  std::int32_t defaultHighScoreCount = 0;
  // Where the on-screen touch plunger sits for a launcher
  // ("plunger=name:a:b:c:d"): at most ten, names of at most 128 bytes.
  static constexpr std::int32_t kMaxPlungers = 10;
  static constexpr std::int32_t kMaxPlungerNameBytes = 128;
  struct Plunger {
    char name[kMaxPlungerNameBytes] = {};
    std::int32_t length = 0;
    float values[4] = {};
  };
  Plunger plungers[kMaxPlungers];
  std::int32_t plungerCount = 0;

  // The file defaults, then every line of a table.cfg text: a line is cut at
  // its line feed, carriage returns are dropped, only its first
  // kMaxLineBytes count, a leading UTF-8 byte-order mark goes, lines shorter
  // than 5 bytes are skipped, and a line that begins with a known key sets
  // that field from the rest. A number that is not wholly a number of its
  // kind, or lies outside its field's range, leaves the field as it was, with
  // a warning naming `fileName` and the field, as does an achievement slot
  // outside 00 to 14 and an eleventh score or plunger; a warning given since
  // initializeTableInfo is not given again. Names missing at the end take the name. Descriptions
  // follow the applet's language, then its fallback language (`language`
  // and `fallback` when given).
  void parseTableCfg(const Jy::PureString& text,
                     const Jy::PureString& fileName = Jy::PureString("table.cfg"));
  void parseTableCfg(const Jy::PureString& text, const Jy::PureString& language,
                     const Jy::PureString& fallback,
                     const Jy::PureString& fileName = Jy::PureString("table.cfg"));
  // The file defaults.
  void setFileDefaults();

  // The table's game data: dataPath and "game".
  Jy::String gameDataPathCommon() const;
  // The game data of this platform: "game" when that folder lists entries,
  // else "game_oldgen" when it does, else "game_mobil" (the engine's file
  // system when null).
  Jy::String gameDataPathPlatform(Jy::FileSystem* fileSystem = nullptr) const;
};

// The scan's working list, the published list every reader uses, and the
// count of publications (readers merge again when it differs from theirs).
extern Jy::DynamicArray<TableInfo> fsTableInfo;
extern Jy::DynamicArray<TableInfo> tableInfo;
extern std::int32_t tableInfoStamp;

// Empties both lists (start-up, before the first scan).
void initializeTableInfo();
// Takes the record's icons off the GUI's graphics context and drops them.
void releaseIcons(TableInfo& record);
// Releases the icons of every record and empties the list.
void eraseTableInfo(Jy::DynamicArray<TableInfo>& records);
// Loads the record's icons (meta path and "icon.jyt"), sets its paths and
// decorated names, its spoken name (none on a limited device) and adds its
// how-to-play texts (root and "HTP") to the GUI string table.
void fill(TableInfo& record, Jy::FileSystem& fileSystem, const Jy::PureString& root,
          const Jy::PureString& metaPath, const Jy::PureString& gfxPath, const Jy::PureString& sfxPath);
// The texture of that file name: the registry's when it holds one, else read
// through the file system and registered under the name; uploaded to the
// GUI's graphics context when there is one. Null when it cannot be read.
Jy::SharedPointer<Jy::Texture> loadTexture(const Jy::PureString& name, Jy::FileSystem& fileSystem);
// The same for a texture registered under `registryName` and read from
// `path`; uploaded only when asked (a GUI texture holder uploads its own).
Jy::SharedPointer<Jy::Texture> loadNamedTexture(const Jy::PureString& registryName,
                                                const Jy::PureString& path, Jy::FileSystem& fileSystem,
                                                bool upload);
// The text before the first separator; the cursor moves behind it. Without a
// separator the whole rest, and the cursor is left empty.
Jy::PureString NextToken(Jy::PureString& cursor, char separator);
// Rescans the installed tables and republishes them: the game data folder,
// then the library folder, then the caches folder. Of two tables with the same
// context id the first one found stays.
void refreshFsTableInfo();
// The scan itself into fsTableInfo (appending): the game data folder, the
// library folder, the caches folder; then unused textures and cached
// packages go.
void readFsTableInfo();
// The tables in one folder of the file system (the engine's when null): each
// package "*.jyp" and each sub-folder that holds a meta/table.cfg. A folder
// that cannot be listed holds none.
void processDir(const Jy::PureString& folder, Jy::FileSystem* fileSystem = nullptr);
// The record of the table below its root ("folder/" or "package.jyp|"),
// with its folders; false when its meta/table.cfg cannot be read, and false
// with the reason in `why` (and a warning) when the file is empty or sets no
// context id: such a file describes no table.
bool readTableInfo(const Jy::PureString& root, TableInfo& record, Jy::FileSystem* fileSystem = nullptr,
                   Jy::String* why = nullptr);
// The root of the table a path names (a player's --table): a package
// "x.jyp", with or without the "|" that opens it, gives "x.jyp|"; any other
// path is a folder and gives "x/".
std::string tableRootOf(const std::string& path);
// Reads one table below its root ("folder/" or "package.jyp|"); the index of
// its record in fsTableInfo, or -1 when its table.cfg cannot be read or
// describes no table (empty, or without a context id).
std::int32_t addTable(const Jy::PureString& root, Jy::FileSystem* fileSystem = nullptr);
// Index in tableInfo of the first record with that context id, or -1.
std::int32_t findTableInfoByContextId(std::int32_t contextId);

// Asks for a rescan at the end of a frame (after a download or a deletion).
void requestTableEnumeration();
// One step of the table enumeration, once per frame: a requested rescan runs
// here. True when it ran.
bool enumerateTables_process();
