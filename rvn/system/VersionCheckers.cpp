/*
 * Supplies the signal names the version checkers register, and picks at initialisation which
 * signal a request fires. VersionCheckerBase resolves the running table's platform name to a
 * signal index once in Initialize, and the value checkers then fire only that index.
 * VersionChceker_OnlyForVudEvivova registers its own fixed set of signals and resolves one
 * platform signal and one version signal by name in the same way.
 */
#include "rvn/system/VersionCheckers.h"

#include "rvn/runtime/VXTable.h"

namespace {

// The order of the value checkers' signals.
constexpr const char* kPlatformNames[kVersionCheckerSignals] = {
    "osx_jx2",         "x360_rvn2",        "win8_rvn2",  "gwfl_rvn2",  "ps3_jx",      "ps3_hc",
    "ctr_jx",          "ctr_hc",           "iphone_jx",  "iphone_hc",  "ipad_jx",     "ipad_hc",
    "tegra_jx",        "tegra_hc",         "tegra3_jx",  "amazon_jx",  "vita_jx2",    "ps3_jx2",
    "wiiu_jx2",        "ctr_kz",           "vita_kz",    "ps3_kz",     "tegra_kz",    "osx_kz",
    "wiiu_kz",         "iphone_kz",        "ipad_kz",    "ctr_qto",    "vita_qto",    "ps3_qto",
    "tegra_qto",       "osx_qto",          "wiiu_qto",   "iphone_qto", "ipad_qto",    "steam_rvn2",
    "wp7_rvn2",        "wp8_rvn2",         "one_rvn2",   "one_rvn3",   "ps4_jx3",     "iphone_standalone",
    "ipad_standalone", "tegra_standalone", "win10_rvn2", "rvn3_prem",  "ps4_hc_disc", "one_hc_disc",
    "apple_tv",
};

}  // namespace

// An out-of-range index gives an empty name. For unvalued checkers the name comes from one entry
// further on, modulo 49: index 7 gives entry 8, and index 48 gives entry 0.
const char* VersionCheckerSignalName(std::int32_t index, bool valued) {
  if (index < 0 || index >= kVersionCheckerSignals) return "";
  if (valued) return kPlatformNames[index];
  return kPlatformNames[(index + 1) % kVersionCheckerSignals];
}

void VersionCheckerBase::DescribeType(VXTypeBuilder<VersionCheckerBase>& type) {
  type.Name("VersionCheckerBase").BaseType(true);
}

void VersionCheckerBase::Initialize() {
  // Only a VXTable engine resolves a signal. Otherwise mPlatformSignal stays -1, and the
  // template's TriggerSignal skips negative indices.
  if (auto* table = dynamic_cast<VXTable*>(GetEngine()))
    mPlatformSignal = FindSignal(VXStr::Ref(table->GetPlatformName()));
}

// Both arguments are ignored here; VersionCheckerNGOf overrides this to actually raise.
void VersionCheckerBase::TriggerSignal(std::int32_t, void*) {}

void VersionChceker_OnlyForVudEvivova::DescribeType(VXTypeBuilder<VersionChceker_OnlyForVudEvivova>& type) {
  using C = VersionChceker_OnlyForVudEvivova;
  type.Name("VersionChceker_OnlyForVudEvivova");
  type.Slot<&C::OngetPlatform>("getPlatform");
  type.Slot<&C::OngetVersion>("getVersion");
  // Initialize looks these names up with the exact same spelling, capitalised "Platform_Iphone"
  // included, so renaming one here breaks that lookup.
  for (const char* name :
       {"platform_OSX",     "platform_XBOX360", "platform_XOne",  "platform_PS3",  "platform_PS4",
        "platform_PSP2",    "platform_3DS",     "platform_Tegra", "platform_IPad", "Platform_Iphone",
        "Platform_AppleTV", "platform_Win",     "platform_Win8",  "platform_WP8",  "platform_Win10",
        "platform_Steam",   "platform_WiiU",    "version_jx",     "version_rvn2",  "version_halcyon"}) {
    type.Signal<VXVoid>(name);
  }
}

void VersionChceker_OnlyForVudEvivova::Initialize() {
  const auto* table = dynamic_cast<VXTable*>(GetEngine());
  // Every platform other than kTablet, and a non-table engine, gets the phone signal; the version
  // signal is the same in every case.
  const bool tablet = table != nullptr && table->GetPlatform() == VXTable::kTablet;
  mPlatformSignal = FindSignal(VXStr::Ref(tablet ? "platform_IPad" : "Platform_Iphone"));
  mVersionSignal = FindSignal(VXStr::Ref("version_halcyon"));
}
