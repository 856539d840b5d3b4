#pragma once

#include <cstdint>

#include "vornix/VXArrayPVP.h"
#include "vornix/VXPropertyValueProvider.h"
#include "vornix/VXUcs2.h"

class DataBufferIOHandler;

// A table setting or bookkeeping counter: an integer, a float or a text,
// converted on demand. Every value carries all four fields; only the one of
// its kind counts.
struct BookingValue {
  static constexpr std::int32_t kInt = 0;
  static constexpr std::int32_t kFloat = 1;
  static constexpr std::int32_t kText = 2;

  std::int32_t kind = kInt;
  std::int64_t integer = 0;
  float real = 0.0f;
  VXUcs2 text;

  BookingValue() = default;
  explicit BookingValue(const VXUcs2& value) : kind(kText), text(value) {}
  static BookingValue Int(std::int64_t value);
  static BookingValue Float(float value);

  // A float rounds half up (2.5 -> 3, -2.5 -> -2) and saturates at the
  // integer range; a text reads as a 32-bit decimal, "0x" hexadecimal or
  // leading-0 octal number, and as 0 unless it is wholly one.
  std::int64_t AsInt() const;
  // A text reads as a decimal floating-point number, 0 unless wholly one.
  float AsFloat() const;
  // Numbers in the engine's "%n" form.
  VXUcs2 AsStr() const;

  // Two texts by their units, two numbers as floats, a text and a number as
  // texts.
  static bool Equal(const BookingValue& a, const BookingValue& b);
  static bool Less(const BookingValue& a, const BookingValue& b);
  // Texts join; numbers add, as floats when either is one, else as 64-bit
  // integers (wrapping).
  BookingValue operator+(const BookingValue& b) const;
  bool operator==(const BookingValue& b) const { return Equal(*this, b); }

  // The kind byte, then an 8-byte integer, a 4-byte float or a counted UTF-16
  // text. Bytes missing at the end read as zero.
  void Save(DataBufferIOHandler& handler) const;
  // False, with the value unchanged, for a kind byte other than 0, 1 or 2.
  bool Load(DataBufferIOHandler& handler);
};

template <>
struct Jy::IsRelocatable<BookingValue> : std::true_type {};

// Properties holding booking values: skeleton text stays text (converted
// when read as a number); the binary skeleton has no form for them.
class VXBookingValuePVP : public VXPropertyValueProvider<BookingValue> {
 public:
  VXBookingValuePVP();
  VXStr GetDefinition(std::int32_t) override;
  VXStr GetSignature() override;
  VXStr ToStringValue(VXEngine* engine, const BookingValue& value) override;
  BookingValue ParseValue(VXEngine* engine, const Jy::PureString& text) override;
  void SaveTyped(DataBufferIOHandler& handler, const BookingValue& value, std::uint32_t) override;
  // A bad kind fails the state's load and keeps the value.
  void LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, BookingValue& value, std::uint32_t) override;
  // 1 when a < b, -1 when b < a.
  std::int32_t CompareValues(const BookingValue& a, const BookingValue& b) override;
};

class VXBookingValueArrayPVP : public VXArrayPVP<BookingValue, VXBookingValuePVP> {};
