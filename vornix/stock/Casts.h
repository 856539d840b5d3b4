#pragma once

#include <cstdint>

#include "vornix/VXEnumPVP.h"
#include "vornix/VXTargetClass.h"

// Adapters of the table script: each converts the value of one slot to the
// type of its one signal. Texts shown ("data", "formating") are string-table
// keys, looked up on every use.

// Display formats of numbers: a C-like format text with one hand-written
// scanner, so that the texts of older tables print as they always did. Up
// to engine version 7 only the first directive of a text is formatted. The
// output holds at most kMaxCastText code units; more is cut there.
inline constexpr std::int32_t kMaxCastText = 1024;
// Integer directives: "%", an optional "0" (zero fill) or "-" (left
// aligned), width digits, then one character whatever it is.
VXUcs2 FormatCastInteger(const Jy::PureUcs2& format, std::int64_t value, std::int32_t engineVersion);
// Float directives: "%" and everything up to the first "e", "f" or "g",
// printed as the C library prints that conversion of the value.
VXUcs2 FormatCastFloat(const Jy::PureUcs2& format, float value, std::int32_t engineVersion);

// Float to a 32-bit integer toward zero, saturating (NaN gives 0).
std::int64_t TruncateToInt32(float value);

class VOID2BOOL : public VXTargetClass<VOID2BOOL, VXTarget> {
 public:
  static inline std::int32_t sOut = -1;
  static void DescribeType(VXTypeBuilder<VOID2BOOL>& type);
  void OnTrue() { Raise(sOut, true); }
  void OnFalse() { Raise(sOut, false); }
};

class BOOL2VOID : public VXTargetClass<BOOL2VOID, VXTarget> {
 public:
  static inline std::int32_t sTrue = -1;
  static inline std::int32_t sFalse = -1;
  static void DescribeType(VXTypeBuilder<BOOL2VOID>& type);
  void Onboolean(const bool& value) { Raise(value ? sTrue : sFalse); }
};

// "trunc" then "round" (x + 0.5 truncated), both as 32-bit integers.
class FLOAT2INT : public VXTargetClass<FLOAT2INT, VXTarget> {
 public:
  static inline std::int32_t sTrunc = -1;
  static inline std::int32_t sRound = -1;
  static void DescribeType(VXTypeBuilder<FLOAT2INT>& type);
  void Oninput(const float& value);
};

// "cast" without a value hands on "data".
template <class C, class T>
class VXCastFromVoid : public VXTargetClass<C, VXTarget> {
 public:
  T data{};
  static inline std::int32_t sSignal = -1;
  void Oncast() { this->Raise(sSignal, data); }

 protected:
  static void Describe(VXTypeBuilder<C>& type, const char* typeName, VXPropertyValueProviderBase* provider,
                       std::int32_t flags) {
    type.Name(typeName);
    type.template Property<&C::data>("data", provider, flags);
    type.template Slot<&C::Oncast>("cast");
    sSignal = type.template Signal<T>("signal");
  }
};

class Cast_VOID_BOOL : public VXCastFromVoid<Cast_VOID_BOOL, bool> {
 public:
  static void DescribeType(VXTypeBuilder<Cast_VOID_BOOL>& type);
};
// Tables up to engine version 6 that never set "data" cast 0.
class Cast_VOID_INT : public VXCastFromVoid<Cast_VOID_INT, std::int64_t> {
 public:
  static constexpr std::int64_t kUnset = INT64_MIN;
  static void DescribeType(VXTypeBuilder<Cast_VOID_INT>& type);
  void Initialize() override;
};
class Cast_VOID_FLOAT : public VXCastFromVoid<Cast_VOID_FLOAT, float> {
 public:
  static constexpr float kUnset = -3.4028235e38f;
  static void DescribeType(VXTypeBuilder<Cast_VOID_FLOAT>& type);
  void Initialize() override;
};
// Casts the localised text of "data".
class Cast_VOID_STRING : public VXCastFromVoid<Cast_VOID_STRING, VXUcs2> {
 public:
  static void DescribeType(VXTypeBuilder<Cast_VOID_STRING>& type);
  void Oncast();
  void Initialize() override;
};

