#pragma once

#include <cstdint>
#include <type_traits>

#include "vornix/VXTargetClass.h"
#include "vornix/stock/StateHolder.h"

// Items at and above the count in use are not saved; other properties are
// saved by their flag.
inline bool VXSavesItem(VXTarget& object, const VXPropertyDesc& property, std::int32_t itemsInUse) {
  return property.portNumber < itemsInUse && object.VXTarget::IsPropertySerializable(property);
}

// A fixed row of values and a pointer into it: a stack ("set", "pop"), a
// list walked by the pointer ("set", "get", wrapping at the end) or a table
// read by number ("idx"). Every typed array holds kCapacity items; its size
// is the number in use. An item may be absent: reading it fires "noItem".
//
// The pointer always wraps into 0 ... size - 1, at either end; an item
// number outside the capacity (a pointer loaded from a saved state, an
// accessor's index) names no item: it reads as absent and takes no write.
class ArrayBase : public VXTargetClass<ArrayBase, VXTarget> {
 public:
  static constexpr std::int32_t kCapacity = 256;

  std::int64_t pointer = 0;

  static inline std::int32_t sNoItem = -1;
  static inline std::int32_t sOutOfRange = -1;
  static inline std::int32_t sUnderflow = -1;
  static inline std::int32_t sOverflow = -1;
  static inline std::int32_t sPointer = -1;

  static void DescribeType(VXTypeBuilder<ArrayBase>& type);

  virtual void Onidx(const std::int64_t&) {}
  virtual void OnsetPointer(const std::int64_t&) {}
  virtual void Onget() {}
  virtual void Onpop() {}
  virtual void OnshiftUp() {}
  virtual void OnshiftDown() {}
  virtual void OndeleteItem(const std::int64_t&) {}
  // The item interface of other stock objects. A bare ArrayBase has no items.
  virtual std::int64_t GetItemAsInt(std::uint32_t) { return 0; }
  virtual float GetItemAsFloat(std::uint32_t) { return 0.0f; }
  virtual VXUcs2 GetItemAsStr(std::uint32_t) { return VXUcs2(); }
  virtual void SetItemAsInt(std::uint32_t, std::int32_t) {}
  virtual void SetItemAsFloat(std::uint32_t, float) {}
  virtual void SetItemAsStr(std::uint32_t, const VXUcs2&) {}

  // The items in use.
  std::int32_t ItemCount() const { return GetSize() < kCapacity ? GetSize() : kCapacity; }
  // The item a number names (its low 32 bits, signed), or -1 outside the capacity.
  static std::int32_t ItemIndex(std::int64_t number);

 protected:
  // Moves the pointer to v wrapped into the items in use, then reports.
  void MovePointer(std::int64_t v);
};

// The absent tests of one item type: "idx", "get" and "pop" may differ.
struct ArrayItemsINT {
  using Value = std::int64_t;
  static constexpr const char* kTypeName = "ArrayINT";
  static Value Marker() { return INT64_MIN; }
  static bool AbsentIdx(const Value& v) { return v == Marker(); }
  static bool AbsentGet(const Value& v) { return v == Marker(); }
  static bool AbsentPop(const Value& v) { return v == Marker(); }
};
struct ArrayItemsFLOAT {
  using Value = float;
  static constexpr const char* kTypeName = "ArrayFLOAT";
  static constexpr float kLowest = -3.4028235e38f;
  static constexpr float kAbsentBelow = -1.7014117e38f;  // half the marker
  static Value Marker() { return kLowest; }
  static bool AbsentIdx(const Value& v) { return v == kLowest; }
  static bool AbsentGet(const Value& v) { return v < kAbsentBelow; }
  static bool AbsentPop(const Value& v) { return v <= kAbsentBelow; }
};
// A cleared text is absent; an empty text is an item.
struct ArrayItemsSTRING {
  using Value = VXUcs2;
  static constexpr const char* kTypeName = "ArraySTRING";
  static Value Marker() { return VXUcs2(); }
  static bool AbsentIdx(const Value& v) { return v.kind == VXUcs2::kEmpty; }
  static bool AbsentGet(const Value& v) { return v.kind == VXUcs2::kEmpty; }
  static bool AbsentPop(const Value& v) { return v.kind == VXUcs2::kEmpty; }
};

// Conversions of the item accessors.
namespace ArrayConvert {
// Half away from zero for positive values (f + 0.5 toward zero), saturating.
std::int64_t RoundHalfUp(float value);
// The whole text as a number, else 0 (the empty text too).
std::int32_t TextAsS32(const VXUcs2& text);
float TextAsFloat(const VXUcs2& text);
VXUcs2 IntText(std::int64_t value);
VXUcs2 FloatText(float value);  // six digits after the point
}  // namespace ArrayConvert

template <class C, class Items>
class VXArray : public VXTargetClass<C, ArrayBase> {
 public:
  using T = typename Items::Value;

  T items[ArrayBase::kCapacity];
  T initialItems[ArrayBase::kCapacity];

  static inline std::int32_t sItem = -1;

  VXArray() {
    for (T& item : items) item = Items::Marker();
  }

  void Onset(const T& value);
  void Onidx(const std::int64_t& v) override;
  void OnsetPointer(const std::int64_t& v) override { this->MovePointer(v); }
  void Onget() override;
  void Onpop() override;
  void OnshiftUp() override;
  void OnshiftDown() override;
  void OndeleteItem(const std::int64_t& v) override {
    const std::int32_t i = ArrayBase::ItemIndex(v);
    if (i >= 0) items[i] = Items::Marker();
  }

