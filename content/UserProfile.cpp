#include "content/UserProfile.h"

#include "content/TableInfoHolder.h"
#include "shell/AppLog.h"
#include "shell/Applet.h"
#include "sound/SfxManager.h"
#include "telemetry/AppEvents.h"

namespace {

// The profile lives for the whole program and is never destroyed: at exit it
// still holds buffers (a save's image, queued scores' data) whose pools may
// already be gone. The reference is bound at compile time, so statics made
// before this one may take its address.
union ProfileStorage {
  UserProfile profile;
  ProfileStorage() : profile() {}
  ~ProfileStorage() {}
};
ProfileStorage gProfileStorage;

}  // namespace

constinit UserProfile& userProfile = gProfileStorage.profile;

PlatformLib::PPtr<cZaruvidLoadProfileProcess>& profileLoadProcess() { return userProfile.mLoadProcess; }
PlatformLib::PPtr<cZaruvidSaveProfileProcess>& profileSaveProcess() { return userProfile.mSaveProcess; }

PlatformLib::PPtr<cZaruvidLoadProfileProcess>& gLoadProcess = profileLoadProcess();
PlatformLib::PPtr<cZaruvidSaveProfileProcess>& gSaveProcess = profileSaveProcess();
UserProfileReader userProfileReaders;

namespace {

// Volumes and sensitivities: 0 to 1, a NaN counting as 0.
float clampUnit(float value) { return storedUnitValue(value, 0.0f); }

}  // namespace

UserProfile::UserProfile() {
  // The order in which they are written.
  mSections.Add(tables);
  mSections.Add(flags);
  mSections.Add(arcadeFx);
  mSections.Add(sfx);
  mSections.Add(settings3d);
  mSections.Add(tableHud);
  mSections.Add(control);
  mSections.Add(aa);
  mSections.Add(*this);
  mSections.Add(gameServer);
  setDefaultValues();
}

void UserProfile::setDefaultValues() {
  mSections.ResetAll();
  tables.ClearSensitiveData();
  tables.SetDefaultLocalHighscores();
}

void UserProfile::buildFileImage(ProfileWriter& writer) {
  const PlatformLib::PPtr<PlatformLib::DataBuffer> image = BuildImage();
  writer.bytes.resize_tight(image->GetLength());
  for (std::int32_t i = 0; i < image->GetLength(); ++i) writer.bytes.items[i] = image->GetData()[i];
}

bool UserProfile::setValuesFrom(const std::uint8_t* bytes, std::int32_t n) {
  if (bytes == nullptr || n <= 0) {
    mCorrupt = true;
    setDefaultValues();
    return false;
  }
  const ProfileImageHeader header = ReadProfileImageHeader(bytes, n);
  // The length is read as signed: a negative one, or one past the bytes, is
  // no profile.
  if (!header.lengthFits) {
    mCorrupt = true;
    return false;
  }
  if (header.crcMatches) {
    // A checked image holds at least its marker.
    if (header.length < 4) {
      mCorrupt = true;
      return false;
    }
    DataBufferIOHandler body = DataBufferIOHandler::ForReading(bytes + kProfileHeaderBytes,
                                                               static_cast<std::uint32_t>(header.length));
    const auto marker = body.se_read<std::int32_t>();
    if (marker == kProfileMarker) {
      mSections.LoadSections(body);
    } else {
      LegacyLoad(marker, body);
    }
    gTableInfoHolder.OnProfileLoaded(tables);
    return true;
  }
  if (header.length > kMaxLegacyVersion) {
    mCorrupt = true;
    return false;
  }
  // The headerless older form: its first word is its version.
  DataBufferIOHandler cursor = DataBufferIOHandler::ForReading(bytes, static_cast<std::uint32_t>(n));
  const auto version = cursor.se_read<std::int32_t>();
  LegacyLoad(version, cursor);
  return true;
}

bool UserProfile::isCorrupt() {
  const bool corrupt = mCorrupt;
  mCorrupt = false;
  return corrupt;
}

void UserProfile::init() {
  if (mInitStarted) return;
  mInitStarted = true;
  if (mFilePath.isNull()) mFilePath = getProfileName();
  mLoadProcess = cZaruvidLoadProfileProcess::Create(mFilePath);
  mLoadProcess->Start();
  mCorrupt = false;
  mCopy = false;
  mForceSave = false;
}

bool UserProfile::FinishLoad() {
  if (!mLoadProcess.IsNull()) {
    mLoadProcess->FinishNow();
    applyLoad();
  }
  return mLoaded;
}

void UserProfile::applyLoad() {
  const PlatformLib::PPtr<PlatformLib::DataBuffer> data = mLoadProcess->GetData();
  mCorrupt = false;
  if (mLoadProcess->HasError()) {
    const std::int32_t code = mLoadProcess->GetErrorCode();
    if (code == kProfileLoadCorrupt || code == kProfileLoadCorruptCopy) mCorrupt = true;
    if (code == kProfileLoadCorruptCopy) mCopy = true;
  }
  if (!data.IsNull()) setValuesFrom(data->GetData(), data->GetLength());
  if (mCorrupt) {
    JY_LOG(log_app, Jy::logWarning,
           "Profile %n is damaged: the defaults stand and it is replaced at the next save", mFilePath);
    if (!data.IsNull()) keepDamagedCopy(data);
    clearSensitiveData();
    mForceSave = true;
  }
  mLoadProcess.Set(nullptr);
  mLoaded = true;
  if (mUserIdPending) {
    mUserIdPending = false;
    ChangeUserID(mPendingUserId);
  }
  cProfileChangedLiteEvent().Trigger();
}

