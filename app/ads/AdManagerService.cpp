/*
 * Checks ad provider configuration against a constant table with one row per eAdProvider, and
 * walks the configured Wi-Fi order to start advertisements. Each row gives the provider's
 * configuration name, how many settings it needs and what form they take, whether it is a banner,
 * and the show and check operation names that order entries resolve to. enableProvider validates a
 * configuration list against its row before passing the settings to cAdNetworks. showVideoAd
 * consumes one order entry per call through mCurrentIndex. Failures the networks report are queued
 * by ReportProviderFailed and raised as OnProviderFailed only when Update runs.
 */
#include "app/ads/AdManagerService.h"

#include "app/online/AccountLog.h"
#include "app/online/Net.h"

namespace {

// The forms a setting may be required to have; hasForm applies them to the second and third
// settings of a row.
enum class eSettingForm : std::int32_t { Text, Integer, Float };

struct sProviderEntry {
  eAdProvider provider;
  const char* name;
  // The number of settings required after the name; enableProvider refuses fewer and passes on
  // exactly this many, dropping any extra.
  std::int32_t settingCount;
  // The form of the settings after the first (the first is always text).
  eSettingForm second;
  // Read only when settingCount is at least 3; only HouseBanner requires a float here.
  eSettingForm third;
  // Banner rows have no operations, so order entries never reach them; enableProvider takes their
  // position and refresh rate, and setAdsEnabled(false) hides them.
  bool banner;
  // The operations an order entry may reach; null where there is none.
  const char* showOperation;
  const char* checkOperation;
};

// Short aliases that keep each table row on one line.
constexpr eSettingForm T = eSettingForm::Text;
constexpr eSettingForm I = eSettingForm::Integer;
constexpr eSettingForm F = eSettingForm::Float;

// One row per provider, in eAdProvider order.
constexpr sProviderEntry kProviders[] = {
    {eAdProvider::AdColony, "AdColony", 2, T, T, false, "showAdColonyAd", "checkAdColonyAd"},
    {eAdProvider::TapJoy, "TapJoy", 3, T, T, false, "showTapJoyAd", "checkTapJoyAd"},
    {eAdProvider::Vdopia, "Vdopia", 1, T, T, false, "showVdopiaAd", "checkVdopiaAd"},
    {eAdProvider::MMedia, "MMedia", 1, T, T, false, "showMMediaAd", "checkMMediaAd"},
    {eAdProvider::MdotM, "MdotM", 1, T, T, false, "showMdotMAd", "checkMdotMAd"},
    {eAdProvider::Vungle, "Vundle", 1, T, T, false, "showVungleAd", "checkVungleAd"},
    {eAdProvider::AdMob, "AdMob", 1, T, T, false, "showAdMobAd", "checkAdMobAd"},
    {eAdProvider::iAd, "iAd", 0, T, T, false, "showiAd", "checkiAd"},
    {eAdProvider::AppLovin, "AppLovin", 0, T, T, false, "showAppLovinAd", "checkAppLovinAd"},
    {eAdProvider::UnityAds, "UnityAds", 2, T, T, false, "showUnityAdsAd", "checkUnityAdsAd"},
    {eAdProvider::LoopMe, "LoopMe", 1, T, T, false, "showLoopMeAd", "checkLoopMeAd"},
    {eAdProvider::SuperSonicAds, "SuperSonicAds", 1, T, T, false, "showSuperSonicAdsAd",
     "checkSuperSonicAdsAd"},
    {eAdProvider::iAdBanner, "iAdBanner", 1, T, T, true, nullptr, nullptr},
    {eAdProvider::AdMobBanner, "AdMobBanner", 2, I, T, true, nullptr, nullptr},
    {eAdProvider::House, "House", 1, T, T, false, "showHouseAd", "checkHouseAd"},
    {eAdProvider::HouseBanner, "HouseBanner", 3, I, F, true, nullptr, nullptr},
};
// Together with rowsInOrder, this lets GetAdProviderName and mProviderEnabled index by the
// provider's value without searching.
static_assert(sizeof(kProviders) / sizeof(kProviders[0]) == static_cast<std::size_t>(eAdProvider::Count));

// Evaluated at compile time: it fails as soon as row i does not hold provider i.
constexpr bool rowsInOrder() {
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(eAdProvider::Count); ++i) {
    if (kProviders[i].provider != static_cast<eAdProvider>(i)) return false;
  }
  return true;
}
static_assert(rowsInOrder(), "one provider row per eAdProvider value, in order");

