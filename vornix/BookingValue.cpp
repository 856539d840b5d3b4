/*
 * Implements a tagged value that is an integer, a float or a UTF-16 text, with conversions between
 * the kinds, equality, ordering, addition and a byte form. It also implements the property
 * provider that prints, parses, saves and loads such values for the engine. Text becomes a number
 * through an ASCII copy and std::from_chars, so anything that is not wholly a number reads as
 * zero. Equality, ordering and addition first check whether either side is text; if so, both sides
 * are compared or joined as texts. Load builds into a local value and assigns it only for a known
 * kind, which LoadTyped and the storage groups rely on to keep values on failure.
 */
#include "vornix/BookingValue.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "jy/base/Fatal.h"
#include "jy/core/String.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXBlockAllocator.h"
#include "vornix/VXSkeleton.h"

namespace {

// Only the loaders make values from outside data and they check the kind:
// another kind here is the program's own fault.
[[noreturn]] void BadKind() { JY_FATAL("BookingValue: unknown kind"); }

// The text as ASCII into buffer; false when it is longer or holds other
// characters (then it is no number).
bool Ascii(const VXUcs2& text, char* buffer, std::int32_t capacity, std::int32_t& n) {
  // The length must stay below capacity, so the 64-unit buffer of TextAsInt takes at most 63
  // units; an empty text is no number.
  if (text.length <= 0 || text.length >= capacity) return false;
  for (std::int32_t i = 0; i < text.length; ++i) {
    // A zero unit or one above 0x7F rejects the whole text.
    if (text.data[i] == 0 || text.data[i] > 0x7F) return false;
    buffer[i] = static_cast<char>(text.data[i]);
  }
  n = text.length;
  return true;
}

std::int64_t TextAsInt(const VXUcs2& text) {
  char buffer[64];
  std::int32_t n = 0;
  if (!Ascii(text, buffer, sizeof buffer, n)) return 0;
  const char* p = buffer;
  const char* end = buffer + n;
  bool negative = false;
  // The sign is taken here and the magnitude is parsed without it; "-0x10" gives negative, base
  // 16, digits "10" and the result -16.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int base = 10;
  // A "0x" prefix needs a digit after it; a lone "0" keeps base 10, and "010" reads as octal 8.
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  } else if (end - p > 1 && p[0] == '0') {
    base = 8;
    ++p;
  }
  // from_chars would accept a '-' for a signed type, so a second sign such as "--3" is refused
  // here, as is a bare sign such as "+".
  if (p == end || *p == '+' || *p == '-') return 0;
  std::int64_t magnitude = 0;
  const auto [stop, error] = std::from_chars(p, end, magnitude, base);
  // Trailing characters, as in "12abc", or a magnitude beyond the 64-bit range give 0.
  if (error != std::errc() || stop != end) return 0;
  const std::int64_t value = negative ? -magnitude : magnitude;
  // Only the 32-bit range is kept: "4294967296" parses but yields 0.
  return value < INT32_MIN || value > INT32_MAX ? 0 : value;
}

float TextAsFloat(const VXUcs2& text) {
  char buffer[128];
  std::int32_t n = 0;
  if (!Ascii(text, buffer, sizeof buffer, n)) return 0.0f;
  const char* p = buffer;
  // from_chars takes no leading '+', so it is skipped; "+-1" keeps the '+' and fails, giving 0.
  if (*p == '+' && n > 1 && buffer[1] != '-') ++p;
  float value = 0.0f;
  const auto [stop, error] = std::from_chars(p, buffer + n, value);
  if (error != std::errc() || stop != buffer + n) return 0.0f;
  return value;
}

VXUcs2 Join(const VXUcs2& a, const VXUcs2& b) {
  VXUcs2 out;
  // The lengths are summed as unsigned values before the buffer is requested.
  const auto n = static_cast<std::uint32_t>(a.length) + static_cast<std::uint32_t>(b.length);
  // Two empty texts give the default empty text without asking for a buffer.
  if (n == 0) return out;
  std::uint16_t* units = out.GetBuffer(n);
  for (std::int32_t i = 0; i < a.length; ++i) units[i] = a.data[i];
  for (std::int32_t i = 0; i < b.length; ++i) units[a.length + i] = b.data[i];
  return out;
}

