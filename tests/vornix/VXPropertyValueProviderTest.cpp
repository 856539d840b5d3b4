/*
 * Tests the property value providers that turn skeleton texts into typed values and back. Parse
 * returns a pointer to the parsed value; on malformed input it falls back to the default and sets
 * an error record. ToString gives the printed text form, and Compare returns the sign of b minus
 * a. SaveValue and LoadValue write and read a binary form through a DataBufferIOHandler. Parse,
 * ToString and LoadValue all take the engine, so each test owns one.
 */
#include "vornix/VXPropertyValueProvider.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"

namespace {

using PlatformLib::DataBuffer;
using PlatformLib::RCOReference;

// Builds the std::string from the VXStr's explicit length, so texts without a terminator still
// compare correctly.
std::string text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }
// Does the same for VXUcs2, reading its 16-bit units as char16_t.
std::u16string units(const VXUcs2& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.data), static_cast<std::size_t>(s.length));
}
// The word None reaches providers as a text without data.
const Jy::PureString kNone;

class Providers : public ::testing::Test {
 protected:
  // Engine passed to every Parse, ToString and LoadValue call in these tests.
  VXEngine engine{16, 0, 0};
};

TEST_F(Providers, Int64TextsParseAsCLiteralsAndPrintInDecimal) {
  VXInt64PVP provider;
  struct Case {
    const char* text;  // null: the word None
    std::int64_t value;
    const char* printed;
  };
  // Covers hex with either prefix case, a leading 0 read as octal, a sign, a leading space and
  // INT64_MAX. Printing always gives decimal, so "010" parses as 8 and prints "8". The None text
  // parses to INT64_MIN and prints back as "None".
  const Case cases[] = {
      {"0x10", 16, "16"},
      {"0X1f", 31, "31"},
      {"010", 8, "8"},
      {"-5", -5, "-5"},
      {" 42", 42, "42"},
      {"9223372036854775807", INT64_MAX, "9223372036854775807"},
      {nullptr, INT64_MIN, "None"},
  };
  for (const Case& c : cases) {
    // The null case maps to kNone rather than building a PureString from a null pointer.
    const Jy::PureString input = c.text != nullptr ? Jy::PureString(c.text) : kNone;
    // Parse returns untyped storage, so the cast must match the provider's value type, here int64.
    const auto* value = static_cast<const std::int64_t*>(provider.Parse(&engine, input));
    EXPECT_EQ(*value, c.value) << (c.text ? c.text : "None");
    EXPECT_EQ(text(provider.ToString(&engine, value)), c.printed);
    EXPECT_FALSE(provider.HasError());
  }
}

TEST_F(Providers, MalformedNumbersKeepTheDefaultAndSetTheErrorRecord) {
  VXInt64PVP int64;
  int64.SetDefaultValue(7);
  VXIntPVP int32;
  int32.SetDefaultValue(-3);
  VXFloatPVP real;
  real.SetDefaultValue(0.25f);
  // Each text fails whole-text parsing: empty, trailing junk, no digits, two points, a bare hex
  // prefix or a doubled sign. Parse then returns the provider's default (7, -3 or 0.25), never a
  // partial value.
  for (const char* bad : {"", "12abc", "abc", "1.5.", "0x", "--1"}) {
    EXPECT_EQ(*static_cast<const std::int64_t*>(int64.Parse(&engine, bad)), 7) << bad;
    EXPECT_TRUE(int64.HasError()) << bad;
    // rfind with position 0 only matches at the start, so this checks that the error text begins
    // with the prefix.
    EXPECT_EQ(text(int64.GetErrorText()).rfind("not an integer: ", 0), 0u) << text(int64.GetErrorText());
    // The error stays set until ResetError, so every case clears it before the next one is
    // checked.
    int64.ResetError();
    EXPECT_FALSE(int64.HasError());
    EXPECT_EQ(*static_cast<const std::int32_t*>(int32.Parse(&engine, bad)), -3) << bad;
    EXPECT_TRUE(int32.HasError());
    int32.ResetError();
    if (std::string(bad) != "--1") {  // strtof reads no number from any of them
      EXPECT_EQ(*static_cast<const float*>(real.Parse(&engine, bad)), 0.25f) << bad;
      EXPECT_TRUE(real.HasError()) << bad;
      real.ResetError();
    }
  }
  // The error text shows at most 64 bytes of the text.
  const std::string longText(300, 'z');
  int64.Parse(&engine, Jy::PureString(longText.data(), static_cast<std::int32_t>(longText.size())));
  // The 16-byte prefix plus 64 of the 300 'z' bytes gives 80.
  EXPECT_EQ(int64.GetErrorText().length,
            static_cast<std::int32_t>(std::string("not an integer: ").size() + 64));
}

