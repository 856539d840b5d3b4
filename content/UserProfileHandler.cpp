/*
 * Keeps a per-user file (profile_<user id>.dat in the documents folder) of five profile sections,
 * worked by a service. Each OnWork pass reads and clears one request, then saves or loads. A load
 * resets the sections first, so a missing, oversized or damaged file leaves defaults; saves wait
 * for a load and for a changed section.
 */
#include "content/UserProfileHandler.h"

#include "content/ProfileProcesses.h"
#include "platformlib/io/FileData.h"
#include "shell/AppLog.h"
#include "shell/PlatformHelpers.h"

cUserProfileSections::cUserProfileSections() {
  mList.Add(tables);
  mList.Add(arcadeFx);
  mList.Add(sfx);
  mList.Add(tableHud);
  mList.Add(control);
}

void cUserProfileSections::ResetAll() {
  mList.ResetAll();
  tables.SetDefaultLocalHighscores();
}

bool cUserProfileSections::SetValuesFrom(const std::uint8_t* bytes, std::int32_t n) {
  const ProfileImageHeader header = ReadProfileImageHeader(bytes, n);
  // Only an image whose checksum matches is read: the older headerless forms are not.
  if (!header.crcMatches) return false;
  DataBufferIOHandler body =
      DataBufferIOHandler::ForReading(bytes + kProfileHeaderBytes, static_cast<std::uint32_t>(header.length));
  mList.LoadSections(body);
  return true;
}

PlatformLib::PPtr<PlatformLib::DataBuffer> cUserProfileSections::BuildImage() {
  // Null means nothing to write, and SaveUserProfile then skips the file.
  if (!mList.IsChanged()) return {};
  return mList.BuildImage(false);
}

cUserProfileHandler::cUserProfileHandler() : Service("UserProfileHandler", true) {}

cUserProfileHandler::~cUserProfileHandler() = default;

Jy::String cUserProfileHandler::GetProfileName() const {
  Jy::String name;
  name.format("%n/profile_%n.dat", getDocumentPath(), mUserId);
  return name;
}

bool cUserProfileHandler::OnWork(double) {
  const std::int32_t request = mRequest;
  // Cleared before the work, so a request made meanwhile waits for the next pass.
  mRequest = RequestNone;
  if (request == RequestSave) SaveUserProfile();
  if (request == RequestLoad) LoadUserProfile();
  // A service runs until it is shut down.
  return false;
}

PlatformLib::PPtr<PlatformLib::DataBuffer> cUserProfileHandler::SaveUserProfile() {
  if (mUserId == kNoUser || !mLoaded || sections.List().GetCount() == 0) return {};
  PlatformLib::PPtr<PlatformLib::DataBuffer> image = sections.BuildImage();
  if (image.IsNull()) return {};
  Jy::String error;
  if (!WriteProfileFile(GetProfileName(), *image, NextProfileGeneration(), &error)) {
    JY_LOG(log_app, Jy::logError, "Profile not saved: %n", error);
  }
  // Returned even when the write failed; that error is only logged.
  return image;
}

void cUserProfileHandler::LoadUserProfile() {
  ResetAll();
  const Jy::String name = GetProfileName();
  const PlatformLib::FileInfo info(name);
  // Set before the checks, so a missing or oversized file still counts as loaded and later saves
  // may replace it.
  mLoaded = true;
  if (!info.Exists() || info.size < 1 || info.size > kMaxProfileFileBytes) return;
  const PlatformLib::PPtr<PlatformLib::DataBuffer> data = PlatformLib::ReadWholeFile(name);
  if (data.IsNull() || !sections.SetValuesFrom(data->GetData(), data->GetLength())) {
    JY_LOG(log_app, Jy::logWarning, "Profile %n is damaged: the defaults stand", name);
    return;
  }
  profileLoaded.Trigger();
}
