/*
 * Implements the native screens' logic on top of the view host: the agreement page's frames for
 * both orientations, the once-per-run news page, the one-line text alert, the multi-line
 * text-entry screen, and a strict Base64 wrapper. Screens show and hide through cNativeView,
 * whereas the text alert registers with the host directly and unregisters itself when answered or
 * destroyed. Text from either input is cut to a byte limit at a UTF-8 character boundary.
 */
#include "app/views/ViewControllers.h"

#include <memory>

#include "gui/GUI.h"
#include "jy/core/Base64.h"
#include "shell/StringTable.h"

namespace {

// The GUI's current orientation (0 and 2 landscape).
std::int32_t guiOrientation() { return GUI::gGUI.GetOrientation(); }

// The longest prefix of at most `limit` bytes that ends on a character boundary.
Jy::PureString cutUtf8(const Jy::PureString& text, std::int32_t limit) {
  if (text.length <= limit) return text;
  // The cut steps back over continuation bytes (top bits 10) until data[end] starts a character.
  // For example, with limit 3 and a three-byte character at bytes 2..4, data[3] is a continuation
  // byte, so end falls to 2 and only the first two bytes are kept.
  std::int32_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text.data[end]) & 0xC0) == 0x80) --end;
  return Jy::PureString(text.data, end);
}

bool isLandscapeGui(std::int32_t orientation) { return orientation == 0 || orientation == 2; }

// The page lives in a function-local static, which holds it from showPromotion until
// resetPromotionPage or the end of the program.
std::unique_ptr<ViewController>& promotionPage() {
  static std::unique_ptr<ViewController> page;
  return page;
}
bool gPromotionShown = false;

}  // namespace

// Agreement page --------------------------------------------------------------------

sViewRect EULAViewController::belowBar(const sViewRect& rect) {
  return sViewRect{rect.x, rect.y + kBarHeight, rect.width, rect.height - kBarHeight};
}

EULAViewController::EULAViewController() {
  const sViewRect bounds = nativeViewHost().MainScreenBounds();
  // Sorting the bounds into a shorter and a longer side gives the same two rectangles whichever
  // way the screen reports itself; bounds of 568 by 320 yield a 320x568 portrait and a 568x320
  // landscape.
  const float shorter = bounds.width < bounds.height ? bounds.width : bounds.height;
  const float longer = bounds.width < bounds.height ? bounds.height : bounds.width;
  mPortrait = sViewRect{0.0f, 0.0f, shorter, longer};
  mLandscape = sViewRect{0.0f, 0.0f, longer, shorter};
  const sViewRect& current = isLandscapeGui(guiOrientation()) ? mLandscape : mPortrait;
  // In the 568x320 landscape, the web view starts at y 64 with a height of 256.
  mWebViewFrame = belowBar(current);
  mTitleBarFrame = sViewRect{0.0f, 0.0f, current.width, kBarHeight};
  mBackButtonFrame = sViewRect{0.0f, 0.0f, kBarHeight, kBarHeight};
  mPage.format("%n/%n.%n", Jy::PureString(kResourceDirectory), Jy::PureString(kResourceName),
               Jy::PureString(kResourceType));
  SetModalPresentationStyle(kModalPresentationOverCurrentContext);
  nativeViewHost().LoadWebPage(*this, mPage);
}

EULAViewController::~EULAViewController() = default;

void EULAViewController::buttonPressed() {
  mFinished = true;
  Hide();
}

void EULAViewController::willRotateToInterfaceOrientation(std::int32_t orientation) {
  const bool portrait = orientation == 1 || orientation == 2;
  // Only the web view frame follows a rotation; the title bar and the back button keep their
  // frames from the constructor.
  mWebViewFrame = belowBar(portrait ? mPortrait : mLandscape);
}

// News page -------------------------------------------------------------------------

void ViewController::viewDidLoad() {
  mExitTitle.clear();
  if (const StringTable* table = StringTable::sInstance; table != nullptr) {
    const Jy::Ucs2& title = table->getData(Jy::PureString("CONTINUE"));
    mExitTitle.assign(title.data, title.data + title.length);
  }
  nativeViewHost().LoadWebPage(*this, kNewsPageAddress);
  mLoaded = true;
}

void ViewController::exit() {
  nativeViewHost().SetRootRotation(true);
  DismissSelf();
}

bool showPromotion() {
  // The once-per-run rule rests on the flag, not on the page pointer, and the flag stays set after
  // the page is dismissed until resetPromotionPage clears it.
  if (gPromotionShown) return false;
  if (nativeViewHost().SystemVersion() < 6.0) return false;
  std::unique_ptr<ViewController>& page = promotionPage();
  // After a reset, the old page's destructor dismisses it from the host if it is still presented.
  page = std::make_unique<ViewController>();
  page->SetModalPresentationStyle(kModalPresentationFormSheet);
  page->viewDidLoad();
  gPromotionShown = true;
  page->Show();
  return true;
}

