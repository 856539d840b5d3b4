#include "rvn/system/VersionCheckers.h"

#include "rvn/runtime/VXTable.h"

namespace {

// The platforms and editions the checkers name, in the order of the
// no-value checker's signals: the phone's at 7, the tablet's at 9. The value
// checkers take the last name first, moving both up by one.
constexpr const char* kPlatformNames[] = {
    "android_jx", "android_rvn", "kindle_jx",  "kindle_rvn",  "osx_jx",      "osx_rvn",     "ios_rvn",
    "iphone_jx",  "iphone_rvn",  "ipad_jx",    "ipad_rvn",    "appletv_jx",  "appletv_rvn", "win_jx",
    "win_rvn",    "win8_jx",     "win8_rvn",   "win10_jx",    "win10_rvn",   "wp8_jx",      "wp8_rvn",
    "steam_jx",   "steam_rvn",   "xbox360_jx", "xbox360_rvn", "xone_jx",     "xone_rvn",    "ps3_jx",
    "ps3_rvn",    "ps4_jx",      "ps4_rvn",    "psvita_jx",   "psvita_rvn",  "3ds_jx",      "3ds_rvn",
    "wiiu_jx",    "wiiu_rvn",    "switch_jx",  "switch_rvn",  "tegra_jx",    "tegra_rvn",   "linux_jx",
    "linux_rvn",  "web_jx",      "web_rvn",    "ios_halcyon", "osx_halcyon", "win_halcyon", "android_halcyon",
};
constexpr std::int32_t kPlatformCount = sizeof(kPlatformNames) / sizeof(kPlatformNames[0]);
static_assert(kPlatformCount == 49);

template <class V>
constexpr const char* kCheckerName = nullptr;
template <>
constexpr const char* kCheckerName<VXVoid> = "VersionCheckerNG";
template <>
constexpr const char* kCheckerName<bool> = "VersionCheckerNG_BOOL";
template <>
constexpr const char* kCheckerName<std::int64_t> = "VersionCheckerNG_INT";
template <>
constexpr const char* kCheckerName<float> = "VersionCheckerNG_FLOAT";
template <>
constexpr const char* kCheckerName<VXUcs2> = "VersionCheckerNG_STRING";

}  // namespace

void VersionCheckerBase::DescribeType(VXTypeBuilder<VersionCheckerBase>& type) {
  type.Name("VersionCheckerBase").BaseType(true);
}

void VersionCheckerBase::Initialize() {
  if (auto* table = dynamic_cast<VXTable*>(GetEngine()))
    mPlatformSignal = FindSignal(VXStr::Ref(table->GetPlatformName()));
}

void VersionCheckerBase::TriggerSignal(std::int32_t, void*) {}

template <class V>
void VersionCheckerNGOf<V>::DescribeType(VXTypeBuilder<VersionCheckerNGOf>& type) {
  type.Name(kCheckerName<V>);
  type.template Slot<&VersionCheckerNGOf::OngetPlatform>("getPlatform");
  constexpr bool kValued = !std::is_same_v<V, VXVoid>;
  if (kValued) type.template Signal<V>(kPlatformNames[kPlatformCount - 1]);
  for (std::int32_t i = 0; i < kPlatformCount - (kValued ? 1 : 0); ++i)
    type.template Signal<V>(kPlatformNames[i]);
}

template class VersionCheckerNGOf<VXVoid>;
template class VersionCheckerNGOf<bool>;
template class VersionCheckerNGOf<std::int64_t>;
template class VersionCheckerNGOf<float>;
template class VersionCheckerNGOf<VXUcs2>;

void VersionChceker_OnlyForVudEvivova::DescribeType(VXTypeBuilder<VersionChceker_OnlyForVudEvivova>& type) {
  using C = VersionChceker_OnlyForVudEvivova;
  type.Name("VersionChceker_OnlyForVudEvivova");
  type.Slot<&C::OngetPlatform>("getPlatform");
  type.Slot<&C::OngetVersion>("getVersion");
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
  const bool tablet = table != nullptr && table->GetPlatform() == VXTable::kTablet;
  mPlatformSignal = FindSignal(VXStr::Ref(tablet ? "platform_IPad" : "Platform_Iphone"));
  mVersionSignal = FindSignal(VXStr::Ref("version_halcyon"));
}
