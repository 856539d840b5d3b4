/*
 * Builds the promotion banners from a downloaded configuration file and chooses which one to show.
 * LoadFrom runs the config serializer with the manager as the root object, and the serializer
 * hands the keys "CrossPromotions" and "Promotions" to SerializeCustom. SerializeCustom fills
 * mLoading with new banners. Once the file has been read, mLoading replaces mPromotions, and each
 * banner resolves its image in PostSerialize. FindActivePromotion consults the server's banner
 * settings. A click pings a tracking address built from the game-server sign-in or the device
 * number, then opens the store page.
 */
#include "app/promo/CrossPromotion.h"

#include "app/online/AccountLog.h"
#include "app/online/Net.h"
#include "content/OnlineConfig.h"
#include "gui/ConfigSerializer.h"
#include "jy/base/Fatal.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/BitmapRepository.h"
#include "online/VELMORGameServer.h"
#include "platformlib/system/System.h"
#include "shell/Applet.h"
#include "shell/CommonHelpers.h"
#include "shell/DisplayManager.h"
#include "shell/PlatformHelpers.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"

namespace {

// The server's choice of banner ("BannerID"); empty when it names none.
Jy::String serverBannerId() { return cQRTOnlineConfigBase::GetBannerID(); }

// Whether the server lets banners show ("BannerEnabled").
bool serverBannersEnabled() { return cQRTOnlineConfigBase::IsBannerEnabled(); }

// The game-server player, when the client is signed in.
bool gameServerSignedIn(std::uint64_t& userId) {
  // userId is set to 0 first, so callers see 0 whenever the player is not signed in.
  userId = 0;
  if (!gVELMORGameServer.IsSignedIn()) return false;
  userId = gVELMORGameServer.GetUserID();
  return true;
}

void raiseBannerShowedUp(const Jy::PureString& id) { cBannerShowedUpEvent(id).Trigger(); }
void raiseBannerClicked(const Jy::PureString& id, const Jy::PureString& storeUrl) {
  cBannerClickedEvent(id, storeUrl).Trigger();
}

const Jy::Ucs2& noText() {
  // This empty text is built once on first use and returned by reference when there is no string
  // table.
  static const Jy::Ucs2 empty = [] {
    Jy::Ucs2 text;
    static const std::uint16_t kNone[1] = {0};
    text.set(kNone, 0);
    return text;
  }();
  return empty;
}

}  // namespace

// Banners -----------------------------------------------------------------------

RTI_DEFINE_ABSTRACT_CLASS(cCrossPromotionBase)
void cCrossPromotionBase::InitClass(cClassRTIBase* rti, cCrossPromotionBase*) {
  RTI_ADD_PROPERTY(rti, cCrossPromotionBase, "Texture", mTexture);
  RTI_ADD_PROPERTY(rti, cCrossPromotionBase, "TextKey", mTextKey);
  RTI_ADD_PROPERTY(rti, cCrossPromotionBase, "ID", mID);
}

RTI_DEFINE_CLASS(cGameCrossPromotion)
void cGameCrossPromotion::InitClass(cClassRTIBase* rti, cGameCrossPromotion*) {
  RTI_ADD_PARENT(rti, cCrossPromotionBase);
  RTI_ADD_PROPERTY(rti, cGameCrossPromotion, "StoreURL", mStoreURL);
  RTI_ADD_PROPERTY(rti, cGameCrossPromotion, "PingURL", mPingURL);
}

