#pragma once

#include <cstdint>
#include <vector>

#include "jy/core/String.h"

// The native screens that may be put over the game's view (the agreement
// page, the promotion page, text entry) keep their logic in the classes of
// this folder; showing them is the view host's job. The host presents and
// dismisses them from the root of the window, shows one-line text alerts,
// loads web pages, and carries the root's rotation switch. The default host
// of this platform has no native widgets: it keeps the stack of presented
// screens, the pages they asked for and the alerts waiting for an answer, for
// the game's own GUI to draw and answer. Main thread only.

class cNativeView;
class ciOSTextInputViewController;

struct sViewRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  bool operator==(const sViewRect&) const = default;
};

// Modal presentation styles of the phone's screens.
enum : std::int32_t {
  kModalPresentationFormSheet = 2,
  kModalPresentationOverCurrentContext = 3,
};

class cNativeViewHost {
 public:
  cNativeViewHost() = default;
  virtual ~cNativeViewHost() = default;
  cNativeViewHost(const cNativeViewHost&) = delete;
  cNativeViewHost& operator=(const cNativeViewHost&) = delete;

  // The main screen's bounds in points.
  virtual sViewRect MainScreenBounds() = 0;
  // The version of the system the screens run on.
  virtual double SystemVersion() = 0;
  virtual void Present(cNativeView& view, bool animated) = 0;
  virtual void Dismiss(cNativeView& view, bool animated) = 0;
  // The root view controller's rotation switch.
  virtual void SetRootRotation(bool enabled) = 0;
  // A web page into a screen's web view.
  virtual void LoadWebPage(cNativeView& view, const Jy::PureString& address) = 0;
  // A one-line text alert answered by alertViewClickedButtonAtIndex of its
  // controller: button 0 cancels, 1 takes the text.
  virtual void ShowTextAlert(ciOSTextInputViewController& controller, const Jy::PureString& title,
                             const Jy::PureString& message, const Jy::PureString& placeholder) = 0;
  // The alert goes away with its controller.
  virtual void ForgetTextAlert(ciOSTextInputViewController& controller) = 0;
};

// This platform's host: screens are kept, not drawn natively.
class cDefaultNativeViewHost final : public cNativeViewHost {
 public:
  sViewRect MainScreenBounds() override;
  // The settings item kSystemVersionSetting (a decimal number), else
  // kDefaultSystemVersion: the oldest version the screens serve whole.
  static constexpr const char* kSystemVersionSetting = "host.system_version";
  static constexpr double kDefaultSystemVersion = 6.0;
  double SystemVersion() override;
  void Present(cNativeView& view, bool animated) override;
  void Dismiss(cNativeView& view, bool animated) override;
  void SetRootRotation(bool enabled) override { mRootRotation = enabled; }
  void LoadWebPage(cNativeView& view, const Jy::PureString& address) override;
  void ShowTextAlert(ciOSTextInputViewController& controller, const Jy::PureString& title,
                     const Jy::PureString& message, const Jy::PureString& placeholder) override;
  void ForgetTextAlert(ciOSTextInputViewController& controller) override;

  // Presented screens, the first at the bottom.
  const std::vector<cNativeView*>& GetPresented() const { return mPresented; }
  bool GetRootRotation() const { return mRootRotation; }
  const Jy::String& GetLastPage() const { return mLastPage; }
  // Alerts waiting for an answer, oldest first.
  const std::vector<ciOSTextInputViewController*>& GetAlerts() const { return mAlerts; }

 private:
  std::vector<cNativeView*> mPresented;
  std::vector<ciOSTextInputViewController*> mAlerts;
  bool mRootRotation = true;
  Jy::String mLastPage{""};
};

// The installed host; this platform's unless another was installed.
cNativeViewHost& nativeViewHost();
// Installs a host (null reinstalls the default) and returns the previous one.
cNativeViewHost* installNativeViewHost(cNativeViewHost* host);

// What every native screen shares: its modal presentation style and whether
// it is on screen. A screen that goes away while presented leaves the host.
class cNativeView {
 public:
  cNativeView() = default;
  virtual ~cNativeView();
  cNativeView(const cNativeView&) = delete;
  cNativeView& operator=(const cNativeView&) = delete;

  virtual const char* GetViewName() const = 0;

  std::int32_t GetModalPresentationStyle() const { return mModalPresentationStyle; }
  void SetModalPresentationStyle(std::int32_t style) { mModalPresentationStyle = style; }
  bool IsPresented() const { return mPresented; }

 protected:
  // Presents or dismisses itself through the installed host, animated.
  void PresentSelf();
  void DismissSelf();

 private:
  std::int32_t mModalPresentationStyle = 0;
  bool mPresented = false;
  cNativeViewHost* mHost = nullptr;
};
