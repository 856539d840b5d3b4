#include "content/UserProfile.h"

#include <cmath>

#include "jy/core/Crc32.h"
#include "platformlib/io/FileData.h"
#include "shell/AppLog.h"
#include "shell/PlatformHelpers.h"
#include "sound/SfxManager.h"

UserProfile userProfile;
UserProfileReader userProfileReaders[kUserProfileReaderCount];

namespace {

constexpr std::int32_t kMarker = -1;

// Volumes and sensitivities: 0 to 1, a NaN counting as 0.
float clampUnit(float volume) {
  if (!(volume > 0.0f)) return 0.0f;
  return volume > 1.0f ? 1.0f : volume;
}

PlatformLib::PPtr<PlatformLib::DataBuffer> loadFile(const Jy::PureString& path,
                                                    PlatformLib::eFileErrorCodes& code) {
  Jy::String text;
  PlatformLib::PPtr<PlatformLib::DataBuffer> data =
      PlatformLib::LoadFileData(path, PlatformLib::eFileSecurityPlain, false, &code, &text);
  if (!data && code != PlatformLib::eFileErrorNone)
    JY_LOG(log_app, Jy::logNotice, "Profile not read: %n", text);
  return data;
}

// The documents folder's profile; beside the program when there is no such
// folder (never at the root).
Jy::String defaultProfilePath() {
  const Jy::String documents = getDocumentPath();
  Jy::String path;
  if (documents.length > 0) {
    path.format("%n/%n", documents, UserProfile::kFileName);
  } else {
    path = UserProfile::kFileName;
  }
  return path;
}

}  // namespace

UserProfileData::UserProfileData() {
  // The order in which they are written.
  mSections[mSectionCount++] = &tables;
  mSections[mSectionCount++] = &arcadeFx;
  mSections[mSectionCount++] = &sfx;
  mSections[mSectionCount++] = &tableHud;
  mSections[mSectionCount++] = &control;
  mSections[mSectionCount++] = &aa;
  setDefaultValues();
}

void UserProfileData::setDefaultValues() {
  for (std::int32_t i = 0; i < mSectionCount; ++i) mSections[i]->ResetToDefault();
}

UserProfileSection* UserProfileData::findSection(std::int16_t id) {
  for (std::int32_t i = 0; i < mSectionCount; ++i) {
    if (mSections[i]->GetId() == id) return mSections[i];
  }
  return nullptr;
}

bool UserProfileData::setValuesFrom(const std::uint8_t* bytes, std::int32_t n) {
  if (bytes == nullptr || n <= 0) {
    mCorrupt = true;
    setDefaultValues();
    return false;
  }
  DataBufferIOHandler cursor = DataBufferIOHandler::ForReading(bytes, static_cast<std::uint32_t>(n));
  const auto length = cursor.se_read<std::int32_t>();
  const auto storedCrc = cursor.se_read<std::uint32_t>();
  if (n < 8 || length < 0 || length > n - 8) {
    mCorrupt = true;
    return false;
  }
  const auto crc = static_cast<std::uint32_t>(Jy::crc32(bytes + 8, length));
  if (crc != storedCrc || length < 4) {
    // The older headerless forms are not read: their values stay as they are.
    if (length > 255) mCorrupt = true;
    return false;
  }
  DataBufferIOHandler body = cursor.Sub(length);
  if (body.se_read<std::int32_t>() != kMarker) return false;
  while (body.GetRemaining() > 0) {
    // A header that does not fit ends the parse.
    if (!body.Fits(6)) break;
    const auto id = body.se_read<std::int16_t>();
    UserProfileSection* section = findSection(id);
    if (section != nullptr) {
      section->Load(body);
    } else {
      body.Skip(body.se_read<std::int32_t>());
    }
  }
  return true;
}

bool UserProfileData::isChanged() const {
  for (std::int32_t i = 0; i < mSectionCount; ++i) {
    if (mSections[i]->IsChanged()) return true;
  }
  return false;
}

void UserProfileData::buildFileImage(ProfileWriter& writer) {
  writer.bytes.destroy();
  writer.WriteU32(0);
  writer.WriteU32(0);
  writer.WriteS32(kMarker);
  for (std::int32_t i = 0; i < mSectionCount; ++i) mSections[i]->Save(writer);
  const std::int32_t length = writer.bytes.count - 8;
  writer.PatchU32(0, static_cast<std::uint32_t>(length));
  writer.PatchU32(4, static_cast<std::uint32_t>(Jy::crc32(writer.bytes.items + 8, length)));
}

