#pragma once

#include <cstdint>
#include <vector>

#include "jy/core/String.h"
#include "platformlib/core/Event.h"

class IphoneAdManagerService;

// The ad networks the switchboard knows. The names are those of the
// configuration ("Vundle" enables Vungle); House and HouseBanner are the
// makers' own interstitials and banners.
enum class eAdProvider : std::int32_t {
  AdColony,
  TapJoy,
  Vdopia,
  MMedia,
  MdotM,
  Vungle,
  AdMob,
  iAd,
  AppLovin,
  UnityAds,
  LoopMe,
  SuperSonicAds,
  iAdBanner,
  AdMobBanner,
  House,
  HouseBanner,
  Count,
};

// The configuration name of a provider ("Vundle" for Vungle).
const char* GetAdProviderName(eAdProvider provider);

// What the ad networks themselves do. This platform has none: each provider
// reports itself unavailable (a show fails at the next update, a check finds
// nothing) and banners have nothing to hide. Tests and future networks
// derive from it.
class cAdNetworks {
 public:
  cAdNetworks() = default;
  virtual ~cAdNetworks() = default;
  cAdNetworks(const cAdNetworks&) = delete;
  cAdNetworks& operator=(const cAdNetworks&) = delete;

  // The provider's settings after its name, checked for their number and form.
  virtual void Enable(eAdProvider provider, const std::vector<Jy::String>& settings) {
    (void)provider;
    (void)settings;
  }
  // Starts the provider's advertisement; the outcome is reported to the service.
  virtual void Show(eAdProvider provider, IphoneAdManagerService& service);
  // Whether the provider has an advertisement ready.
  virtual bool Check(eAdProvider provider) {
    (void)provider;
    return false;
  }
  virtual void ToggleBanner(eAdProvider provider, bool show) {
    (void)provider;
    (void)show;
  }
  // How many views the key window holds; from two on something else is on
  // screen and no advertisement may start.
  virtual std::int32_t KeyWindowSubviewCount() { return 1; }
};

// Chooses among ad providers by the configured order: each showVideoAd tries
// the next provider of the Wi-Fi order; a caller told that the provider
// failed (OnProviderFailed) calls it again, and showAd starts over at the
// first. Nothing creates one in this game yet. Main thread only.
class IphoneAdManagerService {
 public:
  // Orders and provider settings come from outside: bounded.
  static constexpr std::int32_t kMaxOrderBytes = 4096;
  static constexpr std::int32_t kMaxOrderEntries = 64;

  // Raised by Update with the provider (as its eAdProvider value) whose
  // advertisement failed or was unavailable.
  PlatformLib::Event<void(int)> OnProviderFailed;

  // The networks used; the platform's (none) when null. Not owned.
  explicit IphoneAdManagerService(cAdNetworks* networks = nullptr);
  ~IphoneAdManagerService();
  IphoneAdManagerService(const IphoneAdManagerService&) = delete;
  IphoneAdManagerService& operator=(const IphoneAdManagerService&) = delete;

  bool applicationDidFinishLaunching() { return true; }
  void applicationWillTerminate() {}

  // Disabling hides the banner of every enabled banner provider first.
  void setAdsEnabled(bool enabled);
  bool areAdsEnabled() const { return mAdsEnabled; }
  // The first element names the provider, the rest are its settings. False
  // (nothing enabled) for an unknown name, too few settings, or a position
  // or refresh rate that is not a number.
  bool enableProvider(const std::vector<Jy::String>& list);
  bool isProviderEnabled(eAdProvider provider) const;

  // Replace the orders by the text split at ","; false, keeping the old
  // order, for a text longer than kMaxOrderBytes or of more than
  // kMaxOrderEntries entries.
  bool setWifiAdOrder(const Jy::PureString& order);
  bool set3GAdOrder(const Jy::PureString& order);
  const std::vector<Jy::String>& GetWifiOrder() const { return mWifiOrder; }
  const std::vector<Jy::String>& Get3GOrder() const { return m3GOrder; }

  void setOfferwallProvider(void* provider) { mOfferwallProvider = provider; }
  void* GetOfferwallProvider() const { return mOfferwallProvider; }

  // From the first provider of the order.
  bool showAd();
  // The next provider of the order; true when its advertisement was started.
  bool showVideoAd();
  // Whether any provider of the order has an advertisement ready.
  bool isAdAvailable();

  void showOfferWall() {}
  void toggleBanner(bool show) { (void)show; }
  void setOfferwallUserId(const Jy::PureString& id) { (void)id; }
  void startTapJoy() {}

  // Reported by the networks: the provider's advertisement did not show.
  void ReportProviderFailed(eAdProvider provider);
  // Raises the reported failures, in order.
  void Update();

  std::int32_t GetCurrentIndex() const { return mCurrentIndex; }
  std::int32_t GetBannerPosition() const { return mBannerPosition; }
  float GetBannerRefreshRate() const { return mBannerRefreshRate; }

 private:
  cAdNetworks& networks() const;
  static bool splitOrder(const Jy::PureString& order, std::vector<Jy::String>& out);

  bool mAdsEnabled = false;
  bool mProviderEnabled[static_cast<int>(eAdProvider::Count)] = {};
  float mBannerRefreshRate = 0.0f;
  std::int32_t mBannerPosition = 0;
  std::int32_t mCurrentIndex = 0;
  std::vector<Jy::String> mWifiOrder;
  std::vector<Jy::String> m3GOrder;
  void* mOfferwallProvider = nullptr;
  cAdNetworks* mNetworks;
  std::vector<eAdProvider> mFailures;
};
