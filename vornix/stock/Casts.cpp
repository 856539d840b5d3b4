/*
 * Implements the cast adapters declared in the header and the two number formatters they share.
 * FormatCastInteger and FormatCastFloat each hand a per-directive lambda to ScanFormat. ScanFormat
 * copies plain units into a CastText buffer capped at kMaxCastText, calls the lambda at each
 * directive, and resumes scanning at the index the lambda returns. The string casts look up their
 * format text on each cast, format it for the running engine's version, and raise the result. Each
 * DescribeType registers names, properties, slots and signals, and stores each signal index in a
 * static field that Raise later uses.
 */
#include "vornix/stock/Casts.h"

#include <algorithm>
#include <cmath>

#include "jy/core/FormatParameter.h"
#include "jy/core/String.h"
#include "vornix/VXEngine.h"
#include "vornix/VXInterface.h"
#include "vornix/VXUtil.h"
#include "vornix/stock/StockText.h"

namespace {

// The output of one format, cut at kMaxCastText units.
class CastText {
 public:
  void Add(std::uint16_t unit) {
    // Units past the cap are dropped silently, so a long format or number is cut short rather than
    // written past mUnits.
    if (mCount < kMaxCastText) mUnits[mCount++] = unit;
  }
  void Add(const Jy::PureString& text) {
    // Each byte becomes one UCS-2 unit; the cast through unsigned char keeps bytes above 0x7F from
    // sign-extending into huge units.
    for (std::int32_t i = 0; i < text.length; ++i) Add(static_cast<unsigned char>(text.data[i]));
  }
  VXUcs2 Text() const {
    VXUcs2 text;
    text.Set(mUnits, static_cast<std::uint32_t>(mCount));
    return text;
  }

 private:
  std::uint16_t mUnits[kMaxCastText];
  std::int32_t mCount = 0;
};

// Runs the scan shared by both formats: text is copied, "%%" gives "%", a
// trailing "%" is copied, and every other "%" starts a directive that
// `directive` formats from the index after the "%", answering where the scan
// goes on. Older tables format only their first directive.
template <class Directive>
VXUcs2 ScanFormat(const Jy::PureUcs2& format, std::int32_t engineVersion, Directive directive) {
  bool hasDirective = false;
  // A format with no "%" is returned as a plain copy, bypassing CastText, so such text is never
  // cut at kMaxCastText.
  for (std::int32_t i = 0; i < format.length && !hasDirective; ++i) hasDirective = format[i] == '%';
  if (!hasDirective) {
    VXUcs2 text;
    // With null data the text stays default-constructed instead of calling Set.
    if (format.data != nullptr) text.Set(format.data, static_cast<std::uint32_t>(format.length));
    return text;
  }
  CastText out;
  std::int32_t directives = 0;
  std::int32_t i = 0;
  while (i < format.length) {
    const std::uint16_t unit = format[i];
    // A "%" at the last index is copied as text, so the directive lambda never starts past the
    // end; "50%" stays "50%".
    if (unit != '%' || i + 1 == format.length) {
      out.Add(unit);
      ++i;
    } else if (format[i + 1] == '%') {
      out.Add('%');
      i += 2;
    } else if (directives >= 1 && engineVersion <= 7) {
      out.Add('%');
      ++i;
    } else {
      // Both lambdas return at least at + 1, so the loop always advances.
      i = directive(out, i + 1);
      ++directives;
    }
  }
  return out.Text();
}

}  // namespace

// Parsing of "%05x": mode '0' picks alignZero, width 5 is read, and 'x' is skipped as the
// conversion letter, so the value still prints in decimal.
VXUcs2 FormatCastInteger(const Jy::PureUcs2& format, std::int64_t value, std::int32_t engineVersion) {
  return ScanFormat(format, engineVersion, [&](CastText& out, std::int32_t at) {
    const std::uint16_t mode = format[at];
    std::int32_t alignment = Jy::alignRight;
    if (mode == '0') alignment = Jy::alignZero;
    if (mode == '-') alignment = Jy::alignLeft;
    // A flag unit is skipped; with no flag, width digits are read from the unit right after "%".
    std::int32_t i = alignment == Jy::alignRight ? at : at + 1;
    // A width of many digits fills the whole output at most.
    std::int32_t width = 0;
    for (; i < format.length && format[i] >= '0' && format[i] <= '9'; ++i) {
      // Clamping at every step keeps width from overflowing: once it is 1024, the next step gives
      // at most 10249, which clamps back to 1024.
      width = std::min(width * 10 + (format[i] - '0'), kMaxCastText);
    }
    // For a format ending in "%5" there is no letter left, and i stays at format.length.
    if (i < format.length) ++i;  // the conversion letter, whatever it is
    Jy::String number;
    // The value is formatted once per directive, so "%d %d" on a newer engine prints it twice.
    number.format("%n", Jy::fs64(value, width, alignment, 10));
    out.Add(number);
    return i;
  });
}

