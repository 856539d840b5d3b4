#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/TextureObject.h"
#include "jy/core/SharedPointer.h"
#include "online/OnlineID.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Online.h"
#include "platformlib/process/Process.h"
#include "platformlib/process/Service.h"

namespace Jy {
class GraphicsContext;
}

// One player's picture on its way into a texture object: it starts the
// platform's photo load and then lives, keeping the texture, until the cache
// drops it. A failed load ends it with the load's error.
class AvatarTextureProcess : public PlatformLib::Process {
 public:
  static constexpr const char* kProcessName = "AvatarTextureProcess";
  enum : std::uint8_t { kStartLoad = 0, kWaitLoad = 1 };

  AvatarTextureProcess(const PlatformLib::OnlineID& player, std::int32_t size,
                       const Jy::SharedPointer<TextureObject>& texture);

  const Jy::SharedPointer<TextureObject>& GetTexture() const { return mTexture; }
  void ReleaseTexture() { mTexture = nullptr; }
  const PlatformLib::OnlineID& GetOnlineID() const { return mPlayer; }
  std::int32_t GetSize() const { return mSize; }
  double GetLastUse() const { return mLastUse; }
  void SetLastUse(double seconds) { mLastUse = seconds; }
  void SetDropped() { mDropped = true; }
  bool IsDropped() const { return mDropped; }
  bool IsRegisteredOnce() const { return mRegistered; }
  // Hands the process to the process manager once.
  void StartOnce();
  std::uint8_t GetStep() const { return mStep; }

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

 private:
  Jy::SharedPointer<TextureObject> mTexture;
  PlatformLib::OnlineID mPlayer;
  std::int32_t mSize;
  double mLastUse = 0.0;
  bool mDropped = false;
  bool mRegistered = false;
  std::uint8_t mStep = kStartLoad;
  PlatformLib::PPtr<PlatformLib::Process> mPhoto;
};

// The avatars of other players by online id: a texture object at once, its
// picture later. At most a few are kept; unused ones go first, oldest use
// first.
class TextureManager : public PlatformLib::Service, public PlatformLib::Singleton<TextureManager> {
 public:
  static constexpr const char* kProcessName = "TextureManager";
  static constexpr std::int16_t kSoftLimit = 10;
  static constexpr std::int16_t kHardLimit = 15;

  TextureManager();
  ~TextureManager() override;

  // The player's avatar texture; never null (an untracked empty one when the
  // cache is full).
  Jy::SharedPointer<TextureObject> GetAvatarIconTexture(const PlatformLib::OnlineID& player,
                                                        std::int32_t size);
  Jy::SharedPointer<TextureObject> GetFriendAvatarTexture(const PlatformLib::OnlineID& player,
                                                          std::int32_t size) {
    return GetAvatarIconTexture(player, size);
  }
  // Once: avatar loads may start from now on.
  void Enable();
  bool IsEnabled() const { return mEnabled; }
  // Drops unused avatars while above the soft limit; true when there is
  // room for another.
  bool CleanupBuffer();
  // The unused avatar with the oldest use, or -1.
  std::int32_t FindOldestNonUsed() const;

  // A menu host's upload step: every avatar whose picture has arrived and
  // is not on the context yet goes there (its pixels stay: a drawn picture
  // has no file to come back from).
  void OnUpload(Jy::GraphicsContext& context);
  // A menu host's removal step: the avatars leave the context they were
  // uploaded to; the next upload brings them back.
  void OnRemoveFrom(Jy::GraphicsContext& context);

  std::int32_t GetAvatarCount() const { return static_cast<std::int32_t>(mAvatars.size()); }
  const PlatformLib::PPtr<AvatarTextureProcess>& GetAvatar(std::int32_t index) const {
    return mAvatars[static_cast<std::size_t>(index)];
  }

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double) override { return false; }
  bool OnStop(double dt) override;

 private:
  void OnNetworkType(PlatformLib::NetworkType from, PlatformLib::NetworkType to);
  void Drop(std::int32_t index);
  void DropAll();
  PlatformLib::PPtr<AvatarTextureProcess> NewAvatar(const PlatformLib::OnlineID& player, std::int32_t size,
                                                    const Jy::SharedPointer<TextureObject>& texture);

  bool mEnabled = false;
  std::vector<PlatformLib::PPtr<AvatarTextureProcess>> mAvatars;
  std::unique_ptr<PlatformLib::EventHandler<void(PlatformLib::NetworkType, PlatformLib::NetworkType)>>
      mNetHandler;
};
