#pragma once

#include <cstdint>

#include "content/LocalScores.h"
#include "content/ProfileImage.h"
#include "content/ProfileProcesses.h"
#include "content/ProfileSections.h"
#include "content/ProfileTables.h"
#include "content/UserProfileHandler.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"

// The bytes of a built profile image, for callers that keep them as an array.
struct ProfileWriter {
  Jy::DynamicArray<std::uint8_t> bytes;
};

// The device-wide record of the player, stored as "profile.dat" in the
// documents folder: the settings, one node per table, the queue of scores
// still to submit (the profile is itself that section), the game-server
// login and a few one-time flags. One global, userProfile. init starts the
// load; process, once per frame, applies it and turns save requests into at
// most one save every 30 seconds. Main thread only.
//
// The file is ten sections behind the header and marker (ProfileImage.h):
// Tables, Flags, ArcadeFX, SFX, 3DSettings, TableHUD, Control, AA, the score
// list and GameServer, in that order. Two older forms are still read: a file
// whose marker is a version number (its old body after the marker), and a
// headerless one that begins with a version number below 256.
class UserProfile : public ScoreListHandler {
 public:
  static constexpr const char* kFileName = "profile.dat";
  // Seconds before the first save may happen, added per request, and added
  // by every save.
  static constexpr float kStartCountdown = 5.0f;
  static constexpr float kRequestDelay = 1.0f;
  static constexpr float kSaveInterval = 30.0f;
  // Above this a length field that fails its checksum is no older form.
  static constexpr std::int32_t kMaxLegacyVersion = 255;
  // The table nodes an older file holds.
  static constexpr std::int32_t kLegacyNodes = 45;

  UserProfileTablesSection tables;
  UserProfileFlagsSection<1> flags;
  UserProfileArcadeFXSection arcadeFx;
  UserProfileSFXSection sfx;
  UserProfile3DSettingsSection settings3d;
  UserProfileTableHUDSection tableHud;
  UserProfileControlSection control;
  UserProfileAASection aa;
  UserProfileGameServerSection gameServer;

  UserProfile();
  UserProfile(const UserProfile&) = delete;
  UserProfile& operator=(const UserProfile&) = delete;

  // Starts loading the profile file once; later calls do nothing. The
  // result is applied by process a few frames later.
  void init();
  bool IsInitialised() const { return mInitStarted; }
  // A finished load has been applied (also when there was no file).
  bool IsLoaded() const { return mLoaded; }
  // Reads and applies a started load at once, without its waiting frames:
  // for a start that goes straight to a table, which reads the profile as it
  // loads. True when the profile is loaded afterwards.
  bool FinishLoad();
  // One frame of dt seconds: applies a finished load, ends a finished save,
  // hands the volumes to the sound manager, and saves a requested change
  // once its countdown ran out.
  void process(float dt);
  // Asks for a save (after a change): at the first frame at least a second
  // later, and never sooner than 30 s after the previous save.
  void write();
  // Builds the image and starts a save process now, cancelling one still
  // running; nothing is written when no section changed and no save is
  // forced. The flag has no effect. Adds 30 s to the countdown either way.
  void write_(bool flag);
  // write_ now, and the save finished before returning (the exit save):
  // true when a changed profile is on the disk. A failed save stays
  // requested.
  bool write_();
  // Before the program ends: a requested or forced save is written now, and
  // a save still running is finished. A profile never loaded is left alone.
  // True when nothing is left unsaved.
  bool FinishSaves();
  // write_ and a save of the per-user file: for steps that must count at
  // once (a start-up tip shown, the tutorial). With `always` the profile is
  // written even when nothing changed. A profile never loaded is left alone.
  void forceWrite(bool always);

  // Parses a file image. Nothing: corrupt, defaults. A length beyond the
  // bytes, or negative, or below the marker's four bytes with a checksum
  // that matches: corrupt, values kept. A checksum mismatch: an older
  // headerless form when the length word is at most 255, otherwise corrupt.
  // True when the image was taken.
  bool setValuesFrom(const std::uint8_t* bytes, std::int32_t n);
  // Reads an older body (after its version word) through the cursor.
  void LegacyLoad(std::int32_t version, DataBufferIOHandler& cursor);
  // Every section to its defaults, the queue emptied, the best scores
  // cleared and the default high scores filled in.
  void setDefaultValues();
  // The image of every section; every section counts as saved afterwards.
  PlatformLib::PPtr<PlatformLib::DataBuffer> BuildImage() { return mSections.BuildImage(true); }
  void buildFileImage(ProfileWriter& writer);
  bool isChanged() const { return mSections.IsChanged(); }

