/*
 * Backs the visual settings menu screen. The RTI records expose the DMSize, ScreenOrientation,
 * GFXQuality and DayNight properties and three script functions by name, so menu data can bind to
 * them. Orientation and the display size are read from and written to the user profile at once.
 * The size is a 2-bit field inside the profile's packed HUD layout code, decoded through
 * TableHudLayout. While the screen is active, its profile link follows it. On a real close the
 * link saves and applies the profile, and only then is the link stopped.
 */
#include "menu/screens/VisualSettingsScreen.h"

#include "content/UserProfile.h"
#include "shell/CommonHelpers.h"
#include "table/TableHudLayout.h"

RTI_DEFINE_CLASS(cPSP2VisualSettingsScreenInterface)
void cPSP2VisualSettingsScreenInterface::InitClass(cClassRTIBase* rti, cPSP2VisualSettingsScreenInterface*) {
  RTI_ADD_PARENT(rti, cGUIMenuInterface);
  // Pairs the screen's class record with the interface's ScreenOf, so the interface can find the
  // screen it serves.
  rti->AddInterface(new cInterfaceDefinitionBase(&cPSP2VisualSettingsScreen::s_ClassRTI,
                                                 &tGUIMenuInterface<cPSP2VisualSettingsScreen>::ScreenOf),
                    false);
}

RTI_DEFINE_CLASS(cPSP2VisualSettingsScreen)
void cPSP2VisualSettingsScreen::InitClass(cClassRTIBase* rti, cPSP2VisualSettingsScreen*) {
  RTI_ADD_PARENT(rti, cMenuScreen);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cPSP2VisualSettingsScreen, "DMSize", SetDMSize, GetDMSize);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cPSP2VisualSettingsScreen, "ScreenOrientation", SetScreenOrientation,
                            GetScreenOrientation);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cPSP2VisualSettingsScreen, "GFXQuality", SetGFXQuality, GetGFXQuality);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cPSP2VisualSettingsScreen, "DayNight", SetDayNight, GetDayNight);
  RTI_ADD_FUNCTION(rti, cPSP2VisualSettingsScreen, "OnResetToDefault", OnResetToDefault);
  RTI_ADD_FUNCTION(rti, cPSP2VisualSettingsScreen, "IsPauseMenu", ScriptIsPauseMenu);
  RTI_ADD_FUNCTION(rti, cPSP2VisualSettingsScreen, "IsIphoneXMode", IsIphoneXMode);
}

cPSP2VisualSettingsScreen::cPSP2VisualSettingsScreen() = default;

cPSP2VisualSettingsScreen::~cPSP2VisualSettingsScreen() = default;

std::int32_t cPSP2VisualSettingsScreen::GetDMSize() const {
  TableHudLayout layout;
  layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
  // A zero size stays 0 on a notched screen, and any other size reads 3. For example, a stored
  // size of 1 is shown as 3 there.
  if (iphoneXMode() && layout.dmSize != 0) return 3;
  return layout.dmSize;
}

void cPSP2VisualSettingsScreen::SetDMSize(std::int32_t size) {
  TableHudLayout layout;
  layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
  layout.dmSize = size;
  // The layout packs the field to its bits; every other bit of the stored
  // code (those no field carries too) stays as it was.
  const std::int32_t sizeBits = layout.get() & kDMSizeMask;
  userProfile.setTableHudLayout((userProfile.tableHudLayout() & ~kDMSizeMask & 0xFFFF) | sizeBits);
}

std::int32_t cPSP2VisualSettingsScreen::GetScreenOrientation() const {
  return userProfile.screenOrientation();
}

void cPSP2VisualSettingsScreen::SetScreenOrientation(std::int32_t orientation) {
  userProfile.setScreenOrientation(static_cast<std::uint8_t>(orientation));
}

bool cPSP2VisualSettingsScreen::IsIphoneXMode() const { return iphoneXMode(); }

void cPSP2VisualSettingsScreen::OnResetToDefault(std::int32_t) {
  // Both defaults go into the profile before the link's Refresh runs, so Refresh sees the reset
  // values.
  userProfile.setScreenOrientation(0);
  userProfile.resetTableHudLayoutToDefault();
  cSettingsProfileLink::Refresh(*this);
}

void cPSP2VisualSettingsScreen::StartActivation() {
  cMenuScreen::StartActivation();
  // The base activation runs before the link starts following this screen.
  mProfile.Follow(*this);
}

void cPSP2VisualSettingsScreen::Deactivated() {
  // A temporary hide (kReactivation) skips the save. The save happens before the base
  // deactivation, and the link is stopped only after it.
  if (GetActivationFlags() != kReactivation) cSettingsProfileLink::SaveAndApply();
  cMenuScreen::Deactivated();
  mProfile.Stop();
}

// Taking the addresses of both class records from a callable function keeps their registration
// objects referenced by the program.
void EnsureVisualSettingsScreenLinked() {
  (void)&cPSP2VisualSettingsScreen::s_ClassRTI;
  (void)&cPSP2VisualSettingsScreenInterface::s_ClassRTI;
}
