/*
 * Builds the catalogue packages' entries in memory and writes them out as .jyp archives.
 * catalogueEntries puts together the server catalogue's texts: version, server list, string table,
 * table records built by demoEntry, boardLines and shelfEntries, and the football text. It then
 * adds the painted icons from CatalogueArt. gameConfigEntries and previewEntries do the same for
 * game_cfg.jyp and preview/Tables.jyp. writeCatalogue and writeServerCatalogue first make the
 * folders, then hand each entry list to JypTool::writeJypFile. The names are matched only by hand:
 * every NameKey or DescriptionKey in a record must appear in VODText_eng.lst, and every
 * IconTexture path must be the name of a picture entry added to the same list.
 */
#include "tools/catalogue/CatalogueWriter.h"

#include <filesystem>
#include <utility>

#include "jy/render/PixelFormat.h"
#include "tools/FileBytes.h"
#include "tools/catalogue/CatalogueArt.h"
#include "tools/guipack/GuiArt.h"
#include "tools/jyt/JytWriter.h"

namespace CatalogueTool {

namespace {

// Copies the text's characters as the entry's bytes, with no terminating zero, so an entry's size
// is exactly the text's length.
JypTool::Entry textEntry(const std::string& name, const std::string& text) {
  JypTool::Entry entry;
  entry.name = name;
  entry.data.assign(text.begin(), text.end());
  return entry;
}

// The tables' looks on their icons.
constexpr IconLook kDemoLook = {"DEMO", "TABLE", 40, 90, 200};
// The group's icon has a look of its own for the band and name. Its small playfields take their
// colours from the tables passed to groupIcon.
constexpr IconLook kGroupLook = {"CLASSIC", "TABLES", 120, 120, 140};
// These looks are those of the coming-soon, downloadable and later tables. The downloadable one is
// also drawn greyed for its locked icon below.
constexpr IconLook kSoonLook = {"HARBOUR", "LIGHTS", 200, 160, 40};
constexpr IconLook kExtraLook = {"NIGHT", "SHIFT", 60, 60, 160};
constexpr IconLook kLaterLook = {"MOON", "BASE", 90, 90, 110};

// Takes the encoded picture by value and moves it into the entry, so a temporary from tableIcon or
// groupIcon is not copied again.
JypTool::Entry pictureEntry(const std::string& name, std::vector<std::uint8_t> bytes) {
  JypTool::Entry entry;
  entry.name = name;
  entry.data = std::move(bytes);
  return entry;
}

// A small icon of one colour.
JypTool::Entry iconEntry(const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  JypTool::Entry entry;
  entry.name = name;
  // An 8 x 8 plane of one R8G8B8A8 colour, always fully opaque (alpha 255).
  entry.data = JyTool::solidPlaneJyt(8, 8, Jy::PixelFormat::R8G8B8A8, {r, g, b, 255});
  return entry;
}

// Each line is indented two spaces and ends in a newline, so the result can be dropped straight
// into a record before its closing brace. With kDemoBoards it yields "AllTimeLBID = -9000" through
// "ExtraLBID = -9003".
std::string boardLines(const Boards& boards) {
  return "  AllTimeLBID = " + std::to_string(boards.allTime) +
         "\n  WeeklyLBID = " + std::to_string(boards.weekly) +
         "\n  MultiLBID = " + std::to_string(boards.multi) +
         "\n  ExtraLBID = " + std::to_string(boards.extra) + "\n";
}

// One demo table record, named by `object`. ContextID and PLTID both take options.demoContextId.
// The same record goes into VODData.jyp and preview/Tables.jyp, so both packages describe the demo
// table alike.
std::string demoEntry(const Options& options, const char* object, std::int32_t guiIndex) {
  return std::string(object) +
         " = {\n  Class = cPreviewTableInfo\n  ContextID = " + std::to_string(options.demoContextId) +
         "\n  PLTID = " + std::to_string(options.demoContextId) +
         "\n  GUIIndex = " + std::to_string(guiIndex) +
         "\n  GroupID = 1\n  GuiCategory = 1\n  IconTexture = \"icons/demo.jyt\"\n"
         "  NameKey = \"CAT_DEMO_NAME\"\n  DescriptionKey = \"CAT_DEMO_DESC\"\n  PackageName = "
         "\"DemoTable\"\n"
         "  UpdatetoVersion = 0\n" +
         boardLines(kDemoBoards) +
         "  SkinColor1 = 0x3060C0\n  SkinColor2 = 0xF0C020\n  RequiredAppVersion = 63\n"
         "  CRC = \"0\"\n}\n";
}

// The shelf tables' records: no group, after every other table.
std::string shelfEntries(std::int32_t count) {
  // GUIIndex counts from 10 and ContextID from kShelfFirstContextId, so shelf tables sort after
  // the others (indices 0 to 4). For i = 2 the record is "Shelf2" with ContextID 302, GUIIndex 12
  // and icon "icons/shelf_2.jyt". With count 0 or below the result is empty.
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += "Shelf" + n +
            " = {\n  Class = cPreviewTableInfo\n  ContextID = " + std::to_string(kShelfFirstContextId + i) +
            "\n  GUIIndex = " + std::to_string(10 + i) + "\n  IconTexture = \"icons/shelf_" + n +
            ".jyt\"\n  NameKey = \"CAT_SHELF_NAME\"\n}\n";
  }
  return text;
}

// Shared by the catalogue and game_cfg.jyp. The team's ContextID is the literal 90, equal to the
// default demoContextId; it does not follow options.demoContextId.
const char kFootball[] =
    "# The football meta-game: countries and the tables' teams.\n"
    "Countries = [\n"
    "  { CountryID = 1 Name = \"CAT_COUNTRY_ONE\" Icon = \"flags/one.jyt\" }\n"
    "  { CountryID = 2 Name = \"CAT_COUNTRY_TWO\" Icon = \"flags/two.jyt\" }\n"
    "]\n"
    "Teams = [\n"
    "  { ContextID = 90 TeamID = 1 CountryID = 1 Name = \"CAT_TEAM_DEMO\" Logo = \"logos/demo.jyt\" "
    "SeasonContLBID = 9010 ContLBID = 9011 }\n"
    "]\n";

}  // namespace