// The provider whose operation `prefix` + name + "Ad" is, or null.
const sProviderEntry* findOperation(const Jy::PureString& prefix, const Jy::PureString& name, bool show) {
  // The operation is built from the order entry rather than the configuration name, so the entry
  // "AdColony" gives "showAdColonyAd", and the entry "i" gives "showiAd", which is the iAd row.
  Jy::String operation;
  operation.format("%n%nAd", prefix, name);
  // This is a linear scan that returns the first matching row; banner rows have null operations
  // and are passed over.
  for (const sProviderEntry& entry : kProviders) {
    const char* known = show ? entry.showOperation : entry.checkOperation;
    if (known != nullptr && operation == Jy::PureString(known)) return &entry;
  }
  return nullptr;
}

// Text always passes, so an empty text counts as valid text. Integer and float forms need
// non-empty text that parses.
bool hasForm(const Jy::String& text, eSettingForm form) {
  switch (form) {
    case eSettingForm::Text:
      return true;
    case eSettingForm::Integer:
      return text.length > 0 && text.isS32();
    case eSettingForm::Float:
      return text.length > 0 && text.isFloat();
  }
  // Reached only by a value outside the three enumerators.
  return false;
}

// The base networks object is used whenever the service was built without one. On it, every show
// reports a failure and every check finds nothing.
cAdNetworks gPlatformNetworks;

}  // namespace

// Any value outside 0 to Count-1 gives an empty name rather than an out-of-range read.
const char* GetAdProviderName(eAdProvider provider) {
  const auto index = static_cast<std::int32_t>(provider);
  if (index < 0 || index >= static_cast<std::int32_t>(eAdProvider::Count)) return "";
  return kProviders[index].name;
}

// The failure is only queued here, so OnProviderFailed fires at the next Update, not inside
// showVideoAd.
void cAdNetworks::Show(eAdProvider provider, IphoneAdManagerService& service) {
  service.ReportProviderFailed(provider);
}

IphoneAdManagerService::IphoneAdManagerService(cAdNetworks* networks) : mNetworks(networks) {}

IphoneAdManagerService::~IphoneAdManagerService() = default;

cAdNetworks& IphoneAdManagerService::networks() const {
  return mNetworks != nullptr ? *mNetworks : gPlatformNetworks;
}

// Banners are hidden before the flag changes. Enabling only sets the flag and does not show any
// banner again.
void IphoneAdManagerService::setAdsEnabled(bool enabled) {
  if (!enabled) {
    for (const sProviderEntry& entry : kProviders) {
      if (entry.banner && mProviderEnabled[static_cast<std::int32_t>(entry.provider)]) {
        networks().ToggleBanner(entry.provider, false);
      }
    }
  }
  mAdsEnabled = enabled;
}

// For example, {"HouseBanner","a","1","0.5"} gives 3 settings, matching the count of 3; "1" passes
// as an integer and "0.5" as a float. The settings a,1,0.5 are passed on, the position becomes 1
// and the refresh rate 0.5. An unknown name returns false without a log entry.
bool IphoneAdManagerService::enableProvider(const std::vector<Jy::String>& list) {
  if (list.empty()) return false;
  const Jy::String& name = list[0];
  for (const sProviderEntry& entry : kProviders) {
    if (name != Jy::PureString(entry.name)) continue;
    const std::int32_t given = static_cast<std::int32_t>(list.size()) - 1;
    if (given < entry.settingCount) {
      JY_LOG(log_account, Jy::logWarning, "Ad provider %n needs %n settings, %n given", name,
             entry.settingCount, given);
      return false;
    }
    // list[2] and list[3] are the second and third settings, because list[0] is the name.
    if ((entry.settingCount >= 2 && !hasForm(list[2], entry.second)) ||
        (entry.settingCount >= 3 && !hasForm(list[3], entry.third))) {
      JY_LOG(log_account, Jy::logWarning, "Ad provider %n: a setting is not a number", name);
      return false;
    }
    std::vector<Jy::String> settings(list.begin() + 1, list.begin() + 1 + entry.settingCount);
    // AdMobBanner, which has 2 settings, sets only the position and leaves the refresh rate as it
    // was.
    if (entry.banner && entry.settingCount >= 2) mBannerPosition = list[2].asS32();
    if (entry.banner && entry.settingCount >= 3) mBannerRefreshRate = list[3].asFloat();
    mProviderEnabled[static_cast<std::int32_t>(entry.provider)] = true;
    networks().Enable(entry.provider, settings);
    return true;
  }
  return false;
}

