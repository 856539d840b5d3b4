/*
 * Builds catalogue entries and tournament windows from a config file through the reflection-driven
 * serializer. appendPreviewTables loads the config and records the package root and file system in
 * file-level globals. The serializer then creates each object, runs its setters, and calls
 * PostSerialize, which resolves icons and the skin folder against that root. Dates replaced during
 * a load are parked in a list and deleted only at the next SetLoadingSource, because the
 * serializer still has them registered. The file also holds the date helpers and the name check
 * used on downloaded names.
 */
#include "content/PreviewTableInfo.h"

#include "content/ContentFiles.h"
#include "content/TableInfo.h"
#include "gui/ConfigSerializer.h"
#include "jy/core/EngineClock.h"
#include "jy/core/Time.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "shell/AppLog.h"
#include "shell/Applet.h"

namespace {

// Where the entries being built find their files.
Jy::FileSystem* gLoadingFileSystem = nullptr;
// Holds the file's path up to and including its last '|', or is empty when no file is loading.
Jy::String gLoadingRoot;

// An icon name from the download, or none when it is not a plain name.
void setIconName(Jy::String& field, const Jy::PureString& name) {
  // The name is stored first and cleared only if refused. An empty name is kept and leaves the
  // entry without an icon.
  field = name;
  if (name.length == 0 || IsSafeDataName(name, cPreviewTableInfo::kMaxIconNameBytes)) return;
  JY_LOG(log_app, Jy::logWarning, "Catalogue icon \"%n\" refused: not a plain name of at most %n bytes", name,
         cPreviewTableInfo::kMaxIconNameBytes);
  field = Jy::PureString("", 0);
}

// A day replaced while a file is read stays alive until its owner goes: the
// serializer still has it registered under its path.
void replaceDate(cDate*& place, cDate* date, Jy::DynamicArray<cDate*>& replaced) {
  // The same date set twice parks nothing, so it is never deleted twice.
  if (date == place) return;
  // The old date is parked rather than deleted. The owner's destructor frees only the date it
  // holds at that point.
  if (place != nullptr) replaced.add(place);
  place = date;
}

Jy::DynamicArray<cDate*>& replacedDates() {
  static Jy::DynamicArray<cDate*> dates;
  return dates;
}

}  // namespace

// Accepts a name only if it is 1 to maxBytes long, does not start with '/', and has no '|', '\\',
// NUL or "..". So "a/b.png" passes, while "../x" and "a..b" fail.
bool IsSafeDataName(const Jy::PureString& name, std::int32_t maxBytes) {
  if (name.length == 0 || name.length > maxBytes) return false;
  if (name.data[0] == '/') return false;
  for (std::int32_t i = 0; i < name.length; ++i) {
    const char c = name.data[i];
    if (c == '|' || c == '\\' || c == '\0') return false;
    if (c == '.' && i + 1 < name.length && name.data[i + 1] == '.') return false;
  }
  return true;
}

// ---------------------------------------------------------------- cDate

RTI_DEFINE_CLASS(cDate)

void cDate::InitClass(cClassRTIBase* rti, cDate*) {
  RTI_ADD_PROPERTY(rti, cDate, "Year", year);
  RTI_ADD_PROPERTY(rti, cDate, "Month", month);
  RTI_ADD_PROPERTY(rti, cDate, "Day", day);
}

// Orders by year, then month, then day, giving -1, 0 or 1.
std::int32_t cDate::Compare(const cDate& other) const {
  if (year != other.year) return year < other.year ? -1 : 1;
  if (month != other.month) return month < other.month ? -1 : 1;
  if (day != other.day) return day < other.day ? -1 : 1;
  return 0;
}

cDate cDate::Today() {
  std::int64_t seconds = 0;
  std::int32_t microseconds = 0;
  Jy::EngineClock::source().wallClock(seconds, microseconds);
  std::int64_t days = seconds / 86400;
  // Rounds towards negative infinity, so a clock at -1 seconds gives day -1, not day 0.
  if (seconds % 86400 < 0) --days;
  int y = 0;
  int m = 0;
  int d = 0;
  Jy::toDateFromDaysSinceEpoch(static_cast<int>(719162 + days), y, m, d);
  cDate today;
  today.year = static_cast<std::int16_t>(y);
  today.month = static_cast<std::int8_t>(m);
  today.day = static_cast<std::int8_t>(d);
  return today;
}

