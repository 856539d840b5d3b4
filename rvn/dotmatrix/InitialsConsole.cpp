/*
 * Runs the high-score initials entry. OngetInitial clears the entry, enables per-frame processing
 * and switches the table into initials mode. Process then reads the active controller node each
 * frame, moving the selection X round CurrentSet or editing mEntry and mEntered. Name always
 * refers to mEntry through ReferToEntry, and DisplayUpdate emits the padded text and cursor after
 * each change. Onrender draws the character wheel, or the done text once Name reaches Length.
 * Finish and Oncancel both end through End; PostLoad rebuilds the buffer from a restored Name.
 */
#include "rvn/dotmatrix/InitialsConsole.h"

#include <algorithm>
#include <cstdio>

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixMovie.h"
#include "jy/input/Gamepad.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/dotmatrix/VXFont.h"
#include "rvn/operatormenu/hooks/OperatorMenuButtons.h"
#include "table/Controller.h"
#include "vornix/stock/StringObject.h"

namespace {

// A number as the decimal position text DMING reads, in the caller's room.
Jy::PureString Decimal(std::int64_t n, char (&digits)[24]) {
  // 24 bytes hold any 64-bit value: at most 19 digits, a sign and the terminator. The returned
  // view points into the caller's buffer and is valid only while that buffer lives.
  const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
  return Jy::PureString(digits, length);
}

// Script values may be any 64-bit numbers: products and sums of them wrap
// rather than overflow.
std::int64_t Times(std::int64_t a, std::int64_t b) {
  // Unsigned multiplication wraps modulo 2^64, and the result is converted back to signed.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
std::int64_t Plus(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// The character at any index of a non-empty set, counted round it.
std::uint16_t CharAt(const Jy::PureUcs2& set, std::int64_t index) {
  const std::int64_t n = set.length;
  // The double modulo maps negative indexes onto the set. For example, n 5 and index -1 give (-1 +
  // 5) % 5 = 4, the last character.
  return set.data[((index % n) + n) % n];
}

}  // namespace

void InitialsConsole::DescribeType(VXTypeBuilder<InitialsConsole>& type) {
  using C = InitialsConsole;
  type.Name("InitialsConsole");
  type.Property<&C::Name>("Name", VX_PROVIDER(VXUcs2PVP, ""));
  type.Property<&C::Pos>("Pos", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&C::X>("X", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&C::Chars>("Chars", VX_PROVIDER(VXObjectPVPStringBase, nullptr));
  type.Property<&C::selectableFont>("selectableFont", VX_PROVIDER(VXObjectPVPFont, nullptr));
  type.Property<&C::selector>("selector", VX_PROVIDER(VXObjectPVPDotmatrixAnimation, nullptr));
  type.Property<&C::char_width>("char_width", VX_PROVIDER(VXInt64PVP, 8));
  type.Property<&C::selector_width>("selector_width", VX_PROVIDER(VXInt64PVP, 4));
  type.Property<&C::selector_Y>("selector_Y", VX_PROVIDER(VXInt64PVP, 18));
  type.Property<&C::Guide1>("Guide1", VX_PROVIDER(VXUcs2PVP, "Enter Initials"));
  type.Property<&C::timeout>("timeout", VX_PROVIDER(VXFloatPVP, 45.0f));
  type.Property<&C::initialLenght>("initialLenght", VX_PROVIDER(VXInt64PVP, 3));
  type.Property<&C::initialDoneTxt>("initialDoneTxt", VX_PROVIDER(VXUcs2PVP, "Save?"));
  type.Slot<&C::OngetInitial>("getInitial");
  type.Slot<&C::Onrender>("render", "PDMING");
  type.Slot<&C::OntextPos>("textPos");
  type.Slot<&C::Oncancel>("cancel");
  type.Slot<&C::OnsetName>("setName");
  sNeedTextPos = type.Signal<std::int64_t>("needTextPos");
  sInitial = type.Signal<VXUcs2>("initial");
  sInitialCursor = type.Signal<VXUcs2>("initialCrusor");
  sActivated = type.Signal<VXVoid>("activated");
  sDeactivated = type.Signal<VXVoid>("deactivated");
  sDone = type.Signal<VXVoid>("done");
}

std::int32_t InitialsConsole::Length() const {
  // For example, initialLenght 20 gives 16, and -1 gives 0.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(initialLenght, 0, kMaxInitials));
}

Jy::PureUcs2 InitialsConsole::CurrentSet() const {
  // With no Chars the set is empty, which blocks selection, navigation and drawing.
  if (Chars == nullptr) return Jy::PureUcs2(nullptr, 0);
  const VXUcs2& chars = Chars->Get();
  // While nothing is entered, Chars' last character is left out of the set.
  const std::int32_t n = mEntered == 0 && chars.length > 0 ? chars.length - 1 : chars.length;
  return Jy::PureUcs2(chars.data, n);
}

// Name is a reference into mEntry, not a copy. Writing to mEntry changes what Name shows.
void InitialsConsole::ReferToEntry() { Name = VXUcs2::Ref(mEntry, mEntered); }

void InitialsConsole::DisplayUpdate() {
  const std::int32_t length = Length();
  const std::int32_t n = Name.length;
  // A complete or over-long name is emitted as it stands, with an empty cursor.
  if (n >= length) {
    Raise(sInitialCursor, VXUcs2());
    Raise(sInitial, Name);
    return;
  }
  // n < length <= 16: the name, a space and dashes fill at most 16 units.
  std::uint16_t padded[kMaxInitials];
  std::uint16_t cursor[kMaxInitials];
  std::copy(Name.data, Name.data + n, padded);
  std::copy(Name.data, Name.data + n, cursor);
  padded[n] = ' ';
  // For example, length 3 and Name "A" give "A -" and cursor "A_". When n is length - 1 the dash
  // range is empty.
  std::fill(padded + n + 1, padded + length, '-');
  cursor[n] = '_';
  Raise(sInitialCursor, VXUcs2::Ref(cursor, n + 1));
  Raise(sInitial, VXUcs2::Ref(padded, length));
}

void InitialsConsole::KeepSelectionInSet() {
  // Deleting down to no entries drops the set's last place. For example, Chars of 28 gives a set
  // of 27, so X 27 moves to 26.
  if (X == CurrentSet().length) --X;
}

void InitialsConsole::DeleteCharacter() {
  if (mEntered == 0) return;
  --mEntered;
  // Name is re-pointed before DisplayUpdate reads it. KeepSelectionInSet runs last because
  // CurrentSet depends on the new mEntered.
  ReferToEntry();
  DisplayUpdate();
  KeepSelectionInSet();
}

void InitialsConsole::OngetInitial() {
  mEntered = 0;
  Name = VXUcs2();
  // Emits the all-dash initials and an empty-name cursor "_" before processing starts.
  DisplayUpdate();
  EnableProcess();
  DotMatrixMovie* movie = selector != nullptr ? selector->GetMovie() : nullptr;
  if (movie != nullptr) {
    // The selector movie restarts from frame 0 on every new entry.
    movie->reset();
    movie->playForward(0);
  }
  Raise(sActivated);
  EnterInitialsMode();
}

void InitialsConsole::EnterInitialsMode() {
  // Nudging stays off after the entry: the table switches it on again.
  VXTarget* nudge = GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("NudgeManager"));
  // When the NudgeManager singleton or its EnableNudge property is missing, nudging is left as it
  // is, but the mode is still set.
  const std::int32_t property = nudge != nullptr ? nudge->FindProperty(VXStr::Ref("EnableNudge")) : -1;
  if (property >= 0) {
    const bool off = false;
    // The setter receives a pointer to false.
    nudge->GetProperty(static_cast<std::uint32_t>(property)).setter.Call(nudge, &off);
  }
  SetOperatorMenuMode(kModeInitials);
}

void InitialsConsole::SetOperatorMenuMode(std::int32_t mode) {
  DotMatrix* layer = DotMatrix::Find(GetEngine());
  if (layer != nullptr && layer->GetTable() != nullptr) layer->GetTable()->SetOperatorMenuMode(mode);
}

void InitialsConsole::End() {
  // After Oncancel, Name is empty, so listeners receive an empty initial.
  Raise(sInitial, Name);
  // No Process calls follow until the next getInitial.
  DisableProcess();
  SetOperatorMenuMode(kModeOff);
  Raise(sDeactivated);
}

void InitialsConsole::Finish() {
  // Done is raised before initial and deactivated. Oncancel raises neither done nor any other
  // completion signal.
  Raise(sDone);
  End();
}

void InitialsConsole::Oncancel() {
  mEntered = 0;
  Name = VXUcs2();
  End();
}

void InitialsConsole::OnsetName(const VXUcs2& text) {
  // Built apart: the text may be Name itself, which refers to the buffer.
  std::uint16_t units[kMaxInitials];
  // The text is cut to the 16-unit buffer, not to Length. A longer name therefore shows as
  // complete, with the done text.
  const std::int32_t n = std::min(text.length, kMaxInitials);
  std::copy(text.data, text.data + n, units);
  std::copy(units, units + n, mEntry);
  mEntered = n;
  ReferToEntry();
  DisplayUpdate();
  KeepSelectionInSet();
}

void InitialsConsole::Next(std::int32_t setLength) {
  // A selection the script left past the set comes back to its start.
  X = X >= setLength - 1 ? 0 : X + 1;
  // The text position request is the negative character width, -8 by default; Previous requests
  // the positive width.
  Raise(sNeedTextPos, Times(char_width, -1));
}

void InitialsConsole::Previous(std::int32_t setLength) {
  // A negative X wraps to the set's last place.
  X = X <= 0 ? setLength - 1 : X - 1;
  Raise(sNeedTextPos, char_width);
}

void InitialsConsole::Process(float) {
  const Controller::Node& input = *controller.activeNode;
  const std::uint32_t pressed = input.buttonsPressed;
  const float stick = input.axes[Jy::GamepadAxis::leftX];
  const float stickBefore = input.previousAxes[Jy::GamepadAxis::leftX];
  const OperatorMenuButtons& menu = OperatorMenuButtons::Of(GetEngine());
  const float threshold = OperatorMenuButtons::kStickThreshold;
  const std::int32_t length = Length();

  // An empty set offers nothing to select.
  if ((pressed & menu.enterMask) != 0 && CurrentSet().length > 0) {
    const std::uint16_t selected = CharAt(CurrentSet(), X);
    // The delete mark is checked before the full check, so it still deletes once the entry is
    // complete.
    if (selected == kDeleteMark) {
      DeleteCharacter();
    } else if (mEntered >= length) {
      Finish();
      return;
    } else {
      // mEntered < length <= 16 here, so the write stays inside mEntry.
      mEntry[mEntered++] = selected;
      ReferToEntry();
      DisplayUpdate();
    }
  }
  if ((pressed & menu.backMask) != 0) {
    if (mEntered == 0) {
      // Back on an empty entry emits an empty initial, then finishes. End emits the empty Name
      // once more.
      Raise(sInitial, VXUcs2());
      Finish();
      return;
    }
    DeleteCharacter();
  }
  const std::int32_t setLength = CurrentSet().length;
  // No navigation while the entry is full or the set is empty.
  if (mEntered >= length || setLength == 0) return;
  // The stick acts only when it crosses the threshold between frames, so holding it moves one
  // place.
  if ((stickBefore <= threshold && stick > threshold) || (pressed & kNextButtons) != 0) Next(setLength);
  if ((stickBefore >= -threshold && stick < -threshold) || (pressed & kPreviousButtons) != 0)
    Previous(setLength);
}

void InitialsConsole::Onrender(DMING* const& interface) {
  if (interface == nullptr) return;
  // Clamping bounds the loop below to at most 2 * 256 + 5 characters.
  const std::int64_t places = std::clamp<std::int64_t>(selector_width, -kMaxSelectorWidth, kMaxSelectorWidth);
  // Defaults give (2 * 4 + 1) * 8 = 72 columns.
  const auto areaWidth = static_cast<std::int32_t>(Times(Plus(Times(2, selector_width), 1), char_width));
  char row[24];
  const Jy::PureString rowText = Decimal(selector_Y, row);
  if (Name.length >= Length()) {
    static const char kCentre[] = "C";
    interface->TextAt(Jy::PureString(kCentre, 1), rowText, mDoneText, selectableFont, true, areaWidth,
                      DotMatrixDevice::kHeight, 0, 1.0f);
    return;
  }
  const Jy::PureUcs2 set = CurrentSet();
  // Two extra characters on each side fill the clip edges. Testing set.length in the condition
  // keeps CharAt from dividing by zero.
  for (std::int64_t k = -(places + 2); set.length > 0 && k <= places + 2; ++k) {
    std::uint16_t unit = CharAt(set, std::int64_t{X} + k);
    // Defaults give (0 + 4) * 8 - Pos = 32 - Pos for the selected character; Pos shifts the whole
    // wheel.
    std::int64_t column = Plus(Times(Plus(k, selector_width), char_width), -std::int64_t{Pos});
    if (unit == kDeleteMark) {
      unit = kDeleteGlyph;
      column = Plus(column, -kDeleteGlyphShift);
    }
    char columnDigits[24];
    interface->DrawTextXYClip(Decimal(column, columnDigits), rowText, VXUcs2::Ref(&unit, 1), selectableFont,
                              0, 0, areaWidth, DotMatrixDevice::kHeight);
  }
  // Defaults put the selector at x 4 * 8 - 4 = 28 and y 18.
  interface->DrawAnimXY(selector,
                        static_cast<std::int32_t>(Plus(Times(selector_width, char_width), -(char_width / 2))),
                        static_cast<std::int32_t>(selector_Y));
}

// The done text is localised through DMING and stored, so Onrender draws the stored copy.
void InitialsConsole::FetchDoneText() { mDoneText = DMING::Localised(*this, initialDoneTxt); }

void InitialsConsole::Initialize() {
  RegisterProcessable();
  FetchDoneText();
}

bool InitialsConsole::PostLoad() {
  if (processEnabled) {
    // The entry goes on with what was shown.
    const std::int32_t n = std::min(Name.length, kMaxInitials);
    std::copy(Name.data, Name.data + n, mEntry);
    mEntered = n;
    ReferToEntry();
    // Turns nudging off again and re-enters initials mode, just as a fresh entry does.
    EnterInitialsMode();
    DisplayUpdate();
  }
  FetchDoneText();
  return false;
}

void InitialsConsole::Reset() {
  mEntered = 0;
  // Name is cleared along with mEntered, so it no longer refers to stale buffer contents.
  Name = VXUcs2();
  Pos = 0;
  X = 0;
  if (selector != nullptr) selector->ReInit();
  ResetProcess();
}
