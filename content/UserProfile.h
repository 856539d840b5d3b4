#pragma once

#include <cstdint>

#include "content/ProfileSections.h"
#include "content/ProfileTables.h"
#include "jy/core/String.h"

// The profile's sections and their file image:
//
//   u32 L     bytes from offset 8 to the end
//   u32 CRC   CRC-32 of those L bytes
//   s32 -1    format marker
//   sections  each id, size, version, data
//
// all little-endian. Reading is checked against the bytes given at every
// step: the file comes back from the disk and may be anything.
class UserProfileData {
 public:
  static constexpr std::int32_t kMaxSections = 20;

  UserProfileTablesSection tables;
  UserProfileArcadeFXSection arcadeFx;
  UserProfileSFXSection sfx;
  UserProfileTableHUDSection tableHud;
  UserProfileControlSection control;
  UserProfileAASection aa;

  UserProfileData();
  virtual ~UserProfileData() = default;
  UserProfileData(const UserProfileData&) = delete;
  UserProfileData& operator=(const UserProfileData&) = delete;

  // Every section back to its defaults.
  void setDefaultValues();
  // Parses a file image. Nothing: corrupt, defaults. A length beyond the
  // bytes, or a checksum mismatch: corrupt, values kept. Known sections load,
  // unknown ones are skipped by their size; a section header that does not
  // fit ends the parse. True when the image was taken.
  bool setValuesFrom(const std::uint8_t* bytes, std::int32_t n);
  // Whether any section changed since it was last loaded or saved.
  bool isChanged() const;
  // The whole file image; every section counts as saved afterwards.
  void buildFileImage(ProfileWriter& writer);

  // Returns the corrupt flag and clears it.
  bool isCorrupt();

 protected:
  bool mCorrupt = false;

 private:
  UserProfileSection* findSection(std::int16_t id);

  UserProfileSection* mSections[kMaxSections] = {};
  std::int32_t mSectionCount = 0;
};

// The device-wide record of the player, stored as "profile.dat" in the
// documents folder. One global, userProfile. init loads it once; process,
// once per frame, turns save requests into at most one save every 30
// seconds. Main thread only.
class UserProfile : public UserProfileData {
 public:
  static constexpr const char* kFileName = "profile.dat";
  // Seconds before the first save may happen, added per request, and added
  // by every save.
  static constexpr float kStartCountdown = 5.0f;
  static constexpr float kRequestDelay = 1.0f;
  static constexpr float kSaveInterval = 30.0f;

  // Loads the profile file once; later calls do nothing. A missing file
  // keeps the defaults; a damaged one keeps the defaults too and is replaced
  // at the next save.
  void init();
  bool IsInitialised() const { return mInitStarted; }
  bool IsLoaded() const { return mLoaded; }
  // One frame of dt seconds: hands the volumes to the sound manager, and
  // saves a requested change once its countdown ran out.
  void process(float dt);
  // Asks for a save (after a change).
  void write();
  // Saves now when anything changed (or a save is forced); true when the
  // file was written. A failed save stays requested.
  bool write_();

  // Another game-server user: the sensitive data of the previous one goes.
  void ChangeUserID(std::int64_t id);
  std::int64_t GetUserID() const { return aa.values.userId; }
  void clearSensitiveData();

  float sfxVolume() const { return sfx.values.sfxVolume; }
  float physicalSfxVolume() const { return sfx.values.physicalSfxVolume; }
  float musicVolume() const { return sfx.values.musicVolume; }
  // Volumes are clamped to 0..1 (a NaN counts as 0).
  void setSfxVolume(float volume);
  void setPhysicalSfxVolume(float volume);
  void setMusicVolume(float volume);
  void setDefaultVolumes() { sfx.ResetToDefault(); }

  // The score popups' thresholds: the smallest score that floats up (0 or
  // below: none does), and the smallest that floats up as a major one.
  std::int32_t popupScore() const { return arcadeFx.values.popupScore; }
  void setPopupScore(std::int32_t score) { arcadeFx.values.popupScore = score; }
  std::int32_t majorPopupScore() const {
    const std::int32_t major = arcadeFx.values.majorPopupScore;
    return major == 0 ? UserProfileArcadeFXSection::kNoMajorPopups : major;
  }
  void setMajorPopupScore(std::int32_t score) { arcadeFx.values.majorPopupScore = score; }