bool IphoneAdManagerService::isProviderEnabled(eAdProvider provider) const {
  const auto index = static_cast<std::int32_t>(provider);
  return index >= 0 && index < static_cast<std::int32_t>(eAdProvider::Count) && mProviderEnabled[index];
}

// Splits at every comma, so "a,,b" gives "a", "", "b", a trailing comma adds an empty entry, and
// empty text gives one empty entry. The count is checked before each entry is added, so 64 entries
// pass and a 65th fails. out is assigned only on success, so a refused text leaves the old order
// unchanged.
bool IphoneAdManagerService::splitOrder(const Jy::PureString& order, std::vector<Jy::String>& out) {
  if (order.length > kMaxOrderBytes) return false;
  std::vector<Jy::String> parts;
  std::int32_t start = 0;
  // Using <= makes the end of the text act as the final separator.
  for (std::int32_t i = 0; i <= order.length; ++i) {
    if (i == order.length || order.data[i] == ',') {
      if (static_cast<std::int32_t>(parts.size()) >= kMaxOrderEntries) return false;
      // For empty text, the literal is used in place of order.data.
      parts.emplace_back(Jy::PureString(order.length > 0 ? order.data + start : "", i - start));
      start = i + 1;
    }
  }
  out = std::move(parts);
  return true;
}

bool IphoneAdManagerService::setWifiAdOrder(const Jy::PureString& order) {
  return splitOrder(order, mWifiOrder);
}

// Stored only: showVideoAd and isAdAvailable read the Wi-Fi order alone.
bool IphoneAdManagerService::set3GAdOrder(const Jy::PureString& order) { return splitOrder(order, m3GOrder); }

bool IphoneAdManagerService::showAd() {
  mCurrentIndex = 0;
  return showVideoAd();
}

// Refuses while two or more views are on the key window, while ads are disabled, or without
// internet, and also once the order is used up. The index advances before the entry is examined,
// so an empty or unknown entry is consumed and the next call moves past it.
bool IphoneAdManagerService::showVideoAd() {
  if (networks().KeyWindowSubviewCount() >= 2 || !mAdsEnabled || !net.IsInternet()) return false;
  if (mCurrentIndex < 0 || mCurrentIndex >= static_cast<std::int32_t>(mWifiOrder.size())) return false;
  const Jy::String& name = mWifiOrder[static_cast<std::size_t>(mCurrentIndex)];
  ++mCurrentIndex;
  // An empty entry names no operation; an unknown one is skipped.
  if (name.length == 0) return false;
  const sProviderEntry* entry = findOperation("show", name, true);
  if (entry == nullptr) return false;
  networks().Show(entry->provider, *this);
  return true;
}

// Scans the whole order regardless of mCurrentIndex and of mAdsEnabled, and stops at the first
// provider whose check succeeds.
bool IphoneAdManagerService::isAdAvailable() {
  if (!net.IsInternet() || mWifiOrder.empty()) return false;
  for (const Jy::String& name : mWifiOrder) {
    if (name.length == 0) continue;
    const sProviderEntry* entry = findOperation("check", name, false);
    if (entry != nullptr && networks().Check(entry->provider)) return true;
  }
  return false;
}

// Failures are queued in the order they are reported.
void IphoneAdManagerService::ReportProviderFailed(eAdProvider provider) { mFailures.push_back(provider); }

void IphoneAdManagerService::Update() {
  // Handlers may call showVideoAd, whose failures wait for the next update.
  std::vector<eAdProvider> failures;
  // Each queued failure is raised exactly once, in the order it was reported.
  failures.swap(mFailures);
  for (eAdProvider provider : failures) OnProviderFailed.Trigger(static_cast<int>(provider));
}
