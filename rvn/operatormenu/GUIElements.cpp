/*
 * Implements the operator menu's text lookup, number formatting, drawing on the dot-matrix display
 * and the navigation of its element tree. Texts are looked up through the host interface and
 * upper-cased before a font lays them out. GUIDisplay places each laid-out text by position codes
 * and draws it straight into the device's present buffer. Parents gather their children through
 * the "Childs" signal, and each child's "parent" slot adopts it. A menu then moves its act index
 * with Left and Right and hands the focus to the chosen child on Enter, while folder items route
 * their keys back to the folder.
 */
#include "rvn/operatormenu/GUIElements.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixMovie.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/dotmatrix/VXFont.h"
#include "rvn/operatormenu/OperatorMenu.h"
#include "vornix/VXEngine.h"
#include "vornix/VXInterface.h"

// ---------------------------------------------------------------- texts

namespace {

// True (English only) unless there is an engine with its localisation flag set and a host with
// localisation enabled; any missing piece falls back to English.
bool EnglishOnly(VXTarget& element) {
  VXEngine* engine = element.GetEngine();
  VXInterface* host = VXInterface::m_Instance;
  return engine == nullptr || !engine->GetLocalizationFlag() || host == nullptr ||
         !host->IsLocalizationEnabled();
}

// The platform-neutral upper case the menu shows: ASCII letters and the
// Latin-1 small letters (not the division sign, not y with diaeresis, whose
// capital lies outside Latin-1); every other unit as it is.
char16_t UpperUnit(char16_t unit) {
  // ASCII small letters lie 0x20 above their capitals, so 'q' (0x71) becomes 'Q' (0x51).
  if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - 0x20);
  // Latin-1 small letters map the same way, e.g. 0xE9 becomes 0xC9; 0xFF lies outside the range
  // and stays as it is.
  if (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) return static_cast<char16_t>(unit - 0x20);
  return unit;
}

