/*
 * Implements the shared provider machinery and the stock scalar and text providers. Error records
 * and printed or parsed texts come from VXStorageOf(engine), while fixed words are references to
 * constants. Each provider has a text form (ToString and ParseValue), a binary skeleton form
 * (ParseStream through VXStreamReader) and a saved-state form (SaveTyped and LoadTyped through
 * DataBufferIOHandler). The integer and float parsers fall back to the default value and set the
 * error record on bad text, while a null text goes through the base ParseValue and gives the
 * invalid value.
 */
#include "vornix/VXPropertyValueProvider.h"

#include <bit>
#include <cstdio>

#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"
#include "vornix/VXSkeleton.h"
#include "vornix/VXStreamReader.h"

namespace {

// Escaped where needed, so that an array of texts reads back the same.
VXStr Quoted(VXBlockAllocator& storage, const char* text, std::int32_t n) {
  // VXQuotedText builds the escaped form in a temporary; only its bytes are copied into the given
  // storage.
  const Jy::String quoted = VXQuotedText(Jy::PureString(text, n));
  return storage.Allocate(quoted.data, static_cast<std::uint32_t>(quoted.length));
}

VXStr Printed(VXEngine* engine, const char* text, int n) {
  // snprintf returns a negative count on an encoding error; clamping it to 0 gives an empty text
  // instead of a huge unsigned length.
  return VXStorageOf(engine).Allocate(text, static_cast<std::uint32_t>(n > 0 ? n : 0));
}

}  // namespace

VXBlockAllocator& VXStorageOf(VXEngine* engine) {
  // The engine itself serves as the block allocator, which this static_cast relies on.
  return engine != nullptr ? static_cast<VXBlockAllocator&>(*engine) : VXBlockAllocator::GetGlobalAllocator();
}

VXPropertyValueProviderBase::~VXPropertyValueProviderBase() = default;

// An empty text: the stock providers name no dependency.
VXStr VXPropertyValueProviderBase::GetAdditionalDependency() { return VXStr(); }

void VXPropertyValueProviderBase::SetError(VXEngine* engine, const char* what, const Jy::PureString& text) {
  constexpr std::int32_t kShown = 64;
  const std::int32_t whatLength = static_cast<std::int32_t>(std::strlen(what));
  const std::int32_t shown = text.length < kShown ? text.length : kShown;
  // Room for what, the ": " separator and the shown text, with no terminator. For "not an integer"
  // (14 bytes) and the text "12ab", 14 + 2 + 4 = 20 bytes, giving "not an integer: 12ab".
  VXStr record = VXStorageOf(engine).Allocate(nullptr, static_cast<std::uint32_t>(whatLength + 2 + shown));
  char* bytes = const_cast<char*>(record.data);
  std::memcpy(bytes, what, static_cast<std::size_t>(whatLength));
  bytes[whatLength] = ':';
  bytes[whatLength + 1] = ' ';
  if (shown > 0) std::memcpy(bytes + whatLength + 2, text.data, static_cast<std::size_t>(shown));
  // Both fields are set together: readers test HasError and then read the text.
  mError = true;
  mErrorText = record;
}

void VXPropertyValueProviderBase::SetErrorText(VXEngine* engine, const Jy::PureString& text) {
  mError = true;
  // Unlike SetError, the text is kept whole and gets no prefix.
  mErrorText = VXStorageOf(engine).Allocate(text.data, static_cast<std::uint32_t>(text.length));
}

// --- VXVoidPVP -------------------------------------------------------------

VXStr VXVoidPVP::GetDefinition(std::int32_t) { return VXStr::Ref("None"); }
VXStr VXVoidPVP::GetSignature() { return VXStr::Ref("void"); }
VXStr VXVoidPVP::ToStringValue(VXEngine*, const VXVoid&) { return VXStr::Ref("None"); }
VXVoid VXVoidPVP::ParseValue(VXEngine*, const Jy::PureString&) { return VXVoid(); }
void VXVoidPVP::ParseStream(VXEngine*, VXStreamReader&, VXVoid&) {}
// A void value carries nothing: it saves and loads no bytes, parses to the empty value, and any
// two values compare equal.
void VXVoidPVP::SaveTyped(DataBufferIOHandler&, const VXVoid&, std::uint32_t) {}
void VXVoidPVP::LoadTyped(VXEngine*, DataBufferIOHandler&, VXVoid&, std::uint32_t) {}
std::int32_t VXVoidPVP::CompareValues(const VXVoid&, const VXVoid&) { return 0; }

