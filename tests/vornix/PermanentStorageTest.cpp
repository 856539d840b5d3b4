/*
 * Tests booking values and the permanent storage that saves them. A BookingValue holds an integer,
 * a float or a text. The first tests pin how each kind reads as a number, adds, compares and
 * prints, how it round-trips through its binary form, and how the provider wraps it.
 * PermanentStorage keeps named groups of values, which the tests fill through Register. It saves a
 * blob of version, storage digest and values in group-name order, and the load tests check which
 * versions and digests are accepted and what a bad or short blob leaves behind.
 */
#include "vornix/PermanentStorage.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platformlib/io/DataBuffer.h"
#include "vornix/BookingValue.h"
#include "vornix/DataBufferIOHandler.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Buffer = PlatformLib::PPtr<PlatformLib::DataBuffer>;

// Builds a UCS-2 text from a char string through VXUcs2::Set; T wraps the result as a text booking
// value.
VXUcs2 U(const char* text) {
  VXUcs2 out;
  out.Set(text);
  return out;
}
BookingValue T(const char* text) { return BookingValue(U(text)); }
BookingValue I(std::int64_t value) { return BookingValue::Int(value); }
BookingValue F(float value) { return BookingValue::Float(value); }
// Converts a UCS-2 text to a std::string through VXStr, so checks and failure messages can use
// plain strings.
std::string Str(const VXUcs2& text) {
  VXStr utf8;
  utf8.Set(text.view());
  return std::string(utf8.data, static_cast<std::size_t>(utf8.length));
}
// Copies the buffer's bytes up to its length, which Save sets, not up to its capacity.
Bytes Content(const Buffer& buffer) {
  return Bytes(buffer->GetData(), buffer->GetData() + buffer->GetLength());
}
Buffer FromBytes(const Bytes& bytes) {
  return PlatformLib::DataBuffer::Copy(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// --- booking values -----------------------------------------------------------

TEST(BookingValues, ReadAsNumbers) {
  struct Case {
    BookingValue value;
    std::int64_t asInt;
    float asFloat;
  };
  // The integer column fits adding 0.5 and truncating toward zero: 2.5 gives 3, -2.5 gives -2, and
  // -1.7 becomes -1.2 and then -1. Floats too large for 64 bits saturate, and NaN reads as 0. A
  // text reads as an integer only when all of it is one within 32 bits, with 0x for hexadecimal
  // and a leading 0 for octal, so 017 is 15 and 08 fails. As a float, a text must be a decimal
  // number.
  const std::vector<Case> cases = {
      {I(-5), -5, -5.0f},
      {F(2.5f), 3, 2.5f},
      {F(-2.5f), -2, -2.5f},
      {F(-1.7f), -1, -1.7f},
      {F(-0.4f), 0, -0.4f},
      {F(1e30f), INT64_MAX, 1e30f},
      {F(-1e30f), INT64_MIN, -1e30f},
      {F(NAN), 0, NAN},
      {T("42"), 42, 42.0f},
      {T("-0x1F"), -31, 0.0f},  // hexadecimal is no decimal float
      {T("017"), 15, 17.0f},
      {T("2.5"), 0, 2.5f},
      {T("12abc"), 0, 0.0f},
      {T(""), 0, 0.0f},
      {T("08"), 0, 8.0f},
      {T("99999999999"), 0, 99999999999.0f},  // beyond 32 bits
      {T("-2147483648"), INT32_MIN, -2147483648.0f},
      {T("+7"), 7, 7.0f},
      {T("\xc3\xa9"), 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.AsInt(), c.asInt) << Str(c.value.AsStr());
    // NaN is unequal to itself, so the NaN case is checked with isnan instead of EXPECT_EQ.
    if (std::isnan(c.asFloat)) {
      EXPECT_TRUE(std::isnan(c.value.AsFloat()));
    } else {
      EXPECT_EQ(c.value.AsFloat(), c.asFloat) << Str(c.value.AsStr());
    }
  }
}

TEST(BookingValues, AddCompareAndPrint) {
  struct Sum {
    BookingValue a;
    BookingValue b;
    std::int32_t kind;
    std::string text;
  };
  // Adding a text to anything joins the printed forms in operand order. Int plus float gives a
  // float printed with six decimals. Int plus int wraps, so INT64_MAX plus 1 prints INT64_MIN.
  const std::vector<Sum> sums = {
      {I(2), F(0.5f), BookingValue::kFloat, "2.500000"},
      {I(2), I(3), BookingValue::kInt, "5"},
      {T("3"), I(4), BookingValue::kText, "34"},
      {I(4), T("3"), BookingValue::kText, "43"},
      {T("ab"), T("c"), BookingValue::kText, "abc"},
      {I(INT64_MAX), I(1), BookingValue::kInt, "-9223372036854775808"},
  };
  for (const Sum& s : sums) {
    const BookingValue sum = s.a + s.b;
    EXPECT_EQ(sum.kind, s.kind) << s.text;
    EXPECT_EQ(Str(sum.AsStr()), s.text);
    // Only text results may carry text; a numeric sum must leave the text field empty.
    if (sum.kind != BookingValue::kText) {
      EXPECT_EQ(sum.text.length, 0) << s.text;
    }
  }
  struct Order {
    BookingValue a;
    BookingValue b;
    bool equal;
    bool less;
  };
  // When either side is text, the cases compare printed forms: 1 equals "1", but 3 differs from
  // "3.0", and 10 sorts before "9". Two numbers compare by value, so 1 equals 1.0.
  const std::vector<Order> orders = {
      {I(1), T("1"), true, false},     {I(1), F(1.0f), true, false},  {I(3), T("3.0"), false, true},
      {I(1), I(2), false, true},       {F(2.0f), I(1), false, false}, {T("a"), T("ab"), false, true},
      {T("b"), T("ab"), false, false}, {I(10), T("9"), false, true},  {T("x"), T("x"), true, false},
  };
  for (const Order& o : orders) {
    EXPECT_EQ(BookingValue::Equal(o.a, o.b), o.equal) << Str(o.a.AsStr()) << " " << Str(o.b.AsStr());
    EXPECT_EQ(BookingValue::Less(o.a, o.b), o.less) << Str(o.a.AsStr()) << " " << Str(o.b.AsStr());
  }
}

TEST(BookingValues, TheProviderKeepsSkeletonTextAsTextAndPrintsNoneForInvalid) {
  VXBookingValuePVP provider;
  // Skeleton text stays a text value even when it looks like a number, yet it still reads as 12 on
  // demand.
  const auto* parsed = static_cast<const BookingValue*>(provider.Parse(nullptr, Jy::PureString("12", 2)));
  EXPECT_EQ(parsed->kind, BookingValue::kText);
  EXPECT_EQ(parsed->AsInt(), 12);
  // An empty string parses to the same value as F(-FLT_MAX), judged by its printed form.
  const auto* none = static_cast<const BookingValue*>(provider.Parse(nullptr, Jy::PureString()));
  EXPECT_EQ(Str(none->AsStr()), Str(F(-FLT_MAX).AsStr()));
  const VXStr invalid = provider.ToString(nullptr, provider.GetInvalidValue());
  EXPECT_EQ(std::string(invalid.data, static_cast<std::size_t>(invalid.length)), "None");
  const BookingValue seven = T("7");
  const VXStr text = provider.ToString(nullptr, &seven);
  EXPECT_EQ(std::string(text.data, static_cast<std::size_t>(text.length)), "7");
  const BookingValue one = I(1);
  const BookingValue two = F(2.0f);
  // The sign is the reverse of a usual comparator: 1 when the first is less, -1 when it is
  // greater.
  EXPECT_EQ(provider.Compare(&one, &two), 1);
  EXPECT_EQ(provider.Compare(&two, &one), -1);
  EXPECT_EQ(provider.Compare(&one, &one), 0);
}

TEST(BookingValues, BinaryFormRoundTripsAndRefusesUnknownKinds) {
  struct Case {
    BookingValue value;
    Bytes bytes;
  };
  // Each form is a kind byte and then its payload, least significant byte first. Kind 0 carries
  // eight bytes of integer, kind 1 the four bytes of the float, and kind 2 a unit count of 2
  // followed by UTF-16 units.
  const std::vector<Case> cases = {
      {I(0x0102), {0, 0x02, 0x01, 0, 0, 0, 0, 0, 0}},
      {F(1.0f), {1, 0x00, 0x00, 0x80, 0x3F}},
      {T("hi"), {2, 2, 'h', 0, 'i', 0}},
  };
  for (const Case& c : cases) {
    Buffer buffer(new PlatformLib::DataBuffer(32));
    DataBufferIOHandler out(buffer);
    c.value.Save(out);
    EXPECT_EQ(Bytes(buffer->GetData(), buffer->GetData() + out.GetPosition()), c.bytes);
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    BookingValue back;
    ASSERT_TRUE(back.Load(in));
    EXPECT_EQ(back.kind, c.value.kind);
    EXPECT_TRUE(BookingValue::Equal(back, c.value));
  }
  // Kind 3 is none of the three kinds, so Load must fail and leave the target's kind and integer
  // as they were.
  const Bytes bad = {3, 1, 2, 3};
  DataBufferIOHandler in = DataBufferIOHandler::ForReading(bad.data(), 4);
  BookingValue kept = I(9);
  EXPECT_FALSE(kept.Load(in));
  EXPECT_EQ(kept.kind, BookingValue::kInt);
  EXPECT_EQ(kept.integer, 9);
  // Saved state: a bad kind fails the load.
  VXBookingValuePVP provider;
  DataBufferIOHandler state = DataBufferIOHandler::ForReading(bad.data(), 4);
  // Through the provider, the same bytes mark the handler as short and set the provider's error,
  // still without touching the value.
  provider.LoadValue(nullptr, state, &kept, 44);
  EXPECT_TRUE(state.WasShort());
  EXPECT_TRUE(provider.HasError());
  EXPECT_EQ(kept.integer, 9);
}

// --- permanent storage --------------------------------------------------------

VXHash Digest(const char* text) {
  VXHash hash;
  hash.Add(text);
  return hash;
}

// Groups as the operator menu and the camera manager set them up.
void Register(PermanentStorage& storage, const char* settingsLayout = "settings:volume,balls") {
  PermanentStorageGroup& settings = storage.GetSettings(VXStr::Ref("settings"));
  settings.Grow(2);
  settings.hash = Digest(settingsLayout);
  settings.legacyHash = Digest("old settings");
  PermanentStorageGroup& booking = storage.GetSettings(VXStr::Ref("booking"));
  booking.Grow(1);
  booking.hash = Digest("booking:games");
  booking.legacyHash = Digest("old booking");
}

TEST(PermanentStorage, TheBlobHoldsVersionDigestAndValuesInNameOrder) {
  PermanentStorage storage;
  Register(storage);
  storage.GetSettings(VXStr::Ref("settings")).values[0] = I(5);
  storage.GetSettings(VXStr::Ref("settings")).values[1] = T("x");
  storage.GetSettings(VXStr::Ref("booking")).values[0] = F(1.0f);
  Buffer blob;
  // Save starts here from a null buffer; the test expects it to end with one of kBufferSize
  // capacity.
  storage.Save(44, blob);
  ASSERT_NE(blob.Get(), nullptr);
  EXPECT_EQ(blob->GetMaxLength(), PermanentStorage::kBufferSize);
  // Version 44 comes first, least significant byte first. Then come the 32-byte storage digest and
  // the values with booking before settings: float 1.0, integer 5, then text "x" with one unit.
  Bytes expected = {0x2C, 0x00};
  const VXHash hash = storage.GetHash();
  const std::uint8_t* digest = hash.Digest();
  expected.insert(expected.end(), digest, digest + 32);
  const Bytes values = {1, 0, 0, 0x80, 0x3F, 0, 5, 0, 0, 0, 0, 0, 0, 0, 2, 1, 'x', 0};
  expected.insert(expected.end(), values.begin(), values.end());
  EXPECT_EQ(Content(blob), expected);
}

TEST(PermanentStorage, TheStorageDigestCombinesTheGroupDigestWords) {
  PermanentStorage storage;
  storage.GetSettings(VXStr::Ref("camera"));
  const VXHash hash = storage.GetHash();
  const std::uint8_t* digest = hash.Digest();
  // Fixes the first eight digest bytes for a storage with one group whose own digest is left
  // empty, so any change in how group digests combine breaks this check.
  EXPECT_EQ(Bytes(digest, digest + 8), (Bytes{0xad, 0x7a, 0x68, 0x66, 0x77, 0xbd, 0x62, 0xf8}));
  // Adding a group changes it, even with a zero digest of its own.
  const VXHash before = storage.GetHash();
  storage.GetSettings(VXStr::Ref("perm_booking"));
  EXPECT_NE(VXHash::Compare(before, storage.GetHash()), 0);
}

TEST(PermanentStorage, ABlobRoundTripsAndKeepsStoredKinds) {
  PermanentStorage storage;
  Register(storage);
  storage.GetSettings(VXStr::Ref("settings")).values[0] = F(0.75f);
  storage.GetSettings(VXStr::Ref("settings")).values[1] = T("three");
  Buffer blob;
  storage.Save(44, blob);
  PermanentStorage other;
  Register(other);
  ASSERT_TRUE(other.Load(blob));
  const PermanentStorageGroup& settings = other.GetSettings(VXStr::Ref("settings"));
  EXPECT_EQ(settings.values[0].kind, BookingValue::kFloat);  // created as an integer
  EXPECT_EQ(settings.values[0].real, 0.75f);
  EXPECT_EQ(Str(settings.values[1].AsStr()), "three");
}

TEST(PermanentStorage, VersionsChooseTheDigestAndOtherLayoutsAreIgnored) {
  // A blob of values {7, 8} for "settings" and {9} for "booking" after a header.
  const Bytes values = {0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0};
  PermanentStorage reference;
  Register(reference);
  const VXHash current = reference.GetHash();
  const VXHash legacy = reference.GetLegacyHash();
  // Builds a blob from an optional two-byte version (least significant byte first), a 32-byte
  // digest and the values above.
  auto blob = [&](bool versioned, std::uint16_t version, const VXHash& digest) {
    Bytes out;
    if (versioned) out = {static_cast<std::uint8_t>(version), static_cast<std::uint8_t>(version >> 8)};
    out.insert(out.end(), digest.Digest(), digest.Digest() + 32);
    out.insert(out.end(), values.begin(), values.end());
    return out;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    const char* layout;
    bool loads;
  };
  // The cases expect versions 27 and later to need the current digest, version 26 the legacy one,
  // and a blob without a version the legacy digest. A changed layout or an empty blob fails.
  const std::vector<Case> cases = {
      {"27, current", blob(true, 27, current), "settings:volume,balls", true},
      {"44, current", blob(true, 44, current), "settings:volume,balls", true},
      {"26, legacy", blob(true, 26, legacy), "settings:volume,balls", true},
      {"26, current", blob(true, 26, current), "settings:volume,balls", false},
      {"27, legacy", blob(true, 27, legacy), "settings:volume,balls", false},
      {"no version, legacy", blob(false, 0, legacy), "settings:volume,balls", true},
      {"renamed entry", blob(true, 44, current), "settings:volume,ballz", false},
      {"empty", {}, "settings:volume,balls", false},
  };
  for (const Case& c : cases) {
    PermanentStorage storage;
    Register(storage, c.layout);
    // Marks a value so a refused load shows as untouched: settings[0] stays -1, and the grown
    // values keep their integer 0.
    storage.GetSettings(VXStr::Ref("settings")).values[0] = I(-1);
    EXPECT_EQ(storage.Load(FromBytes(c.bytes)), c.loads) << c.what;
    const PermanentStorageGroup& settings = storage.GetSettings(VXStr::Ref("settings"));
    EXPECT_EQ(settings.values[0].integer, c.loads ? 7 : -1) << c.what;
    EXPECT_EQ(settings.values[1].integer, c.loads ? 8 : 0) << c.what;
    EXPECT_EQ(storage.GetSettings(VXStr::Ref("booking")).values[0].integer, c.loads ? 9 : 0) << c.what;
  }
}

TEST(PermanentStorage, ABadKindKeepsEveryGroupAndAShortBlobReadsZeros) {
  PermanentStorage storage;
  Register(storage);
  storage.GetSettings(VXStr::Ref("booking")).values[0] = I(1);
  storage.GetSettings(VXStr::Ref("settings")).values[0] = I(2);
  storage.GetSettings(VXStr::Ref("settings")).values[1] = I(3);
  Buffer blob;
  storage.Save(44, blob);
  Bytes bytes = Content(blob);
  Bytes bad = bytes;
  // The 34 header bytes, booking's nine and settings' first nine lead to the kind byte of
  // settings' second value.
  bad[34 + 9 + 9] = 7;  // the kind of the last value
  storage.GetSettings(VXStr::Ref("booking")).values[0] = I(10);
  // The load fails as a whole: booking, read before the bad kind, keeps 10 rather than the saved
  // 1.
  EXPECT_FALSE(storage.Load(FromBytes(bad)));
  EXPECT_EQ(storage.GetSettings(VXStr::Ref("booking")).values[0].integer, 10);
  // A blob that ends early: values past its end read as integer 0.
  struct Cut {
    std::size_t length;
    std::int64_t first;
  };
  // One cut ends right after booking's value, the other four bytes into settings' second value.
  // Both loads succeed, and every value past the end, including the one cut in half, becomes
  // integer 0 instead of keeping its old text.
  for (const Cut& c : {Cut{34 + 9, 0}, Cut{34 + 9 + 9 + 4, 2}}) {
    storage.GetSettings(VXStr::Ref("settings")).values[1] = T("old");
    EXPECT_TRUE(
        storage.Load(FromBytes(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.length)))));
    EXPECT_EQ(storage.GetSettings(VXStr::Ref("booking")).values[0].integer, 1) << c.length;
    EXPECT_EQ(storage.GetSettings(VXStr::Ref("settings")).values[0].integer, c.first) << c.length;
    EXPECT_EQ(storage.GetSettings(VXStr::Ref("settings")).values[1].kind, BookingValue::kInt) << c.length;
    EXPECT_EQ(storage.GetSettings(VXStr::Ref("settings")).values[1].integer, 0) << c.length;
  }
}