bool UserProfileData::isCorrupt() {
  const bool corrupt = mCorrupt;
  mCorrupt = false;
  return corrupt;
}

void UserProfile::init() {
  if (mInitStarted) return;
  mInitStarted = true;
  mCorrupt = false;
  mForceSave = false;
  if (mFilePath.isNull()) mFilePath = defaultProfilePath();
  PlatformLib::eFileErrorCodes code = PlatformLib::eFileErrorNone;
  PlatformLib::PPtr<PlatformLib::DataBuffer> data = loadFile(mFilePath, code);
  // An empty file is no profile yet, not a damaged one.
  if (data && data->GetLength() > 0) {
    setValuesFrom(data->GetData(), data->GetLength());
    if (mCorrupt) {
      JY_LOG(log_app, Jy::logWarning, "Profile %n is damaged; it is replaced at the next save", mFilePath);
      clearSensitiveData();
      mForceSave = true;
    }
  }
  mLoaded = true;
}

void UserProfile::process(float dt) {
  // The sound follows the profile's volumes.
  const float volumes[SfxManager::voiceTypeCount] = {sfx.values.sfxVolume, sfx.values.physicalSfxVolume,
                                                     sfx.values.musicVolume};
  for (std::int32_t type = 0; type < SfxManager::voiceTypeCount; ++type) {
    if (sfxManager.getVolume(type) != volumes[type]) sfxManager.setVolume(type, volumes[type]);
  }
  mCountdown -= dt;
  if (mCountdown > 0.0f) return;
  mCountdown = 0.0f;
  if (!mSavePending) return;
  write_();
}

void UserProfile::write() {
  mSavePending = true;
  mCountdown += kRequestDelay;
}

bool UserProfile::write_() {
  mSavePending = false;
  mCountdown += kSaveInterval;
  if (!isChanged() && !mForceSave) return false;
  if (mFilePath.isNull()) mFilePath = defaultProfilePath();
  ProfileWriter writer;
  buildFileImage(writer);
  PlatformLib::PPtr<PlatformLib::DataBuffer> data =
      PlatformLib::DataBuffer::Copy(writer.bytes.items, writer.bytes.count);
  PlatformLib::eFileErrorCodes code = PlatformLib::eFileErrorNone;
  Jy::String text;
  if (!PlatformLib::SaveFileData(mFilePath, data.Get(), PlatformLib::eFileSecurityPlain, &code, &text)) {
    JY_LOG(log_app, Jy::logError, "Profile not saved: %n", text);
    // Tried again when the countdown next runs out.
    mSavePending = true;
    return false;
  }
  mForceSave = false;
  ++mSaveCount;
  return true;
}

void UserProfile::ChangeUserID(std::int64_t id) {
  if (id == aa.values.userId) return;
  clearSensitiveData();
  aa.values.userId = id;
}

void UserProfile::clearSensitiveData() { aa.ClearSensitiveData(); }

void UserProfile::AddLocalHighScore(std::int32_t contextId, const Jy::PureUcs2& initials,
                                    std::int64_t score) {
  if (initials.length <= 0) return;
  if (sTableNodeBase* node = tableNode(contextId)) node->AddLocalHighScore(initials, score);
}

void UserProfile::setSfxVolume(float volume) { sfx.values.sfxVolume = clampUnit(volume); }
void UserProfile::setPhysicalSfxVolume(float volume) { sfx.values.physicalSfxVolume = clampUnit(volume); }
void UserProfile::setMusicVolume(float volume) { sfx.values.musicVolume = clampUnit(volume); }

void UserProfileReader::Start(const Jy::PureString& path) {
  mPath = path;
  mState = eState::Pending;
}

void UserProfileReader::process() {
  if (mState != eState::Pending) return;
  setDefaultValues();
  mCorrupt = false;
  PlatformLib::eFileErrorCodes code = PlatformLib::eFileErrorNone;
  PlatformLib::PPtr<PlatformLib::DataBuffer> data = loadFile(mPath, code);
  const bool taken = data && setValuesFrom(data->GetData(), data->GetLength()) && !mCorrupt;
  mState = taken ? eState::Loaded : eState::Failed;
}

void UserProfile::SetControl_nudgeSensitivity(float sensitivity) {
  control.values.nudgeSensitivity = clampUnit(sensitivity);
}
void UserProfile::SetControl_armSensitivity(float sensitivity) {
  control.values.armSensitivity = clampUnit(sensitivity);
}
void UserProfile::SetControl_rumbleSensitivity(float sensitivity) {
  control.values.rumbleSensitivity = clampUnit(sensitivity);
}