std::vector<JypTool::Entry> catalogueEntries(const Options& options) {
  std::vector<JypTool::Entry> entries;
  // The version as decimal text with a trailing newline. Example: version 7 gives the three bytes
  // of "7\n"... that is, the two bytes '7' and a newline.
  entries.push_back(textEntry("version.txt", std::to_string(options.version) + "\n"));
  entries.push_back(textEntry("dlc_servers.txt", "https://localhost:7001/dlc\n"));
  entries.push_back(textEntry("VODText_eng.lst",
                              "<UTF-8> catalogue texts\n"
                              "[CAT_DEMO_NAME]{Demo Table}\n"
                              "[CAT_DEMO_DESC]{The table that comes with the game.}\n"
                              "[CAT_GROUP_NAME]{Classic tables}\n"
                              "[CAT_GROUP_DESC]{The classic tables side by side: the Demo Table and "
                              "Night Shift. Choose one to play.}\n"
                              "[CAT_SOON_NAME]{Harbour Lights}\n"
                              "[CAT_SOON_MESSAGE]{Harbour Lights arrives soon.}\n"
                              "[CAT_EXTRA_NAME]{Night Shift}\n"
                              "[CAT_EXTRA_DESC]{The demo table after dark, with boards of its own. "
                              "Download it to play.}\n"
                              // The collection's tooltip of the table while it
                              // is not installed: its package name's text.
                              "[NightShift]{Night Shift: download it to play}\n"
                              "[CAT_LATER_NAME]{Moon Base}\n"
                              "[CAT_SHELF_NAME]{Shelf Table}\n"));
  // The installed demo table, a group, and tables of every state a catalogue
  // gives: coming soon, downloadable, announced later.
  entries.push_back(textEntry(
      "PreviewTables.cfg",
      demoEntry(options, "Demo", 1) +
          "Group = {\n  Class = cPreviewTableInfo\n  IsGroup = 1\n  GuiCategory = 1\n  GUIIndex = 0\n"
          "  IconTexture = \"icons/group.jyt\"\n  NameKey = \"CAT_GROUP_NAME\"\n"
          "  DescriptionKey = \"CAT_GROUP_DESC\"\n}\n"));
  // The coming-soon table, with a fixed ContextID of 91 and GUIIndex 2. Its popup key
  // CAT_SOON_MESSAGE is defined in VODText_eng.lst above.
  entries.push_back(textEntry("PreviewTables2.cfg",
                              "Soon = {\n  Class = cPreviewTableInfo\n  ContextID = 91\n  GUIIndex = 2\n"
                              "  ComingSoon = 1\n  ComingSoonPopupKey = \"CAT_SOON_MESSAGE\"\n"
                              "  IconTexture = \"icons/soon.jyt\"\n  NameKey = \"CAT_SOON_NAME\"\n"
                              "  New = { Class = cDate Year = 2099 Month = 12 Day = 31 }\n}\n"));
  // The second table, whose package the game server's downloads hold: in
  // the demo table's group, so that the group's screen offers it and the
  // collection's top level keeps its three cells.
  entries.push_back(textEntry(
      "ExtraTables.cfg",
      "Extra = {\n  Class = cPreviewTableInfo\n  ContextID = 92\n  GUIIndex = 3\n  GroupID = 1\n"
      "  IconTexture = \"icons/extra.jyt\"\n  IconTextureUnlocked = \"icons/extra_unlocked.jyt\"\n"
      "  NameKey = \"CAT_EXTRA_NAME\"\n  PackageName = \"NightShift\"\n  FileName = \"NightShift.jyp\"\n"
      // A grouped table not yet installed is shown by its package's texts.
      "  PackageKey = \"CAT_EXTRA_NAME\"\n  PackageDesc = \"CAT_EXTRA_DESC\"\n"
      "  DownloadSize = " +
          std::to_string(options.secondTableSize) + "\n  UpdatetoVersion = " +
          std::to_string(options.secondTableUpdateTo) + "\n  CRC = \"" + options.secondTableCrc +
          "\"\n  DLCServer = \"https://localhost:7001/dlc\"\n"
          "  TrailerURL = \"https://localhost/trailer/92\"\n" +
          boardLines(kSecondTableBoards) +
          "}\n"
          "Later = {\n  Class = cPreviewTableInfo\n  ContextID = 93\n  GUIIndex = 4\n  Announced = 0\n"
          "  IconTexture = \"icons/later.jyt\"\n  NameKey = \"CAT_LATER_NAME\"\n}\n" +
          shelfEntries(options.shelfTables)));
  // The same constant text as game_cfg.jyp's Football.cfg, so the two packages cannot disagree on
  // teams.
  entries.push_back(textEntry("Football.cfg", kFootball));
  entries.push_back(textEntry("GDPR.cfg", "Analytics = { Class = cGDPRAnalyticsHandler }\n"));
  // Only PPVersion comes from the options; every other setting of this Config.cfg is fixed text.
  entries.push_back(textEntry("Config.cfg",
                              "# Server-side settings of the catalogue.\n"
                              "RegServerIP = \"localhost:7000\"\n"
                              "GameServerIP = \"localhost:7000\"\n"
                              "StrServerIP = \"\"\n"
                              "ServerPort = 0\n"
                              "AppVersion = 75\n"
                              "GameVersion = 56\n"
                              "PPVersion = " +
                                  std::to_string(options.ppVersion) +
                                  "\n"
                                  "ManageDataURL = \"https://localhost/privacy/manage?language=%n&token=%n&"
                                  "environment=%n&flow=%n\"\n"
                                  "FacebookActor = \"\"\n"
                                  "EULA = { Stamp = 1 Quanty = 1 EulaLink = \"https://localhost/eula\" "
                                  "PrivacyPolicyLink = \"https://localhost/privacy\" CodeOfConductLink = "
                                  "\"https://localhost/conduct\" }\n"));
  // Entry names here must equal the IconTexture and IconTextureUnlocked paths in the records
  // above.
  entries.push_back(pictureEntry("icons/demo.jyt", tableIcon(kDemoLook)));
  // The group's icon fans out only the demo table's playfield, the one look passed.
  entries.push_back(pictureEntry("icons/group.jyt", groupIcon(kGroupLook, {kDemoLook})));
  entries.push_back(pictureEntry("icons/soon.jyt", tableIcon(kSoonLook)));
  // The locked icon keeps the table's name but sets all three channels to 50. The playfield and
  // gradient are therefore drawn in one dark grey, unlike the unlocked icon's own colours.
  IconLook locked = kExtraLook;
  locked.r = locked.g = locked.b = 50;
  entries.push_back(pictureEntry("icons/extra.jyt", tableIcon(locked)));
  entries.push_back(pictureEntry("icons/extra_unlocked.jyt", tableIcon(kExtraLook)));
  entries.push_back(pictureEntry("icons/later.jyt", tableIcon(kLaterLook)));
  // Example: shelfTables 3 adds icons/shelf_0.jyt to shelf_2.jyt, coloured by
  // shelfIconColour(0..2), which differ only in red.
  for (std::int32_t i = 0; i < options.shelfTables; ++i) {
    const Rgb8 c = shelfIconColour(i);
    entries.push_back(iconEntry("icons/shelf_" + std::to_string(i) + ".jyt", c.r, c.g, c.b));
  }
  return entries;
}