  void Initialize() override;
  void Reset() override {
    for (std::int32_t i = 0; i < ArrayBase::kCapacity; ++i) items[i] = initialItems[i];
    this->pointer = 0;
  }
  bool IsPropertySerializable(const VXPropertyDesc& property) override {
    return VXSavesItem(*this, property, this->ItemCount());
  }

 protected:
  static void Describe(VXTypeBuilder<C>& type, VXPropertyValueProviderBase* provider,
                       std::int32_t largestSize);
  // The item an accessor's index names, or null.
  T* Item(std::uint32_t index) { return index < ArrayBase::kCapacity ? &items[index] : nullptr; }
  T ItemOr(std::uint32_t index) { return index < ArrayBase::kCapacity ? items[index] : Items::Marker(); }

 private:
  void RaiseItem(const T& value);
  std::int32_t PointerItem() const { return ArrayBase::ItemIndex(this->pointer); }
};

class ArrayINT : public VXArray<ArrayINT, ArrayItemsINT> {
 public:
  static void DescribeType(VXTypeBuilder<ArrayINT>& type);
  std::int64_t GetItemAsInt(std::uint32_t index) override { return ItemOr(index); }
  float GetItemAsFloat(std::uint32_t index) override { return static_cast<float>(ItemOr(index)); }
  VXUcs2 GetItemAsStr(std::uint32_t index) override { return ArrayConvert::IntText(ItemOr(index)); }
  void SetItemAsInt(std::uint32_t index, std::int32_t value) override;
  void SetItemAsFloat(std::uint32_t index, float value) override;
  void SetItemAsStr(std::uint32_t index, const VXUcs2& text) override;
};

class ArrayFLOAT : public VXArray<ArrayFLOAT, ArrayItemsFLOAT> {
 public:
  static void DescribeType(VXTypeBuilder<ArrayFLOAT>& type);
  std::int64_t GetItemAsInt(std::uint32_t index) override { return ArrayConvert::RoundHalfUp(ItemOr(index)); }
  float GetItemAsFloat(std::uint32_t index) override { return ItemOr(index); }
  VXUcs2 GetItemAsStr(std::uint32_t index) override { return ArrayConvert::FloatText(ItemOr(index)); }
  void SetItemAsInt(std::uint32_t index, std::int32_t value) override;
  void SetItemAsFloat(std::uint32_t index, float value) override;
  void SetItemAsStr(std::uint32_t index, const VXUcs2& text) override;
};

// Items are string-table keys: "item" carries the localised text.
class ArraySTRING : public VXArray<ArraySTRING, ArrayItemsSTRING> {
 public:
  static void DescribeType(VXTypeBuilder<ArraySTRING>& type);
  std::int64_t GetItemAsInt(std::uint32_t index) override;
  float GetItemAsFloat(std::uint32_t index) override;
  VXUcs2 GetItemAsStr(std::uint32_t index) override { return ItemOr(index); }
  void SetItemAsInt(std::uint32_t index, std::int32_t value) override;
  void SetItemAsFloat(std::uint32_t index, float value) override;
  void SetItemAsStr(std::uint32_t index, const VXUcs2& text) override;
  void Initialize() override;
};

// Up to kCapacity preset items read by the state of a state holder on
// "get": exactly one of "outOfRange", "noItem" and "item" fires. Nothing
// fires without a state holder.
class StateArrayBase : public VXTargetClass<StateArrayBase, VXTarget> {
 public:
  static constexpr std::int32_t kCapacity = 32;

  StateHolder* stateHolder = nullptr;

  static inline std::int32_t sNoItem = -1;
  static inline std::int32_t sOutOfRange = -1;

  static void DescribeType(VXTypeBuilder<StateArrayBase>& type);
  virtual void Onget() {}
  // The items in use (only saved ones; INT reads only these).
  std::int32_t ItemCount() const { return GetSize() < kCapacity ? GetSize() : kCapacity; }
};

template <class C, class Items>
class VXStateArray : public VXTargetClass<C, StateArrayBase> {
 public:
  using T = typename Items::Value;

  T items[StateArrayBase::kCapacity];
  static inline std::int32_t sItem = -1;

  VXStateArray() {
    for (T& item : items) item = Items::Marker();
  }
  void Onget() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override {
    return VXSavesItem(*this, property, this->ItemCount());
  }

 protected:
  static void Describe(VXTypeBuilder<C>& type, const char* typeName, VXPropertyValueProviderBase* provider);
};

struct StateArrayItemsINT : ArrayItemsINT {
  // Bounded by the size.
  static constexpr bool kSized = true;
  static bool Absent(const Value& v) { return v == Marker(); }
};
struct StateArrayItemsFLOAT : ArrayItemsFLOAT {
  static constexpr bool kSized = false;
  static bool Absent(const Value& v) { return v <= kAbsentBelow; }
};
// An empty text is absent as well as a cleared one.
struct StateArrayItemsSTRING : ArrayItemsSTRING {
  static constexpr bool kSized = false;
  static bool Absent(const Value& v) { return v.length == 0; }
};

class StateArrayINT : public VXStateArray<StateArrayINT, StateArrayItemsINT> {
 public:
  static void DescribeType(VXTypeBuilder<StateArrayINT>& type);
};
class StateArrayFLOAT : public VXStateArray<StateArrayFLOAT, StateArrayItemsFLOAT> {
 public:
  static void DescribeType(VXTypeBuilder<StateArrayFLOAT>& type);
};
class StateArraySTRING : public VXStateArray<StateArraySTRING, StateArrayItemsSTRING> {
 public:
  static void DescribeType(VXTypeBuilder<StateArraySTRING>& type);
};