void resetPromotionPage() {
  promotionPage().reset();
  gPromotionShown = false;
}

ViewController* getPromotionPage() { return promotionPage().get(); }

// Text alert --------------------------------------------------------------------------

ciOSTextInputViewController::~ciOSTextInputViewController() {
  if (mShown) nativeViewHost().ForgetTextAlert(*this);
}

void ciOSTextInputViewController::Show(const Jy::PureString& title, const Jy::PureString& message,
                                       const Jy::PureString& placeholder) {
  mShown = true;
  nativeViewHost().ShowTextAlert(*this, title, message, placeholder);
}

void ciOSTextInputViewController::alertViewClickedButtonAtIndex(std::int32_t index,
                                                                const Jy::PureString& fieldText) {
  mFinished = true;
  // Index 1 takes the text, with a null field counting as empty; any other index, negative ones
  // included, cancels and leaves mText unchanged.
  if (index == 1) {
    mText = cutUtf8(fieldText.isNull() ? Jy::PureString("") : fieldText, kMaxTextBytes);
  } else {
    mCanceled = true;
  }
  if (mShown) {
    mShown = false;
    nativeViewHost().ForgetTextAlert(*this);
  }
}

// Text-entry screen ---------------------------------------------------------------------

CustomKeyboardViewController::CustomKeyboardViewController() {
  const sViewRect bounds = nativeViewHost().MainScreenBounds();
  // x is half the screen width minus 128; for example, a 768-point-wide screen gives x = 256.
  const float x = bounds.width / 2.0f - 128.0f;
  mTextViewFrame = sViewRect{x, 50.0f, kTextViewWidth, kTextViewHeight};
  mPostButtonFrame = sViewRect{x, 215.0f, kTextViewWidth, kButtonHeight};
  mCancelButtonFrame = sViewRect{x, 262.0f, kTextViewWidth, kButtonHeight};
  SetModalPresentationStyle(kModalPresentationOverCurrentContext);
  // The text view takes the keyboard focus.
  mEditing = true;
}

void CustomKeyboardViewController::buttonPressed() {
  mCancelled = false;
  mEditing = false;
  mLabel = mText;
  Hide();
}

void CustomKeyboardViewController::buttonCancelPressed() {
  mCancelled = true;
  mEditing = false;
  Hide();
}

bool CustomKeyboardViewController::textFieldShouldReturn() {
  mEditing = false;
  return true;
}

void CustomKeyboardViewController::OnTextChanged(const Jy::PureString& text) {
  mText = cutUtf8(text.isNull() ? Jy::PureString("") : text, kMaxTextBytes);
}

// Base64 ---------------------------------------------------------------------------------

Jy::String Base64::encode(const void* data, std::int32_t length) {
  // A null pointer or a non-positive length gives an empty string and never reaches the encoder.
  if (data == nullptr || length <= 0) return Jy::String("");
  // No line breaks: a line never reaches this length.
  return Jy::getBase64Encoded(data, length, 0x7FFFFFFF);
}

Jy::String Base64::encode(const std::vector<std::uint8_t>& data) {
  return encode(data.data(), static_cast<std::int32_t>(data.size()));
}

bool Base64::decode(const char* text, std::int32_t length, std::vector<std::uint8_t>& out) {
  out.clear();
  if (text == nullptr || length < 0 || length % 4 != 0) return false;
  // The decoder below skips foreign bytes; this one refuses them.
  std::int32_t padding = 0;
  for (std::int32_t i = 0; i < length; ++i) {
    const char c = text[i];
    const bool inAlphabet =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    // Once an '=' has been seen, any later character other than '=' fails, so padding can only
    // trail.
    if (c == '=') {
      ++padding;
    } else if (!inAlphabet || padding > 0) {
      return false;
    }
  }
  // A four-character group always encodes at least one byte, so at most two '=' can pad it.
  if (padding > 2) return false;
  if (length == 0) return true;
  const Jy::ConstString input(text, length);
  // The decoded size is asked for first to size out, and the count the decoder writes then trims
  // it; a negative from either call means failure, and out is left empty.
  const std::int32_t size = Jy::egetBase64DecodedLength(input);
  if (size < 0) return false;
  out.resize(static_cast<std::size_t>(size));
  const std::int32_t written = Jy::egetBase64Decoded(out.data(), size, input);
  if (written < 0) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(written));
  return true;
}

bool Base64::decode(const Jy::PureString& text, std::vector<std::uint8_t>& out) {
  return decode(text.data, text.length, out);
}