// ---------------------------------------------------------------- cPreviewTableInfo

RTI_DEFINE_CLASS_KIND(cPreviewTableInfo, tPostSerializeClassRTI<cPreviewTableInfo>)

void cPreviewTableInfo::InitClass(cClassRTIBase* rti, cPreviewTableInfo*) {
  using T = cPreviewTableInfo;
  RTI_ADD_PROPERTY(rti, T, "PLTID", pltId);
  RTI_ADD_PROPERTY(rti, T, "ContextID", contextId);
  RTI_ADD_PROPERTY(rti, T, "GroupID", groupId);
  RTI_ADD_PROPERTY(rti, T, "GUIIndex", guiIndex);
  RTI_ADD_SETTER_PROPERTY(rti, T, "GuiCategory", SetGuiCategory);
  RTI_ADD_SETTER_PROPERTY(rti, T, "IconTexture", SetIconTexture);
  RTI_ADD_SETTER_PROPERTY(rti, T, "IconTextureUnlocked", SetIconTextureUnlocked);
  RTI_ADD_PROPERTY(rti, T, "PackBackgroundTexture", packBackgroundTexture);
  RTI_ADD_PROPERTY(rti, T, "PackTrailerTexture", packTrailerTexture);
  RTI_ADD_PROPERTY(rti, T, "NameKey", nameKey);
  RTI_ADD_PROPERTY(rti, T, "DescriptionKey", descriptionKey);
  RTI_ADD_PROPERTY(rti, T, "PackageName", packageName);
  // PackageName and PackageID both write packageName, so whichever the serializer sets last wins.
  RTI_ADD_PROPERTY(rti, T, "PackageID", packageName);
  RTI_ADD_PROPERTY(rti, T, "FileName", fileName);
  RTI_ADD_PROPERTY(rti, T, "PackageKey", packageKey);
  RTI_ADD_PROPERTY(rti, T, "PackageDesc", packageDesc);
  RTI_ADD_PROPERTY(rti, T, "PackageDescNoToken", packageDescNoToken);
  RTI_ADD_PROPERTY(rti, T, "UpdatetoVersion", updateToVersion);
  RTI_ADD_PROPERTY(rti, T, "AllTimeLBID", allTimeLBID);
  RTI_ADD_PROPERTY(rti, T, "WeeklyLBID", weeklyLBID);
  RTI_ADD_PROPERTY(rti, T, "MultiLBID", multiLBID);
  RTI_ADD_PROPERTY(rti, T, "ExtraLBID", extraLBID);
  RTI_ADD_PROPERTY(rti, T, "Hidden", hidden);
  RTI_ADD_PROPERTY(rti, T, "ComingSoon", comingSoon);
  RTI_ADD_PROPERTY(rti, T, "TrailerDisabled", trailerDisabled);
  RTI_ADD_PROPERTY(rti, T, "Announced", announced);
  RTI_ADD_SETTER_PROPERTY(rti, T, "SkinColor1", SetSkinColor1);
  RTI_ADD_SETTER_PROPERTY(rti, T, "SkinColor2", SetSkinColor2);
  RTI_ADD_PROPERTY(rti, T, "SkinPath", skinPath);
  // The "New" object is owned by the entry: SetNew takes it, and the destructor deletes the date
  // held at the end.
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, T, "New", SetNew, GetNew);
  RTI_ADD_PROPERTY(rti, T, "RequiredAppVersion", requiredAppVersion);
  RTI_ADD_PROPERTY(rti, T, "DownloadDisabledKey", downloadDisabledKey);
  RTI_ADD_PROPERTY(rti, T, "DownloadSize", downloadSize);
  RTI_ADD_SETTER_PROPERTY(rti, T, "CRC", SetCRC);
  RTI_ADD_PROPERTY(rti, T, "FeaturesKey", featuresKey);
  RTI_ADD_PROPERTY(rti, T, "TrailerURL", trailerURL);
  RTI_ADD_PROPERTY(rti, T, "DLCServer", dlcServer);
  RTI_ADD_PROPERTY(rti, T, "ShortName", shortName);
  RTI_ADD_PROPERTY(rti, T, "ComingSoonPopupKey", comingSoonPopupKey);
  RTI_ADD_PROPERTY(rti, T, "BaseTable", baseTable);
  RTI_ADD_SETTER_PROPERTY(rti, T, "IsGroup", SetIsGroup);
  RTI_ADD_PROPERTY(rti, T, "SkinOfTable", skinOfTable);
}

