#include "app/promo/CrossPromotion.h"

#include "app/online/AccountLog.h"
#include "app/online/Net.h"
#include "jy/base/Fatal.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/BitmapRepository.h"
#include "online/OnlineConfig.h"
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
const Jy::String& serverBannerId() { return cQRTOnlineConfigBase::GetBannerID(); }

// Whether the server lets banners show ("BannerEnabled").
bool serverBannersEnabled() { return cQRTOnlineConfigBase::IsBannerEnabled(); }

// The game-server player, when the client is signed in.
bool gameServerSignedIn(std::uint64_t& userId) {
  userId = 0;
  if (!gVELMORGameServer.IsSignedIn()) return false;
  userId = gVELMORGameServer.GetUserID();
  return true;
}

void raiseBannerShowedUp(const Jy::PureString& id) { cBannerShowedUpEvent(id).Trigger(); }
void raiseBannerClicked(const Jy::PureString& id, const Jy::PureString& storeUrl) {
  cBannerClickedEvent(id, storeUrl).Trigger();
}

// An image name from the catalogue must stay inside the package or the game
// data: no absolute path, no package separator, no parent folder.
bool isSafeImageName(const Jy::PureString& name) {
  if (name.length <= 0 || name.data[0] == '/' || name.data[0] == '\\') return false;
  for (std::int32_t i = 0; i < name.length; ++i) {
    const char c = name.data[i];
    if (c == '|' || c == '\\' || c == 0) return false;
    if (c == '.' && i + 1 < name.length && name.data[i + 1] == '.') return false;
  }
  return true;
}

struct sPromotionClass {
  Jy::String name;
  cCrossPromotionManager::Factory factory;
};

std::vector<sPromotionClass>& promotionClasses() {
  static std::vector<sPromotionClass> classes{
      {cGameCrossPromotion::kClassName, []() -> cCrossPromotionBase* { return new cGameCrossPromotion; }}};
  return classes;
}

// Fills the banner's properties from the text values of a structure; the
// class keys and keys that name no property are left alone.
void fillProperties(cCrossPromotionBase& promotion, const Jy::Config& structure) {
  for (std::int32_t i = 0; i < structure.nodes.count; ++i) {
    const Jy::ConfigNode& node = structure.nodes.items[i];
    if (!node.value.isText()) continue;
    if (node.name == "Class" || node.name == "Type" || node.name == "Template") continue;
    promotion.SetProperty(node.name, node.value.text());
  }
}