// Returns a string literal, so the pointer stays valid for the whole program and callers must not
// free it.
const char* metricEventsConfig() {
  return "# The game's telemetry listener, once: a second entry would send every event twice.\n"
         "Telemetry = { Class = \"cCommonMetricEventListener\" }\n"
         "Product = { Class = \"cJXMetricEventListener\" }\n"
         "TYPE_BOOL = 0\n"
         "FORMAT_TEXT = 3\n"
         "\n"
         "# Usage analytics: every value type (0 bool to 6 text view) and format\n"
         "# (0 plain, 1 doubling range, 2 equal range, 3 text, 4 string-table key).\n"
         "SessionStarted = {\n"
         "  Class = \"cMetricEventListener\"\n"
         "  Event = \"cZaruvidSingleGameSessionStartEvent\"\n"
         "  EventName = \"%n Single Play\"\n"
         "  ConcatFirstParam = 1\n"
         "  ParamList = {\n"
         "    Table = { Property = \"TableNameUTF8\" Type = 6 Format = FORMAT_TEXT }\n"
         "    Name = { Property = \"TableName\" Type = 5 Format = 3 }\n"
         "    GameType = { Property = \"GameType\" Type = 1 Format = 0 }\n"
         "  }\n"
         "}\n"
         "GameEnded = {\n"
         "  Class = \"cMetricEventListener\"\n"
         "  Event = \"cZaruvidSingleGameEndEvent\"\n"
         "  EventName = \"SinglePlay GameEnd\"\n"
         "  ParamList = {\n"
         "    Table = { Property = \"TableNameUTF8\" Type = 6 Format = 3 }\n"
         "    Score = { Property = \"Score\" Type = 2 Format = 1 Low = 0 High = 100000 }\n"
         "    Time = { Property = \"Time\" Type = 2 Format = 2 Low = 0 High = 60 }\n"
         "    ScoreSpeed = { Property = \"ScoreSpeed\" Type = 2 Format = 0 }\n"
         "    Competition = { Property = \"HasCompetition\" Type = TYPE_BOOL Format = 0 }\n"
         "  }\n"
         "}\n"
         "TableLeft = {\n"
         "  Class = \"cMetricEventListener\"\n"
         "  Event = \"cZaruvidExitSessionEvent\"\n"
         "  EventName = \"Exit Table\"\n"
         "  ParamList = { GameEnded = { Property = \"GameEnded\" Type = 0 Format = 0 } }\n"
         "}\n"
         "TableRestarted = { Class = \"cMetricEventListener\" Event = \"cZaruvidRestartTableEvent\" "
         "EventName = \"Restart Table\" }\n"
         "DownloadFinished = {\n"
         "  Class = \"cMetricEventListener\"\n"
         "  Event = \"cZaruvidDownloadTableFinishedEvent\"\n"
         "  EventName = \"Table Downloaded\"\n"
         "  ParamList = { Seconds = { Property = \"ElapsedSeconds\" Type = 3 Format = 0 } }\n"
         "}\n"
         "DownloadFailed = {\n"
         "  Class = \"cMetricEventListener\"\n"
         "  Event = \"cZaruvidDownloadTableFailedEvent\"\n"
         "  EventName = \"Table Download Failed\"\n"
         "  ParamList = { Error = { Property = \"ErrorKey\" Type = 4 Format = 4 } }\n"
         "}\n"
         "BannerShown = {\n"
         "  Class = \"cMetricEventListener\"\n"
         "  Event = \"cBannerShowedUpEvent\"\n"
         "  EventName = \"Banner Shown\"\n"
         "  ParamList = { Banner = { Property = \"BannerID\" Type = 4 Format = 3 } }\n"
         "}\n";
}

