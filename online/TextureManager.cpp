/*
 * Keeps a small cache of avatar textures keyed by online id and size. A lookup hands out a shared
 * texture object at once, and each entry's AvatarTextureProcess runs the platform photo load into
 * it. The manager runs as a service and enables loading when it starts or the network type
 * changes; until then new entries wait unstarted. Above a soft limit, entries are evicted oldest
 * last use first. Entries still loading, or whose texture a caller holds, are never evicted. New
 * entries are refused at a hard limit. Menu hosts call OnUpload and OnRemoveFrom to put arrived
 * pictures on a graphics context and take them off.
 */
#include "online/TextureManager.h"

#include "jy/core/Time.h"
#include "jy/render/BitmapRepository.h"
#include "online/PlatformLeaderboards.h"

namespace {

// Uptime seconds, used only to order last uses.
double now() { return Jy::BigTime::uptime().toSeconds(); }

}  // namespace

// One avatar ---------------------------------------------------------------------

AvatarTextureProcess::AvatarTextureProcess(const PlatformLib::OnlineID& player, std::int32_t size,
                                           const Jy::SharedPointer<TextureObject>& texture)
    : Process(kProcessName, false), mTexture(texture), mPlayer(player), mSize(size) {}

void AvatarTextureProcess::StartOnce() {
  // Guards Start, so an avatar started by NewAvatar is not started again by Enable.
  if (mRegistered) return;
  mRegistered = true;
  Start();
}

bool AvatarTextureProcess::OnStart(double) {
  // Returning false keeps the process in its start phase; later calls poll the photo load until it
  // finishes.
  if (mStep == kStartLoad) {
    mPhoto = new cAppleAvatarTextureProcess(mPlayer, mTexture);
    mStep = kWaitLoad;
    return false;
  }
  if (mPhoto.IsNull() || mPhoto->GetState() != PlatformLib::eProcessState::Finished) return false;
  // The load's error is copied so OnWork ends this process and the next lookup replaces it.
  if (mPhoto->HasError()) SetError(mPhoto->GetErrorCode());
  mPhoto = nullptr;
  return true;
}

// A loaded avatar lives (and keeps its texture) until the cache drops it; a
// failed one ends with its error so that the next request replaces it.
bool AvatarTextureProcess::OnWork(double) { return mDropped || HasError(); }

// The cache ----------------------------------------------------------------------

TextureManager::TextureManager() : Service(kProcessName, true) {}

TextureManager::~TextureManager() {
  DropAll();
  // Clears the singleton only if it still points at this manager.
  if (sInstance == this) sInstance = nullptr;
}

PlatformLib::PPtr<AvatarTextureProcess> TextureManager::NewAvatar(
    const PlatformLib::OnlineID& player, std::int32_t size, const Jy::SharedPointer<TextureObject>& texture) {
  PlatformLib::PPtr<AvatarTextureProcess> avatar(new AvatarTextureProcess(player, size, texture));
  avatar->SetLastUse(now());
  // Before Enable the avatar waits unstarted, in state None.
  if (mEnabled) avatar->StartOnce();
  return avatar;
}

Jy::SharedPointer<TextureObject> TextureManager::GetAvatarIconTexture(const PlatformLib::OnlineID& player,
                                                                      std::int32_t size) {
  for (PlatformLib::PPtr<AvatarTextureProcess>& avatar : mAvatars) {
    if (avatar->GetOnlineID().id != player.id || avatar->GetSize() != size) continue;
    // Only a finished, failed entry is replaced; one still loading is returned as it is.
    if (avatar->GetState() == PlatformLib::eProcessState::Finished && avatar->HasError()) {
      // Everyone holding the texture sees the picture once the new load
      // brings it.
      const Jy::SharedPointer<TextureObject> texture = avatar->GetTexture();
      // Replaced in place, keeping its slot and the same texture object.
      avatar = NewAvatar(player, size, texture);
    }
    avatar->SetLastUse(now());
    return avatar->GetTexture();
  }
  // At the hard limit the caller gets a texture that is never tracked or loaded.
  if (!CleanupBuffer()) return Jy::SharedPointer<TextureObject>(new TextureObject);
  Jy::SharedPointer<TextureObject> texture(new TextureObject);
  mAvatars.push_back(NewAvatar(player, size, texture));
  return texture;
}