// Any input fires "signal" without a value.
template <class C, class T>
class VXCastToVoid : public VXTargetClass<C, VXTarget> {
 public:
  static inline std::int32_t sSignal = -1;
  void Oncast(const T&) { this->Raise(sSignal); }

 protected:
  static void Describe(VXTypeBuilder<C>& type, const char* typeName) {
    type.Name(typeName);
    type.template Slot<&C::Oncast>("cast");
    sSignal = type.template Signal<VXVoid>("signal");
  }
};

class Cast_BOOL_VOID : public VXCastToVoid<Cast_BOOL_VOID, bool> {
 public:
  static void DescribeType(VXTypeBuilder<Cast_BOOL_VOID>& type) { Describe(type, "Cast_BOOL_VOID"); }
};
class Cast_INT_VOID : public VXCastToVoid<Cast_INT_VOID, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<Cast_INT_VOID>& type) { Describe(type, "Cast_INT_VOID"); }
};
class Cast_FLOAT_VOID : public VXCastToVoid<Cast_FLOAT_VOID, float> {
 public:
  static void DescribeType(VXTypeBuilder<Cast_FLOAT_VOID>& type) { Describe(type, "Cast_FLOAT_VOID"); }
};
class Cast_STRING_VOID : public VXCastToVoid<Cast_STRING_VOID, VXUcs2> {
 public:
  static void DescribeType(VXTypeBuilder<Cast_STRING_VOID>& type) { Describe(type, "Cast_STRING_VOID"); }
};

// Rounds half away from zero, saturating at the 64-bit range.
class Cast_FLOAT_INT : public VXTargetClass<Cast_FLOAT_INT, VXTarget> {
 public:
  static inline std::int32_t sSignal = -1;
  static void DescribeType(VXTypeBuilder<Cast_FLOAT_INT>& type);
  void Oncast(const float& value);
};

class Cast_INT_FLOAT : public VXTargetClass<Cast_INT_FLOAT, VXTarget> {
 public:
  static inline std::int32_t sSignal = -1;
  static void DescribeType(VXTypeBuilder<Cast_INT_FLOAT>& type);
  void Oncast(const std::int64_t& value) { Raise(sSignal, static_cast<float>(value)); }
};

class Cast_INT_STRING : public VXTargetClass<Cast_INT_STRING, VXTarget> {
 public:
  VXUcs2 formating;
  static inline std::int32_t sSignal = -1;
  static void DescribeType(VXTypeBuilder<Cast_INT_STRING>& type);
  void Oncast(const std::int64_t& value);
  void Initialize() override;
};

// The formats "formating" of Cast_FLOAT_STRING offers.
struct FloatFormatList {
  static constexpr std::uint32_t kCount = 3;
  static constexpr const char* kSignature = "ucs2";
  static VXStr GetLabel(std::uint32_t index);
  static VXUcs2 GetValue(std::uint32_t index);
  static VXUcs2 Invalid() { return VXUcs2(); }
};
using VXFloatFormatPVP = VXEnumPVP<FloatFormatList, VXUcs2>;

class Cast_FLOAT_STRING : public VXTargetClass<Cast_FLOAT_STRING, VXTarget> {
 public:
  VXUcs2 formating;
  static inline std::int32_t sSignal = -1;
  static void DescribeType(VXTypeBuilder<Cast_FLOAT_STRING>& type);
  void Oncast(const float& value);
  void Initialize() override;
};

// A score as grouped digits, whole millions optionally as a count and the
// localised word (script type "Point2Str").
class Point2String : public VXTargetClass<Point2String, VXTarget> {
 public:
  bool convertMillion = true;
  bool upperCase = false;
  static inline std::int32_t sStr = -1;
  static void DescribeType(VXTypeBuilder<Point2String>& type);
  void Onpoint(const std::int64_t& value);
};
