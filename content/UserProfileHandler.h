#pragma once

#include <cstdint>

#include "content/ProfileImage.h"
#include "content/ProfileSections.h"
#include "content/ProfileTables.h"
#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Service.h"

// The sections a per-user profile file keeps: the tables and the settings,
// registered in this order. The file, "profile_<user id>.dat", has the
// device-wide file's header (L and CRC) but no marker and no older forms.
class cUserProfileSections {
 public:
  UserProfileTablesSection tables;
  UserProfileArcadeFXSection arcadeFx;
  UserProfileSFXSection sfx;
  UserProfileTableHUDSection tableHud;
  UserProfileControlSection control;

  cUserProfileSections();
  cUserProfileSections(const cUserProfileSections&) = delete;
  cUserProfileSections& operator=(const cUserProfileSections&) = delete;

  ProfileSectionList& List() { return mList; }
  // Every section to its defaults, the default high scores filled in.
  void ResetAll();
  // Takes a per-user image: false (nothing read) when its length or CRC is
  // wrong. Unknown sections are skipped by their size.
  bool SetValuesFrom(const std::uint8_t* bytes, std::int32_t n);
  // The image, or null when no section changed.
  PlatformLib::PPtr<PlatformLib::DataBuffer> BuildImage();

 private:
  ProfileSectionList mList;
};

// Per-user profile files named after the game-server user id. Nothing in
// this game hands it a user id or a load request, so it never becomes valid
// and every profile accessor uses the device-wide profile; it runs as a
// service that would save or load on request. Reached as
// PlatformLib::Singleton<cUserProfileHandler>::Get(). Main thread only.
class cUserProfileHandler : public PlatformLib::Service, public PlatformLib::Singleton<cUserProfileHandler> {
 public:
  enum eRequest : std::int32_t { RequestNone = 0, RequestLoad = 1, RequestSave = 2 };
  static constexpr std::uint64_t kNoUser = ~std::uint64_t{0};

  cUserProfileSections sections;
  // Raised after a per-user file was loaded.
  PlatformLib::Event<void()> profileLoaded;

  cUserProfileHandler();
  ~cUserProfileHandler() override;

  // Whether the accessors use this handler's sections: never.
  static constexpr bool IsValid() { return false; }

  // Asks for a save of the per-user file at the next step.
  void Save() { mRequest = RequestSave; }
  // Asks for a load at the next step.
  void Load() { mRequest = RequestLoad; }
  // Writes the per-user file at once (only with a user id, after a load,
  // and when a section changed); the image written, or null.
  PlatformLib::PPtr<PlatformLib::DataBuffer> SaveUserProfile();
  // Every section to its defaults, then the user's file when it is whole.
  // Loaded either way; the event is raised only for a file taken.
  void LoadUserProfile();
  void ResetAll() { sections.ResetAll(); }

  // The user the files belong to; kNoUser (none) unless set.
  void SetUserID(std::uint64_t id) { mUserId = id; }
  std::uint64_t GetUserID() const { return mUserId; }
  bool IsLoaded() const { return mLoaded; }
  std::int32_t GetRequest() const { return mRequest; }
  // "<documents>/profile_<user id>.dat".
  Jy::String GetProfileName() const;

 protected:
  bool OnWork(double dt) override;

 private:
  std::uint64_t mUserId = kNoUser;
  std::int32_t mRequest = RequestNone;
  bool mLoaded = false;
};