bool TextureManager::CleanupBuffer() {
  // E.g. 12 entries with only one unused lose that one, and the loop stops at 11 when no other
  // qualifies; 11 < 15 still leaves room.
  while (static_cast<std::int32_t>(mAvatars.size()) > kSoftLimit) {
    const std::int32_t oldest = FindOldestNonUsed();
    if (oldest < 0) break;
    Drop(oldest);
  }
  // Room while below kHardLimit, so at most 15 entries are held.
  return static_cast<std::int32_t>(mAvatars.size()) < kHardLimit;
}

std::int32_t TextureManager::FindOldestNonUsed() const {
  std::int32_t found = -1;
  for (std::size_t i = 0; i < mAvatars.size(); ++i) {
    const AvatarTextureProcess& avatar = *mAvatars[i];
    const PlatformLib::eProcessState state = avatar.GetState();
    // Entries still in their start phase or never started are not candidates.
    if (state != PlatformLib::eProcessState::Work && state != PlatformLib::eProcessState::Finished) continue;
    const TextureObject* texture = avatar.GetTexture().get();
    // The entry holds one reference itself; more means a caller still shows the texture.
    if (texture != nullptr && texture->referenceCount > 1) continue;
    // Strict less keeps the earliest index on equal times.
    if (found < 0 || avatar.GetLastUse() < mAvatars[static_cast<std::size_t>(found)]->GetLastUse())
      found = static_cast<std::int32_t>(i);
  }
  return found;
}

void TextureManager::Drop(std::int32_t index) {
  // The copy keeps the process alive after erase removes the vector's reference.
  PlatformLib::PPtr<AvatarTextureProcess> avatar = mAvatars[static_cast<std::size_t>(index)];
  mAvatars.erase(mAvatars.begin() + index);
  // SetDropped lets OnWork finish an entry that is already working.
  avatar->SetDropped();
  avatar->ReleaseTexture();
  if (avatar->GetState() != PlatformLib::eProcessState::Finished &&
      avatar->GetState() != PlatformLib::eProcessState::None)
    avatar->Cancel();
}

// Drops from the back, so each erase shifts nothing.
void TextureManager::DropAll() {
  while (!mAvatars.empty()) Drop(static_cast<std::int32_t>(mAvatars.size()) - 1);
}

void TextureManager::OnUpload(Jy::GraphicsContext& context) {
  for (const PlatformLib::PPtr<AvatarTextureProcess>& avatar : mAvatars) {
    TextureObject* object = avatar->GetTexture().get();
    // Skipped: no texture object, already uploaded, or no picture yet.
    if (object == nullptr || object->IsUploaded() || object->GetTexture() == nullptr) continue;
    Jy::PlaneTexture& picture = *object->GetTexture();
    // A slot registered since the managers last grew needs its room.
    Jy::bitmapRepository.updateBitmapManagers();
    picture.upload(context, false);
    object->SetUploaded(context);
  }
}

void TextureManager::OnRemoveFrom(Jy::GraphicsContext& context) {
  for (const PlatformLib::PPtr<AvatarTextureProcess>& avatar : mAvatars) {
    if (TextureObject* object = avatar->GetTexture().get()) object->RemoveUpload(context);
  }
}

void TextureManager::Enable() {
  if (mEnabled) return;
  mEnabled = true;
  for (std::size_t i = 0; i < mAvatars.size();) {
    // Entries whose texture was released are removed instead of started.
    if (mAvatars[i]->GetTexture()) {
      mAvatars[i]->StartOnce();
      ++i;
    } else {
      mAvatars.erase(mAvatars.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void TextureManager::OnNetworkType(PlatformLib::NetworkType, PlatformLib::NetworkType) {
  // Enables loading on a network change if OnStart has not already done so.
  if (!mEnabled) Enable();
}

bool TextureManager::OnStart(double) {
  if (!mEnabled) Enable();
  // Subscribed once; OnStop resets the handler, so a restart subscribes again.
  if (mNetHandler == nullptr) {
    mNetHandler =
        std::make_unique<PlatformLib::EventHandler<void(PlatformLib::NetworkType, PlatformLib::NetworkType)>>(
            PlatformLib::Online::Get()->NetworkTypeEvent,
            Jy::Delegate<void(PlatformLib::NetworkType, PlatformLib::NetworkType)>::create<
                TextureManager, &TextureManager::OnNetworkType>(*this));
  }
  return true;
}

bool TextureManager::OnStop(double) {
  // mEnabled stays true after a stop, so avatars made later start at once.
  mNetHandler.reset();
  DropAll();
  return true;
}