cPreviewTableInfo::~cPreviewTableInfo() { delete newDate; }

void cPreviewTableInfo::SetLoadingSource(Jy::FileSystem* fileSystem, const Jy::PureString& root) {
  gLoadingFileSystem = fileSystem;
  gLoadingRoot = root;
  // Days replaced during the previous build are no longer registered.
  for (cDate* date : replacedDates()) delete date;
  replacedDates().destroy();
}

// A group entry stands for a menu category: its context id is the category
// in the top byte, so that it never meets a table's.
void cPreviewTableInfo::SetGuiCategory(std::int32_t category) {
  guiCategory = category;
  // The shift goes through uint32 so that large categories shift cleanly. Category 3 gives
  // 0x03000000.
  if (isGroup) contextId = static_cast<std::int32_t>(static_cast<std::uint32_t>(category) << 24);
}

void cPreviewTableInfo::SetIsGroup(bool group) {
  isGroup = group;
  // If GuiCategory was set before IsGroup, its id is applied now. A value of -1 means no category
  // has been set.
  if (group && guiCategory != -1) SetGuiCategory(guiCategory);
}

void cPreviewTableInfo::SetIconTexture(const Jy::PureString& name) { setIconName(iconTexture, name); }

void cPreviewTableInfo::SetIconTextureUnlocked(const Jy::PureString& name) {
  setIconName(iconTextureUnlocked, name);
}

void cPreviewTableInfo::SetSkinColor1(std::int32_t rgb) { splitRgb(rgb, skinColor1); }
void cPreviewTableInfo::SetSkinColor2(std::int32_t rgb) { splitRgb(rgb, skinColor2); }

// Text that is not a 32-bit unsigned number gives a CRC of 0.
void cPreviewTableInfo::SetCRC(const Jy::PureString& text) { crc = text.isU32() ? text.asU32() : 0; }

void cPreviewTableInfo::SetNew(cDate* date) { replaceDate(newDate, date, replacedDates()); }

void cPreviewTableInfo::ResolveIcon(const Jy::String& name, cGUIJYTexture& holder) {
  // The holder is emptied first, so an empty or missing icon leaves no stale texture.
  holder.Destroy();
  if (name.length == 0) return;
  // Outside a load, the global file system and an empty root are used.
  Jy::FileSystem& packageFiles = gLoadingFileSystem != nullptr ? *gLoadingFileSystem : *Jy::fileSystem;
  Jy::String path;
  path.format("%n%n", gLoadingRoot, name);
  Jy::SharedPointer<Jy::Texture> texture;
  if (packageFiles.exists(path)) {
    texture = loadNamedTexture(name, path, packageFiles, false);
  } else {
    // A file missing from the package is looked up under the game data path.
    path.format("%n%n", gApplet.mGameDataPath, name);
    if (Jy::fileSystem->exists(path)) texture = loadNamedTexture(name, path, *Jy::fileSystem, false);
  }
  // Without the file the entry has no icon, and the table list hides it.
  if (texture.get() != nullptr) holder.CreateRef(texture.get());
}

