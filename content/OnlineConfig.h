#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/Singleton.h"

// The game's typed view of the server-tunable parameters: each getter reads
// its parameter's current value at the time of the call, so a configuration
// from the server shows at the next call. Screens and processes ask here,
// never a parameter by name.
class cQRTOnlineConfigBase {
 public:
  cQRTOnlineConfigBase() = default;
  virtual ~cQRTOnlineConfigBase() = default;
  cQRTOnlineConfigBase(const cQRTOnlineConfigBase&) = delete;
  cQRTOnlineConfigBase& operator=(const cQRTOnlineConfigBase&) = delete;

  // The download servers per country group (config text); empty here.
  virtual Jy::String GetDownloadConfig() const { return Jy::String(); }
  // The advertising providers (config text); empty here.
  virtual Jy::String GetAdSystemConfig() const { return Jy::String(); }
  virtual std::int32_t GetAdProviderPriority(const Jy::PureString& provider) const;
  virtual bool IsWatchTrailerButtonVisible() const { return true; }

  // Whether promotion banners show ("BannerEnabled").
  static bool IsBannerEnabled();
  // The banner to prefer ("BannerID").
  static Jy::String GetBannerID();
  // Never on a TV device; else "TutorialEnabled".
  static bool IsTutorialEnabled();
  static bool IsEnabledTutorialSkipButton();
  // The start-up pop-up's style ("DialogType").
  static std::int32_t GetDialogType();
  static bool IsInstantEnterOnTouch();
  static bool IsForceTutorialPopUp();
  // Seconds before the in-game plunger hint appears.
  static float GetPlungerHelperAppaerTimer();
};

class cJXOnlineConfig final : public cQRTOnlineConfigBase, public PlatformLib::Singleton<cJXOnlineConfig> {
 public:
  Jy::String GetDownloadConfig() const override;
  Jy::String GetAdSystemConfig() const override;
  // "WatchTrailerButtonBehaviour" 0: shown, 1: hidden, anything else: shown
  // while the profile's rating prompt counter is at most
  // "WatchTrailerButtonVisibilityTreshold".
  bool IsWatchTrailerButtonVisible() const override;
};
