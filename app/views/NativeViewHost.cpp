/*
 * Provides the installed view host and this platform's default host, which keeps presented screens
 * and waiting alerts in lists instead of drawing them. nativeViewHost returns an installed host,
 * or else a function-local default. Each native screen records the host it was presented through,
 * so its dismissal and its destructor reach that same host even after another host is installed.
 */
#include "app/views/NativeViewHost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "platformlib/system/PlatformServices.h"
#include "shell/DataWarnings.h"

namespace {
cNativeViewHost* gInstalled = nullptr;

template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
  // Erase-remove drops every occurrence of the item, and callers remove before they push, so a
  // list never holds the same pointer twice.
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

double cDefaultNativeViewHost::SystemVersion() {
  std::string text;
  if (PlatformLib::platformServices().readSetting(kSystemVersionSetting, text) !=
      PlatformLib::StoredText::found)
    return kDefaultSystemVersion;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  char* end = nullptr;
  // strtod leaves end just past the last character it used: "7.1" uses all three characters and is
  // returned, while "7.1b" leaves end at 'b', so the default is used.
  const double version = std::strtod(text.c_str(), &end);
  if (text.empty()) return kDefaultSystemVersion;
  // Anything but a whole positive number keeps the default: a number too
  // large for a double, "inf" and "nan" are not of the setting's kind.
  if (end != text.c_str() + text.size() || !std::isfinite(version) || version <= 0.0) {
    warnRefusal("setting %n ignored: it is not a finite number above 0; the version %n is used",
                Jy::PureString(kSystemVersionSetting), static_cast<std::int32_t>(kDefaultSystemVersion));
    return kDefaultSystemVersion;
  }
  return version;
}

sViewRect cDefaultNativeViewHost::MainScreenBounds() {
  const PlatformLib::ScreenMetrics screen = PlatformLib::platformServices().screen();
  return sViewRect{0.0f, 0.0f, screen.widthPoints, screen.heightPoints};
}

void cDefaultNativeViewHost::Present(cNativeView& view, bool animated) {
  (void)animated;
  // Presenting a screen that is already presented moves it to the top instead of stacking it
  // twice.
  removeFrom(mPresented, &view);
  mPresented.push_back(&view);
}

void cDefaultNativeViewHost::Dismiss(cNativeView& view, bool animated) {
  (void)animated;
  removeFrom(mPresented, &view);
}

void cDefaultNativeViewHost::LoadWebPage(cNativeView& view, const Jy::PureString& address) {
  (void)view;
  mLastPage = address;
}

void cDefaultNativeViewHost::ShowTextAlert(ciOSTextInputViewController& controller,
                                           const Jy::PureString& title, const Jy::PureString& message,
                                           const Jy::PureString& placeholder) {
  (void)title;
  (void)message;
  (void)placeholder;
  removeFrom(mAlerts, &controller);
  mAlerts.push_back(&controller);
}

void cDefaultNativeViewHost::ForgetTextAlert(ciOSTextInputViewController& controller) {
  removeFrom(mAlerts, &controller);
}

cNativeViewHost& nativeViewHost() {
  if (gInstalled != nullptr) return *gInstalled;
  static cDefaultNativeViewHost host;
  return host;
}

// std::exchange stores the new host and returns the old one so that the caller can reinstall it;
// with null, nativeViewHost falls back to the default.
cNativeViewHost* installNativeViewHost(cNativeViewHost* host) { return std::exchange(gInstalled, host); }

cNativeView::~cNativeView() {
  // A host never keeps a screen that is gone.
  if (mPresented && mHost != nullptr) mHost->Dismiss(*this, false);
}

void cNativeView::PresentSelf() {
  mHost = &nativeViewHost();
  mHost->Present(*this, true);
  mPresented = true;
}

void cNativeView::DismissSelf() {
  if (!mPresented) return;
  // The flag drops before the host is called, so a second DismissSelf does nothing.
  mPresented = false;
  if (mHost != nullptr) mHost->Dismiss(*this, true);
}