void cPreviewTableInfo::PostSerialize() {
  // Whatever order the file gave the keys in, a group's id is its category's.
  if (isGroup && guiCategory != -1) SetGuiCategory(guiCategory);
  ResolveIcon(iconTexture, icon);
  // This runs after the group id is settled, so a group with no GUIIndex sorts by its category id.
  if (guiIndex == -1) guiIndex = contextId;
  if (skinPath.length > 0) {
    // An accepted skin folder becomes a full path under the game data path. A refused one is
    // cleared.
    if (IsSafeDataName(skinPath, 1024)) {
      Jy::String full;
      full.format("%n%n", gApplet.mGameDataPath, skinPath);
      skinPath = full;
    } else {
      JY_LOG(log_app, Jy::logWarning, "Catalogue skin folder \"%n\" refused", skinPath);
      skinPath = Jy::PureString("", 0);
    }
  }
  ResolveIcon(iconTextureUnlocked, iconUnlocked);
}

// An entry stays new up to and including its date. Without a date it is never new.
bool cPreviewTableInfo::IsNew() const { return newDate != nullptr && cDate::Today().Compare(*newDate) <= 0; }

// ---------------------------------------------------------------- cTournamentInfo

RTI_DEFINE_CLASS(cTournamentInfo)

void cTournamentInfo::InitClass(cClassRTIBase* rti, cTournamentInfo*) {
  RTI_ADD_PROPERTY(rti, cTournamentInfo, "TableContextID", tableContextId);
  RTI_ADD_PROPERTY(rti, cTournamentInfo, "LargeLBID", largeLBID);
  RTI_ADD_PROPERTY(rti, cTournamentInfo, "AllTimeLBID", allTimeLBID);
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cTournamentInfo, "From", SetFrom, GetFrom);
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cTournamentInfo, "To", SetTo, GetTo);
}

cTournamentInfo::~cTournamentInfo() {
  delete from;
  delete to;
}

void cTournamentInfo::SetFrom(cDate* date) { replaceDate(from, date, replacedDates()); }
void cTournamentInfo::SetTo(cDate* date) { replaceDate(to, date, replacedDates()); }

bool cTournamentInfo::IsOn() const {
  // A tournament missing either bound is never on.
  if (from == nullptr || to == nullptr) return false;
  const cDate today = cDate::Today();
  // Both bounds are inclusive.
  return today.Compare(*from) >= 0 && today.Compare(*to) <= 0;
}

bool appendPreviewTables(const Jy::PureString& path, Jy::FileSystem* fileSystem,
                         Jy::DynamicArray<cPreviewTableInfo*>& out) {
  // Read anew every time: a downloaded file changes on disk.
  cGUIDefaultConfigLoader loader;
  Jy::Config* config = nullptr;
  // If the file fails to load, out is left untouched.
  if (loader.TryLoadConfig(path, config, fileSystem) != cGUIConfigLoader::kLoaded || config == nullptr)
    return false;
  std::int32_t rootLength = path.length;
  while (rootLength > 0 && path.data[rootLength - 1] != '|') --rootLength;
  // This is set before Create, so the setters and PostSerialize see this package's root.
  cPreviewTableInfo::SetLoadingSource(fileSystem, Jy::PureString(path.data, rootLength));
  cConfigSerializer serializer;
  serializer.SetLoader(&loader);
  serializer.SetOutsideData(true);
  serializer.SetRootClass(&cPreviewTableInfo::s_ClassRTI);
  if (fileSystem != nullptr) serializer.SetFileSystem(fileSystem);
  serializer.SetupDefaultPath(path);
  serializer.Create(*config, path);
  for (cObjectPtr object : serializer.GetRootObjects()) {
    if (object.mClass == &cPreviewTableInfo::s_ClassRTI) {
      out.add(static_cast<cPreviewTableInfo*>(object.mObject));
    } else {
      JY_LOG(log_app, Jy::logWarning, "%n: an object that is no catalogue entry is dropped", path);
      // Root objects of any other class are deleted rather than handed to the caller.
      object.Delete();
    }
  }
  serializer.ReleaseFiles();
  loader.ReleaseConfig(*config);
  // This is cleared afterwards, so later icon lookups fall back to the global file system. Dates
  // parked during this build are freed at the next load.
  cPreviewTableInfo::SetLoadingSource(nullptr, Jy::PureString("", 0));
  return true;
}
