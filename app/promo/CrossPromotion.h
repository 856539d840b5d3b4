#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gui/ClassRTI.h"
#include "jy/core/Config.h"
#include "jy/core/Random.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "jy/render/Texture.h"
#include "platformlib/core/Singleton.h"

namespace Jy {
class FileSystem;
}

// Promotion banners for the makers' other games, shown by the collection and
// result screens. Their list arrives with the server catalogue package as a
// configuration file:
//
//   CrossPromotion = {
//     Class = cCrossPromotionManager
//     CrossPromotions = [ { Class = cGameCrossPromotion  ID = "space"  Texture = "promo_space.png"
//                           TextKey = "PROMO_SPACE"  StoreURL = "https://..."  PingURL =
//                           "https://...?u=%n&k=%n" } ]
//   }
//
// "Promotions" holds elements of the game banner without naming a class. The
// file is read by the config serializer as outside data (it arrives with a
// download): an element whose class is unknown or no banner is dropped and
// logged; a file that cannot be read or reports problems leaves the old list.
// Main thread only.

// One banner: its image, its caption's string-table key and its identifier.
class cCrossPromotionBase : public Jy::VSharedObject {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cCrossPromotionBase)

 public:
  Jy::String mTexture{""};
  Jy::String mTextKey{""};
  Jy::String mID{""};

  cCrossPromotionBase() = default;
  ~cCrossPromotionBase() override = default;
  cCrossPromotionBase(const cCrossPromotionBase&) = delete;
  cCrossPromotionBase& operator=(const cCrossPromotionBase&) = delete;

  // Takes the banner image: the registered texture of that name, else the
  // texture file "VODData.pxp|<Texture>" in the file system (the engine's
  // when null), else the game-data path followed by the name in the
  // engine's file system, registered under the name. Uploaded at once when
  // the display has a graphics context.
  virtual void PostSerialize(Jy::FileSystem* fileSystem);

  virtual bool IsAvailable() = 0;
  virtual void OnActivated() = 0;
  virtual void OnClick() = 0;

  // The caption: the string-table text of the key, the table's empty text
  // for an empty key.
  const Jy::Ucs2& GetText() const;
  bool HasTexture() const { return static_cast<bool>(mTextureRef); }
  Jy::Texture* GetTexture() const { return mTextureRef.get(); }
  // The file the image was read from; empty when it came from the registry
  // or was not found.
  const Jy::String& GetTextureFile() const { return mTextureFile; }

 protected:
  Jy::SharedPointer<Jy::Texture> mTextureRef;
  Jy::String mTextureFile{""};
};

// A banner of another game: a click pings the tracking address and opens the
// store page.
class cGameCrossPromotion : public cCrossPromotionBase {
  RTI_DECLARE_CLASS(cGameCrossPromotion)

 public:
  static constexpr std::int32_t kMaxPingAddressLength = 512;

  Jy::String mStoreURL{""};
  // A "%n" format text: the player's number, then "qrt" for a game-server
  // player or "device" for the device's own number.
  Jy::String mPingURL{""};

  // The image is there and the server lets banners show.
  bool IsAvailable() override;
  void OnActivated() override;
  void OnClick() override;

  // The tracking address for the current player (at most 512 characters).
  Jy::String BuildPingAddress() const;
};

// The list of banners and the choice of the one to show. Its configuration's
// keys "CrossPromotions" and "Promotions" build the banners.
class cCrossPromotionManager : public PlatformLib::Singleton<cCrossPromotionManager> {
  RTI_DECLARE_ROOT_CLASS_KIND(cCrossPromotionManager, tForwardingClassRTI<cCrossPromotionManager>)

 public:
  // The file comes from a downloaded package: a list longer than this is cut.
  static constexpr std::int32_t kMaxPromotions = 64;

  using RandomBit = std::function<bool()>;

  cCrossPromotionManager();
  virtual ~cCrossPromotionManager();

  // Replaces the list from the configuration file; keeps the old one when the
  // file cannot be read or reports problems. Nothing on a limited device.
  void LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem);
  // Builds banners from one node of the manager's structure (the serializer
  // hands over every key that names no property).
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);

  // The banner the server names, if available; otherwise one of the
  // available banners at random; null when none is.
  Jy::SharedPointer<cCrossPromotionBase> FindActivePromotion();

  std::int32_t GetCount() const { return static_cast<std::int32_t>(mPromotions.size()); }
  // An index outside the list is a fatal stop.
  const Jy::SharedPointer<cCrossPromotionBase>& GetPromotion(std::int32_t index) const;
  void Clear() { mPromotions.clear(); }

  // The random bit of the choice; the engine's fast generator when unset.
  void SetRandomBit(RandomBit bit) { mRandomBit = std::move(bit); }

 private:
  bool NextRandomBit();

  std::vector<Jy::SharedPointer<cCrossPromotionBase>> mPromotions;
  // The banners of the file being read; they replace the list once it is read.
  std::vector<Jy::SharedPointer<cCrossPromotionBase>> mLoading;
  Jy::FastRandom mRandom;
  RandomBit mRandomBit;
};