  // Another player's data goes: the queued scores, the game-server login,
  // the best scores.
  void clearSensitiveData();
  // Another game-server user: the sensitive data of the previous one goes.
  // While a load is under way the comparison waits for the loaded id.
  void ChangeUserID(std::int64_t id);
  std::int64_t GetUserID() const { return aa.values.userId; }
  // Returns the corrupt flag and clears it.
  bool isCorrupt();
  // The damaged file was read from a copy.
  bool isCopy() const { return mCopy; }
  // Whether the player has a best score on any table of the list.
  bool IsOldUser();
  bool checkStartTip(std::int32_t tipId, std::int32_t maxCount) { return aa.CheckStartTip(tipId, maxCount); }

  bool isPPAccepted() const { return gameServer.IsPPAccepted(); }
  void setPPAccepted(bool accepted) { gameServer.SetPPAccepted(accepted); }
  std::int32_t getAcceptedPPVersion() const { return gameServer.GetAcceptedPPVersion(); }

  float sfxVolume() const { return Sfx().values.sfxVolume; }
  float physicalSfxVolume() const { return Sfx().values.physicalSfxVolume; }
  float musicVolume() const { return Sfx().values.musicVolume; }
  // Volumes are clamped to 0..1 (a NaN counts as 0).
  void setSfxVolume(float volume);
  void setPhysicalSfxVolume(float volume);
  void setMusicVolume(float volume);
  void setDefaultVolumes() { Sfx().ResetToDefault(); }

  bool ballTrailEnabled() const { return Arcade().values.ballTrail; }
  void setBallTrailEnabled(bool on) { Arcade().values.ballTrail = on; }
  bool competitionNotifyEnabled() const { return Arcade().values.competitionNotify; }
  void setCompetitionNotifyEnabled(bool on) { Arcade().values.competitionNotify = on; }
  // The score popups' thresholds: the smallest score that floats up (0 or
  // below: none does), and the smallest that floats up as a major one.
  std::int32_t popupScore() const { return Arcade().values.popupScore; }
  void setPopupScore(std::int32_t score) { Arcade().values.popupScore = score; }
  std::int32_t majorPopupScore() const {
    const std::int32_t major = Arcade().values.majorPopupScore;
    return major == 0 ? UserProfileArcadeFXSection::kNoMajorPopups : major;
  }
  void setMajorPopupScore(std::int32_t score) { Arcade().values.majorPopupScore = score; }
  // The arcade effects' defaults; the competition notices are switched on
  // only when asked and otherwise stay as they are.
  void resetArcadeFXToDefault(bool competitionNotify) { Arcade().ResetToDefault(competitionNotify); }

  // The control settings (the input controller's codes). A setter refuses
  // (false, nothing changes) a code its setting does not take.
  std::uint8_t control_arms() const { return Control().code(ControlSetting::arms); }
  std::uint8_t control_nudge() const { return Control().code(ControlSetting::nudge); }
  std::uint8_t control_analogLaunch() const { return Control().code(ControlSetting::analogLaunch); }
  std::uint8_t control_digitalLaunch() const { return Control().code(ControlSetting::digitalLaunch); }
  std::uint8_t control_viewMode() const { return Control().code(ControlSetting::viewMode); }
  std::uint8_t control_slowMotion() const { return Control().code(ControlSetting::slowMotion); }
  std::uint8_t control_screenLayout() const { return Control().code(ControlSetting::screenLayout); }
  bool setControl_nudge(std::int32_t code) { return Control().setCode(ControlSetting::nudge, code); }
  bool setControlCode(ControlSetting setting, std::int32_t code) { return Control().setCode(setting, code); }
  // Sensitivities are clamped to 0..1 (a NaN counts as 0).
  float control_nudgeSensitivity() const { return Control().values.nudgeSensitivity; }
  void SetControl_nudgeSensitivity(float sensitivity);
  float control_armSensitivity() const { return Control().values.armSensitivity; }
  void SetControl_armSensitivity(float sensitivity);
  float control_rumbleSensitivity() const { return Control().values.rumbleSensitivity; }
  void SetControl_rumbleSensitivity(float sensitivity);
  bool useVibration() const { return Control().values.vibration; }
  void setUseVibration(bool on) { Control().values.vibration = on; }
  bool useRumble() const { return Control().values.rumble; }
  void setUseRumble(bool on) { Control().values.rumble = on; }

  // The 16-bit HUD layout code and the safe frame (percent of the width and
  // height kept free).
  std::int32_t tableHudLayout() const { return Hud().values.layout; }
  void setTableHudLayout(std::int32_t layout) { Hud().values.layout = static_cast<std::int16_t>(layout); }
  void resetTableHudLayoutToDefault() { Hud().ResetToDefault(); }
  std::int32_t safeframeX() const { return Hud().values.safeFrameX; }
  std::int32_t safeframeY() const { return Hud().values.safeFrameY; }

