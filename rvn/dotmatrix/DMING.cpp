/*
 * DMING is a display layer that paints nothing of its own. On each Display call it counts the
 * paint, derives the blink phase and raises "render" with itself, and the connected DMING_Text and
 * DMING_Animation objects then draw through it. mDisplay is set only while that raise runs, so
 * TextAt draws only inside a paint. Positions are texts: either integers, or single letters (C or
 * R across; U, T, D or B down) read from an upper-cased copy of at most kPositionChars characters.
 * DMING_Text texts go through the host's string tables and are upper-cased for AllCaps fonts. Each
 * object snapshots its properties at Initialize and restores them at Reset.
 */
#include "rvn/dotmatrix/DMING.h"

#include <cstdio>
#include <utility>

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixMovie.h"
#include "jy/core/Log.h"
#include "rvn/dotmatrix/DotmatrixAnimation.h"
#include "rvn/dotmatrix/RuntimeMessages.h"
#include "rvn/dotmatrix/VXFont.h"
#include "vornix/VXInterface.h"
#include "vornix/VXResource.h"

extern Jy::Log log_dotmatrix;

namespace {

// The position text upper-cased into buf (a to z only); its length, or -1
// for a text too long to be a position.
std::int32_t PositionCopy(const Jy::PureString& text, char (&buf)[DMING::kPositionChars + 1]) {
  // A 16-character text still fits, because buf holds one more character for the terminator.
  if (text.length > DMING::kPositionChars) return -1;
  for (std::int32_t i = 0; i < text.length; ++i) {
    const char c = text.data[i];
    buf[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  buf[text.length] = 0;
  return text.length;
}

// A number is used as it is. C centres the text in the box: for width 40 and boxWidth 100, x is
// 30. R aligns the text with the device's right edge, not the box's.
std::int32_t Column(const Jy::PureString& hpos, std::int32_t width, std::int32_t boxWidth,
                    std::int32_t rightLimit) {
  char buf[DMING::kPositionChars + 1];
  const std::int32_t n = PositionCopy(hpos, buf);
  // A text too long to be a position gives column 0, as any other unknown letter or longer word
  // does.
  if (n < 0) return 0;
  const Jy::PureString copy(buf, n);
  if (copy.isS32()) return copy.asS32();
  if (n != 1) return 0;
  std::int64_t x = 0;
  if (buf[0] == 'C') x = (std::int64_t{boxWidth} - width) / 2;
  if (buf[0] == 'R') x = std::int64_t{DotMatrixDevice::kWidth} - width;
  // A non-zero rightLimit raises a lettered column to at least that value: 30 with a limit of 50
  // gives 50. Numbers are never raised.
  if ((buf[0] == 'C' || buf[0] == 'R') && rightLimit != 0 && x < rightLimit) x = rightLimit;
  // Negative results, such as centring a text wider than its box, are clamped to column 0.
  return x < 0 ? 0 : static_cast<std::int32_t>(x);
}

std::int32_t Row(const Jy::PureString& vpos, std::int32_t height) {
  char buf[DMING::kPositionChars + 1];
  const std::int32_t n = PositionCopy(vpos, buf);
  if (n < 0) return DMING::kOffDisplay;
  const Jy::PureString copy(buf, n);
  if (copy.isS32()) return copy.asS32();
  // Numbers are tried before letters. U and T put the text on row 0, and D and B put its bottom on
  // the device's last row.
  if (n == 1 && (buf[0] == 'U' || buf[0] == 'T')) return 0;
  if (n == 1 && (buf[0] == 'D' || buf[0] == 'B')) return DotMatrixDevice::kHeight - height;
  return DMING::kOffDisplay;
}

// Sums that a script's absurd positions may push past the int range wrap.
std::int32_t Wrapped(std::int64_t value) { return static_cast<std::int32_t>(value); }

void SetDecimal(VXStr& text, std::int64_t n) {
  char digits[24];
  // 24 bytes hold any 64-bit value: the longest, the minimum with its sign, needs 20 digits and
  // signs plus the terminator.
  const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
  text.Set(digits, static_cast<std::uint32_t>(length));
}

float Clock(const VXTarget& object) {
  return object.GetEngine() != nullptr ? object.GetEngine()->GetGameClock() : 0.0f;
}

}  // namespace

// --- DMING -------------------------------------------------------------------

void DMING::DescribeType(VXTypeBuilder<DMING>& type) {
  type.Name("DMING");
  type.Property<&DMING::StartTime>("StartTime", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Slot<&DMING::OnsetOn>("setOn");
  type.Slot<&DMING::OnsetOff>("setOff");
  type.Slot<&DMING::OnsetStopProcess>("setStopProcess");
  sRender = type.Signal<DMING*>("render");
}

void DMING::OnsetOn() {
  On();
  // StartTime is reset on every setOn, so a swinging text begins its swing again.
  StartTime = Clock(*this);
}

void DMING::OnsetOff() {
  // Only a running interface is removed from its dot matrix, so repeated setOff calls do nothing.
  if (!Run) return;
  Run = false;
  if (GetDotMatrix() != nullptr) GetDotMatrix()->Remove(this);
}

void DMING::Initialize() {
  DMInterfaceBase::Initialize();
  mBlinkPhase = true;
  mPaintCount = 0;
  OnsetOff();
  const std::int64_t delta = priorityDelta;
  const std::uint64_t base = Owner != nullptr ? static_cast<std::uint64_t>(Owner->priority) : 0;
  // The sum is formed in unsigned 64 bits and cut to 32, so it wraps instead of overflowing: owner
  // priority 100 and delta -5 give 95.
  const auto priority = static_cast<std::int32_t>(base + static_cast<std::uint64_t>(delta));
  // When the debug version is 0 or lower, the priority is only stored here and is applied later in
  // DMInit.
  if (GetEngine()->GetDebugVersion() <= 0) {
    Priority = priority;
  } else {
    SetPriority(priority);
  }
  // The snapshot is taken after setOff and the priority, so Reset returns to the off state with
  // this priority.
  mSnapshot.Take(*this);
}

void DMING::Reset() {
  mSnapshot.Restore(*this);
  // PostLoad runs after the restore, so derived state is rebuilt from the restored properties.
  PostLoad();
}

void DMING::DMInit(DotMatrix*) {
  if (GetEngine()->GetDebugVersion() <= 0) SetPriority(Priority);
}

bool DMING::Display(DotMatrix* layer) {
  mDisplay = layer;
  ++mPaintCount;
  // Paints 1 to 9 give phase false and paints 10 to 19 give true, so the blink phase changes every
  // kBlinkPaints paints.
  mBlinkPhase = (mPaintCount / kBlinkPaints) % 2 == 1;
  Raise<DMING*>(sRender, this);
  mDisplay = nullptr;
  // The setStopProcess value is handed back to the caller of every paint.
  return stopProcess;
}

DotMatrixDevice* DMING::Device() const {
  return GetDotMatrix() != nullptr ? GetDotMatrix()->GetDevice() : nullptr;
}

std::int32_t DMING::TextAt(const Jy::PureString& hpos, const Jy::PureString& vpos, const VXUcs2& text,
                           VXFont* font, bool blink, std::int32_t A, std::int32_t B, std::int32_t R,
                           float F) {
  const VXDotMatrixTextRef prepared = DotMatrix::Text(font, text);
  const std::int32_t w = prepared->width();
  const std::int32_t x = Column(hpos, w, A, R);
  const std::int32_t y = Row(vpos, prepared->height());
  DotMatrixDevice* device = mDisplay != nullptr ? mDisplay->GetDevice() : nullptr;
  if (device != nullptr) {
    // A text narrower than its box is drawn once, clipped to the A x B box at x, y. A blinking
    // text is skipped while the phase is false.
    if (w < A) {
      if (!blink || mBlinkPhase) device->drawText(*prepared, x, y, x, y, A, B);
    } else {
      // Too wide: it swings in its box, from its beginning at setOn.
      const float s = MsgBase::Swing((Clock(*this) - StartTime) / F);
      // For s = 1 the text starts at x, so d is 0. For s = -1, d is w - A, which puts the text's
      // right end on the box's right edge, while the clip stays at x.
      const std::int32_t d = MsgBase::Round((s - 1.0f) / 2.0f * static_cast<float>(std::int64_t{A} - w));
      device->drawText(*prepared, Wrapped(std::int64_t{x} - d), y, x, y, A, B);
    }
  }
  // The next column is computed even when nothing is drawn, so callers can chain texts across a
  // row.
  return Wrapped(std::int64_t{x} + w + 1);
}

std::int32_t DMING::PositionNumber(const VXTarget& object, const Jy::PureString& text, bool& logged) {
  if (text.isS32()) return text.asS32();
  // One flag covers both axes and every call, so only the first bad position of the object is
  // logged.
  if (!logged) {
    JY_LOG(log_dotmatrix, Jy::logWarning, "%n: the position \"%n\" is no number; 0 is used", object.GetName(),
           text);
    logged = true;
  }
  return 0;
}

void DMING::DrawTextXYClip(const Jy::PureString& hpos, const Jy::PureString& vpos, const VXUcs2& text,
                           VXFont* font, std::int32_t clipX, std::int32_t clipY, std::int32_t clipWidth,
                           std::int32_t clipHeight) {
  const std::int32_t x = PositionNumber(*this, hpos, mLoggedPosition);
  const std::int32_t y = PositionNumber(*this, vpos, mLoggedPosition);
  DotMatrixDevice* device = Device();
  // This uses the layer's device, not mDisplay, so it does not depend on being inside a paint.
  if (device == nullptr) return;
  const VXDotMatrixTextRef prepared = DotMatrix::Text(font, text);
  device->drawText(*prepared, x, y, clipX, clipY, clipWidth, clipHeight);
}

bool DMING::DrawAnimXY(DotmatrixAnimation* anim, std::int32_t x, std::int32_t y) {
  DotMatrixMovie* movie = anim != nullptr ? anim->GetMovie() : nullptr;
  if (movie == nullptr) return false;
  const DotMatrixImage* image = movie->imageOnShow();
  DotMatrixDevice* device = Device();
  if (image != nullptr && device != nullptr) {
    // The image is clipped only to the whole device.
    device->drawImage(*image, x, y, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
  }
  // This answers false when there is no animation or movie. The answer reports whether the movie
  // plays, not whether anything was drawn.
  return movie->isPlaying();
}

VXUcs2 DMING::Localised(const VXTarget& object, const VXUcs2& key) {
  VXInterface* host = VXInterface::m_Instance;
  if (host == nullptr) return key;  // no string tables: the text as written
  const VXEngine* engine = object.GetEngine();
  // Both the engine's localisation flag and the host's setting must be on. The third argument is
  // true whenever either one is off.
  const bool localised = engine != nullptr && engine->GetLocalizationFlag() && host->IsLocalizationEnabled();
  return host->GetStringU16(object.GetName().view(), key.view(), !localised);
}

// --- DMING_Text --------------------------------------------------------------

void DMING_Text::DescribeType(VXTypeBuilder<DMING_Text>& type) {
  using T = DMING_Text;
  type.Name("DMING_Text");
  type.Property<&T::msg>("msg", VX_PROVIDER(VXUcs2PVP, ""));
  type.Property<&T::font>("font", VX_PROVIDER(VXObjectPVPFont, nullptr));
  type.Property<&T::scroll_time>("scroll_time", VX_PROVIDER(VXFloatPVP, 1.0f));
  type.Property<&T::x>("x", VX_PROVIDER(VXStringPVP, "0"));
  type.Property<&T::y>("y", VX_PROVIDER(VXStringPVP, "0"));
  type.Property<&T::clipWidth>("clipWidth", VX_PROVIDER(VXInt64PVP, kNoWidth));
  type.Property<&T::clipHeight>("clipHeight", VX_PROVIDER(VXInt64PVP, 32));
  type.Property<&T::blink>("blink", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&T::RightXLimit>("RightXLimit", VX_PROVIDER(VXInt64PVP, 0));
  type.Slot<&T::OnsetText>("setText");
  type.Slot<&T::OnsetX>("setX");
  type.Slot<&T::OnsetY>("setY");
  type.Slot<&T::OnsetBlink>("setBlink");
  type.Slot<&T::OnsetRightXLimit>("setRightXLimit");
  type.Slot<&T::OnsetScrollTime>("setScrollTime");
  type.Slot<&T::Onrender>("render");
}

void DMING_Text::Initialize() {
  // The script's clipWidth is remembered, so setX recomputes the box width only when the script
  // left it unset.
  mWidthMark = clipWidth;
  // Any negative clipWidth counts as unset, not only kNoWidth. The box then runs from x to the
  // right edge of the device.
  if (clipWidth < 0) {
    clipWidth =
        DotMatrixDevice::kWidth - std::int64_t{DMING::PositionNumber(*this, x.view(), mLoggedPosition)};
  }
  Localise();
  mSnapshot.Take(*this);
}

bool DMING_Text::PostLoad() {
  Localise();
  return false;
}

void DMING_Text::Localise() { OnsetText(DMING::Localised(*this, msg)); }

void DMING_Text::OnsetText(const VXUcs2& text) {
  // A missing font is logged once per text. The text is still stored and drawn.
  if (font == nullptr && !mLoggedFont) {
    JY_LOG(log_dotmatrix, Jy::logWarning, "%n: a text without a font is kept as given", GetName());
    mLoggedFont = true;
  }
  // An empty text, a missing font or a font without AllCaps keeps the text unchanged.
  if (font == nullptr || !font->AllCaps || text.length == 0) {
    msg = text;
    return;
  }
  // Built apart: the text may be msg itself.
  VXUcs2 upper;
  std::uint16_t* units = upper.GetBuffer(static_cast<std::uint32_t>(text.length));
  for (std::int32_t i = 0; i < text.length; ++i) {
    const std::uint16_t unit = text.data[i];
    // Only a to z change: no locale is ever set.
    units[i] = unit >= 'a' && unit <= 'z' ? static_cast<std::uint16_t>(unit - 'a' + 'A') : unit;
  }
  // upper is complete before msg is replaced, so msg can safely be the argument itself.
  msg = std::move(upper);
}

void DMING_Text::OnsetX(const std::int64_t& n) {
  SetDecimal(x, n);
  if (mWidthMark < 0) {
    // The width is computed in unsigned arithmetic so that extreme columns wrap instead of
    // overflowing.
    clipWidth =
        static_cast<std::int64_t>(std::uint64_t{DotMatrixDevice::kWidth} - static_cast<std::uint64_t>(n));
  }
}

void DMING_Text::OnsetY(const std::int64_t& n) { SetDecimal(y, n); }

void DMING_Text::Onrender(DMING* const& interface) {
  // An empty message draws nothing, so TextAt's answer is not needed here.
  if (msg.length == 0 || interface == nullptr) return;
  // The 64-bit box values and RightXLimit are cut to 32 bits for TextAt.
  interface->TextAt(x.view(), y.view(), msg, font, blink, static_cast<std::int32_t>(clipWidth),
                    static_cast<std::int32_t>(clipHeight), static_cast<std::int32_t>(RightXLimit),
                    scroll_time);
}

// --- DMING_Animation ---------------------------------------------------------

void DMING_Animation::DescribeType(VXTypeBuilder<DMING_Animation>& type) {
  using T = DMING_Animation;
  type.Name("DMING_Animation");
  type.Property<&T::anim>("anim", VX_PROVIDER(VXObjectPVPDotmatrixAnimation, nullptr));
  type.Property<&T::x>("x", VX_PROVIDER(VXStringPVP, "0"));
  type.Property<&T::y>("y", VX_PROVIDER(VXStringPVP, "0"));
  type.Slot<&T::OnsetX>("setX");
  type.Slot<&T::OnsetY>("setY");
  type.Slot<&T::Onplay>("play");
  type.Slot<&T::Onstop>("stop");
  type.Slot<&T::Onrender>("render");
}

void DMING_Animation::OnsetX(const std::int64_t& n) { SetDecimal(x, n); }
void DMING_Animation::OnsetY(const std::int64_t& n) { SetDecimal(y, n); }

void DMING_Animation::Onplay() {
  // play always restarts the animation from frame 0.
  if (anim != nullptr) anim->PlayFrom(0);
}

void DMING_Animation::Onstop() {
  if (anim != nullptr) anim->Stop();
}

void DMING_Animation::Onrender(DMING* const& interface) {
  if (interface == nullptr) return;
  // The position texts are parsed again on every render, so setX and setY take effect on the next
  // paint.
  interface->DrawAnimXY(anim, DMING::PositionNumber(*this, x.view(), mLoggedPosition),
                        DMING::PositionNumber(*this, y.view(), mLoggedPosition));
}
