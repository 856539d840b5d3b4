#pragma once

#include <cstdint>
#include <vector>

#include "app/views/NativeViewHost.h"
#include "jy/core/String.h"

// The agreement page. Its web view fills the rectangle of the orientation
// below a 64-point title bar with a back button; the back button finishes it.
// The agreement process polls IsFinished once per frame.
class EULAViewController final : public cNativeView {
 public:
  static constexpr float kBarHeight = 64.0f;
  static constexpr const char* kResourceName = "eula";
  static constexpr const char* kResourceType = "htm";
  static constexpr const char* kResourceDirectory = "eula";

  // Builds the screen for the GUI's current orientation (0 and 2 landscape).
  EULAViewController();
  ~EULAViewController() override;
  const char* GetViewName() const override { return "EULAViewController"; }

  void Show() { PresentSelf(); }
  void Hide() { DismissSelf(); }
  // The back button.
  void buttonPressed();
  bool IsFinished() const { return mFinished; }

  // Platform orientations 1 and 2 are portrait, the others landscape.
  void willRotateToInterfaceOrientation(std::int32_t orientation);
  bool shouldAutorotate() const { return false; }
  bool shouldAutorotateToInterfaceOrientation(std::int32_t) const { return false; }

  const sViewRect& GetPortraitRect() const { return mPortrait; }
  const sViewRect& GetLandscapeRect() const { return mLandscape; }
  const sViewRect& GetWebViewFrame() const { return mWebViewFrame; }
  const sViewRect& GetTitleBarFrame() const { return mTitleBarFrame; }
  const sViewRect& GetBackButtonFrame() const { return mBackButtonFrame; }
  // The page the web view shows: "<directory>/<name>.<type>" of the bundle.
  const Jy::String& GetPage() const { return mPage; }

 private:
  static sViewRect belowBar(const sViewRect& rect);

  sViewRect mPortrait;
  sViewRect mLandscape;
  sViewRect mWebViewFrame;
  sViewRect mTitleBarFrame;
  sViewRect mBackButtonFrame;
  Jy::String mPage{""};
  bool mFinished = false;
};

// The makers' news page, shown once per run from the main menu.
class ViewController final : public cNativeView {
 public:
  static constexpr const char* kNewsPageAddress = "https://news.pinball.example/";
  // All four orientations.
  static constexpr std::int32_t kSupportedOrientations = 30;

  ViewController() = default;
  ~ViewController() override = default;
  const char* GetViewName() const override { return "ViewController"; }

  // Titles the exit button with the "CONTINUE" text and loads the news page.
  void viewDidLoad();
  void Show() { PresentSelf(); }
  // The exit button: rotation of the root comes back on, the page goes.
  void exit();

  bool prefersStatusBarHidden() const { return true; }
  std::int32_t supportedInterfaceOrientations() const { return kSupportedOrientations; }
  bool shouldAutorotate() const { return false; }

  // The exit button's title, UTF-16 as the string table holds it.
  const std::vector<std::uint16_t>& GetExitTitle() const { return mExitTitle; }
  bool IsLoaded() const { return mLoaded; }

 private:
  std::vector<std::uint16_t> mExitTitle;
  bool mLoaded = false;
};

// A one-line text-entry alert with "Cancel" and "Ok"; its process polls it.
class ciOSTextInputViewController {
 public:
  static constexpr std::int32_t kEmailKeyboard = 7;
  // Longest text taken from the field; more is cut at a character boundary.
  static constexpr std::int32_t kMaxTextBytes = 1024;

  ciOSTextInputViewController() = default;
  ~ciOSTextInputViewController();
  ciOSTextInputViewController(const ciOSTextInputViewController&) = delete;
  ciOSTextInputViewController& operator=(const ciOSTextInputViewController&) = delete;

  void Show(const Jy::PureString& title, const Jy::PureString& message, const Jy::PureString& placeholder);
  // Button 1 ("Ok") keeps the field's text; any other cancels.
  void alertViewClickedButtonAtIndex(std::int32_t index, const Jy::PureString& fieldText);

  bool IsFinished() const { return mFinished; }
  bool IsCanceled() const { return mCanceled; }
  const Jy::String& GetText() const { return mText; }

 private:
  bool mFinished = false;
  bool mCanceled = false;
  bool mShown = false;
  Jy::String mText{""};
};

// A multi-line text-entry screen with "Post" and "Cancel".
class CustomKeyboardViewController final : public cNativeView {
 public:
  static constexpr float kTextViewWidth = 320.0f;
  static constexpr float kTextViewHeight = 155.0f;
  static constexpr float kButtonHeight = 37.0f;
  static constexpr float kFontSize = 17.0f;
  // Longest text the view takes; typing beyond it is cut at a character boundary.
  static constexpr std::int32_t kMaxTextBytes = 4096;

  CustomKeyboardViewController();
  ~CustomKeyboardViewController() override = default;
  const char* GetViewName() const override { return "CustomKeyboardViewController"; }

  void Show() { PresentSelf(); }
  void Hide() { DismissSelf(); }
  // "Post": not cancelled, editing ends, the text goes to the label, hides.
  void buttonPressed();
  // "Cancel": cancelled, editing ends, hides.
  void buttonCancelPressed();
  bool textFieldShouldReturn();

  // What the player typed into the text view (UTF-8).
  void OnTextChanged(const Jy::PureString& text);
  const Jy::String& GetText() const { return mText; }
  bool IsCancelled() const { return mCancelled; }
  // Has no effect: the screen always starts empty.
  void SetText(const Jy::PureString& text) { (void)text; }
  bool shouldAutorotateToInterfaceOrientation(std::int32_t orientation) const { return orientation == 1; }

  bool IsEditing() const { return mEditing; }
  const Jy::String& GetLabel() const { return mLabel; }
  const sViewRect& GetTextViewFrame() const { return mTextViewFrame; }
  const sViewRect& GetPostButtonFrame() const { return mPostButtonFrame; }
  const sViewRect& GetCancelButtonFrame() const { return mCancelButtonFrame; }

 private:
  sViewRect mTextViewFrame;
  sViewRect mPostButtonFrame;
  sViewRect mCancelButtonFrame;
  Jy::String mText{""};
  Jy::String mLabel{""};
  bool mCancelled = false;
  bool mEditing = false;
};

// Base64 with the standard alphabet and "=" padding, in one line.
class Base64 {
 public:
  static Jy::String encode(const std::vector<std::uint8_t>& data);
  static Jy::String encode(const void* data, std::int32_t length);
  // False (out emptied) for a text whose length is no multiple of 4, or that
  // holds a character outside the alphabet or padding anywhere but the end.
  static bool decode(const Jy::PureString& text, std::vector<std::uint8_t>& out);
  static bool decode(const char* text, std::int32_t length, std::vector<std::uint8_t>& out);
};

// Presents the news page once per run (not on systems before version 6).
// True when it was presented by this call.
bool showPromotion();
// Forgets that the page was shown (a new run, for tests) and drops it.
void resetPromotionPage();
// The page shown by showPromotion, or null.
ViewController* getPromotionPage();