void UserProfile::keepDamagedCopy(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data) const {
  Jy::String copy;
  copy.format("%n.damaged", mFilePath);
  StartProfileCopy(copy, data);
}

void UserProfile::endSave() {
  if (mSaveProcess->IsSaved()) {
    ++mSaveCount;
  } else {
    // Tried again when the countdown next runs out. The image's sections
    // already count as saved, so the retry is forced to write.
    mSavePending = true;
    mForceSave = true;
  }
  mSaveProcess.Set(nullptr);
  --gApplet.mProfileSavesRunning;
  cProfileChangedLiteEvent().Trigger();
}

void UserProfile::process(float dt) {
  if (!mLoadProcess.IsNull() && mLoadProcess->GetState() == PlatformLib::eProcessState::Finished) {
    applyLoad();
  } else if (!mSaveProcess.IsNull() && mSaveProcess->GetState() == PlatformLib::eProcessState::Finished) {
    endSave();
  }
  // The sound follows the profile's volumes.
  const float volumes[SfxManager::voiceTypeCount] = {sfxVolume(), physicalSfxVolume(), musicVolume()};
  for (std::int32_t type = 0; type < SfxManager::voiceTypeCount; ++type) {
    if (sfxManager.getVolume(type) != volumes[type]) sfxManager.setVolume(type, volumes[type]);
  }
  mCountdown -= dt;
  if (mCountdown > 0.0f) return;
  mCountdown = 0.0f;
  if (!mSavePending) return;
  mSavePending = false;
  write_(false);
  PlatformLib::Singleton<cUserProfileHandler>::Get()->Save();
}

void UserProfile::write() {
  mSavePending = true;
  mCountdown += kRequestDelay;
}

void UserProfile::write_(bool) {
  if (!mSaveProcess.IsNull()) {
    if (mSaveProcess->GetState() == PlatformLib::eProcessState::Finished) {
      endSave();
    } else {
      // What it was writing may never reach the disk: the new image, a
      // superset of it, is written even when nothing changed since.
      mSaveProcess->Cancel();
      mSaveProcess.Set(nullptr);
      --gApplet.mProfileSavesRunning;
      mForceSave = true;
    }
  }
  mSavePending = false;
  mCountdown += kSaveInterval;
  if (!mSections.IsChanged() && !mForceSave) return;
  if (mFilePath.isNull()) mFilePath = getProfileName();
  mSaveProcess = cZaruvidSaveProfileProcess::Create(BuildImage(), false, mFilePath);
  mSaveProcess->Start();
  ++gApplet.mProfileSavesRunning;
  mForceSave = false;
}

bool UserProfile::write_() {
  write_(false);
  if (mSaveProcess.IsNull()) return false;
  if (mSaveProcess->FinishNow()) return true;
  mSavePending = true;
  mForceSave = true;
  return false;
}

bool UserProfile::FinishSaves() {
  // A profile never read is left alone: saving it would replace the file
  // with the defaults.
  if (!mLoaded) return false;
  if (mSavePending || mForceSave) return write_();
  if (!mSaveProcess.IsNull()) return mSaveProcess->FinishNow();
  return true;
}

void UserProfile::forceWrite(bool always) {
  // A profile never read is left alone: saving it would replace the file
  // with the defaults.
  if (!mLoaded) return;
  if (always) mForceSave = true;
  write_(false);
  PlatformLib::Singleton<cUserProfileHandler>::Get()->Save();
}

void UserProfile::clearSensitiveData() {
  tables.ClearSensitiveData();
  aa.ClearSensitiveData();
  gameServer.ClearSensitiveData();
  ScoreListHandler::ResetToDefault();
}

void UserProfile::ChangeUserID(std::int64_t id) {
  // A load still to be applied would put its own id over this one unseen:
  // the comparison waits for it.
  if (!mLoadProcess.IsNull()) {
    mPendingUserId = id;
    mUserIdPending = true;
    return;
  }
  if (id == aa.values.userId) return;
  clearSensitiveData();
  aa.values.userId = id;
}

bool UserProfile::IsOldUser() {
  for (const auto& record : gTableInfoHolder.tables) {
    if (record.get() == nullptr || record->IsGroup()) continue;
    const std::int32_t id = record->contextId;
    if (id < 0 || id >= UserProfileTablesSection::kNodeCount) continue;
    if (Tables().NodeAt(id).bestScore != 0) return true;
  }
  return false;
}

void UserProfile::AddLocalHighScore(std::int32_t contextId, const Jy::PureUcs2& initials,
                                    std::int64_t score) {
  if (initials.length <= 0) return;
  if (sTableNodeBase* node = tableNode(contextId)) node->AddLocalHighScore(initials, score);
}

void UserProfile::setSfxVolume(float volume) { Sfx().values.sfxVolume = clampUnit(volume); }
void UserProfile::setPhysicalSfxVolume(float volume) { Sfx().values.physicalSfxVolume = clampUnit(volume); }
void UserProfile::setMusicVolume(float volume) { Sfx().values.musicVolume = clampUnit(volume); }

void UserProfile::SetControl_nudgeSensitivity(float sensitivity) {
  Control().values.nudgeSensitivity = clampUnit(sensitivity);
}
void UserProfile::SetControl_armSensitivity(float sensitivity) {
  Control().values.armSensitivity = clampUnit(sensitivity);
}
void UserProfile::SetControl_rumbleSensitivity(float sensitivity) {
  Control().values.rumbleSensitivity = clampUnit(sensitivity);
}