void cCrossPromotionBase::PostSerialize(Jy::FileSystem* fileSystem) {
  // The earlier image and file are dropped first, so an empty or unresolvable name leaves the
  // banner without a texture and no stale image remains.
  mTextureRef = Jy::SharedPointer<Jy::Texture>();
  mTextureFile = "";
  if (mTexture.length == 0) return;
  const std::int32_t registered = Jy::bitmapRepository.findTexture(mTexture);
  if (registered >= 0) {
    // A registered texture is reused as it is, and mTextureFile stays empty.
    if (Jy::Texture* texture = Jy::bitmapRepository.texture(registered); texture != nullptr) {
      mTextureRef = Jy::SharedPointer<Jy::Texture>(texture);
      return;
    }
  }
  // An image name from the catalogue must stay inside the package or the
  // game data.
  if (!cConfigSerializer::IsPlainName(mTexture)) {
    JY_LOG(log_account, Jy::logWarning, "Promotion %n: image name %n refused", mID, mTexture);
    return;
  }
  Jy::FileSystem* source = fileSystem != nullptr ? fileSystem : Jy::fileSystem;
  Jy::String path;
  // With Texture "promo_space.png", the package path "VODData.pxp|promo_space.png" is tried first,
  // then the game data path followed by "promo_space.png" in the engine's file system.
  path.format("VODData.pxp|%n", mTexture);
  if (!source->exists(path)) {
    source = Jy::fileSystem;
    path.format("%n%n", gApplet.mGameDataPath, mTexture);
    if (!source->exists(path)) return;
  }
  Jy::InputStream* stream = source->eopen(path);
  if (stream == nullptr) return;
  Jy::SharedPointer<Jy::Texture> texture(Jy::BitmapLoader::sloadTexture(*stream, nullptr, nullptr));
  // The stream is closed before the load result is checked, so it is closed on both paths.
  source->close(*stream);
  if (!texture) {
    // The image comes from a download: a damaged one leaves the banner unavailable.
    JY_LOG(log_account, Jy::logWarning, "Promotion %n: image %n is no texture", mID, path);
    return;
  }
  // A name registered without its texture keeps its slot; this image then
  // stays the banner's own.
  if (registered < 0) {
    texture->name = mTexture;
    Jy::bitmapRepository.add(*texture, false);
  }
  mTextureRef = texture;
  mTextureFile = path;
  // Only a texture with an entry has a slot on the context to go to.
  Jy::GraphicsContext* context = displayManager.mGraphicsContext.get();
  // The texture is uploaded only when a graphics context exists; the bitmap managers are updated
  // before the upload.
  if (context != nullptr && mTextureRef->index >= 0) {
    Jy::bitmapRepository.updateBitmapManagers();
    mTextureRef->upload(*context, false);
  }
}

const Jy::Ucs2& cCrossPromotionBase::GetText() const {
  const StringTable* table = StringTable::sInstance;
  if (table == nullptr) return noText();
  if (mTextKey.length == 0) return table->getEmptyText();
  return table->getData(mTextKey);
}

// Both conditions are checked on every call, so a change in the server setting takes effect
// without a reload.
bool cGameCrossPromotion::IsAvailable() { return HasTexture() && serverBannersEnabled(); }

void cGameCrossPromotion::OnActivated() { raiseBannerShowedUp(mID); }

Jy::String cGameCrossPromotion::BuildPingAddress() const {
  char buffer[kMaxPingAddressLength];
  Jy::StaticString address(buffer, kMaxPingAddressLength);
  std::uint64_t userId = 0;
  if (gameServerSignedIn(userId)) {
    const unsigned long long number = userId;
    // With user 42 and PingURL "?u=%n&k=%n", the address becomes "?u=42&k=qrt"; the formatted text
    // is bounded by the 512-character buffer.
    address.format(mPingURL, number, Jy::PureString("qrt"));
  } else {
    const unsigned long long number = PlatformLib::System::Get()->GetDeviceID();
    address.format(mPingURL, number, Jy::PureString("device"));
  }
  return Jy::String(address.view());
}

void cGameCrossPromotion::OnClick() {
  // The ping is sent only with an internet connection and a ping address, and its result is not
  // used; the click event is raised even when both addresses are empty.
  if (net.IsInternet() && mPingURL.length > 0) PingURL(BuildPingAddress());
  if (mStoreURL.length > 0) openLink(mStoreURL);
  raiseBannerClicked(mID, mStoreURL);
}

// The manager ---------------------------------------------------------------------

RTI_DEFINE_CLASS_KIND(cCrossPromotionManager, tForwardingClassRTI<cCrossPromotionManager>)
void cCrossPromotionManager::InitClass(cClassRTIBase*, cCrossPromotionManager*) {}

// The generator is seeded once per manager, so choices differ from one run to the next.
cCrossPromotionManager::cCrossPromotionManager() { mRandom.randomize(); }

cCrossPromotionManager::~cCrossPromotionManager() = default;