// The conversion runs from after "%" through the first 'e', 'f' or 'g'; if no such letter follows,
// the rest of the format is consumed.
VXUcs2 FormatCastFloat(const Jy::PureUcs2& format, float value, std::int32_t engineVersion) {
  return ScanFormat(format, engineVersion, [&](CastText& out, std::int32_t at) {
    std::int32_t end = at;
    bool letter = false;
    // end stops one past the letter, or at format.length if there is none, so "%.2 kg" takes " kg"
    // into the conversion too.
    while (end < format.length && !letter) {
      const std::uint16_t unit = format[end++];
      letter = unit == 'e' || unit == 'f' || unit == 'g';
    }
    // Only a well-formed float conversion is printed as given (else "%f"):
    // one unit past the longest such text, or any unit beyond ASCII, is
    // enough to refuse it.
    char conversion[Jy::ffloat::kMaxConversion + 1];
    // Counting starts after the "%", so "%0.2f" yields the conversion "0.2f" with length 4. The
    // cap keeps the copy inside the array.
    const std::int32_t length = std::min(end - at, Jy::ffloat::kMaxConversion + 1);
    for (std::int32_t k = 0; k < length; ++k) {
      const std::uint16_t unit = format[at + k];
      conversion[k] = unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    Jy::String number;
    // conversion has no terminating zero; its length travels in the PureString.
    number.format("%n", Jy::ffloat(value, Jy::PureString(conversion, length)));
    out.Add(number);
    return end;
  });
}

// The range is checked in float before casting, because converting an out-of-range float to int32
// is undefined. 2147483647.0f rounds to 2^31, so every float at or above 2^31 maps to INT32_MAX.
std::int64_t TruncateToInt32(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

void VOID2BOOL::DescribeType(VXTypeBuilder<VOID2BOOL>& type) {
  type.Name("VOID2BOOL");
  type.Slot<&VOID2BOOL::OnTrue>("true");
  type.Slot<&VOID2BOOL::OnFalse>("false");
  // sOut stays -1 until this runs; OnTrue and OnFalse raise through it.
  sOut = type.Signal<bool>("out");
}

void BOOL2VOID::DescribeType(VXTypeBuilder<BOOL2VOID>& type) {
  type.Name("BOOL2VOID");
  type.Slot<&BOOL2VOID::Onboolean>("boolean");
  sTrue = type.Signal<VXVoid>("true");
  sFalse = type.Signal<VXVoid>("false");
}

void FLOAT2INT::DescribeType(VXTypeBuilder<FLOAT2INT>& type) {
  type.Name("FLOAT2INT");
  type.Slot<&FLOAT2INT::Oninput>("input");
  sTrunc = type.Signal<std::int64_t>("trunc");
  sRound = type.Signal<std::int64_t>("round");
}

void FLOAT2INT::Oninput(const float& value) {
  Raise(sTrunc, TruncateToInt32(value));
  // For 2.5 this gives 3.0, which truncates to 3. For -2.7 it gives -2.2, which truncates to -2.
  Raise(sRound, TruncateToInt32(value + 0.5f));
}

void Cast_VOID_BOOL::DescribeType(VXTypeBuilder<Cast_VOID_BOOL>& type) {
  Describe(type, "Cast_VOID_BOOL", VX_PROVIDER(VXBoolPVP, false), 0);
}

void Cast_VOID_INT::DescribeType(VXTypeBuilder<Cast_VOID_INT>& type) {
  Describe(type, "Cast_VOID_INT", VX_PROVIDER(VXInt64PVP, kUnset), 0);
}

void Cast_VOID_INT::Initialize() {
  // kUnset marks data the table never set. On newer engines it remains the value that "cast"
  // raises.
  if (data == kUnset && GetEngine()->GetEngineVersion() <= 6) data = 0;
}

void Cast_VOID_FLOAT::DescribeType(VXTypeBuilder<Cast_VOID_FLOAT>& type) {
  Describe(type, "Cast_VOID_FLOAT", VX_PROVIDER(VXFloatPVP, kUnset), 0);
}

void Cast_VOID_FLOAT::Initialize() {
  if (data == kUnset && GetEngine()->GetEngineVersion() <= 6) data = 0.0f;
}

void Cast_VOID_STRING::DescribeType(VXTypeBuilder<Cast_VOID_STRING>& type) {
  type.Name("Cast_VOID_STRING");
  type.Property<&Cast_VOID_STRING::data>("data", VX_PROVIDER(VXUcs2PVP, static_cast<const char*>(nullptr)),
                                         2);
  type.Slot<&Cast_VOID_STRING::Oncast>("cast");
  sSignal = type.Signal<VXUcs2>("signal");
}

// DescribeType binds this method, not the base Oncast, to "cast", so the raw key is never raised.
void Cast_VOID_STRING::Oncast() {
  const VXUcs2 text = VXLocalisedText(*this, data);
  Raise(sSignal, text);
}

void Cast_VOID_STRING::Initialize() { VXRegisterShownText(*this, data); }

void Cast_FLOAT_INT::DescribeType(VXTypeBuilder<Cast_FLOAT_INT>& type) {
  type.Name("Cast_FLOAT_INT");
  type.Slot<&Cast_FLOAT_INT::Oncast>("cast");
  sSignal = type.Signal<std::int64_t>("signal");
}

void Cast_FLOAT_INT::Oncast(const float& value) { Raise(sSignal, Round(value)); }

void Cast_INT_FLOAT::DescribeType(VXTypeBuilder<Cast_INT_FLOAT>& type) {
  type.Name("Cast_INT_FLOAT");
  type.Slot<&Cast_INT_FLOAT::Oncast>("cast");
  sSignal = type.Signal<float>("signal");
}

void Cast_INT_STRING::DescribeType(VXTypeBuilder<Cast_INT_STRING>& type) {
  type.Name("Cast_INT_STRING");
  // The default "%3d" has no flag, so it is right-aligned with width 3.
  type.Property<&Cast_INT_STRING::formating>("formating", VX_PROVIDER(VXUcs2PVP, "%3d"), 2);
  type.Slot<&Cast_INT_STRING::Oncast>("cast");
  sSignal = type.Signal<VXUcs2>("signal");
}

void Cast_INT_STRING::Oncast(const std::int64_t& value) {
  const VXUcs2 format = VXLocalisedText(*this, formating);
  // The version is read on every cast, so the first-directive-only rule follows the running
  // engine.
  const VXUcs2 text = FormatCastInteger(format.view(), value, GetEngine()->GetEngineVersion());
  Raise(sSignal, text);
}

void Cast_INT_STRING::Initialize() { VXRegisterShownText(*this, formating); }

VXStr FloatFormatList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"%0.2f", "%0.1f", "%0.0f"};
  // An index past kCount answers an empty label instead of reading outside kLabels.
  return VXStr::Ref(index < kCount ? kLabels[index] : "");
}

