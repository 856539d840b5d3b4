/*
 * Runtime messages and their timers: the timer types and the message types register their saved
 * ports, MsgBase lays its text out, aligns it once inside its horizontal band and paints it each
 * frame, and ScrolledMsg overrides alignment, ending and painting to run its text across the
 * display. Create fills the fields and calls Update, which lays the text out, and stamps StartTime
 * from the engine clock. Display aligns only when PosValid is false, then draws through the
 * layer's device, and End asks the timer or the elapsed time. LaidOutText and TextWidth are not
 * registered ports, so PostLoad rebuilds them from Font and Txt.
 */
#include "rvn/dotmatrix/RuntimeMessages.h"

#include "rvn/dotmatrix/DotmatrixAnimation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "dmd/DotMatrixDevice.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/VariableInterfaces.h"

namespace {

// Without an engine the clock reads 0, so such messages start, swing and end at time 0.
float EngineClock(const VXTarget* object) {
  return object->GetEngine() != nullptr ? object->GetEngine()->GetGameClock() : 0.0f;
}

// The first letter of an alignment label, or the whole of an empty code or
// a "P" position.
VXStr AlignmentCode(const VXStr& label) {
  VXStr code;
  // "Center" becomes "C", but "P-05" stays whole so that PositionNumber can read the number after
  // it; a lowercase "p" label is cut to its first letter like any other.
  if (label.length == 0 || label.data[0] == 'P') {
    code.Set(label);
  } else {
    code.Set(label.data, 1);
  }
  return code;
}

bool IsCode(const VXStr& code, char letter) {
  // The letter argument is lowercase, and subtracting 'a' and adding 'A' gives its capital, so 'd'
  // matches "d" or "D". A code of more than one unit never matches, so a "P" position never takes
  // a named case.
  return code.length == 1 && (code.data[0] == letter || code.data[0] == letter - 'a' + 'A');
}

bool IsPosition(const VXStr& code) { return code.length > 0 && (code.data[0] == 'p' || code.data[0] == 'P'); }

// Without a layer, the device's fixed size stands in for the display.
std::int32_t DisplayHeight(const DotMatrix* layer) {
  return layer != nullptr ? layer->GetHeight() : DotMatrixDevice::kHeight;
}
std::int32_t DisplayWidth(const DotMatrix* layer) {
  return layer != nullptr ? layer->GetWidth() : DotMatrixDevice::kWidth;
}

}  // namespace

// --- Timers ------------------------------------------------------------------

float TimerBase::Clock() const { return EngineClock(this); }

