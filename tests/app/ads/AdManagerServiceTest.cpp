/*
 * Tests of the ad switchboard, IphoneAdManagerService: which provider settings it accepts, how
 * banner settings and disabling act, how an order text splits, how each show call moves through
 * the wifi order, availability checks, failures reported on Update, and the sound delegate around
 * an advertisement. RecordingNetworks stands in for cAdNetworks and logs each request as one text
 * line, so a test compares the whole call sequence with one EXPECT_EQ. Tests touching process-wide
 * objects (net, userProfile, sfxManager, cVelmorAdSystem) put their values back at the end.
 */
#include "app/ads/AdManagerService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ads/AdSystem.h"
#include "app/online/Net.h"
#include "content/UserProfile.h"
#include "sound/SfxManager.h"
#include "tests/app/online/InternetSupport.h"

namespace {

// Copies exactly length bytes from data, so the text needs no terminating zero; gtest can then
// compare and print it.
std::string str(const Jy::PureString& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// One Jy::String per literal, order kept; an empty braced list gives an empty vector, the refused
// case with no name at all.
std::vector<Jy::String> list(std::initializer_list<const char*> items) {
  std::vector<Jy::String> result;
  for (const char* item : items) result.emplace_back(item);
  return result;
}

// Networks that record what the switchboard asks of them.
class RecordingNetworks final : public cAdNetworks {
 public:
  // Each entry reads "verb Provider [settings]", e.g. "enable AdColony app zone".
  std::vector<std::string> calls;
  // Providers for which Check answers true; left empty, every check is false.
  std::vector<eAdProvider> available;
  // Reported as the key window's subview count; a test sets 2 to make the switchboard refuse to
  // show.
  std::int32_t subviews = 1;

  void Enable(eAdProvider provider, const std::vector<Jy::String>& settings) override {
    std::string call = std::string("enable ") + GetAdProviderName(provider);
    for (const Jy::String& setting : settings) {
      call += ' ';
      call += str(setting);
    }
    calls.push_back(call);
  }
  // Logs, then passes on to cAdNetworks::Show, so whatever the base does with the service still
  // happens.
  void Show(eAdProvider provider, IphoneAdManagerService& service) override {
    calls.push_back(std::string("show ") + GetAdProviderName(provider));
    cAdNetworks::Show(provider, service);
  }
  // Linear search of available; every check is logged whether it succeeds or not.
  bool Check(eAdProvider provider) override {
    calls.push_back(std::string("check ") + GetAdProviderName(provider));
    for (eAdProvider p : available) {
      if (p == provider) return true;
    }
    return false;
  }
  void ToggleBanner(eAdProvider provider, bool show) override {
    calls.push_back(std::string(show ? "banner on " : "banner off ") + GetAdProviderName(provider));
  }
  std::int32_t KeyWindowSubviewCount() override { return subviews; }
};

// The table pins the parsing rules: names are case-sensitive ("adcolony" is refused), "Vundle" is
// accepted while "Vungle" is not, AppLovin's extra setting is dropped from the enable call, and
// numeric settings must parse, so "top", "" and "fast" are refused.
TEST(AdSwitchboard, ProvidersAreEnabledByNameWithTheirSettings) {
  struct Case {
    std::vector<Jy::String> list;
    bool accepted;
    const char* call;  // null: nothing asked of the networks
  };
  const Case cases[] = {
      {list({"AdColony", "app", "zone"}), true, "enable AdColony app zone"},
      {list({"TapJoy", "app", "secret", "none"}), true, "enable TapJoy app secret none"},
      {list({"Vundle", "key"}), true, "enable Vundle key"},
      {list({"iAd"}), true, "enable iAd"},
      {list({"AppLovin", "ignored"}), true, "enable AppLovin"},
      {list({"AdMobBanner", "unit", "2"}), true, "enable AdMobBanner unit 2"},
      {list({"HouseBanner", "unit", "1", "30.5"}), true, "enable HouseBanner unit 1 30.5"},
      {list({"House", "id"}), true, "enable House id"},
      // Refused: unknown names, too few settings, settings that are no numbers.
      {list({"Vungle", "key"}), false, nullptr},
      {list({"adcolony", "app", "zone"}), false, nullptr},
      {list({"AdColony", "app"}), false, nullptr},
      {list({"TapJoy"}), false, nullptr},
      {list({"AdMobBanner", "unit", "top"}), false, nullptr},
      {list({"AdMobBanner", "unit", ""}), false, nullptr},
      {list({"HouseBanner", "unit", "1", "fast"}), false, nullptr},
      {{}, false, nullptr},
  };
  // Fresh networks and service per case, so no calls or enabled providers carry over between
  // cases.
  for (const Case& c : cases) {
    RecordingNetworks networks;
    IphoneAdManagerService service(&networks);
    const std::string name = c.list.empty() ? "(empty)" : str(c.list[0]);
    EXPECT_EQ(service.enableProvider(c.list), c.accepted) << name;
    if (c.call == nullptr) {
      EXPECT_TRUE(networks.calls.empty()) << name;
    } else {
      EXPECT_EQ(networks.calls, std::vector<std::string>{c.call}) << name;
    }
  }
}

// HouseBanner's third and fourth settings become position 3 and refresh rate 12.5. Plain "AdMob"
// enables a different provider, so AdMobBanner stays off.
TEST(AdSwitchboard, BannerSettingsAndDisablingHidesEnabledBanners) {
  RecordingNetworks networks;
  IphoneAdManagerService service(&networks);
  ASSERT_TRUE(service.enableProvider(list({"HouseBanner", "unit", "3", "12.5"})));
  EXPECT_EQ(service.GetBannerPosition(), 3);
  EXPECT_EQ(service.GetBannerRefreshRate(), 12.5f);
  ASSERT_TRUE(service.enableProvider(list({"iAdBanner", "x"})));
  ASSERT_TRUE(service.enableProvider(list({"AdMob", "x"})));
  EXPECT_TRUE(service.isProviderEnabled(eAdProvider::iAdBanner));
  EXPECT_FALSE(service.isProviderEnabled(eAdProvider::AdMobBanner));

  service.setAdsEnabled(true);
  // Cleared after enabling so only the calls made by disabling are compared: one banner-off per
  // enabled banner, iAdBanner before HouseBanner.
  networks.calls.clear();
  service.setAdsEnabled(false);
  EXPECT_EQ(networks.calls, (std::vector<std::string>{"banner off iAdBanner", "banner off HouseBanner"}));
  EXPECT_FALSE(service.areAdsEnabled());
  // Enabling hides nothing.
  networks.calls.clear();
  service.setAdsEnabled(true);
  EXPECT_TRUE(networks.calls.empty());
}

// Empty pieces are kept: "" gives one empty entry and "," gives two.
TEST(AdSwitchboard, OrdersSplitAtCommasWithinBounds) {
  IphoneAdManagerService service;
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"AdMob,AppLovin", {"AdMob", "AppLovin"}},
      {"AdMob,,AppLovin", {"AdMob", "", "AppLovin"}},
      {"AdMob", {"AdMob"}},
      {"", {""}},
      {",", {"", ""}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(service.setWifiAdOrder(c.text)) << c.text;
    std::vector<std::string> got;
    for (const Jy::String& name : service.GetWifiOrder()) got.push_back(str(name));
    EXPECT_EQ(got, c.expected) << c.text;
  }
  ASSERT_TRUE(service.set3GAdOrder("TapJoy"));
  EXPECT_EQ(service.Get3GOrder().size(), 1u);

  // Too many entries or too much text: refused, the old order stays.
  std::string many;
  // With N = kMaxOrderEntries, N copies of "A," split into N "A" entries plus a trailing empty
  // one, N + 1 in all, which is refused.
  for (int i = 0; i < IphoneAdManagerService::kMaxOrderEntries; ++i) many += "A,";
  // One entry of kMaxOrderBytes + 1 bytes, so the byte limit alone refuses it.
  const std::string tooLong(IphoneAdManagerService::kMaxOrderBytes + 1, 'A');
  ASSERT_TRUE(service.setWifiAdOrder("AdMob"));
  EXPECT_FALSE(service.setWifiAdOrder(many.c_str()));
  EXPECT_FALSE(service.setWifiAdOrder(tooLong.c_str()));
  ASSERT_EQ(service.GetWifiOrder().size(), 1u);
  EXPECT_EQ(str(service.GetWifiOrder()[0]), "AdMob");
  // Dropping the last comma leaves exactly N entries, which is accepted.
  many.pop_back();  // exactly the most entries
  EXPECT_TRUE(service.setWifiAdOrder(many.c_str()));
}

TEST(AdSwitchboard, NoAdvertisementWithoutInternet) {
  // After Init there is no internet (asserted below), so every request fails before any network is
  // asked and the index stays 0.
  net.Init();
  RecordingNetworks networks;
  networks.available = {eAdProvider::AdMob};
  IphoneAdManagerService service(&networks);
  service.setAdsEnabled(true);
  ASSERT_TRUE(service.setWifiAdOrder("AdMob,AppLovin"));
  ASSERT_FALSE(net.IsInternet());
  EXPECT_FALSE(service.showAd());
  EXPECT_FALSE(service.showVideoAd());
  EXPECT_FALSE(service.isAdAvailable());
  EXPECT_TRUE(networks.calls.empty());
  EXPECT_EQ(service.GetCurrentIndex(), 0);
}

TEST(AdSwitchboard, ProviderNamesAndTheHookObject) {
  // The provider's name is spelled "Vundle"; Count and -1 lie outside the enumeration and give an
  // empty name.
  EXPECT_EQ(std::string(GetAdProviderName(eAdProvider::Vungle)), "Vundle");
  EXPECT_EQ(std::string(GetAdProviderName(eAdProvider::HouseBanner)), "HouseBanner");
  EXPECT_EQ(std::string(GetAdProviderName(eAdProvider::Count)), "");
  EXPECT_EQ(std::string(GetAdProviderName(static_cast<eAdProvider>(-1))), "");

  int window = 0;
  int controller = 0;
  cVelmorAdSystem::Get()->Init(&window, &controller);
  EXPECT_EQ(cVelmorAdSystem::Get()->GetWindow(), &window);
  EXPECT_EQ(cVelmorAdSystem::Get()->GetRootViewController(), &controller);
  EXPECT_EQ(cVelmorAdSystem::Get()->GetDelegate(), nullptr);
  // The singleton outlives the test, so its pointers to these locals are cleared.
  cVelmorAdSystem::Get()->Init(nullptr, nullptr);
}

class FailureRecorder {
 public:
  // handler_ is declared last, so the vectors and retry exist before the subscription to
  // OnProviderFailed begins.
  explicit FailureRecorder(IphoneAdManagerService& service)
      : handler_(service.OnProviderFailed,
                 Jy::Delegate<void(int)>::create<FailureRecorder, &FailureRecorder::On>(*this)) {}
  std::vector<int> failed;
  // Set: each failure asks the switchboard for the next provider.
  IphoneAdManagerService* retry = nullptr;
  std::vector<bool> retried;