// Config.cfg is options.gameConfig verbatim, an empty entry when the caller set nothing.
std::vector<JypTool::Entry> gameConfigEntries(const Options& options) {
  std::vector<JypTool::Entry> entries;
  entries.push_back(textEntry("Config.cfg", options.gameConfig));
  entries.push_back(textEntry("Football.cfg", kFootball));
  entries.push_back(textEntry("metric_events.cfg", metricEventsConfig()));
  // The demo table's trophies (its context id names the group) with the
  // group's picture beside them.
  entries.push_back(
      textEntry("SocialTrophyList.cfg",
                "DemoTrophies = {\n"
                "  Class = \"cZaruvidSocialTrophyGroup\"\n"
                "  ID = 90\n"
                "  TextureName = \"game_cfg.jyp|trophies/demo.jyt\"\n"
                "  Trophies = [\n"
                "    { SystemID = \"9001\" Name = \"High Scorer\" Desc = \"Earn the Demo Table trophy\"\n"
                "      UnlockedDesc = \"Earned on the Demo Table\" Texture = \"game_cfg.jyp|trophies/demo.jyt\" }\n"
                "  ]\n"
                "}\n"
                // The downloadable second table's, shown once it is installed.
                "NightShiftTrophies = {\n"
                "  Class = \"cZaruvidSocialTrophyGroup\"\n"
                "  ID = 92\n"
                "  TextureName = \"game_cfg.jyp|trophies/night.jyt\"\n"
                "  Trophies = [\n"
                "    { SystemID = \"9201\" Name = \"Night Owl\" Desc = \"Earn the Night Shift trophy\"\n"
                "      UnlockedDesc = \"Earned on Night Shift\" Texture = \"game_cfg.jyp|trophies/night.jyt\" }\n"
                "  ]\n"
                "}\n"));
  // Named so that the "game_cfg.jyp|trophies/..." paths in SocialTrophyList.cfg resolve to these
  // entries.
  entries.push_back(pictureEntry("trophies/demo.jyt", GuiPack::trophyGroupIcon({200, 170, 40})));
  entries.push_back(pictureEntry("trophies/night.jyt", GuiPack::trophyGroupIcon({200, 110, 30})));
  return entries;
}