VXUcs2 FloatFormatList::GetValue(std::uint32_t index) {
  static const std::uint16_t kValues[kCount][5] = {
      {'%', '0', '.', '2', 'f'}, {'%', '0', '.', '1', 'f'}, {'%', '0', '.', '0', 'f'}};
  // The values are in the same order as kLabels, so the label and value at one index match. An
  // out-of-range index answers Invalid(), a default VXUcs2.
  return index < kCount ? VXUcs2::Ref(kValues[index], 5) : Invalid();
}

void Cast_FLOAT_STRING::DescribeType(VXTypeBuilder<Cast_FLOAT_STRING>& type) {
  type.Name("Cast_FLOAT_STRING");
  type.Property<&Cast_FLOAT_STRING::formating>(
      "formating", VX_PROVIDER(VXFloatFormatPVP, FloatFormatList::GetValue(0)), 2);
  type.Slot<&Cast_FLOAT_STRING::Oncast>("cast");
  sSignal = type.Signal<VXUcs2>("signal");
}

void Cast_FLOAT_STRING::Oncast(const float& value) {
  const VXUcs2 format = VXLocalisedText(*this, formating);
  const VXUcs2 text = FormatCastFloat(format.view(), value, GetEngine()->GetEngineVersion());
  Raise(sSignal, text);
}

void Cast_FLOAT_STRING::Initialize() { VXRegisterShownText(*this, formating); }

void Point2String::DescribeType(VXTypeBuilder<Point2String>& type) {
  // The script type name is "Point2Str", not the class name.
  type.Name("Point2Str");
  type.Property<&Point2String::convertMillion>("convertMillion", VX_PROVIDER(VXBoolPVP, true), 2);
  type.Property<&Point2String::upperCase>("upperCase", VX_PROVIDER(VXBoolPVP, false), 2);
  type.Slot<&Point2String::Onpoint>("point");
  sStr = type.Signal<VXUcs2>("str");
}

void Point2String::Onpoint(const std::int64_t& value) {
  // The cast reinterprets a negative score as a large unsigned one; -1 becomes 2^64 - 1.
  VXUcs2 text = Point2Str(GetEngine(), static_cast<std::uint64_t>(value), convertMillion);
  // Text that is not owned is raised unchanged, even when upperCase is set.
  if (upperCase && text.IsOwned()) {
    // Point2Str answers an owned text: changed in place.
    auto* units = const_cast<std::uint16_t*>(text.data);
    for (std::int32_t i = 0; i < text.length; ++i) {
      // Only ASCII a to z are shifted, by 32; every other unit passes through.
      if (units[i] >= 'a' && units[i] <= 'z') units[i] = static_cast<std::uint16_t>(units[i] - ('a' - 'A'));
    }
  }
  Raise(sStr, text);
}
