/*
 * Implements the stock script arrays: ArrayBase holds a wrapping pointer and the ports common to
 * all arrays, VXArray builds integer, float and UTF-16 text arrays on it, and VXStateArray picks
 * its item by the state a state holder reports. Each DescribeType registers ports through
 * VXTypeBuilder, storing the returned signal indices in static fields that the handlers raise.
 * Slot handlers read or write the item at the pointer, raise the item or noItem, then step the
 * pointer through MovePointer, which wraps it and raises pointer, underflow and overflow.
 * ArrayConvert turns texts into numbers and numbers into texts for the typed item accessors.
 */
#include "vornix/stock/Arrays.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "jy/core/CLocale.h"
#include "jy/core/FormatParameter.h"
#include "jy/core/String.h"
#include "vornix/stock/StockText.h"
#include "vornix/stock/StringObject.h"

// --- the shared ports ----------------------------------------------------------------

void ArrayBase::DescribeType(VXTypeBuilder<ArrayBase>& type) {
  type.Name("ArrayBase");
  type.Property<&ArrayBase::pointer>("Pointer", VX_PROVIDER(VXInt64PVP, 0), 2);
  type.Slot<&ArrayBase::Onidx>("idx");
  type.Slot<&ArrayBase::OnsetPointer>("setPointer");
  type.Slot<&ArrayBase::Onget>("get");
  type.Slot<&ArrayBase::Onpop>("pop");
  type.Slot<&ArrayBase::OnshiftUp>("shiftUp");
  type.Slot<&ArrayBase::OnshiftDown>("shiftDown");
  type.Slot<&ArrayBase::OndeleteItem>("deleteItem");
  // Signal indices follow the order of these calls, and handlers raise them through these static
  // fields, so the fields must be set before any object runs.
  sNoItem = type.Signal<VXVoid>("noItem");
  sOutOfRange = type.Signal<VXVoid>("outOfRange");
  sUnderflow = type.Signal<VXVoid>("underflow");
  sOverflow = type.Signal<VXVoid>("overflow");
  sPointer = type.Signal<std::int64_t>("pointer");
}

void ArrayBase::MovePointer(std::int64_t v) {
  const std::int32_t count = ItemCount();
  if (count <= 0) return;
  // Wrapped at both ends, so the pointer always names an item in use.
  std::int64_t wrapped = v % count;
  // Example with 8 items in use: v = -1 gives -1 % 8 = -1, then 7, with underflow raised; v = 9
  // gives 1, with overflow raised. With no items in use the pointer stays as it is and nothing is
  // raised.
  if (wrapped < 0) wrapped += count;
  pointer = wrapped;
  Raise(sPointer, pointer);
  // The new pointer is raised before underflow or overflow, so receivers of those signals already
  // see the wrapped value.
  if (v < 0) Raise(sUnderflow);
  if (v >= count) Raise(sOverflow);
}

std::int32_t ArrayBase::ItemIndex(std::int64_t number) {
  // Only the low 32 bits count: 2^32 + 3 gives item 3, and a number whose low word is negative
  // gives -1. The bound is the capacity, not the number of items in use.
  const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(number)));
  return low >= 0 && low < kCapacity ? low : -1;
}

namespace {

// The pointer one step on or back; a loaded pointer at either end of the
// 64-bit range stays there instead of overflowing.
std::int64_t Step(std::int64_t pointer, std::int64_t delta) {
  std::int64_t result = 0;
  // When the step overflows, the unchanged pointer goes on to MovePointer, which still wraps it
  // and raises its signals.
  if (__builtin_add_overflow(pointer, delta, &result)) return pointer;
  return result;
}

}  // namespace

// --- typed arrays ------------------------------------------------------------------

template <class C, class Items>
void VXArray<C, Items>::Describe(VXTypeBuilder<C>& type, VXPropertyValueProviderBase* provider,
                                 std::int32_t largestSize) {
  type.Name(Items::kTypeName);
  // ArrayFLOAT passes 256 and gets seven sizes; the integer and text arrays pass 64 and get five
  // sizes, up to 64.
  if (largestSize == 256) {
    type.Sizes(8, 16, 24, 32, 64, 128, 256);
  } else {
    type.Sizes(8, 16, 24, 32, 64);
  }
  // Item properties are part of saved states from save version 8 on.
  type.template PropertyFamily<&C::items>("Item", 0, provider, 2, 8);
  type.template Slot<&C::Onset>("set");
  sItem = type.template Signal<T>("item");
}