// Unit by unit; at the first difference the smaller unit is less, else the
// shorter text.
bool TextLess(const VXUcs2& a, const VXUcs2& b) {
  const std::int32_t n = a.length < b.length ? a.length : b.length;
  for (std::int32_t i = 0; i < n; ++i) {
    if (a.data[i] != b.data[i]) return a.data[i] < b.data[i];
  }
  return a.length < b.length;
}

}  // namespace

BookingValue BookingValue::Int(std::int64_t value) {
  BookingValue out;
  // kind keeps its default, kInt.
  out.integer = value;
  return out;
}

BookingValue BookingValue::Float(float value) {
  BookingValue out;
  out.kind = kFloat;
  out.real = value;
  return out;
}

std::int64_t BookingValue::AsInt() const {
  switch (kind) {
    case kInt:
      return integer;
    case kFloat: {
      // Adds 0.5 and then truncates toward zero: 2.5 becomes 3.0 and then 3, and -2.7 becomes -2.2
      // and then -2.
      const float rounded = real + 0.5f;
      // NaN is answered with 0 before the comparisons and the cast.
      if (std::isnan(rounded)) return 0;
      // The float nearest 2^63 is 2^63 itself: anything at or beyond it saturates.
      if (rounded >= 9.2233720e18f) return INT64_MAX;
      if (rounded <= -9.2233720e18f) return INT64_MIN;
      return static_cast<std::int64_t>(rounded);
    }
    case kText:
      return TextAsInt(text);
    default:
      BadKind();
  }
}

float BookingValue::AsFloat() const {
  switch (kind) {
    case kInt:
      return static_cast<float>(integer);
    case kFloat:
      return real;
    case kText:
      return TextAsFloat(text);
    default:
      BadKind();
  }
}

VXUcs2 BookingValue::AsStr() const {
  Jy::String number;
  switch (kind) {
    case kInt:
      number.format("%n", integer);
      break;
    case kFloat:
      number.format("%n", real);
      break;
    case kText:
      // A text is returned as it is, with no formatting.
      return text;
    default:
      BadKind();
  }
  VXUcs2 out;
  out.Set(number.data, static_cast<std::uint32_t>(number.length));
  return out;
}

bool BookingValue::Equal(const BookingValue& a, const BookingValue& b) {
  const bool aText = a.kind == kText;
  const bool bText = b.kind == kText;
  if (aText && bText) return VXValueEquals(a.text, b.text);
  // Both sides become floats, so an integer equals a float of the same value, and 16777217 equals
  // 16777216 because neither survives the conversion apart.
  if (!aText && !bText) return a.AsFloat() == b.AsFloat();
  // A text against a number compares the number's "%n" form with the text, unit by unit.
  return VXValueEquals(a.AsStr(), b.AsStr());
}

bool BookingValue::Less(const BookingValue& a, const BookingValue& b) {
  // Mixed kinds are ordered by their texts, not by their numeric values.
  if (a.kind != kText && b.kind != kText) return a.AsFloat() < b.AsFloat();
  return TextLess(a.AsStr(), b.AsStr());
}

BookingValue BookingValue::operator+(const BookingValue& b) const {
  const bool aText = kind == kText;
  const bool bText = b.kind == kText;
  // When either side is text, the sum joins both sides' texts.
  if (aText || bText) return BookingValue(Join(AsStr(), b.AsStr()));
  if (kind == kFloat || b.kind == kFloat) return Float(AsFloat() + b.AsFloat());
  // Adding as unsigned makes an overflow wrap: INT64_MAX + 1 gives INT64_MIN.
  return Int(
      static_cast<std::int64_t>(static_cast<std::uint64_t>(integer) + static_cast<std::uint64_t>(b.integer)));
}