TEST_F(Providers, IntProviderReadsCLiteralsAndComparesWithoutOverflow) {
  VXIntPVP provider;
  EXPECT_EQ(*static_cast<const std::int32_t*>(provider.Parse(&engine, "0x10")), 16);
  EXPECT_EQ(text(provider.ToString(&engine, provider.Parse(&engine, "-12"))), "-12");
  EXPECT_EQ(text(provider.ToString(&engine, provider.Parse(&engine, kNone))), "None");
  // INT32_MAX minus (INT32_MIN + 1) does not fit in an int32. Compare still reports the right sign
  // for this pair.
  const std::int32_t low = INT32_MIN + 1;
  const std::int32_t high = INT32_MAX;
  EXPECT_EQ(provider.Compare(&low, &high), 1);  // sign of b - a
  EXPECT_EQ(provider.Compare(&high, &low), -1);
  EXPECT_EQ(provider.Compare(&high, &high), 0);
}

TEST_F(Providers, FloatsPrintThreeDecimalsAndNoneBelowTheThreshold) {
  VXFloatPVP provider;
  // Built from its raw bit pattern. Per the cases below, this value still prints as a number, and
  // the next float below it prints None.
  const float threshold = std::bit_cast<float>(0xFEFFFFFFu);
  struct Case {
    float value;
    const char* printed;
  };
  const Case cases[] = {
      {2.0f, "2.000"},
      {0.5f, "0.500"},
      {-1.25f, "-1.250"},
      {threshold, "-170141173319264429905852091742258462720.000"},
      {std::nextafter(threshold, -INFINITY), "None"},
      {provider.m_InvalidValue, "None"},
  };
  // ToString always uses three decimals, so 0.5f prints "0.500".
  for (const Case& c : cases) EXPECT_EQ(text(provider.ToString(&engine, &c.value)), c.printed);
  // Pins the bit pattern of the value that stands for None.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(provider.m_InvalidValue), 0xFF7FFFFFu);
  EXPECT_EQ(*static_cast<const float*>(provider.Parse(&engine, "1.5e1")), 15.0f);
  // The None text parses to the invalid value, not to the default or to zero.
  EXPECT_EQ(*static_cast<const float*>(provider.Parse(&engine, kNone)), provider.m_InvalidValue);
  const float a = 1.0f;
  const float b = 2.0f;
  const float nan = NAN;
  const float zero = 0.0f;
  const float negativeZero = -0.0f;
  EXPECT_EQ(provider.Compare(&a, &b), 1);
  EXPECT_EQ(provider.Compare(&b, &a), -1);
  // Compare reports 0 for NaN against 1.0, and for 0.0 against -0.0.
  EXPECT_EQ(provider.Compare(&nan, &a), 0);
  EXPECT_EQ(provider.Compare(&zero, &negativeZero), 0);
}

