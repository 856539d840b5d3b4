#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/GUIJYTexture.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

namespace Jy {
class FileSystem;
}  // namespace Jy

// A calendar day of the catalogue ("New", tournament bounds).
class cDate {
  RTI_DECLARE_ROOT_CLASS(cDate)

 public:
  std::int16_t year = 0;
  std::int8_t month = 0;
  std::int8_t day = 0;

  virtual ~cDate() = default;
  // -1, 0 or 1 as this day lies before, on or after the other (year, then
  // month, then day).
  std::int32_t Compare(const cDate& other) const;
  // Today's date in UTC on the engine clock.
  static cDate Today();
};

// One entry of the server catalogue: a table that exists beyond the
// installed ones, or a group of tables, and how the menus present it. Built
// by name from the catalogue's config files; PostSerialize finishes it.
class cPreviewTableInfo {
  RTI_DECLARE_ROOT_CLASS_KIND(cPreviewTableInfo, tPostSerializeClassRTI<cPreviewTableInfo>)

 public:
  // Icon names longer than this do not fit an entry and are refused.
  static constexpr std::int32_t kMaxIconNameBytes = 64;
  // The default skin colour channel, 140/255.
  static constexpr float kDefaultSkinChannel = 140.0f / 255.0f;

  std::int32_t pltId = -1;
  std::int32_t contextId = -1;
  std::int32_t groupId = -1;
  std::int32_t guiIndex = -1;
  std::int32_t guiCategory = -1;
  Jy::String iconTexture;
  Jy::String iconTextureUnlocked;
  Jy::String packBackgroundTexture;
  Jy::String packTrailerTexture;
  Jy::String nameKey;
  Jy::String descriptionKey;
  Jy::String packageName;
  Jy::String fileName;
  Jy::String packageKey;
  Jy::String packageDesc;
  Jy::String packageDescNoToken;
  std::int32_t updateToVersion = 0;
  // Leaderboard ids; -1 where an entry gives none.
  std::int32_t allTimeLBID = -1;
  std::int32_t weeklyLBID = -1;
  std::int32_t multiLBID = -1;
  std::int32_t extraLBID = -1;
  bool hidden = false;
  bool comingSoon = false;
  bool trailerDisabled = false;
  bool announced = true;
  float skinColor1[3] = {kDefaultSkinChannel, kDefaultSkinChannel, kDefaultSkinChannel};
  float skinColor2[3] = {kDefaultSkinChannel, kDefaultSkinChannel, kDefaultSkinChannel};
  // The applet's game data path in front once read; empty when refused.
  Jy::String skinPath;
  // Owned; null when the entry has no "New" date.
  cDate* newDate = nullptr;
  std::int32_t requiredAppVersion = 1;
  Jy::String downloadDisabledKey;
  std::int32_t downloadSize = 50;
  // 0 when the entry gives none or it is not a number.
  std::uint32_t crc = 0;
  Jy::String featuresKey;
  Jy::String trailerURL;
  Jy::String dlcServer;
  Jy::String shortName;
  Jy::String comingSoonPopupKey;
  bool baseTable = false;
  bool isGroup = false;
  std::int8_t skinOfTable = -1;

  // The loaded icons; empty when the entry names none or the file is missing.
  cGUIJYTexture icon;
  cGUIJYTexture iconUnlocked;

  cPreviewTableInfo() = default;
  virtual ~cPreviewTableInfo();
  cPreviewTableInfo(const cPreviewTableInfo&) = delete;
  cPreviewTableInfo& operator=(const cPreviewTableInfo&) = delete;

  // After the properties: the icons are found or loaded, "GUIIndex" -1
  // becomes the context id and the skin folder gets the game data path.
  void PostSerialize();
  // A "New" date is set and today (UTC) is not after it.
  bool IsNew() const;

  // Where entries read now find their icon files: the package's file system
  // and root ("VODData.jyp|"); the engine's file system without a root when
  // unset. Set by the loaders around a build.
  static void SetLoadingSource(Jy::FileSystem* fileSystem, const Jy::PureString& root);

  // Setters of the properties that need more than a copy.
  void SetGuiCategory(std::int32_t category);
  void SetIsGroup(bool group);
  void SetIconTexture(const Jy::PureString& name);
  void SetIconTextureUnlocked(const Jy::PureString& name);
  void SetSkinColor1(std::int32_t rgb);
  void SetSkinColor2(std::int32_t rgb);
  void SetCRC(const Jy::PureString& text);
  void SetNew(cDate* date);
  cDate* GetNew() const { return newDate; }

 private:
  void ResolveIcon(const Jy::String& name, cGUIJYTexture& holder);
};

// A tournament of one table between two days.
class cTournamentInfo {
  RTI_DECLARE_ROOT_CLASS(cTournamentInfo)

 public:
  std::int32_t tableContextId = -1;
  std::int32_t largeLBID = -1;
  std::int32_t allTimeLBID = -1;
  cDate* from = nullptr;
  cDate* to = nullptr;

  cTournamentInfo() = default;
  virtual ~cTournamentInfo();
  cTournamentInfo(const cTournamentInfo&) = delete;
  cTournamentInfo& operator=(const cTournamentInfo&) = delete;

  // Today (UTC) lies between both days, both included; false without them.
  bool IsOn() const;
  void SetFrom(cDate* date);
  void SetTo(cDate* date);
  cDate* GetFrom() const { return from; }
  cDate* GetTo() const { return to; }
};

// Builds the catalogue entries of an object configuration file (read
// through the file system, the engine's when null) and appends them in file
// order; icons are looked up below the file's package. A file that is
// missing or reports problems adds nothing (false); objects of other
// classes are dropped.
bool appendPreviewTables(const Jy::PureString& path, Jy::FileSystem* fileSystem,
                         Jy::DynamicArray<cPreviewTableInfo*>& out);

// A name from downloaded data that may become part of a path: not empty, at
// most `maxBytes` long, relative, without "..", "|" or "\".
bool IsSafeDataName(const Jy::PureString& name, std::int32_t maxBytes);