// Only the demo table's record and icon. Its GUIIndex 1 and the icon path match the catalogue's
// own demo entry.
std::vector<JypTool::Entry> previewEntries(const Options& options) {
  std::vector<JypTool::Entry> entries;
  entries.push_back(textEntry("PreviewTables.cfg", demoEntry(options, "Demo", 1)));
  entries.push_back(pictureEntry("icons/demo.jyt", tableIcon(kDemoLook)));
  return entries;
}

// The version file is written before VODData.jyp. If the archive then fails, the new version file
// is left in the folder and error holds the archive's reason.
bool writeServerCatalogue(const std::string& folder, const Options& options, std::string& error) {
  std::error_code made;
  // The error_code overload reports failure instead of throwing, and an already existing folder is
  // not an error.
  std::filesystem::create_directories(folder, made);
  if (made) {
    error = "cannot make " + folder + ": " + made.message();
    return false;
  }
  // The same text as the catalogue's version.txt entry: the decimal version and a newline.
  const std::string version = std::to_string(options.version) + "\n";
  if (!ToolFiles::writeFile(folder + "/VODData.version",
                            std::vector<std::uint8_t>(version.begin(), version.end()))) {
    error = "cannot write " + folder + "/VODData.version";
    return false;
  }
  return JypTool::writeJypFile(folder + "/VODData.jyp", catalogueEntries(options), JypTool::Options(), error);
}

// Making "<folder>/preview" also makes the folder itself. The && chain stops at the first archive
// that fails, so later archives are not written and error keeps that first failure's reason.
bool writeCatalogue(const std::string& folder, const Options& options, std::string& error) {
  std::error_code made;
  std::filesystem::create_directories(std::filesystem::path(folder) / "preview", made);
  if (made) {
    error = "cannot make " + folder + "/preview: " + made.message();
    return false;
  }
  // One default set of archive options is used for all four packages.
  const JypTool::Options archive;
  return JypTool::writeJypFile(folder + "/VODData.jyp", catalogueEntries(options), archive, error) &&
         JypTool::writeJypFile(folder + "/game_cfg.jyp", gameConfigEntries(options), archive, error) &&
         // The configuration the game holds before the server names a newer one.
         JypTool::writeJypFile(folder + "/DefaultGameConfig.jyp",
                               {textEntry("GameConfig.cfg", "Version = 0\n")}, archive, error) &&
         JypTool::writeJypFile(folder + "/preview/Tables.jyp", previewEntries(options), archive, error);
}

}  // namespace CatalogueTool