TEST_F(Providers, OnlyTheWholeWordTrueOrOneIsTrue) {
  VXBoolPVP provider;
  struct Case {
    const char* text;
    bool value;
  };
  // Matching ignores case but needs the whole word. A prefix ("t", "tru"), a longer word
  // ("truer"), "11" and a trailing space are all false. The only digit that counts as true is "1".
  const Case cases[] = {{"true", true},   {"TRUE", true}, {"True", true},  {"1", true},  {"false", false},
                        {"0", false},     {"yes", false}, {"", false},     {"t", false}, {"tru", false},
                        {"truer", false}, {"11", false},  {"True ", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(*static_cast<const bool*>(provider.Parse(&engine, c.text)), c.value) << '"' << c.text << '"';
  }
  EXPECT_FALSE(*static_cast<const bool*>(provider.Parse(&engine, kNone)));
  const bool yes = true;
  const bool no = false;
  EXPECT_EQ(text(provider.ToString(&engine, &yes)), "True");
  EXPECT_EQ(text(provider.ToString(&engine, &no)), "False");
  // false orders before true, so Compare(no, yes) is the sign of 1 - 0, which is 1.
  EXPECT_EQ(provider.Compare(&no, &yes), 1);
  EXPECT_EQ(provider.Compare(&yes, &no), -1);
}

TEST_F(Providers, StringsCopyIntoEngineStorageAndPrintQuoted) {
  VXStringPVP provider;
  // An empty default lets the empty parse below compare equal to it.
  provider.SetDefaultValue("");
  char buffer[] = "lamp";
  // Parse copies the text into engine storage, so the edit to buffer below must not show in
  // parsed.
  const VXStr parsed = *static_cast<const VXStr*>(provider.Parse(&engine, buffer));
  buffer[0] = 'X';  // the value is a copy
  EXPECT_EQ(text(parsed), "lamp");
  EXPECT_EQ(text(provider.ToString(&engine, &parsed)), "\"lamp\"");
  const VXStr empty = *static_cast<const VXStr*>(provider.Parse(&engine, ""));
  // An empty string prints as None, not as a pair of quotes.
  EXPECT_EQ(text(provider.ToString(&engine, &empty)), "None");
  EXPECT_EQ(provider.Compare(&empty, provider.GetDefaultValue()), 0);  // not saved
  EXPECT_EQ(static_cast<const VXStr*>(provider.Parse(&engine, kNone))->length, 0);

  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {{"abc", "abd", -1},
                        {"abd", "abc", 1},
                        {"ab", "abc", -1},
                        {"abc", "abc", 0},
                        {"\xC3", "a", -1}};  // bytes are signed
  for (const Case& c : cases) {
    const VXStr a = VXStr::Ref(c.a);
    const VXStr b = VXStr::Ref(c.b);
    // Comparison is byte-wise, and a shorter prefix orders first: "ab" against "abc" gives -1.
    EXPECT_EQ(provider.Compare(&a, &b), c.order) << c.a << " " << c.b;
  }
}

TEST_F(Providers, Ucs2TextsAreUtf8InSkeletonsAndSavedState) {
  VXUcs2PVP provider;
  // UTF-8 input is decoded to UTF-16: these 8 bytes become 6 units.
  const VXUcs2 parsed = *static_cast<const VXUcs2*>(provider.Parse(&engine, "J\xC3\xA9r\xC3\xB4me"));
  EXPECT_EQ(units(parsed), u"J\u00e9r\u00f4me");  // not sign-widened bytes
  // ToString encodes back to UTF-8 and adds quotes.
  EXPECT_EQ(text(provider.ToString(&engine, &parsed)), "\"J\xC3\xA9r\xC3\xB4me\"");
  EXPECT_TRUE(static_cast<const VXUcs2*>(provider.Parse(&engine, kNone))->length == 0);

  RCOReference<DataBuffer> buffer(new DataBuffer(64));
  DataBufferIOHandler out(buffer);
  // The value is saved as UTF-8, so 6 units take 8 bytes rather than 12.
  provider.SaveValue(out, &parsed, 44);
  EXPECT_EQ(out.GetPosition(), 1u + 8u);  // length byte and 8 UTF-8 bytes
  DataBufferIOHandler in(buffer);
  VXUcs2 loaded;
  provider.LoadValue(&engine, in, &loaded, 44);
  // Loading decodes back to the same units, so Compare finds them equal.
  EXPECT_EQ(provider.Compare(&loaded, &parsed), 0);

  // Default values are also given as UTF-8 texts; these three bytes become the single unit checked
  // below.
  provider.SetDefaultValue("\xE2\x82\xAC");
  EXPECT_EQ(units(*static_cast<const VXUcs2*>(provider.GetDefaultValue())), u"\u20ac");
  const VXUcs2 high = VXUcs2::Ref(reinterpret_cast<const std::uint16_t*>(u"\uffff"), 1);
  const VXUcs2 low = VXUcs2::Ref(reinterpret_cast<const std::uint16_t*>(u"a"), 1);
  EXPECT_EQ(provider.Compare(&low, &high), -1);  // units unsigned
}

TEST_F(Providers, ValuesSaveAndLoadBackAndAnExhaustedBufferLoadsZero) {
  VXBoolPVP booleans;
  VXInt64PVP integers;
  VXFloatPVP floats;
  VXStringPVP strings;
  RCOReference<DataBuffer> buffer(new DataBuffer(32));
  DataBufferIOHandler out(buffer);
  const bool b = true;
  const std::int64_t i = -1234567890123;
  const float f = 3.75f;
  const VXStr s = VXStr::Ref("ramp");
  booleans.SaveValue(out, &b, 0);
  integers.SaveValue(out, &i, 0);
  floats.SaveValue(out, &f, 0);
  // The string saves a length byte plus its 4 bytes. Bool 1, int64 8, float 4 and string 5 add up
  // to 18.
  strings.SaveValue(out, &s, 0);
  EXPECT_EQ(out.GetPosition(), 1u + 8u + 4u + 5u);
  integers.SaveValue(out, &i, 0);  // 14 bytes left: fits
  integers.SaveValue(out, &i, 0);  // 6 left: dropped
  // 18 + 8 = 26. The dropped write leaves no partial bytes behind and does not move the position.
  EXPECT_EQ(out.GetPosition(), 26u);

  DataBufferIOHandler in(buffer);
  bool b2 = false;
  std::int64_t i2 = 0;
  float f2 = 0;
  VXStr s2;
  booleans.LoadValue(&engine, in, &b2, 0);
  integers.LoadValue(&engine, in, &i2, 0);
  floats.LoadValue(&engine, in, &f2, 0);
  strings.LoadValue(&engine, in, &s2, 0);
  EXPECT_TRUE(b2);
  EXPECT_EQ(i2, i);
  EXPECT_EQ(f2, f);
  EXPECT_EQ(text(s2), "ramp");
  DataBufferIOHandler again(buffer);
  // Position 1 skips the bool byte, so the next eight bytes are the first int64.
  again.SetPosition(1);
  EXPECT_EQ(integers.LoadValueCopy(&engine, again, 0), i);

  DataBufferIOHandler exhausted(buffer);
  // At 31 only one byte remains. That is too few for an int64 or a float, so each load writes 0
  // and consumes nothing.
  exhausted.SetPosition(31);
  integers.LoadValue(&engine, exhausted, &i2, 0);
  floats.LoadValue(&engine, exhausted, &f2, 0);
  EXPECT_EQ(i2, 0);
  EXPECT_EQ(f2, 0.0f);
  EXPECT_EQ(exhausted.GetPosition(), 31u);
  // At 32 not even one byte is left for a bool, so it loads false.
  exhausted.SetPosition(32);
  booleans.LoadValue(&engine, exhausted, &b2, 0);
  EXPECT_FALSE(b2);
  EXPECT_EQ(exhausted.GetPosition(), 32u);
}

TEST_F(Providers, VoidValuesAreNeverSavedAndPrintNone) {
  VXVoidPVP provider;
  // VXVoid carries no data: it equals the default, prints None and writes no bytes.
  const VXVoid none;
  EXPECT_EQ(provider.Compare(&none, provider.GetDefaultValue()), 0);
  EXPECT_EQ(text(provider.ToString(&engine, &none)), "None");
  RCOReference<DataBuffer> buffer(new DataBuffer(8));
  DataBufferIOHandler out(buffer);
  provider.SaveValue(out, &none, 0);
  EXPECT_EQ(out.GetPosition(), 0u);
  EXPECT_EQ(text(provider.GetSignature()), "void");
}

TEST_F(Providers, SignaturesAndDefinitionsNameTheTypes) {
  VXVoidPVP v;
  VXBoolPVP b;
  VXInt64PVP i64;
  VXIntPVP i32;
  VXFloatPVP f;
  VXStringPVP s;
  VXUcs2PVP u;
  struct Case {
    VXPropertyValueProviderBase* provider;
    const char* signature;
    const char* definition;
  };
  // Both integer providers define as "int" and both string providers as "str"; only the signatures
  // tell them apart.
  const Case cases[] = {{&v, "void", "None"}, {&b, "bool", "BoolProvider()"}, {&i64, "s64", "int"},
                        {&i32, "int", "int"}, {&f, "float", "float"},         {&s, "VXStr", "str"},
                        {&u, "VXUcs2", "str"}};
  for (const Case& c : cases) {
    EXPECT_EQ(text(c.provider->GetSignature()), c.signature);
    EXPECT_EQ(text(c.provider->GetDefinition(0)), c.definition);
    // None of these is an object provider, and none names an additional dependency.
    EXPECT_FALSE(c.provider->IsObject());
    EXPECT_EQ(c.provider->GetAdditionalDependency().length, 0);
  }
}

}  // namespace
