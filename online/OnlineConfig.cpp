/*
 * Holds the current values of the server-tunable online parameters in file-local storage, sets
 * them by name from text the server sends, and puts them back to their defaults.
 */
#include "online/OnlineConfig.h"

namespace {

struct sBoolParameter {
  const char* name;
  std::int32_t id;
  bool defaultValue;
  bool value;
};

struct sTextParameter {
  const char* name;
  std::int32_t id;
  const char* defaultValue;
};

// The value starts equal to the default, the same state ResetToDefaults restores.
sBoolParameter gBannerEnabled = {"BannerEnabled", 1907, false, false};
constexpr sTextParameter kBannerID = {"BannerID", 2115, ""};

// Function-local so that no question of static order arises.
Jy::String& BannerIDValue() {
  static Jy::String value(kBannerID.defaultValue);
  return value;
}

// Only "true" or "false" in any letter case, or exactly "1" or "0", are read; anything else, such
// as "yes" or " 1", returns false and leaves result untouched.
bool ParseBool(const Jy::PureString& text, bool& result) {
  if (text.compareIgnoreCase("true") == 0 || text == "1") {
    result = true;
    return true;
  }
  if (text.compareIgnoreCase("false") == 0 || text == "0") {
    result = false;
    return true;
  }
  return false;
}

}  // namespace

bool cQRTOnlineConfigBase::IsBannerEnabled() { return gBannerEnabled.value; }

void cQRTOnlineConfigBase::SetBannerEnabled(bool enabled) { gBannerEnabled.value = enabled; }

const Jy::String& cQRTOnlineConfigBase::GetBannerID() { return BannerIDValue(); }

void cQRTOnlineConfigBase::SetBannerID(const Jy::PureString& id) { BannerIDValue() = id; }

bool cQRTOnlineConfigBase::SetParameter(const Jy::PureString& name, const Jy::PureString& value) {
  // Parsing straight into the stored value means an unreadable text keeps the old value and the
  // parse result is the answer.
  if (name == gBannerEnabled.name) return ParseBool(value, gBannerEnabled.value);
  if (name == kBannerID.name) {
    SetBannerID(value);
    return true;
  }
  return false;
}

void cQRTOnlineConfigBase::ResetToDefaults() {
  gBannerEnabled.value = gBannerEnabled.defaultValue;
  BannerIDValue() = kBannerID.defaultValue;
}