void cCrossPromotionManager::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  // Only array values under the two known keys build banners; every other key is ignored.
  if (serializer == nullptr || !node.value.isArray()) return;
  const bool named = node.name == "CrossPromotions";
  if (!named && node.name != "Promotions") return;
  for (std::int32_t i = 0; i < node.value.elementCount; ++i) {
    const Jy::ConfigValue& element = node.value.elements[i];
    if (!element.isStruct() || element.structure == nullptr) continue;
    // mLoading grows across both keys, so the limit of 64 applies to their total, and the first
    // element over it ends this node.
    if (static_cast<std::int32_t>(mLoading.size()) >= kMaxPromotions) {
      JY_LOG(log_account, Jy::logWarning, "More than %n promotions; the rest are dropped", kMaxPromotions);
      return;
    }
    Jy::EmbeddedString<cConfigSerializer::kNameCapacity> name;
    // The object name is the key and the element index, for example "Promotions:3".
    name.format("%n:%n", node.name, i);
    cObjectPtr banner;
    if (named) {
      // Any class that is a banner; another one is refused and dropped.
      banner = serializer->CreateObject(name.view(), element, &cCrossPromotionBase::s_ClassRTI);
    } else {
      auto* game = new cGameCrossPromotion;
      banner =
          serializer->CreateObject(name.view(), element, cObjectPtr(game, &cGameCrossPromotion::s_ClassRTI));
      // When creation fails, the pre-made game banner is freed here.
      if (banner.mObject == nullptr) delete game;
    }
    if (banner.mObject != nullptr) mLoading.emplace_back(static_cast<cCrossPromotionBase*>(banner.mObject));
  }
}

void cCrossPromotionManager::LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem) {
  // On a limited device the current list is left as it is.
  if (gApplet.IsLimitedDevice()) return;
  // A downloaded file changes on disk: it is read anew, never from a cache.
  cGUIDefaultConfigLoader loader;
  Jy::Config* config = nullptr;
  if (loader.TryLoadConfig(path, config, fileSystem) != cGUIConfigLoader::kLoaded || config == nullptr) {
    JY_LOG(log_account, Jy::logWarning, "Promotions of %n not loaded; the old ones stay", path);
    // This early return comes before mLoading is cleared, so a failed read leaves both lists
    // unchanged.
    return;
  }
  cConfigSerializer serializer;
  serializer.SetLoader(&loader);
  serializer.SetOutsideData(true);
  if (fileSystem != nullptr) serializer.SetFileSystem(fileSystem);
  serializer.SetupDefaultPath(path);
  // SerializeCustom appends, so leftovers from an earlier load must be removed before serializing.
  mLoading.clear();
  // The manager is the file's first object: its keys build the banners.
  serializer.SerializeRoot(*config, cObjectPtr(this, &s_ClassRTI));
  // Objects of included files are no banners of this list.
  for (cObjectPtr root : serializer.GetRootObjects()) {
    // Every root object except the manager is deleted; the manager itself stays.
    if (root.mObject != this) root.Delete();
  }
  loader.ReleaseConfig(*config);
  // The old list goes now, not at the next load.
  mPromotions = std::move(mLoading);
  // A moved-from vector holds no defined contents, so it is cleared explicitly.
  mLoading.clear();
  for (const Jy::SharedPointer<cCrossPromotionBase>& promotion : mPromotions)
    promotion->PostSerialize(fileSystem);
}

const Jy::SharedPointer<cCrossPromotionBase>& cCrossPromotionManager::GetPromotion(std::int32_t index) const {
  if (index < 0 || index >= GetCount()) JY_FATAL("cCrossPromotionManager: promotion index outside the list");
  return mPromotions[static_cast<std::size_t>(index)];
}

bool cCrossPromotionManager::NextRandomBit() {
  // A function set through SetRandomBit replaces the generator.
  if (mRandomBit) return mRandomBit();
  // The top bit: the low bits of a linear congruential step repeat quickly.
  return (mRandom.step() >> 31) != 0;
}

Jy::SharedPointer<cCrossPromotionBase> cCrossPromotionManager::FindActivePromotion() {
  const Jy::String& forced = serverBannerId();
  Jy::SharedPointer<cCrossPromotionBase> candidate;
  for (const Jy::SharedPointer<cCrossPromotionBase>& promotion : mPromotions) {
    if (!promotion->IsAvailable()) continue;
    // A server-named banner wins only if it is available; otherwise the random choice below
    // applies.
    if (forced.length > 0 && promotion->mID == forced) return promotion;
    // The first available banner is always taken, and each later one replaces it on a true bit;
    // with three banners and a fair bit, the third wins half the time and each of the others a
    // quarter.
    if (!candidate || NextRandomBit()) candidate = promotion;
  }
  return candidate;
}
