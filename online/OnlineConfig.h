#pragma once

#include <cstdint>

#include "jy/core/String.h"

// Server-tunable parameters of the online configuration: each has a name and
// number shared with the server, a default that holds until the server sends
// a value, and the current value.
class cQRTOnlineConfigBase {
 public:
  // "BannerEnabled" (1907, default false): whether promotion banners show.
  static bool IsBannerEnabled();
  static void SetBannerEnabled(bool enabled);
  // "BannerID" (2115, default empty): the banner to prefer.
  static const Jy::String& GetBannerID();
  static void SetBannerID(const Jy::PureString& id);

  // Applies a value the server sent as text to the parameter of that name.
  // Booleans take "true"/"false"/"1"/"0" (any letter case); texts anything.
  // False, value unchanged, for an unknown name or an unreadable value.
  static bool SetParameter(const Jy::PureString& name, const Jy::PureString& value);
  // Every parameter back to its default (a new title configuration).
  static void ResetToDefaults();
};