  // The control settings (the input controller's codes). A setter refuses
  // (false, nothing changes) a code its setting does not take.
  std::uint8_t control_arms() const { return control.code(ControlSetting::arms); }
  std::uint8_t control_nudge() const { return control.code(ControlSetting::nudge); }
  std::uint8_t control_analogLaunch() const { return control.code(ControlSetting::analogLaunch); }
  std::uint8_t control_digitalLaunch() const { return control.code(ControlSetting::digitalLaunch); }
  std::uint8_t control_viewMode() const { return control.code(ControlSetting::viewMode); }
  std::uint8_t control_slowMotion() const { return control.code(ControlSetting::slowMotion); }
  std::uint8_t control_screenLayout() const { return control.code(ControlSetting::screenLayout); }
  bool setControl_nudge(std::int32_t code) { return control.setCode(ControlSetting::nudge, code); }
  bool setControlCode(ControlSetting setting, std::int32_t code) { return control.setCode(setting, code); }
  // Sensitivities are clamped to 0..1 (a NaN counts as 0).
  float control_nudgeSensitivity() const { return control.values.nudgeSensitivity; }
  void SetControl_nudgeSensitivity(float sensitivity);
  float control_armSensitivity() const { return control.values.armSensitivity; }
  void SetControl_armSensitivity(float sensitivity);
  float control_rumbleSensitivity() const { return control.values.rumbleSensitivity; }
  void SetControl_rumbleSensitivity(float sensitivity);
  bool useVibration() const { return control.values.vibration; }
  void setUseVibration(bool on) { control.values.vibration = on; }
  bool useRumble() const { return control.values.rumble; }
  void setUseRumble(bool on) { control.values.rumble = on; }

  // The 16-bit HUD layout code and the safe frame (percent of the width and
  // height kept free).
  std::int32_t tableHudLayout() const { return tableHud.values.layout; }
  void setTableHudLayout(std::int32_t layout) { tableHud.values.layout = static_cast<std::int16_t>(layout); }
  void resetTableHudLayoutToDefault() { tableHud.ResetToDefault(); }
  std::int32_t safeframeX() const { return tableHud.values.safeFrameX; }
  std::int32_t safeframeY() const { return tableHud.values.safeFrameY; }

  // The node holding a table's scores (a skin's gives its base table's),
  // and the table's own node; both mark the node changed. Null for a
  // context id outside 0 to 127.
  sTableNodeBase* tableNode(std::int32_t contextId) { return tables.GetNode(contextId); }
  sTableNodeBase* tableNodeAlt(std::int32_t contextId) { return tables.GetNodeAlt(contextId); }
  // Adds the entry to the table's local high scores; empty initials, or a
  // table without a node, add nothing.
  void AddLocalHighScore(std::int32_t contextId, const Jy::PureUcs2& initials, std::int64_t score);
  // Every table without local high scores takes its defaults.
  void SetDefaultLocalHighscores() { tables.SetDefaultLocalHighscores(); }

  std::uint8_t screenOrientation() const { return aa.values.screenOrientation; }
  void setScreenOrientation(std::uint8_t orientation) { aa.values.screenOrientation = orientation; }

  // Where the file is; init takes the documents folder unless set before.
  void SetFilePath(const Jy::PureString& path) { mFilePath = path; }
  const Jy::String& GetFilePath() const { return mFilePath; }
  float GetCountdown() const { return mCountdown; }
  bool IsSavePending() const { return mSavePending; }
  std::int32_t GetSaveCount() const { return mSaveCount; }

 private:
  bool mInitStarted = false;
  bool mLoaded = false;
  bool mForceSave = false;
  bool mSavePending = false;
  float mCountdown = kStartCountdown;
  std::int32_t mSaveCount = 0;
  Jy::String mFilePath;
};

extern UserProfile userProfile;

// Reads another profile file (a per-user one) into its own sections, one
// step per frame: Start names the file, the next process reads it.
class UserProfileReader : public UserProfileData {
 public:
  enum class eState : std::int32_t { Idle, Pending, Loaded, Failed };

  void Start(const Jy::PureString& path);
  // Reads a started file; nothing otherwise.
  void process();
  eState GetState() const { return mState; }

 private:
  eState mState = eState::Idle;
  Jy::String mPath;
};

inline constexpr std::int32_t kUserProfileReaderCount = 4;
extern UserProfileReader userProfileReaders[kUserProfileReaderCount];
