/*
 * Implements two modal screens of the operator menu: a timed message of up to four lines, and a
 * yes/no question. Each remembers the element the menu showed when it took the focus, hands the
 * focus back to it on closing, and then raises its outcome signal. The message closes itself from
 * Render with "done" once MaxTime has passed, or with "cancel" on a key after MinTime. The
 * question ends with "True" or "False".
 */
#include "rvn/operatormenu/GUIMessages.h"

#include <string>

#include "rvn/operatormenu/OperatorMenu.h"
#include "vornix/VXEngine.h"

void RegisterGUIMessageTypes() { VXRegisterTypes<GUIMessage, GUIQuestion>(); }

// ---------------------------------------------------------------- GUIMessage

void GUIMessage::DescribeType(VXTypeBuilder<GUIMessage>& type) {
  using M = GUIMessage;
  type.Name("GUIMessage");
  type.Property<&M::Line1>("Line1", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&M::blink_line_1>("blink_line_1", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&M::Line2>("Line2", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&M::blink_line_2>("blink_line_2", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&M::Line3>("Line3", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&M::blink_line_3>("blink_line_3", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&M::Line4>("Line4", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&M::blink_line_4>("blink_line_4", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&M::MinTime>("MinTime", VX_PROVIDER(VXFloatPVP, 0.0f), 0);
  type.Property<&M::MaxTime>("MaxTime", VX_PROVIDER(VXFloatPVP, 2.0f), 0);
  sDone = type.Signal<VXVoid>("done");
  sCancel = type.Signal<VXVoid>("cancel");
}

const VXStr& GUIMessage::LineKey(std::int32_t k) const {
  const VXStr* const lines[kLines] = {&Line1, &Line2, &Line3, &Line4};
  // k must be 0 to 3; the pointer table lets Initialize and Render treat the four lines in one
  // loop.
  return *lines[k];
}

bool GUIMessage::LineBlinks(std::int32_t k) const {
  const bool blinks[kLines] = {blink_line_1, blink_line_2, blink_line_3, blink_line_4};
  return blinks[k];
}

void GUIMessage::Initialize() {
  GUIElement::Initialize();
  for (std::int32_t k = 0; k < kLines; ++k) RegisterOperatorMenuText(*this, LineKey(k).view());
}

// Time since TakeFocus on the engine's game clock.
float GUIMessage::Shown() const { return GetEngine()->GetGameClock() - mShownAt; }

void GUIMessage::TakeFocus() {
  OperatorMenu* menu = Menu();
  // The current element is saved before GUIParent::TakeFocus replaces it, so Close can return to
  // it.
  mSavedFocus = menu != nullptr ? menu->GetCurrent() : nullptr;
  mShownAt = GetEngine()->GetGameClock();
  GUIParent::TakeFocus();
  mLineCount = 0;
  // Only non-empty keys are counted, to size the centred block; Render still gives every line k
  // its own slot.
  for (std::int32_t k = 0; k < kLines; ++k) mLineCount += LineKey(k).length > 0 ? 1 : 0;
}

void GUIMessage::Close(std::int32_t signal) {
  if (OperatorMenu* menu = Menu()) menu->SetCurrent(mSavedFocus);
  Raise(signal);
}

bool GUIMessage::Key() {
  // The negated comparison leaves the key unhandled until more than MinTime has passed, and also
  // whenever the comparison is false, as with NaN.
  if (!(MinTime < Shown())) return false;
  Close(sCancel);
  return true;
}

void GUIMessage::Render(GUIDisplay& display) {
  display.Clear();
  // The block is centred vertically: with two non-empty lines, top = (32 - 2 * kLineHeight) / 2.
  const std::int32_t top = (GUIDisplay::kHeight - kLineHeight * mLineCount) / 2;
  for (std::int32_t k = 0; k < kLines; ++k) {
    display.TextAt("C", std::to_string(top + kLineHeight * k), OperatorMenuText(*this, LineKey(k).view()),
                   LineBlinks(k));
  }
  // With the default MaxTime of 2, the message closes itself on the first render after it has been
  // shown for more than 2 clock units.
  if (MaxTime < Shown()) Close(sDone);
}

// ---------------------------------------------------------------- GUIQuestion

void GUIQuestion::DescribeType(VXTypeBuilder<GUIQuestion>& type) {
  using Q = GUIQuestion;
  type.Name("GUIQuestion");
  type.Property<&Q::Line1>("Line1", VX_PROVIDER(VXUcs2PVP, ""), 0);
  type.Property<&Q::Line2>("Line2", VX_PROVIDER(VXUcs2PVP, ""), 0);
  type.Property<&Q::TrueTxt>("TrueTxt", VX_PROVIDER(VXUcs2PVP, ""), 0);
  type.Property<&Q::FalseTxt>("FalseTxt", VX_PROVIDER(VXUcs2PVP, ""), 0);
  type.Property<&Q::Default>("Default", VX_PROVIDER(VXBoolPVP, true), 0);
  sTrue = type.Signal<VXVoid>("True");
  sFalse = type.Signal<VXVoid>("False");
}

void GUIQuestion::Initialize() {
  GUIElement::Initialize();
  for (const VXUcs2* text : {&Line1, &Line2, &TrueTxt, &FalseTxt})
    RegisterOperatorMenuTextU16(*this, text->view());
}

void GUIQuestion::TakeFocus() {
  OperatorMenu* menu = Menu();
  mSavedFocus = menu != nullptr ? menu->GetCurrent() : nullptr;
  GUIParent::TakeFocus();
  // Every time the question is shown, the answer starts at Default.
  mAnswer = Default;
}

// Left chooses the false answer and reports the key as handled only when the answer changes, so a
// repeated Left gets no confirming sound.
bool GUIQuestion::Left() {
  const bool was = mAnswer;
  mAnswer = false;
  return was;
}

bool GUIQuestion::Right() {
  const bool was = mAnswer;
  mAnswer = true;
  return !was;
}

bool GUIQuestion::Enter() {
  End();
  return true;
}

bool GUIQuestion::Back() {
  // Back answers the opposite of Default.
  mAnswer = !Default;
  End();
  return true;
}

void GUIQuestion::End() {
  // The focus returns before the signal is raised, so slots wired to "True" or "False" run with
  // the earlier element shown again.
  if (OperatorMenu* menu = Menu()) menu->SetCurrent(mSavedFocus);
  Raise(mAnswer ? sTrue : sFalse);
}

void GUIQuestion::Render(GUIDisplay& display) {
  display.Clear();
  display.TextAt("0", "0", OperatorMenuTextU16(*this, Line1.view()), false);
  display.TextAt("0", "8", OperatorMenuTextU16(*this, Line2.view()), false);
  // The true answer is drawn at x 64 and the false one at x 4; the chosen one blinks.
  display.TextAt("64", "22", OperatorMenuTextU16(*this, TrueTxt.view()), mAnswer);
  display.TextAt("4", "22", OperatorMenuTextU16(*this, FalseTxt.view()), !mAnswer);
}