 private:
  // With retry set, showVideoAd is called from inside the failure callback, recording whether the
  // next provider of the order started.
  void On(int provider) {
    failed.push_back(provider);
    if (retry != nullptr) retried.push_back(retry->showVideoAd());
  }
  PlatformLib::EventHandler<void(int)> handler_;
};

class AdSwitchboardOnline : public ::testing::Test {
 protected:
  // Declaration order matters: the clock is built before the switch that takes it, and networks
  // before the service that points to it.
  Jy::ScopedVirtualClock clock;
  AppOnlineTest::InternetSwitch internet{clock};
  RecordingNetworks networks;
  IphoneAdManagerService service{&networks};

  void SetUp() override {
    internet.Set(true);
    service.setAdsEnabled(true);
  }
};

// showAd starts at entry 0 (AdMob, index then 1); showVideoAd goes on with AppLovin (index 2); a
// third call finds the order used up. The TapJoy 3G order is never shown here.
TEST_F(AdSwitchboardOnline, EachCallTriesTheNextProviderOfTheWifiOrder) {
  ASSERT_TRUE(service.setWifiAdOrder("AdMob,AppLovin"));
  ASSERT_TRUE(service.set3GAdOrder("TapJoy"));
  EXPECT_TRUE(service.showAd());
  EXPECT_TRUE(service.showVideoAd());
  EXPECT_FALSE(service.showVideoAd());
  EXPECT_EQ(networks.calls, (std::vector<std::string>{"show AdMob", "show AppLovin"}));
  EXPECT_EQ(service.GetCurrentIndex(), 2);
  // showAd starts again at the first.
  networks.calls.clear();
  EXPECT_TRUE(service.showAd());
  EXPECT_EQ(networks.calls, std::vector<std::string>{"show AdMob"});
}

// Empty, iAd and unknown entries give false and ask nothing of the networks; after the eight calls
// the index is 7, the order's length.
TEST_F(AdSwitchboardOnline, EmptyAndUnknownEntriesAdvanceWithoutShowing) {
  struct Step {
    bool started;
    const char* call;
  };
  ASSERT_TRUE(service.setWifiAdOrder("AdMob,,iAd,Vundle,Vungle,Nobody,House"));
  const Step steps[] = {
      {true, "show AdMob"},  {false, nullptr}, {false, nullptr},     {false, nullptr},
      {true, "show Vundle"}, {false, nullptr}, {true, "show House"}, {false, nullptr},
  };
  for (const Step& step : steps) {
    networks.calls.clear();
    EXPECT_EQ(service.showVideoAd(), step.started) << service.GetCurrentIndex();
    if (step.call == nullptr) {
      EXPECT_TRUE(networks.calls.empty());
    } else {
      EXPECT_EQ(networks.calls, std::vector<std::string>{step.call});
    }
  }
  EXPECT_EQ(service.GetCurrentIndex(), 7);
}

// Neither refusal moves the index or reaches the networks.
TEST_F(AdSwitchboardOnline, NothingStartsWhileSomethingElseIsOnScreenOrAdsAreOff) {
  ASSERT_TRUE(service.setWifiAdOrder("AdMob"));
  networks.subviews = 2;
  EXPECT_FALSE(service.showAd());
  networks.subviews = 1;
  service.setAdsEnabled(false);
  EXPECT_FALSE(service.showAd());
  EXPECT_TRUE(networks.calls.empty());
  EXPECT_EQ(service.GetCurrentIndex(), 0);
}

// Built without networks, so the platform's own are used. showAd reports success at once; a
// failure comes only with a later Update. Retries: AdMob fails and AppLovin starts (true),
// AppLovin fails and UnityAds starts (true), UnityAds fails and the order is used up (false); the
// fourth Update reports nothing.
TEST_F(AdSwitchboardOnline, UnavailableProvidersReportAtTheNextUpdateAndTheCallerMovesOn) {
  // The platform's own networks: every provider is unavailable.
  IphoneAdManagerService platform;
  platform.setAdsEnabled(true);
  ASSERT_TRUE(platform.setWifiAdOrder("AdMob,AppLovin,UnityAds"));
  FailureRecorder recorder(platform);
  recorder.retry = &platform;
  ASSERT_TRUE(platform.showAd());
  EXPECT_TRUE(recorder.failed.empty());
  platform.Update();
  platform.Update();
  platform.Update();
  platform.Update();
  EXPECT_EQ(recorder.failed,
            (std::vector<int>{static_cast<int>(eAdProvider::AdMob), static_cast<int>(eAdProvider::AppLovin),
                              static_cast<int>(eAdProvider::UnityAds)}));
  EXPECT_EQ(recorder.retried, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(platform.isAdAvailable());
}

// The empty entry and iAd are never checked. Checking stops at the first provider that answers
// yes, so House is not asked once AppLovin is available.
TEST_F(AdSwitchboardOnline, AvailabilityAsksEachProviderOfTheOrderInTurn) {
  ASSERT_TRUE(service.setWifiAdOrder("AdMob,,iAd,AppLovin,House"));
  EXPECT_FALSE(service.isAdAvailable());
  EXPECT_EQ(networks.calls, (std::vector<std::string>{"check AdMob", "check AppLovin", "check House"}));
  networks.calls.clear();
  networks.available = {eAdProvider::AppLovin};
  EXPECT_TRUE(service.isAdAvailable());
  EXPECT_EQ(networks.calls, (std::vector<std::string>{"check AdMob", "check AppLovin"}));
  internet.Set(false);
  EXPECT_FALSE(service.isAdAvailable());
}

// userProfile and sfxManager are process-wide, so their volumes are saved first and restored at
// the end.
TEST(AdSoundDelegate, SilencesTheGameAroundAnAdvertisementAndGivesTheVolumesBack) {
  const float music = userProfile.musicVolume();
  const float sfx = userProfile.sfxVolume();
  const float voices = sfxManager.getVolume(SfxManager::typeMusic);
  userProfile.setMusicVolume(0.75f);
  userProfile.setSfxVolume(0.5f);
  sfxManager.setVolume(SfxManager::typeMusic, 0.6f);

  int window = 0;
  VelmorAdSystemDelegate delegate(&window, nullptr);
  EXPECT_EQ(delegate.GetWindow(), &window);
  // Saves the profile's music and sfx volumes and silences the profile music and the music voices;
  // sfx stays as it was.
  delegate.StoreVolumes();
  EXPECT_EQ(delegate.GetSavedMusicVolume(), 0.75f);
  EXPECT_EQ(delegate.GetSavedSfxVolume(), 0.5f);
  EXPECT_EQ(userProfile.musicVolume(), 0.0f);
  EXPECT_EQ(userProfile.sfxVolume(), 0.5f);
  EXPECT_EQ(sfxManager.getVolume(SfxManager::typeMusic), 0.0f);

  // Changed in between, yet RestoreVolumes brings back the saved 0.5.
  userProfile.setSfxVolume(0.1f);
  delegate.RestoreVolumes();
  EXPECT_EQ(userProfile.musicVolume(), 0.75f);
  EXPECT_EQ(userProfile.sfxVolume(), 0.5f);
  // The music voices are not the profile's: they stay silent for the menus to raise.
  EXPECT_EQ(sfxManager.getVolume(SfxManager::typeMusic), 0.0f);

  userProfile.setMusicVolume(music);
  userProfile.setSfxVolume(sfx);
  sfxManager.setVolume(SfxManager::typeMusic, voices);
}

}  // namespace