TEST(PermanentStorage, SavingIntoAUsedBufferWritesFromTheStartAndCutsItsLength) {
  PermanentStorage storage;
  Register(storage);
  // A 4096-byte buffer prefilled with 0xEE checks that Save writes from offset 0 and sets the
  // length to what it wrote: 2 + 32 + 3 × 9 = 61 bytes.
  Buffer blob(new PlatformLib::DataBuffer(4096));
  std::memset(blob->GetData(), 0xEE, 4096);
  storage.Save(44, blob);
  const std::int32_t first = blob->GetLength();
  EXPECT_EQ(first, 2 + 32 + 3 * 9);
  EXPECT_EQ(blob->GetData()[0], 0x2C);
  storage.GetSettings(VXStr::Ref("settings")).values[1] = T("a longer text than an integer");
  storage.Save(44, blob);
  EXPECT_GT(blob->GetLength(), first);  // the earlier cut does not limit the next save
  storage.GetSettings(VXStr::Ref("settings")).values[1] = I(0);
  // Going back to three integers cuts the length back to 61, and the blob still loads.
  storage.Save(44, blob);
  EXPECT_EQ(blob->GetLength(), first);
  PermanentStorage other;
  Register(other);
  EXPECT_TRUE(other.Load(blob));
}

TEST(PermanentStorage, GroupsAreMadeOnceAndGrowOnly) {
  PermanentStorage storage;
  // GetSettings creates the group on its first call and returns the same one afterwards. Grow
  // never shrinks, and the values it adds start as integer 0.
  PermanentStorageGroup& camera = storage.GetSettings(VXStr::Ref("camera"));
  camera.Grow(3);
  camera.values[2] = I(4);
  camera.Grow(1);
  EXPECT_EQ(&storage.GetSettings(VXStr::Ref("camera")), &camera);
  ASSERT_EQ(camera.values.count, 3);
  EXPECT_EQ(camera.values[2].integer, 4);
  EXPECT_EQ(camera.values[0].kind, BookingValue::kInt);
}

}  // namespace