// --- VXBoolPVP -------------------------------------------------------------

VXStr VXBoolPVP::GetDefinition(std::int32_t) { return VXStr::Ref("BoolProvider()"); }
VXStr VXBoolPVP::GetSignature() { return VXStr::Ref("bool"); }
// The words match ParseValue, which takes "True" by comparing without regard to case.
VXStr VXBoolPVP::ToStringValue(VXEngine*, const bool& value) { return VXStr::Ref(value ? "True" : "False"); }

bool VXBoolPVP::ParseValue(VXEngine*, const Jy::PureString& text) {
  // This override bypasses the base ParseValue, so a null text gives false, not the invalid value.
  if (text.data == nullptr) return false;
  // The whole word only: "t" or "" are not true.
  return (text.length == 4 && text.compareIgnoreCase("true") == 0) || text == "1";
}

void VXBoolPVP::SaveTyped(DataBufferIOHandler& handler, const bool& value, std::uint32_t) {
  handler.WriteByte(value ? 1 : 0);
}

void VXBoolPVP::LoadTyped(VXEngine*, DataBufferIOHandler& handler, bool& value, std::uint32_t) {
  // One byte per flag; any nonzero byte reads as true.
  value = handler.ReadByte() != 0;
}

std::int32_t VXBoolPVP::CompareValues(const bool& a, const bool& b) {
  // With false as 0 and true as 1 the result is -1, 0 or 1; for example, a = false and b = true
  // gives 1.
  return static_cast<std::int32_t>(b) - static_cast<std::int32_t>(a);
}

// --- VXInt64PVP ------------------------------------------------------------

VXInt64PVP::VXInt64PVP() { m_InvalidValue = INT64_MIN; }
VXStr VXInt64PVP::GetDefinition(std::int32_t) { return VXStr::Ref("int"); }
VXStr VXInt64PVP::GetSignature() { return VXStr::Ref("s64"); }

VXStr VXInt64PVP::ToStringInternal(VXEngine* engine, const std::int64_t& value) {
  // 32 bytes hold the longest value, "-9223372036854775808" (20 characters), with its terminator.
  char text[32];
  return Printed(engine, text, std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value)));
}

std::int64_t VXInt64PVP::ParseValueInternal(VXEngine* engine, const Jy::PureString& text) {
  // INT64_MIN, the invalid value, prints as None through the base ToStringValue; text that fails
  // isS64 keeps m_DefaultValue instead, so bad text and a null text give different values.
  if (!text.isS64()) {
    SetError(engine, "not an integer", text);
    return m_DefaultValue;
  }
  return text.asS64();
}

void VXInt64PVP::SaveTyped(DataBufferIOHandler& handler, const std::int64_t& value, std::uint32_t) {
  handler.se_write<std::int64_t>(value);
}

void VXInt64PVP::LoadTyped(VXEngine*, DataBufferIOHandler& handler, std::int64_t& value, std::uint32_t) {
  value = handler.se_read<std::int64_t>();
}

std::int32_t VXInt64PVP::CompareValues(const std::int64_t& a, const std::int64_t& b) {
  // Comparisons rather than subtraction, so INT64_MIN against INT64_MAX still gives 1.
  return a < b ? 1 : (a > b ? -1 : 0);
}

// --- VXIntPVP --------------------------------------------------------------

VXIntPVP::VXIntPVP() { m_InvalidValue = INT32_MIN; }
VXStr VXIntPVP::GetDefinition(std::int32_t) { return VXStr::Ref("int"); }
VXStr VXIntPVP::GetSignature() { return VXStr::Ref("int"); }

VXStr VXIntPVP::ToStringInternal(VXEngine* engine, const std::int32_t& value) {
  // 16 bytes hold "-2147483648" (11 characters) with its terminator.
  char text[16];
  return Printed(engine, text, std::snprintf(text, sizeof text, "%d", value));
}

std::int32_t VXIntPVP::ParseValueInternal(VXEngine* engine, const Jy::PureString& text) {
  // As with the 64-bit provider, a failure sets the error record and returns the default, not
  // INT32_MIN.
  if (!text.isS32()) {
    SetError(engine, "not an integer", text);
    return m_DefaultValue;
  }
  return text.asS32();
}