void BookingValue::Save(DataBufferIOHandler& handler) const {
  // The kind goes first so that Load can choose the payload.
  handler.WriteByte(static_cast<std::uint8_t>(kind));
  switch (kind) {
    case kInt:
      handler.se_write<std::int64_t>(integer);
      break;
    case kFloat:
      handler.WriteFloat(real);
      break;
    case kText:
      handler.Write_ucs2(text.view());
      break;
    default:
      BadKind();
  }
}

bool BookingValue::Load(DataBufferIOHandler& handler) {
  // A byte missing at the end reads as 0, which is the integer kind.
  const std::uint8_t stored = handler.ReadByte();
  BookingValue value;
  switch (stored) {
    case kInt:
      value.integer = handler.se_read<std::int64_t>();
      break;
    case kFloat:
      value.kind = kFloat;
      value.real = handler.ReadFloat();
      break;
    case kText: {
      value.kind = kText;
      const Jy::Ucs2 units = handler.Read_ucs2();
      value.text.Set(units.data, static_cast<std::uint32_t>(units.length));
      break;
    }
    default:
      return false;
  }
  *this = value;
  return true;
}

VXBookingValuePVP::VXBookingValuePVP() {
  // Unset properties read as the float 0; -FLT_MAX is the invalid marker, which prints as "None".
  m_DefaultValue = BookingValue::Float(0.0f);
  m_InvalidValue = BookingValue::Float(-FLT_MAX);
  m_ParseBuffer = m_DefaultValue;
}

VXStr VXBookingValuePVP::GetDefinition(std::int32_t) { return VXStr::Ref("BookingValue"); }
VXStr VXBookingValuePVP::GetSignature() { return VXStr::Ref("BookingValue"); }

VXStr VXBookingValuePVP::ToStringValue(VXEngine* engine, const BookingValue& value) {
  // Equal compares numbers as floats, so any float value equal to -FLT_MAX also prints as "None".
  if (BookingValue::Equal(value, m_InvalidValue)) return VXStr::Ref("None");
  VXStr utf8;
  utf8.Set(value.AsStr().view());
  // A text with blanks, delimiters or quotes (or an empty one, or "None")
  // goes in quotes, so that an array of them reads back the same texts.
  if (value.kind == BookingValue::kText && VXNeedsQuotes(utf8.view())) {
    const Jy::String quoted = VXQuotedText(utf8.view());
    return VXStorageOf(engine).Allocate(quoted.data, static_cast<std::uint32_t>(quoted.length));
  }
  return VXStorageOf(engine).Allocate(utf8.data, static_cast<std::uint32_t>(utf8.length));
}

BookingValue VXBookingValuePVP::ParseValue(VXEngine*, const Jy::PureString& text) {
  // A null text means no value and gives the invalid marker; an empty but non-null text gives an
  // empty text value.
  if (text.data == nullptr) return m_InvalidValue;
  BookingValue value(VXUcs2{});
  // Every parsed value is text, even "12"; it acts as a number only when read through AsInt or
  // AsFloat.
  value.text.Set(text.data, static_cast<std::uint32_t>(text.length));
  return value;
}

void VXBookingValuePVP::SaveTyped(DataBufferIOHandler& handler, const BookingValue& value, std::uint32_t) {
  value.Save(handler);
}

void VXBookingValuePVP::LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, BookingValue& value,
                                  std::uint32_t) {
  if (value.Load(handler)) return;
  // Marking the handler short makes the loader's end-of-load check fail the state, and the error
  // text says why.
  handler.MarkShort();
  SetErrorText(engine, "booking value of unknown kind");
}

std::int32_t VXBookingValuePVP::CompareValues(const BookingValue& a, const BookingValue& b) {
  // Two Less calls are made; the result is 0 when neither is less, which for a text and a number
  // means their texts match.
  if (BookingValue::Less(a, b)) return 1;
  if (BookingValue::Less(b, a)) return -1;
  return 0;
}