  // The node holding a table's scores (a skin's gives its base table's),
  // and the table's own node; both mark the node changed. Null for a
  // context id outside 0 to 127.
  sTableNodeBase* tableNode(std::int32_t contextId) { return Tables().GetNode(contextId); }
  sTableNodeBase* tableNodeAlt(std::int32_t contextId) { return Tables().GetNodeAlt(contextId); }
  static constexpr std::int32_t nTableNodes() { return UserProfileTablesSection::kNodeCount; }
  // The tables section itself, for readers that must not mark nodes changed.
  UserProfileTablesSection& tablesSection() { return Tables(); }
  // Adds the entry to the table's local high scores; empty initials, or a
  // table without a node, add nothing.
  void AddLocalHighScore(std::int32_t contextId, const Jy::PureUcs2& initials, std::int64_t score);
  // Every table without local high scores takes its defaults.
  void SetDefaultLocalHighscores() { Tables().SetDefaultLocalHighscores(); }

  std::uint8_t screenOrientation() const { return aa.values.screenOrientation; }
  void setScreenOrientation(std::uint8_t orientation) { aa.values.screenOrientation = orientation; }

  // Where the file is; init takes getProfileName() unless set before.
  void SetFilePath(const Jy::PureString& path) { mFilePath = path; }
  const Jy::String& GetFilePath() const { return mFilePath; }
  float GetCountdown() const { return mCountdown; }
  bool IsSavePending() const { return mSavePending; }
  bool IsSaveForced() const { return mForceSave; }
  // Saves this profile has written (started saves that reached the disk).
  std::int32_t GetSaveCount() const { return mSaveCount; }
  const PlatformLib::PPtr<cZaruvidLoadProfileProcess>& LoadProcess() const { return mLoadProcess; }
  const PlatformLib::PPtr<cZaruvidSaveProfileProcess>& SaveProcess() const { return mSaveProcess; }

 private:
  friend PlatformLib::PPtr<cZaruvidLoadProfileProcess>& profileLoadProcess();
  friend PlatformLib::PPtr<cZaruvidSaveProfileProcess>& profileSaveProcess();

  // The sections the accessors use: the per-user handler's when it is
  // valid, which it never is in this game.
  UserProfileTablesSection& Tables() { return cUserProfileHandler::IsValid() ? Handler().tables : tables; }
  UserProfileArcadeFXSection& Arcade() {
    return cUserProfileHandler::IsValid() ? Handler().arcadeFx : arcadeFx;
  }
  const UserProfileArcadeFXSection& Arcade() const {
    return cUserProfileHandler::IsValid() ? Handler().arcadeFx : arcadeFx;
  }
  UserProfileSFXSection& Sfx() { return cUserProfileHandler::IsValid() ? Handler().sfx : sfx; }
  const UserProfileSFXSection& Sfx() const { return cUserProfileHandler::IsValid() ? Handler().sfx : sfx; }
  UserProfileTableHUDSection& Hud() { return cUserProfileHandler::IsValid() ? Handler().tableHud : tableHud; }
  const UserProfileTableHUDSection& Hud() const {
    return cUserProfileHandler::IsValid() ? Handler().tableHud : tableHud;
  }
  UserProfileControlSection& Control() {
    return cUserProfileHandler::IsValid() ? Handler().control : control;
  }
  const UserProfileControlSection& Control() const {
    return cUserProfileHandler::IsValid() ? Handler().control : control;
  }
  static cUserProfileSections& Handler() {
    return PlatformLib::Singleton<cUserProfileHandler>::Get()->sections;
  }

  void applyLoad();
  void endSave();
  // A damaged file's bytes are kept beside it before anything replaces it.
  void keepDamagedCopy(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data) const;

  ProfileSectionList mSections;
  bool mInitStarted = false;
  bool mLoaded = false;
  bool mCorrupt = false;
  bool mCopy = false;
  bool mForceSave = false;
  bool mSavePending = false;
  float mCountdown = kStartCountdown;
  std::int32_t mSaveCount = 0;
  bool mUserIdPending = false;
  std::int64_t mPendingUserId = -1;
  Jy::String mFilePath;
  PlatformLib::PPtr<cZaruvidLoadProfileProcess> mLoadProcess;
  PlatformLib::PPtr<cZaruvidSaveProfileProcess> mSaveProcess;
};

extern UserProfile& userProfile;
// The running load and save processes of userProfile; null when none runs.
extern PlatformLib::PPtr<cZaruvidLoadProfileProcess>& gLoadProcess;
extern PlatformLib::PPtr<cZaruvidSaveProfileProcess>& gSaveProcess;

// The per-frame reader of other players' profiles: in this game there are
// none to read, so its step does nothing.
class UserProfileReader {
 public:
  void process() {}
};

extern UserProfileReader userProfileReaders;