void VXIntPVP::SaveTyped(DataBufferIOHandler& handler, const std::int32_t& value, std::uint32_t) {
  handler.se_write<std::int32_t>(value);
}

void VXIntPVP::LoadTyped(VXEngine*, DataBufferIOHandler& handler, std::int32_t& value, std::uint32_t) {
  value = handler.se_read<std::int32_t>();
}

std::int32_t VXIntPVP::CompareValues(const std::int32_t& a, const std::int32_t& b) {
  // b - a would overflow for a = INT32_MIN and b = 1; the two tests give 1 without computing it.
  return b > a ? 1 : (b < a ? -1 : 0);
}

// --- VXFloatPVP ------------------------------------------------------------

const float VXFloatPVP::kNoneBelow = std::bit_cast<float>(0xFEFFFFFFu);

// GetInvalidValue and a null text parsed through the base ParseValue give this value; printing
// does not compare against it, because ToStringValue below tests against kNoneBelow instead.
VXFloatPVP::VXFloatPVP() { m_InvalidValue = std::bit_cast<float>(0xFF7FFFFFu); }
VXStr VXFloatPVP::GetDefinition(std::int32_t) { return VXStr::Ref("float"); }
VXStr VXFloatPVP::GetSignature() { return VXStr::Ref("float"); }

VXStr VXFloatPVP::ToStringValue(VXEngine* engine, const float& value) {
  // A threshold rather than equality, so several distinct, very negative values all print as the
  // same "None".
  if (value < kNoneBelow) return VXStr::Ref("None");
  // 64 bytes cover even the largest float at three decimals: a sign, 39 integer digits, a point
  // and 3 decimals make 44 characters.
  char text[64];
  return Printed(engine, text, std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value)));
}

float VXFloatPVP::ParseValueInternal(VXEngine* engine, const Jy::PureString& text) {
  if (!text.isFloat()) {
    SetError(engine, "not a number", text);
    return m_DefaultValue;
  }
  return text.asFloat();
}

void VXFloatPVP::SaveTyped(DataBufferIOHandler& handler, const float& value, std::uint32_t) {
  handler.WriteFloat(value);
}

void VXFloatPVP::LoadTyped(VXEngine*, DataBufferIOHandler& handler, float& value, std::uint32_t) {
  value = handler.ReadFloat();
}

std::int32_t VXFloatPVP::CompareValues(const float& a, const float& b) {
  return a < b ? 1 : (a > b ? -1 : 0);
}

// --- VXStringPVP -----------------------------------------------------------

void VXStringPVP::SetDefaultValue(const char* text) { m_DefaultValue = VXStr::Ref(text); }
VXStr VXStringPVP::GetDefinition(std::int32_t) { return VXStr::Ref("str"); }
VXStr VXStringPVP::GetSignature() { return VXStr::Ref("VXStr"); }

VXStr VXStringPVP::ToStringInternal(VXEngine* engine, const VXStr& value) {
  return Quoted(VXStorageOf(engine), value.data, value.length);
}

VXStr VXStringPVP::ParseValue(VXEngine* engine, const Jy::PureString& text) {
  // This override replaces the base: a null text gives the empty VXStr rather than m_InvalidValue,
  // and any other text is copied exactly as it is, with no unquoting.
  if (text.data == nullptr) return VXStr();
  return VXStorageOf(engine).Allocate(text.data, static_cast<std::uint32_t>(text.length));
}

void VXStringPVP::SaveTyped(DataBufferIOHandler& handler, const VXStr& value, std::uint32_t) {
  handler.Write_str(value.view());
}

void VXStringPVP::LoadTyped(VXEngine*, DataBufferIOHandler& handler, VXStr& value, std::uint32_t) {
  const Jy::String text = handler.Read_str();
  value.Set(text.data, static_cast<std::uint32_t>(text.length));
}

std::int32_t VXStringPVP::CompareValues(const VXStr& a, const VXStr& b) { return VXCompareStr(a, b); }

// --- VXUcs2PVP -------------------------------------------------------------

void VXUcs2PVP::SetDefaultValue(const char* text) {
  // A null text gives the null string without any decoding.
  if (text == nullptr) {
    m_DefaultValue = VXUcs2();
    return;
  }
  VXUcs2 decoded;
  // The text is decoded into a temporary first; the other overload makes the copy that is kept.
  decoded.Set(text);
  SetDefaultValue(decoded.view());
}