void SimpleTimer::DescribeType(VXTypeBuilder<SimpleTimer>& type) {
  // Each timer is registered as unlisted and pooled; SimpleTimer saves Duration under the port
  // name "Length".
  type.Name("SimpleTimer").Unlisted();
  Pooled(type);
  type.Property<&SimpleTimer::Duration>("Length", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&SimpleTimer::Start>("Start", VX_PROVIDER(VXFloatPVP, 0.0f));
}

void EndlessTimer::DescribeType(VXTypeBuilder<EndlessTimer>& type) {
  type.Name("EndlessTimer").Unlisted();
  Pooled(type);
}

void VideoTimer::DescribeType(VXTypeBuilder<VideoTimer>& type) {
  type.Name("VideoTimer").Unlisted();
  Pooled(type);
  // One static provider serves the Anim port for all VideoTimers.
  static VXObjectPVPDotmatrixAnimation anim;
  type.Property<&VideoTimer::Anim>("Anim", &anim);
}

bool VideoTimer::Playing() const { return Anim != nullptr && Anim->IsPlaying(); }

// Without an animation the length is 0, and MsgBase::Create copies it into Length.
float VideoTimer::Length() { return Anim != nullptr ? Anim->GetLength() : 0.0f; }

// --- MsgBase -----------------------------------------------------------------

void MsgBase::DescribeType(VXTypeBuilder<MsgBase>& type) {
  type.Name("MsgBase").Unlisted();
  type.Property<&MsgBase::Key>("Key", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&MsgBase::Font>("Font", VX_PROVIDER(VXObjectPVPFont, nullptr));
  type.Property<&MsgBase::Txt>("Txt", VX_PROVIDER(VXUcs2PVP, static_cast<const char*>(nullptr)));
  type.Property<&MsgBase::Timer>("Timer", VX_PROVIDER(VXDynObjectPVPTimerBase, VXPtr<TimerBase>()));
  type.Property<&MsgBase::Horizontal>("Horizontal", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&MsgBase::Vertical>("Vertical", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&MsgBase::StartTime>("StartTime", VX_PROVIDER(VXFloatPVP, kNotStarted));
  type.Property<&MsgBase::PosX>("PosX", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&MsgBase::PosY>("PosY", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&MsgBase::PosValid>("PosValid", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&MsgBase::ClipOffset>("ClipOffset", VX_PROVIDER(VXFloatPVP, 0.0f));
  // The default band is 128 dots wide, starting at 0.
  type.Property<&MsgBase::ClipWidth>("ClipWidth", VX_PROVIDER(VXFloatPVP, 128.0f));
  type.Property<&MsgBase::ClipLast>("ClipLast", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&MsgBase::Length>("Length", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&MsgBase::Width>("Width", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&MsgBase::Height>("Height", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&MsgBase::First>("First", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&MsgBase::ReplaceOnly>("ReplaceOnly", VX_PROVIDER(VXBoolPVP, false));
}

float MsgBase::Clock() const { return EngineClock(this); }

std::int32_t MsgBase::Round(float value) {
  // Examples: 2.5 gives trunc(3.0) = 3, -2.5 gives -3, and 2.4 gives trunc(2.9) = 2. The bounds
  // are checked in double before the cast, because a float-to-int conversion out of range is
  // undefined.
  if (std::isnan(value)) return 0;
  const double rounded = std::trunc(static_cast<double>(value) + (value >= 0.0f ? 0.5 : -0.5));
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

float MsgBase::Swing(float t) {
  constexpr float kPi = 3.1415927f;
  constexpr float kHalfPi = 1.5707964f;
  // This is 1.2·cos(2πt): t = 0 gives 1.2, clamped to 1 (the left rest), and t = 0.5 gives -1.2,
  // clamped to -1 (the right rest). The clamp holds the value still while |cos| > 1/1.2, so the
  // text dwells at each end.
  const float s = 1.2f * std::sin(2.0f * kPi * t + kHalfPi);
  return std::fmax(std::fmin(s, 1.0f), -1.0f);
}

float MsgBase::PositionNumber(const VXStr& code) {
  char digits[64];
  // strtof needs a terminated string, so the units after 'P' are copied into a local buffer, at
  // most 63 of them. For example, "P-05" gives n = 3, the text "-05" and the number -5. A bare "P"
  // gives n = 0 and the result 0. "P12x" stops at the x and gives 12.
  const std::int32_t n =
      std::min<std::int32_t>(code.length - 1, static_cast<std::int32_t>(sizeof digits) - 1);
  if (n <= 0) return 0.0f;
  std::memcpy(digits, code.data + 1, static_cast<std::size_t>(n));
  digits[n] = '\0';
  char* end = nullptr;
  const float number = std::strtof(digits, &end);
  return end == digits ? 0.0f : number;
}

void MsgBase::Create(VXFont* font, const VXUcs2& text, const VXPtr<TimerBase>& timer, const VXStr& horizontal,
                     const VXStr& vertical, DotmatrixMessageClip* clip) {
  Font = font;
  Txt = text;
  Timer = timer;
  Horizontal = AlignmentCode(horizontal);
  Vertical = AlignmentCode(vertical);
  StartTime = Clock();
  PosValid = false;
  // Update sets Width, Height and TextWidth, which Align needs. Align itself is left to the first
  // Display because PosValid is false.
  Update();
  if (clip != nullptr) {
    ClipOffset = static_cast<float>(clip->Offset);
    ClipWidth = static_cast<float>(clip->Width);
  }
  // ClipLast is derived even without a clip: the defaults give 0 + 128 = 128.
  ClipLast = ClipOffset + ClipWidth;
  const float period = Timer ? Timer->Length() : 0.0f;
  // The swing period is the timer's length capped at 5 s. A 3 s SimpleTimer gives 3, and an
  // EndlessTimer's 1e8 gives 5.
  Length = period > kMaxSwingPeriod ? kMaxSwingPeriod : period;
}

void MsgBase::SetText(const VXUcs2& text) {
  // Returning early on the same text keeps the current layout and position.
  if (VXValueEquals(Txt, text)) return;
  Txt = text;
  PosValid = false;
  Update();
}

bool MsgBase::PostLoad() {
  Update();
  return false;
}

void MsgBase::Update() {
  // Width is capped at 128, but TextWidth is not; Display compares TextWidth with the band to
  // decide whether the text swings.
  LaidOutText = DotMatrix::Text(Font, Txt);
  Height = static_cast<float>(LaidOutText->height());
  TextWidth = static_cast<float>(LaidOutText->width());
  Width = TextWidth < 128.0f ? TextWidth : 128.0f;
}

bool MsgBase::End() { return Timer ? Timer->After() : false; }

void MsgBase::Align(DotMatrix* layer) {
  const auto h = static_cast<float>(DisplayHeight(layer));
  PosX = 0.0f;
  PosY = 0.0f;
  // With a display 32 dots high and text 8 dots high, "Down" gives 24 and "Center" gives 12. "Up"
  // becomes "U", matches no case and stays at 0.
  if (IsCode(Vertical, 'd')) {
    PosY = h - Height;
  } else if (IsCode(Vertical, 'c')) {
    PosY = (h - Height) / 2;
  } else if (IsPosition(Vertical)) {
    PosY = PositionNumber(Vertical);
  }
  // With the band 0 to 128 and a width of 40, "L" gives 1, "R" gives 87 and "C" gives 44. "W" sets
  // the uncapped TextWidth flush against ClipLast. Any other code leaves 0 before the clamp below.
  if (IsCode(Horizontal, 'l')) {
    PosX = ClipOffset + 1;
  } else if (IsCode(Horizontal, 'r')) {
    PosX = ClipLast - 1 - Width;
  } else if (IsCode(Horizontal, 'w')) {
    PosX = ClipLast - TextWidth;
  } else if (IsCode(Horizontal, 'c')) {
    PosX = ClipOffset + (ClipWidth - TextWidth) / 2;
  } else if (IsPosition(Horizontal)) {
    PosX = PositionNumber(Horizontal);
  }
  if (ClipOffset > PosX) PosX = ClipOffset;  // never left of the band
  PosValid = true;
}

void MsgBase::Display(DotMatrix* layer) {
  // Alignment runs even when there is no device to draw on.
  if (!PosValid) Align(layer);
  DotMatrixDevice* device = layer != nullptr ? layer->GetDevice() : nullptr;
  if (device == nullptr || !LaidOutText) return;
  // When the text fits, it is drawn at its aligned spot, clipped to the band across the full
  // display height.
  if (TextWidth + PosX <= ClipLast) {
    device->drawText(*LaidOutText, Round(PosX), Round(PosY), Round(ClipOffset), 0, Round(ClipWidth),
                     DisplayHeight(layer));
    return;
  }
  // Wider than its band: a period of Length seconds from the left rest
  // (one dot in) to the right one and back, resting a while at each end.
  const float s = Swing((Clock() - StartTime) / Length);
  // s = 1 gives x = ClipOffset + 1. s = -1 gives ClipOffset + ClipWidth - TextWidth - 1, so the
  // right end sits one dot inside ClipLast. With a band of 0 and 128 and a 200-dot text, x runs
  // from 1 to -73. PosX is not used here.
  const float x = ClipOffset + (TextWidth - ClipWidth + 2) * (s - 1) / 2 + 1;
  // While the text swings, the clip is narrowed vertically to the text's own row, from PosY over
  // Height.
  device->drawText(*LaidOutText, Round(x), Round(PosY), Round(ClipOffset), Round(PosY), Round(ClipWidth),
                   Round(Height));
}

// --- Msg ---------------------------------------------------------------------

void Msg::DescribeType(VXTypeBuilder<Msg>& type) {
  type.Name("Msg").Unlisted();
  // Msg adds no ports of its own: it is MsgBase, pooled.
  Pooled(type);
}

// --- ScrolledMsg -------------------------------------------------------------

void ScrolledMsg::DescribeType(VXTypeBuilder<ScrolledMsg>& type) {
  type.Name("ScrolledMsg").Unlisted();
  Pooled(type);
  constexpr std::int32_t kClipFlags = VXPropertyDesc::kSaved | 1;
  type.Property<&ScrolledMsg::Clip_X>("Clip_X", VX_PROVIDER(VXObjectPVPIntNumber, nullptr), kClipFlags);
  type.Property<&ScrolledMsg::Clip_Y>("Clip_Y", VX_PROVIDER(VXObjectPVPIntNumber, nullptr), kClipFlags);
  type.Property<&ScrolledMsg::Clip_Width>("Clip_Width", VX_PROVIDER(VXObjectPVPIntNumber, nullptr),
                                          kClipFlags);
  type.Property<&ScrolledMsg::Clip_Height>("Clip_Height", VX_PROVIDER(VXObjectPVPIntNumber, nullptr),
                                           kClipFlags);
  type.Property<&ScrolledMsg::Speed>("Speed", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&ScrolledMsg::FullTime>("FullTime", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&ScrolledMsg::EngMsg>("EngMsg", VX_PROVIDER(VXUcs2PVP, static_cast<const char*>(nullptr)));
  type.Property<&ScrolledMsg::EndFlag>("End", VX_PROVIDER(VXBoolPVP, false));
}

void ScrolledMsg::Create(VXFont* font, const VXUcs2& text, float speed, const VXUcs2& templateText,
                         std::int32_t yOffset, IntNumber* clipX, IntNumber* clipY, IntNumber* clipWidth,
                         IntNumber* clipHeight) {
  Clip_X = clipX;
  Clip_Y = clipY;
  Clip_Width = clipWidth;
  Clip_Height = clipHeight;
  Font = font;
  Txt = text;
  Speed = speed;
  PosValid = false;
  EndFlag = false;
  EngMsg = templateText;
  YOffset = yOffset;
  // Update must come before FullTime, because the positive-speed case reads TemplateWidth, which
  // Update sets.
  Update();
  StartTime = Clock();
  if (Speed < 0) {
    // A negative speed gives the crossing time in seconds directly: -4 gives 4 s.
    FullTime = -Speed;
  } else if (Speed == 0) {
    FullTime = std::numeric_limits<float>::infinity();  // never comes into view
  } else {
    // A template 72 dots wide at speed 2 gives (72 + 128) / 2 / 60 ≈ 1.67 s.
    FullTime = (TemplateWidth + 128) / Speed / 60;
  }
}

void ScrolledMsg::Update() {
  MsgBase::Update();
  // The template is measured as stored, with its placeholder, so that the crossing time does not
  // depend on the parameter filled in.
  TemplateWidth = static_cast<float>(DotMatrix::Text(Font, EngMsg)->width());
}

void ScrolledMsg::Align(DotMatrix* layer) {
  PosX = static_cast<float>(DisplayWidth(layer));
  // With a display 32 high, text 8 high and YOffset 4, PosY is 16. PosX is set to the right edge,
  // but Display computes its own x.
  PosY = (static_cast<float>(DisplayHeight(layer)) - Height) / 2 + static_cast<float>(YOffset);
  PosValid = true;
}

// A StartTime below VXFloatPVP::kNoneBelow never ends, and an infinite FullTime never ends either.
bool ScrolledMsg::End() { return StartTime >= VXFloatPVP::kNoneBelow && Clock() - StartTime > FullTime; }

void ScrolledMsg::Display(DotMatrix* layer) {
  if (!PosValid) Align(layer);
  // Once ended, nothing is drawn.
  if (End()) return;
  DotMatrixDevice* device = layer != nullptr ? layer->GetDevice() : nullptr;
  if (device == nullptr || !LaidOutText) return;
  // A missing IntNumber falls back to the full display's extent.
  const auto number = [](IntNumber* n, std::int32_t none) { return n != nullptr ? n->GetState() : none; };
  const std::int32_t width = DisplayWidth(layer);
  float p = 1 - (Clock() - StartTime) / FullTime;
  p = std::fmax(std::fmin(p, 1.0f), 0.0f);
  // p = 1 gives x = width, just off the right edge, and p = 0 gives -TextWidth, just off the left.
  // With a width of 128, a 72-dot text and p = 0.5, x is 28. An infinite FullTime keeps p at 1, so
  // the text never comes into view.
  const float x = (TextWidth + static_cast<float>(width)) * p - TextWidth;
  device->drawText(*LaidOutText, Round(x), Round(PosY), number(Clip_X, 0), number(Clip_Y, 0),
                   number(Clip_Width, width), number(Clip_Height, DisplayHeight(layer)));
}
