/*
 * Registers the text constant and text variable types and implements the variable's slots. Every
 * write goes through Onset, which copies the text, raises "setted", and raises "changed" only if
 * the text then differs from what it was before the write. Reads emit single code units or the
 * length.
 */
#include "vornix/stock/StringObject.h"

#include <cstring>

void VXStringBase::DescribeType(VXTypeBuilder<VXStringBase>& type) {
  type.Name("StringBase");
  type.Property<&VXStringBase::value>("Value", VX_PROVIDER(VXUcs2PVP, static_cast<const char*>(nullptr)), 3);
  type.Slot<&VXStringBase::Onget>("get");
  sString = type.Signal<VXUcs2>("String");
}

void VXString::DescribeType(VXTypeBuilder<VXString>& type) {
  type.Name("String");
  type.Slot<&VXString::Onadd>("add");
  type.Slot<&VXString::Onset>("set");
  type.Slot<&VXString::OngetChar>("getChar");
  type.Slot<&VXString::OngetAllChars>("getAllChars");
  type.Slot<&VXString::OngetLength>("getLength");
  sSetted = type.Signal<VXUcs2>("setted");
  sChanged = type.Signal<VXUcs2>("changed");
  sLength = type.Signal<std::int64_t>("length");
  sChar = type.Signal<VXUcs2>("char");
  sOutOfRange = type.Signal<VXVoid>("outOfRange");
}

void VXString::Onset(const VXUcs2& text) {
  // Taken before the write, so the later comparison sees the text as it was before this call.
  const VXUcs2 old(value);
  VXKeepText(value, text);
  Raise(sSetted, value);
  // The receivers of "setted" may have written the text again.
  if (value.view() != old.view()) Raise(sChanged, value);
}

void VXString::Onadd(const VXUcs2& text) {
  VXUcs2 joined;
  // Example: "ab" plus "c" gives total 3, filled as the two units of value followed by the one of
  // text.
  const std::int32_t total = value.length + text.length;
  std::uint16_t* units = joined.GetBuffer(static_cast<std::uint32_t>(total));
  if (units != nullptr) {
    if (value.length > 0)
      std::memcpy(units, value.data, sizeof(std::uint16_t) * static_cast<std::size_t>(value.length));
    if (text.length > 0) {
      std::memcpy(units + value.length, text.data,
                  sizeof(std::uint16_t) * static_cast<std::size_t>(text.length));
    }
  }
  // Through Onset, so appending raises "setted" and "changed" just as a set does.
  Onset(joined);
}

void VXString::RaiseChar(std::int32_t index) {
  const VXUcs2 unit = VXUcs2::Ref(value.data + index, 1);
  Raise(sChar, unit);
}

void VXString::OngetChar(const std::int64_t& index) {
  // The 64-bit index is checked before it is narrowed. With length 3, both -1 and 3 raise
  // "outOfRange".
  if (index < 0 || index >= value.length) {
    Raise(sOutOfRange);
    return;
  }
  RaiseChar(static_cast<std::int32_t>(index));
}

void VXString::OngetAllChars() {
  // The length is read again after each character: a receiver may change the text.
  for (std::int32_t i = 0; i < value.length; ++i) RaiseChar(i);
}

void VXString::OngetLength() {
  // The 32-bit length is widened for the 64-bit signal.
  const std::int64_t length = value.length;
  Raise(sLength, length);
}