void VXUcs2PVP::SetDefaultValue(const Jy::PureUcs2& text) {
  // Providers are shared by every object of a type, so the default goes to the global allocator
  // rather than to one engine's block memory.
  m_DefaultValue =
      VXBlockAllocator::GetGlobalAllocator().AllocateUcs2(text.data, static_cast<std::uint32_t>(text.length));
}

VXStr VXUcs2PVP::GetDefinition(std::int32_t) { return VXStr::Ref("str"); }
VXStr VXUcs2PVP::GetSignature() { return VXStr::Ref("VXUcs2"); }

VXStr VXUcs2PVP::ToStringInternal(VXEngine* engine, const VXUcs2& value) {
  VXStr utf8;
  // Converted to UTF-8 and then quoted like VXStr texts, so both text kinds print the same way.
  utf8.Set(value.view());
  return Quoted(VXStorageOf(engine), utf8.data, utf8.length);
}

VXUcs2 VXUcs2PVP::ParseValue(VXEngine* engine, const Jy::PureString& text) {
  if (text.data == nullptr) return VXUcs2();
  VXUcs2 decoded;
  // Decoded into a temporary, then copied into engine storage at its UTF-16 length, which can
  // differ from the UTF-8 byte count.
  decoded.Set(text.data, static_cast<std::uint32_t>(text.length));
  return VXStorageOf(engine).AllocateUcs2(decoded.data, static_cast<std::uint32_t>(decoded.length));
}

void VXUcs2PVP::SaveTyped(DataBufferIOHandler& handler, const VXUcs2& value, std::uint32_t) {
  // Write_str cuts the UTF-8 form to its length byte on a character boundary.
  VXStr utf8;
  utf8.Set(value.view());
  handler.Write_str(utf8.view());
}

void VXUcs2PVP::LoadTyped(VXEngine*, DataBufferIOHandler& handler, VXUcs2& value, std::uint32_t) {
  const Jy::String text = handler.Read_str();
  // A null data pointer is replaced by "" so that Set never receives null data.
  value.Set(text.data != nullptr ? text.data : "", static_cast<std::uint32_t>(text.length));
}

std::int32_t VXUcs2PVP::CompareValues(const VXUcs2& a, const VXUcs2& b) {
  // For "ab" against "abc", the two shared units match, so the shorter length decides and the
  // result is -1.
  const std::int32_t common = a.length < b.length ? a.length : b.length;
  for (std::int32_t i = 0; i < common; ++i) {
    if (a.data[i] != b.data[i]) return a.data[i] < b.data[i] ? -1 : 1;
  }
  if (a.length == b.length) return 0;
  return a.length < b.length ? -1 : 1;
}

// --- binary skeleton forms -------------------------------------------------

void VXBoolPVP::ParseStream(VXEngine*, VXStreamReader& reader, bool& value) { reader.Read(value); }
// The scalars are read straight into the property's storage; the two text kinds below copy into
// engine storage instead.
void VXInt64PVP::ParseStream(VXEngine*, VXStreamReader& reader, std::int64_t& value) { reader.Read(value); }
void VXIntPVP::ParseStream(VXEngine*, VXStreamReader& reader, std::int32_t& value) { reader.Read(value); }
void VXFloatPVP::ParseStream(VXEngine*, VXStreamReader& reader, float& value) { reader.Read(value); }

void VXStringPVP::ParseStream(VXEngine* engine, VXStreamReader& reader, VXStr& value) {
  // Copied so that the value lives in engine block memory, like texts parsed from skeleton text.
  const VXStr text = reader.ReadStr();
  value = VXStorageOf(engine).Allocate(text.data, static_cast<std::uint32_t>(text.length));
}

void VXUcs2PVP::ParseStream(VXEngine* engine, VXStreamReader& reader, VXUcs2& value) {
  const VXUcs2 text = reader.ReadUcs2();
  // An empty UTF-16 text becomes the null VXUcs2 with no allocation, whereas the VXStr path above
  // allocates even for length 0.
  value = text.length > 0
              ? VXStorageOf(engine).AllocateUcs2(text.data, static_cast<std::uint32_t>(text.length))
              : VXUcs2();
}