const Jy::Ucs2& noText() {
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

bool cCrossPromotionBase::SetProperty(const Jy::PureString& name, const Jy::PureString& value) {
  if (name == "Texture") {
    mTexture = value;
  } else if (name == "TextKey") {
    mTextKey = value;
  } else if (name == "ID") {
    mID = value;
  } else {
    return false;
  }
  return true;
}

void cCrossPromotionBase::PostSerialize(Jy::FileSystem* fileSystem) {
  mTextureRef = Jy::SharedPointer<Jy::Texture>();
  mTextureFile = "";
  if (mTexture.length == 0) return;
  const std::int32_t registered = Jy::bitmapRepository.findTexture(mTexture);
  if (registered >= 0) {
    if (Jy::Texture* texture = Jy::bitmapRepository.texture(registered); texture != nullptr) {
      mTextureRef = Jy::SharedPointer<Jy::Texture>(texture);
      return;
    }
  }
  if (!isSafeImageName(mTexture)) {
    JY_LOG(log_account, Jy::logWarning, "Promotion %n: image name %n refused", mID, mTexture);
    return;
  }
  Jy::FileSystem* source = fileSystem != nullptr ? fileSystem : Jy::fileSystem;
  Jy::String path;
  path.format("VODData.pxp|%n", mTexture);
  if (!source->exists(path)) {
    source = Jy::fileSystem;
    path.format("%n%n", gApplet.mGameDataPath, mTexture);
    if (!source->exists(path)) return;
  }
  Jy::InputStream* stream = source->eopen(path);
  if (stream == nullptr) return;
  Jy::SharedPointer<Jy::Texture> texture(Jy::BitmapLoader::sloadTexture(*stream, nullptr, nullptr));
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

bool cGameCrossPromotion::SetProperty(const Jy::PureString& name, const Jy::PureString& value) {
  if (name == "StoreURL") {
    mStoreURL = value;
    return true;
  }
  if (name == "PingURL") {
    mPingURL = value;
    return true;
  }
  return cCrossPromotionBase::SetProperty(name, value);
}

bool cGameCrossPromotion::IsAvailable() { return HasTexture() && serverBannersEnabled(); }

void cGameCrossPromotion::OnActivated() { raiseBannerShowedUp(mID); }

Jy::String cGameCrossPromotion::BuildPingAddress() const {
  char buffer[kMaxPingAddressLength];
  Jy::StaticString address(buffer, kMaxPingAddressLength);
  std::uint64_t userId = 0;
  if (gameServerSignedIn(userId)) {
    const unsigned long long number = userId;
    address.format(mPingURL, number, Jy::PureString("qrt"));
  } else {
    const unsigned long long number = PlatformLib::System::Get()->GetDeviceID();
    address.format(mPingURL, number, Jy::PureString("device"));
  }
  return Jy::String(address.view());
}

void cGameCrossPromotion::OnClick() {
  if (net.IsInternet() && mPingURL.length > 0) PingURL(BuildPingAddress());
  if (mStoreURL.length > 0) openLink(mStoreURL);
  raiseBannerClicked(mID, mStoreURL);
}

// The manager ---------------------------------------------------------------------

cCrossPromotionManager::cCrossPromotionManager() { mRandom.randomize(); }

cCrossPromotionManager::~cCrossPromotionManager() = default;

void cCrossPromotionManager::RegisterClass(const char* name, Factory factory) {
  for (sPromotionClass& known : promotionClasses()) {
    if (known.name == Jy::PureString(name)) {
      known.factory = factory;
      return;
    }
  }
  promotionClasses().push_back(sPromotionClass{name, factory});
}

cCrossPromotionBase* cCrossPromotionManager::CreatePromotion(const Jy::ConfigValue& value) const {
  const Jy::Config& structure = *value.structure;
  Jy::PureString className;
  if (const Jy::ConfigValue* named = structure.findConfigValue("Class");
      named != nullptr && named->isText()) {
    className = named->text();
  } else if (const Jy::ConfigValue* typed = structure.findConfigValue("Type");
             typed != nullptr && typed->isText()) {
    className = typed->text();
  }
  for (const sPromotionClass& known : promotionClasses()) {
    if (known.name == className) {
      cCrossPromotionBase* promotion = known.factory();
      if (promotion != nullptr) fillProperties(*promotion, structure);
      return promotion;
    }
  }
  JY_LOG(log_account, Jy::logWarning, "Promotion class %n is unknown; the banner is dropped", className);
  return nullptr;
}

void cCrossPromotionManager::SerializeCustom(const Jy::ConfigNode& node) {
  if (!node.value.isArray()) return;
  const bool named = node.name == "CrossPromotions";
  if (!named && node.name != "Promotions") return;
  for (std::int32_t i = 0; i < node.value.elementCount; ++i) {
    const Jy::ConfigValue& element = node.value.elements[i];
    if (!element.isStruct() || element.structure == nullptr) continue;
    if (static_cast<std::int32_t>(mPromotions.size()) >= kMaxPromotions) {
      JY_LOG(log_account, Jy::logWarning, "More than %n promotions; the rest are dropped", kMaxPromotions);
      return;
    }
    cCrossPromotionBase* promotion = nullptr;
    if (named) {
      promotion = CreatePromotion(element);
    } else {
      promotion = new cGameCrossPromotion;
      fillProperties(*promotion, *element.structure);
    }
    if (promotion != nullptr) mPromotions.emplace_back(promotion);
  }
}

void cCrossPromotionManager::LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem) {
  if (gApplet.IsLimitedDevice()) return;
  Jy::Config config;
  Jy::TextFileMessages messages;
  if (!config.eloadFromFile(path, messages, fileSystem) || messages.messages.length > 0) {
    JY_LOG(log_account, Jy::logWarning, "Promotions of %n not loaded; the old ones stay", path);
    return;
  }
  mPromotions.clear();
  // The manager is the file's first object: its keys build the banners.
  for (std::int32_t i = 0; i < config.nodes.count; ++i) {
    const Jy::ConfigNode& root = config.nodes.items[i];
    if (!root.value.isStruct() || root.value.structure == nullptr) continue;
    if (root.name == "Templates" || root.name == "Includes") continue;
    const Jy::Config& structure = *root.value.structure;
    for (std::int32_t k = 0; k < structure.nodes.count; ++k) SerializeCustom(structure.nodes.items[k]);
    break;
  }
  for (const Jy::SharedPointer<cCrossPromotionBase>& promotion : mPromotions)
    promotion->PostSerialize(fileSystem);
}

const Jy::SharedPointer<cCrossPromotionBase>& cCrossPromotionManager::GetPromotion(std::int32_t index) const {
  if (index < 0 || index >= GetCount()) JY_FATAL("cCrossPromotionManager: promotion index outside the list");
  return mPromotions[static_cast<std::size_t>(index)];
}

bool cCrossPromotionManager::NextRandomBit() {
  if (mRandomBit) return mRandomBit();
  // The top bit: the low bits of a linear congruential step repeat quickly.
  return (mRandom.step() >> 31) != 0;
}

Jy::SharedPointer<cCrossPromotionBase> cCrossPromotionManager::FindActivePromotion() {
  const Jy::String& forced = serverBannerId();
  Jy::SharedPointer<cCrossPromotionBase> candidate;
  for (const Jy::SharedPointer<cCrossPromotionBase>& promotion : mPromotions) {
    if (!promotion->IsAvailable()) continue;
    if (forced.length > 0 && promotion->mID == forced) return promotion;
    if (!candidate || NextRandomBit()) candidate = promotion;
  }
  return candidate;
}