template <class C, class Items>
void VXArray<C, Items>::RaiseItem(const T& value) {
  // Text items are raised as their localised text; the local copy stays alive for the whole Raise.
  if constexpr (std::is_same_v<T, VXUcs2>) {
    const VXUcs2 text = VXLocalisedText(*this, value);
    this->Raise(sItem, text);
  } else {
    this->Raise(sItem, value);
  }
}

template <class C, class Items>
void VXArray<C, Items>::Onset(const T& value) {
  // With no item at the pointer the store is skipped, but the pointer still steps on.
  const std::int32_t i = PointerItem();
  if (i >= 0) {
    if constexpr (std::is_same_v<T, VXUcs2>) {
      VXKeepText(items[i], value);
    } else {
      items[i] = value;
    }
  }
  // Writing the last item wraps the pointer: with 8 items and pointer 7, the step to 8 wraps to 0
  // and raises overflow.
  this->MovePointer(Step(this->pointer, 1));
}

template <class C, class Items>
void VXArray<C, Items>::Onidx(const std::int64_t& v) {
  // The index is checked against the items in use, not the capacity; each item policy decides
  // separately what counts as absent for idx, get and pop.
  if (v < 0 || v >= this->ItemCount()) {
    this->Raise(ArrayBase::sOutOfRange);
    return;
  }
  const T& item = items[v];
  if (Items::AbsentIdx(item)) {
    this->Raise(ArrayBase::sNoItem);
  } else {
    RaiseItem(item);
  }
}

template <class C, class Items>
void VXArray<C, Items>::Onget() {
  const std::int32_t i = PointerItem();
  if (i < 0 || Items::AbsentGet(items[i])) {
    this->Raise(ArrayBase::sNoItem);
  } else {
    RaiseItem(items[i]);
  }
  // A receiver may have moved the pointer: it is read again.
  this->MovePointer(Step(this->pointer, 1));
}

template <class C, class Items>
void VXArray<C, Items>::Onpop() {
  // Pop steps back before reading: from pointer 0 with 8 items it wraps to 7, raises underflow,
  // and then reads item 7.
  this->MovePointer(Step(this->pointer, -1));
  const std::int32_t i = PointerItem();
  if (i < 0 || Items::AbsentPop(items[i])) {
    this->Raise(ArrayBase::sNoItem);
    return;
  }
  // A copy: the receiver may write the item.
  const T item = items[i];
  RaiseItem(item);
  // The marker goes to wherever the pointer is after the item is raised, which is not item i if a
  // receiver moved the pointer.
  const std::int32_t now = PointerItem();
  if (now >= 0) items[now] = Items::Marker();
}

template <class C, class Items>
void VXArray<C, Items>::OnshiftUp() {
  const std::int32_t count = this->ItemCount();
  if (count <= 1) return;
  // Rotates the items in use one place up with moves: [a, b, c] becomes [c, a, b]. With one item
  // or none nothing changes.
  T last = static_cast<T&&>(items[count - 1]);
  for (std::int32_t k = count - 1; k > 0; --k) items[k] = static_cast<T&&>(items[k - 1]);
  items[0] = static_cast<T&&>(last);
}

template <class C, class Items>
void VXArray<C, Items>::OnshiftDown() {
  const std::int32_t count = this->ItemCount();
  if (count <= 1) return;
  // The reverse rotation: [a, b, c] becomes [b, c, a].
  T first = static_cast<T&&>(items[0]);
  for (std::int32_t k = 0; k < count - 1; ++k) items[k] = static_cast<T&&>(items[k + 1]);
  items[count - 1] = static_cast<T&&>(first);
}

template <class C, class Items>
void VXArray<C, Items>::Initialize() {
  // Every element up to the capacity is copied into initialItems, not only the items in use, and
  // the pointer restarts at item 0.
  for (std::int32_t i = 0; i < ArrayBase::kCapacity; ++i) initialItems[i] = items[i];
  this->pointer = 0;
}

// Explicit instantiations, so the template members defined in this file exist for the three array
// classes.
template class VXArray<ArrayINT, ArrayItemsINT>;
template class VXArray<ArrayFLOAT, ArrayItemsFLOAT>;
template class VXArray<ArraySTRING, ArrayItemsSTRING>;

// --- accessor conversions ----------------------------------------------------------------

