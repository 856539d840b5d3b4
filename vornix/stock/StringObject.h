#pragma once

#include <cstdint>

#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

// Stores a copy that the object owns: a slot's text may refer to memory of
// the sender that does not outlive the call. A cleared text stays cleared.
inline void VXKeepText(VXUcs2& to, const VXUcs2& from) {
  if (from.kind == VXUcs2::kEmpty) {
    to.Clear();
  } else {
    to.Set(from.data, static_cast<std::uint32_t>(from.length));
  }
}

// A saved text constant ("StringBase"): "get" hands it on as "String", and
// objects holding a "StringBase" reference read it through Get().
class VXStringBase : public VXTargetClass<VXStringBase, VXTarget> {
 public:
  VXUcs2 value;

  static inline std::int32_t sString = -1;

  static void DescribeType(VXTypeBuilder<VXStringBase>& type);
  void Onget() { Raise(sString, value); }
  virtual const VXUcs2& Get() { return value; }
};

class VXObjectPVPStringBase : public VXObjectPVP<VXStringBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("StringBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(StringBase,True)"); }
};

// A text variable ("String"): set, append and read by character, with a
// signal for every write and another when the text really changed. Lengths
// and indices count UTF-16 code units. A table reset empties it.
class VXString : public VXTargetClass<VXString, VXStringBase> {
 public:
  static inline std::int32_t sSetted = -1;
  static inline std::int32_t sChanged = -1;
  static inline std::int32_t sLength = -1;
  static inline std::int32_t sChar = -1;
  static inline std::int32_t sOutOfRange = -1;

  static void DescribeType(VXTypeBuilder<VXString>& type);
  void Onadd(const VXUcs2& text);
  void Onset(const VXUcs2& text);
  void OngetChar(const std::int64_t& index);
  void OngetAllChars();
  void OngetLength();
  void Reset() override { value.Clear(); }

 private:
  void RaiseChar(std::int32_t index);
};