// Only ASCII a to z are raised, so position codes such as "r" or "c" match "R" and "C".
char UpperCode(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A position code that is a whole decimal number (sign and fraction
// allowed).
bool CodeNumber(const std::string& code, float& value) {
  // Without this check an empty code would pass, because strtof leaves end at the start, which is
  // also the end of an empty string.
  if (code.empty()) return false;
  char* end = nullptr;
  const float parsed = std::strtof(code.c_str(), &end);
  // The whole code must be consumed: "12" gives 12, while "12R" or "R" fail and fall back to the
  // letter codes; infinities and NaN also fail.
  if (end != code.c_str() + code.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// The clamp also keeps the float-to-int32 cast in range, since converting a float beyond that
// range is undefined behaviour.
std::int32_t Trunc(float value) {
  // Positions far off the display are held where they still draw nothing.
  return static_cast<std::int32_t>(std::clamp(value, -1.0e6f, 1.0e6f));
}

}  // namespace

// Copies units until the length or the first 0 unit, whichever comes first; length 5 with a 0 at
// index 3 yields three units.
std::u16string OperatorMenuUnits(const VXUcs2& text) {
  std::u16string out;
  for (std::int32_t i = 0; i < text.length && text.data[i] != 0; ++i)
    out += static_cast<char16_t>(text.data[i]);
  return out;
}

std::u16string OperatorMenuText(VXTarget& element, const Jy::PureString& key) {
  VXInterface* host = VXInterface::m_Instance;
  // Without a host, each byte of the key is widened to one unit, so the key itself is shown.
  if (host == nullptr) return std::u16string(key.data, key.data + key.length);
  // The element's name is the lookup context, so equal keys on different elements can resolve to
  // different texts.
  return OperatorMenuUnits(host->GetString(element.GetName().view(), key, EnglishOnly(element)));
}

std::u16string OperatorMenuTextU16(VXTarget& element, const Jy::PureUcs2& key) {
  VXInterface* host = VXInterface::m_Instance;
  if (host == nullptr) return std::u16string(key.data, key.data + key.length);
  return OperatorMenuUnits(host->GetStringU16(element.GetName().view(), key, EnglishOnly(element)));
}

// Without a host, registration is silently skipped.
void RegisterOperatorMenuText(VXTarget& element, const Jy::PureString& key) {
  if (VXInterface::m_Instance != nullptr)
    VXInterface::m_Instance->RegisterString(element.GetName().view(), key);
}

void RegisterOperatorMenuTextU16(VXTarget& element, const Jy::PureUcs2& key) {
  if (VXInterface::m_Instance != nullptr)
    VXInterface::m_Instance->RegisterStringU16(element.GetName().view(), key);
}

std::u16string OperatorMenuNumber(std::int64_t value, std::int32_t width) {
  const bool negative = value < 0;
  // The negation is done in unsigned arithmetic so INT64_MIN works: its magnitude 2^63 fits in
  // uint64, but negating it as int64 would overflow.
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::u16string digits;
  // The do/while emits at least one digit, so 0 gives "0".
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  while (static_cast<std::int32_t>(digits.size()) < width) digits.insert(digits.begin(), u'0');
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

// ---------------------------------------------------------------- GUIDisplay

DotMatrixDevice* GUIDisplay::Device() const {
  // The dot-matrix layer is found through the menu's engine; the result is null when the table has
  // no such layer.
  DotMatrix* layer = DotMatrix::Find(mMenu.GetEngine());
  return layer != nullptr ? layer->GetDevice() : nullptr;
}

void GUIDisplay::Clear() const {
  if (DotMatrixDevice* device = Device()) device->clearPresentBuffer(0);
}

std::int32_t GUIDisplay::TextAt(std::string_view xCode, std::string_view yCode, std::u16string_view text,
                                bool blink, float minX) const {
  std::string xc(xCode), yc(yCode);
  std::transform(xc.begin(), xc.end(), xc.begin(), UpperCode);
  std::transform(yc.begin(), yc.end(), yc.begin(), UpperCode);
  std::u16string upper(text);
  // The text is upper-cased before layout, so the font only ever lays out capitals.
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperUnit);

  VXFont* font = mMenu.Font();
  VXDotMatrixTextRef laid;
  // Without a font nothing is laid out: width and height stay 0 and nothing is drawn, but the
  // returned x still advances from x.
  if (font != nullptr) {
    VXUcs2 units = VXUcs2::Ref(reinterpret_cast<const std::uint16_t*>(upper.data()),
                               static_cast<std::int32_t>(upper.size()));
    laid = DotMatrix::Text(font, units);
  }
  const float w = laid ? static_cast<float>(laid->width()) : 0.0f;
  const float h = laid ? static_cast<float>(laid->height()) : 0.0f;

  float x = 0.0f;
  if (!CodeNumber(xc, x)) {
    x = 0.0f;
    // R right-aligns with a 2-dot margin and C centres within the same 126 dots: a 40-dot text
    // gives x = 86 for R and x = 43 for C. L or any other code gives 0.
    if (xc == "R" || xc == "C") {
      x = xc == "R" ? static_cast<float>(kWidth - 2) - w : (static_cast<float>(kWidth - 2) - w) / 2.0f;
      // minX keeps a right-aligned or centred text clear of text already drawn on the line; 0
      // means no limit.
      if (minX != 0.0f && x < minX) x = minX;
    }
  }
  // Negative numbers, and R or C texts wider than 126 dots, both end up at 0.
  if (x < 0.0f) x = 0.0f;
  float y = 0.0f;
  if (!CodeNumber(yc, y)) {
    // U/T puts the text at the top, D/B flush with the bottom (32 - h), and C centres it; for
    // example, an 8-dot-high text centred gives y = 12.
    if (yc == "U" || yc == "T") {
      y = 0.0f;
    } else if (yc == "D" || yc == "B") {
      y = static_cast<float>(kHeight) - h;
    } else if (yc == "C") {
      y = (static_cast<float>(kHeight) - h) / 2.0f;
    } else {
      y = static_cast<float>(kHeight) * 4.0f;  // off the display
    }
  }

  DotMatrixDevice* device = Device();
  // Positions round to the nearest dot by adding 0.5 before truncation. The clip runs from the
  // text's start to the display's right edge and is as tall as the text, so a scrolled text never
  // shows left of its start.
  const std::int32_t clipX = Trunc(x + 0.5f);
  const std::int32_t clipY = Trunc(y + 0.5f);
  const std::int32_t clipWidth = kWidth - clipX;
  const std::int32_t clipHeight = laid ? laid->height() : 0;
  if (device != nullptr && laid) {
    // A text that doesn't fit with its 2-dot margin scrolls whether it blinks or not. The 0.25
    // phase starts the sine at its peak, so the shift starts at 0. The 1.2 amplitude clamped to ±1
    // makes the text pause at each end.
    if (x + w + 2.0f > static_cast<float>(kWidth)) {
      const double phase = static_cast<double>(mMenu.GetTicks()) / kScrollPeriod + 0.25;
      const float f =
          std::clamp(static_cast<float>(1.2 * std::sin(2.0 * 3.14159265358979323846 * phase)), -1.0f, 1.0f);
      // Example: x 0 and w 200 overflow by 74 dots; at f = -1 the shift is 74, so the text is
      // drawn at -74 and its right end sits at 126.
      const std::int32_t shift =
          Trunc((static_cast<float>(kWidth) - x - (w + 2.0f)) * (f - 1.0f) / 2.0f + 0.5f);
      device->drawText(*laid, Trunc(x - static_cast<float>(shift) + 0.5f), clipY, clipX, clipY, clipWidth,
                       clipHeight);
    } else if (!blink || mBlinkOn) {
      device->drawText(*laid, clipX, clipY, clipX, clipY, clipWidth, clipHeight);
    }
  }
  // The returned x is 3 dots past the text's right end, rounded: a 40-dot text at 0 returns 43,
  // and callers chain it as the next x code.
  return Trunc(x + w + 3.0f + 0.5f);
}

bool GUIDisplay::DisaplyAnim(DotmatrixAnimation* animation) const {
  DotMatrixMovie* movie = animation != nullptr ? animation->GetMovie() : nullptr;
  if (movie == nullptr) return false;
  DotMatrixDevice* device = Device();
  if (device != nullptr && movie->frameCount() > 0) {
    const float position = movie->position();
    // Positions below 1 or non-finite show frame 0; otherwise the floor is used, so 3.7 shows
    // frame 3, and the min holds it to the last frame.
    std::int32_t frame = position < 1.0f || !std::isfinite(position) ? 0 : Trunc(std::floor(position));
    frame = std::min(frame, movie->frameCount() - 1);
    device->drawImage(movie->frame(frame), 0, 0, 0, 0, kWidth, kHeight);
  }
  // The playing state is answered even when there is no device or no frame to draw.
  return movie->state().playing;
}

// ---------------------------------------------------------------- GUIParent

void GUIParent::DescribeType(VXTypeBuilder<GUIParent>& type) {
  type.Name("GUIParent");
  type.Slot<&GUIParent::OnsetFocus>("setFocus");
  // Signal indices are kept in statics so that Raise can address them on every instance.
  sFocused = type.Signal<VXVoid>("focused");
  sIdle = type.Signal<VXVoid>("idle");
  sChilds = type.Signal<Focus>("Childs");
}

OperatorMenu* GUIParent::Menu() const { return OperatorMenu::Of(GetEngine()); }

void GUIParent::TakeFocus() {
  // The menu's current element is set before "focused" is raised, so slots wired to that signal
  // already see this element shown.
  if (OperatorMenu* menu = Menu()) menu->SetCurrent(this);
  Raise(sFocused);
}

bool GUIParent::Enter() {
  TakeFocus();
  return true;
}

void GUIParent::FocusBack(GUIParent*) {
  if (OperatorMenu* menu = Menu()) menu->SetCurrent(this);
}

void GUIParent::RaiseChilds() {
  Focus focus;
  focus.element = this;
  // Every child wired to this signal adopts this element through its "parent" slot, which fills
  // mChildren in firing order.
  Raise(sChilds, focus);
}

// ---------------------------------------------------------------- GUIElement

void GUIElement::DescribeType(VXTypeBuilder<GUIElement>& type) {
  type.Name("GUIElement");
  type.Property<&GUIElement::EntryName>("EntryName", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Slot<&GUIElement::OnparentSlot>("parent");
}

// Registers EntryName as a key with the host's string tables.
void GUIElement::Initialize() { RegisterOperatorMenuText(*this, EntryName.view()); }

std::u16string GUIElement::ParentAct(std::int32_t width) {
  return mParent != nullptr ? OperatorMenuNumber(mParent->GetAct(), width) : std::u16string();
}

std::u16string GUIElement::GetTag() {
  if (mParent == nullptr) return std::u16string();
  // A parent tagged "B" with selection 3 gives "B  03".
  return mParent->GetTag() + u"  " + ParentAct();
}

void GUIElement::Onparent(const Focus& focus) {
  if (focus.element == nullptr) return;
  mParent = focus.element;
  // Adoption also appends this element to the parent's children, so the order of children is the
  // order in which the "parent" slots fire.
  mParent->AddChild(this);
}

// ---------------------------------------------------------------- GUIEntry

void GUIEntry::DescribeType(VXTypeBuilder<GUIEntry>& type) {
  type.Name("GUIEntry");
  sActivated = type.Signal<VXVoid>("activated");
}

// ---------------------------------------------------------------- GUIMenu

void GUIMenu::DescribeType(VXTypeBuilder<GUIMenu>& type) {
  type.Name("GUIMenu");
  type.Property<&GUIMenu::tag>("tag", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&GUIMenu::defaultChild>("default", VX_PROVIDER(VXInt64PVP, kNoDefault));
}

// Copies the "tag" property into mTag; PreInitialize calls this before Initialize.
void GUIMenu::SetTag() { mTag.assign(tag.data, tag.data + tag.length); }

std::int32_t GUIMenu::Selected() const {
  if (mChildren.count == 0) return -1;
  // The act is clamped rather than trusted: act 7 with 3 children selects 2, and no children gives
  // -1.
  return std::clamp(mAct, 0, mChildren.count - 1);
}

// Never negative, so children's tags read "00" on an empty menu.
std::int32_t GUIMenu::GetAct() { return std::max(Selected(), 0); }

void GUIMenu::TakeFocus() {
  GUIParent::TakeFocus();
  // The default is capped to the last child: default 5 with 3 children selects 2.
  if (defaultChild >= 0)
    mAct = static_cast<std::int32_t>(std::min<std::int64_t>(defaultChild, mChildren.count - 1));
}

bool GUIMenu::Enter() {
  const std::int32_t selected = Selected();
  if (selected < 0) return false;
  // The clamped selection is stored back, so later steps start from an index that is in range.
  mAct = selected;
  Child(selected)->TakeFocus();
  return true;
}

void GUIMenu::StepLeft() {
  const std::int32_t old = mAct;
  mAct = mAct - 1;
  // Wraps from 0 or below to the last child: with 3 children, 0 goes to 2 and 2 goes to 1.
  if (old <= 0) mAct = mChildren.count - 1;
}

// The last child wraps to 0; with no children the act stays 0.
void GUIMenu::StepRight() { mAct = mAct + 1 < mChildren.count ? mAct + 1 : 0; }

bool GUIMenu::Left() {
  StepLeft();
  return true;
}

bool GUIMenu::Right() {
  StepRight();
  return true;
}

bool GUIMenu::Back() {
  // The root has no parent, so Back there reports the key as unhandled.
  if (mParent == nullptr) return false;
  mParent->FocusBack(this);
  return true;
}

void GUIMenu::Render(GUIDisplay& display) {
  display.Clear();
  display.TextAt("0", "0", Name(), false);
  // The first line shows the menu's name. The second line, at y 10, shows the menu's tag, then the
  // selected child's tag and name, both blinking; each is placed at the x the previous call
  // returned, and the name 4 dots further on.
  std::int32_t x = display.TextAt("0", "10", GetTag(), false);
  const std::int32_t selected = Selected();
  if (selected < 0) return;
  GUIElement* child = Child(selected);
  x = display.TextAt(std::to_string(x), "10", child->GetTag(), true);
  display.TextAt(std::to_string(x + 4), "10", child->Name(), true);
}

void GUIMenu::Onparent(const Focus& focus) {
  if (focus.element == nullptr) return;
  // The selection is reset before adoption; the element then announces itself to its own children,
  // so the tree wires one level after another.
  mAct = 0;
  GUIElement::Onparent(focus);
  RaiseChilds();
}

// ---------------------------------------------------------------- GUIItemFolder

void GUIItemFolder::TakeFocus() {
  // Enters the chosen child at once, and that child takes the menu's focus. GUIMenu::TakeFocus is
  // not called, so the default child is not applied here.
  Enter();
  Raise(sFocused);
}

bool GUIItemFolder::Left() {
  // Items forward Left and Right to the folder, so a key on an item steps straight into the
  // neighbouring item.
  StepLeft();
  return Enter();
}

bool GUIItemFolder::Right() {
  StepRight();
  return Enter();
}

bool GUIItemFolder::Back() {
  if (mParent == nullptr) return false;
  mParent->FocusBack(this);
  return true;
}

// A child going back makes the folder hand the focus to its own parent, rather than showing the
// folder.
void GUIItemFolder::FocusBack(GUIParent*) { Back(); }

// ---------------------------------------------------------------- GUIFolderElement

bool GUIFolderElement::Left() { return mParent != nullptr && mParent->Left(); }

bool GUIFolderElement::Right() { return mParent != nullptr && mParent->Right(); }

bool GUIFolderElement::Back() {
  if (mParent == nullptr) return false;
  mParent->FocusBack(this);
  return true;
}

void GUIFolderElement::Render(GUIDisplay& display) {
  display.Clear();
  // The header shows the 1-based position and the count, e.g. "3-7 : NAME"; without a parent it
  // reads "0-0 : NAME".
  const std::int64_t position = mParent != nullptr ? mParent->GetAct() + 1 : 0;
  const std::int64_t count = mParent != nullptr ? mParent->ChildCount() : 0;
  display.TextAt("0", "0", OperatorMenuNumber(position) + u"-" + OperatorMenuNumber(count) + u" : " + Name(),
                 false);
}