namespace ArrayConvert {

std::int64_t RoundHalfUp(float value) {
  const double shifted = static_cast<double>(value) + 0.5;
  if (std::isnan(shifted)) return 0;
  if (shifted >= 9223372036854775808.0) return INT64_MAX;
  if (shifted <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(shifted);
}

namespace {

// The text as ASCII bytes with a 0 byte; false for a unit beyond ASCII or a
// text too long to be a number.
bool Narrow(const VXUcs2& text, char (&out)[64]) {
  // At most 63 units leaves room for the 0 byte; an embedded 0 unit is refused because it would
  // end the text early for the parser.
  if (text.length >= static_cast<std::int32_t>(sizeof out)) return false;
  for (std::int32_t i = 0; i < text.length; ++i) {
    if (text.data[i] == 0 || text.data[i] >= 0x80) return false;
    out[i] = static_cast<char>(text.data[i]);
  }
  out[text.length] = 0;
  return true;
}

}  // namespace

std::int32_t TextAsS32(const VXUcs2& text) {
  char narrow[64];
  if (text.length == 0 || !Narrow(text, narrow)) return 0;
  char* end = nullptr;
  // Base 0 reads a 0x prefix as hexadecimal and a leading 0 as octal, so "0x10" gives 16 and "010"
  // gives 8, always in the C locale.
  const long long value = strtoll_l(narrow, &end, 0, Jy::cLocale());
  // Trailing characters make the whole text 0: "12abc" gives 0. Leading white space is skipped by
  // strtoll. A fitting value keeps its low 32 bits, so "4294967297" gives 1.
  if (end != narrow + text.length) return 0;
  // Base 0 as the script reads numbers; kept to the low 32 bits.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(value)));
}

float TextAsFloat(const VXUcs2& text) {
  char narrow[64];
  if (text.length == 0 || !Narrow(text, narrow)) return 0.0f;
  char* end = nullptr;
  const double value = strtod_l(narrow, &end, Jy::cLocale());
  // The same whole-text rule as TextAsS32: "1.5x" gives 0.0.
  if (end != narrow + text.length) return 0.0f;
  return static_cast<float>(value);
}

namespace {

VXUcs2 Widened(const Jy::PureString& text) {
  VXUcs2 result;
  // Each byte of the narrow text is decoded as UTF-8 into an owned copy.
  result.Set(text.data, static_cast<std::uint32_t>(text.length));
  return result;
}

}  // namespace

VXUcs2 IntText(std::int64_t value) {
  Jy::String text;
  text.format("%n", Jy::fs64(value));
  return Widened(text);
}

VXUcs2 FloatText(float value) {
  Jy::String text;
  text.format("%n", Jy::ffloat(value));
  return Widened(text);
}

}  // namespace ArrayConvert

void ArrayINT::DescribeType(VXTypeBuilder<ArrayINT>& type) {
  // Absent integer items default to the integer item marker.
  Describe(type, VX_PROVIDER(VXInt64PVP, ArrayItemsINT::Marker()), 64);
}
void ArrayINT::SetItemAsInt(std::uint32_t index, std::int32_t value) {
  if (std::int64_t* item = Item(index)) *item = value;
}
void ArrayINT::SetItemAsFloat(std::uint32_t index, float value) {
  // A float is stored through RoundHalfUp, so 1.5 becomes 2 and -1.5 becomes -1.
  if (std::int64_t* item = Item(index)) *item = ArrayConvert::RoundHalfUp(value);
}
void ArrayINT::SetItemAsStr(std::uint32_t index, const VXUcs2& text) {
  // Text is parsed as a 32-bit value and then widened, so "0xFFFFFFFF" is stored as -1.
  if (std::int64_t* item = Item(index)) *item = ArrayConvert::TextAsS32(text);
}

void ArrayFLOAT::DescribeType(VXTypeBuilder<ArrayFLOAT>& type) {
  Describe(type, VX_PROVIDER(VXFloatPVP, ArrayItemsFLOAT::Marker()), 256);
}
void ArrayFLOAT::SetItemAsInt(std::uint32_t index, std::int32_t value) {
  if (float* item = Item(index)) *item = static_cast<float>(value);
}
void ArrayFLOAT::SetItemAsFloat(std::uint32_t index, float value) {
  if (float* item = Item(index)) *item = value;
}
void ArrayFLOAT::SetItemAsStr(std::uint32_t index, const VXUcs2& text) {
  if (float* item = Item(index)) *item = ArrayConvert::TextAsFloat(text);
}

void ArraySTRING::DescribeType(VXTypeBuilder<ArraySTRING>& type) {
  Describe(type, VX_PROVIDER(VXUcs2PVP, static_cast<const char*>(nullptr)), 64);
}
// A text that is not a whole number reads as 0.
std::int64_t ArraySTRING::GetItemAsInt(std::uint32_t index) { return ArrayConvert::TextAsS32(ItemOr(index)); }
float ArraySTRING::GetItemAsFloat(std::uint32_t index) { return ArrayConvert::TextAsFloat(ItemOr(index)); }
void ArraySTRING::SetItemAsInt(std::uint32_t index, std::int32_t value) {
  if (VXUcs2* item = Item(index)) *item = ArrayConvert::IntText(value);
}
void ArraySTRING::SetItemAsFloat(std::uint32_t index, float value) {
  if (VXUcs2* item = Item(index)) *item = ArrayConvert::FloatText(value);
}
void ArraySTRING::SetItemAsStr(std::uint32_t index, const VXUcs2& text) {
  if (VXUcs2* item = Item(index)) VXKeepText(*item, text);
}
void ArraySTRING::Initialize() {
  VXArray::Initialize();
  // After the base copies the items, only the texts in use are registered as shown texts.
  for (std::int32_t i = 0; i < ItemCount(); ++i) VXRegisterShownText(*this, items[i]);
}

// --- state arrays ----------------------------------------------------------------------

void StateArrayBase::DescribeType(VXTypeBuilder<StateArrayBase>& type) {
  // Marked as a base type; it adds the state holder and the get, noItem and outOfRange ports
  // shared by the three state arrays.
  type.Name("StateArrayBase").BaseType(true);
  type.Property<&StateArrayBase::stateHolder>("StateHolder", VX_PROVIDER(VXObjectPVPStateHolder, nullptr), 2);
  type.Slot<&StateArrayBase::Onget>("get");
  sNoItem = type.Signal<VXVoid>("noItem");
  sOutOfRange = type.Signal<VXVoid>("outOfRange");
}

template <class C, class Items>
void VXStateArray<C, Items>::Describe(VXTypeBuilder<C>& type, const char* typeName,
                                      VXPropertyValueProviderBase* provider) {
  type.Name(typeName);
  type.template PropertyFamily<&C::items>("Item", 0, provider, 2);
  sItem = type.template Signal<T>("item");
}

template <class C, class Items>
void VXStateArray<C, Items>::Onget() {
  // Without a state holder, get raises nothing at all.
  if (this->stateHolder == nullptr) return;
  const std::int32_t state = this->stateHolder->GetState();
  // Sized item policies bound the state by the items in use; the others allow the full capacity.
  const std::int32_t readable = Items::kSized ? this->ItemCount() : StateArrayBase::kCapacity;
  if (state < 0 || state >= readable) {
    this->Raise(StateArrayBase::sOutOfRange);
    return;
  }
  const T& item = items[state];
  if (Items::Absent(item)) {
    this->Raise(StateArrayBase::sNoItem);
  } else if constexpr (std::is_same_v<T, VXUcs2>) {
    const VXUcs2 text = VXLocalisedText(*this, item);
    this->Raise(sItem, text);
  } else {
    this->Raise(sItem, item);
  }
}

// Explicit instantiations, so the state array template members exist for the three state array
// classes.
template class VXStateArray<StateArrayINT, StateArrayItemsINT>;
template class VXStateArray<StateArrayFLOAT, StateArrayItemsFLOAT>;
template class VXStateArray<StateArraySTRING, StateArrayItemsSTRING>;

void StateArrayINT::DescribeType(VXTypeBuilder<StateArrayINT>& type) {
  Describe(type, "StateArrayINT", VX_PROVIDER(VXInt64PVP, StateArrayItemsINT::Marker()));
}
void StateArrayFLOAT::DescribeType(VXTypeBuilder<StateArrayFLOAT>& type) {
  Describe(type, "StateArrayFLOAT", VX_PROVIDER(VXFloatPVP, StateArrayItemsFLOAT::Marker()));
}
void StateArraySTRING::DescribeType(VXTypeBuilder<StateArraySTRING>& type) {
  // Text items default to the text made from a null pointer.
  Describe(type, "StateArraySTRING", VX_PROVIDER(VXUcs2PVP, static_cast<const char*>(nullptr)));
}
