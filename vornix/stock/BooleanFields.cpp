/*
 * Implements three stock objects over on/off flags. BooleanField keeps its flags as the bits of
 * field: each single change goes through Set, which flips one bit and raises its signals, while
 * bulk operations pass fullCheck false and run FullCheck once at their end. The passive interface
 * only reads a referenced row through GetLength and GetAt. The switch controller rebuilds its
 * selectable flag indices through Update on every slot, picks a position in that list, and
 * SetPointer writes the flag index into the IntNumber.
 */
#include "vornix/stock/BooleanFields.h"

#include "vornix/VXHotseat.h"
#include "vornix/VXUtil.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/VariableInterfaces.h"

// --- boolean field ---------------------------------------------------------------------

void BooleanField::DescribeType(VXTypeBuilder<BooleanField>& type) {
  // The families are numbered from 1, so flag i is reached as setOn(i + 1) and reported on
  // turnOn(i + 1); the unnumbered setOn, setOff, turnOn and turnOff carry the zero-based flag
  // index instead.
  type.Name("BooleanField").Sizes(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 18, 20).SizeLimit(kFlags);
  type.Property<&BooleanField::field>("Field", VX_PROVIDER(VXIntPVP, 0), 3);
  type.Property<&BooleanField::skipHotseat>("skipHotseat", VX_PROVIDER(VXBoolPVP, false));
  type.SlotFamily<&BooleanField::SlotHandlersetOns>("setOn", kFlags, 1);
  type.SlotFamily<&BooleanField::SlotHandlersetOffs>("setOff", kFlags, 1);
  type.SlotFamily<&BooleanField::SlotHandlergets>("get", kFlags, 1);
  type.Slot<&BooleanField::SlotHandlersetAllOn>("setAllOn");
  type.Slot<&BooleanField::SlotHandlersetAllOff>("setAllOff");
  type.Slot<&BooleanField::OnsetAll>("setAll");
  type.Slot<&BooleanField::OnshiftUp>("shiftUp");
  type.Slot<&BooleanField::OnshiftDown>("shiftDown");
  type.Slot<&BooleanField::OnsetOn>("setOn");
  type.Slot<&BooleanField::OnsetOff>("setOff");
  type.Slot<&BooleanField::Oninvert>("invert");
  type.Slot<&BooleanField::Onget>("get");
  type.Slot<&BooleanField::SlotHandlergetIntValue>("getIntValue");
  type.Slot<&BooleanField::OnsetIntValue>("setIntValue");
  sTurnOn1 = type.SignalFamily<VXVoid>("turnOn", kFlags, 1);
  sTurnOff1 = type.SignalFamily<VXVoid>("turnOff", kFlags, 1);
  sChanged1 = type.SignalFamily<bool>("changed", kFlags, 1);
  sValue1 = type.SignalFamily<bool>("value", kFlags, 1);
  sTurnOn = type.Signal<std::int64_t>("turnOn");
  sTurnOff = type.Signal<std::int64_t>("turnOff");
  sAllTurnedOn = type.Signal<VXVoid>("allTurnedOn");
  sAllTurnedOff = type.Signal<VXVoid>("allTurnedOff");
  sIntValue = type.Signal<std::int64_t>("intValue");
}

bool BooleanField::IsPropertySerializable(const VXPropertyDesc& property) {
  return SavedUnlessHotseatSkipped(*this, property, skipHotseat);
}

// Nothing is raised when the flag already holds the value. The bit is built on an unsigned word,
// and every caller keeps i within the size. Signals go in order: numbered turnOn or turnOff,
// indexed turnOn or turnOff, changed with the new state, then the full check if asked.
void BooleanField::Set(std::int32_t i, bool on, bool fullCheck) {
  if (Flag(i) == on) return;
  const std::uint32_t bit = 1u << i;
  field = static_cast<std::int32_t>(on ? static_cast<std::uint32_t>(field) | bit
                                       : static_cast<std::uint32_t>(field) & ~bit);
  Raise((on ? sTurnOn1 : sTurnOff1) + i);
  Raise(on ? sTurnOn : sTurnOff, static_cast<std::int64_t>(i));
  Raise(sChanged1 + i, on);
  if (fullCheck) FullCheck();
}

// Bits above the size count too: such a bit keeps "allTurnedOff" away.
void BooleanField::FullCheck() {
  const std::int32_t count = GetBitNum(field);
  if (count == GetSize()) Raise(sAllTurnedOn);
  // Example: size 3 with only bit 3 set, as loaded from the Field property, counts 1, so neither
  // signal fires.
  if (count == 0) Raise(sAllTurnedOff);
}

// Only flags within the size are touched; the check runs once, and only if the word changed, so
// setAllOn on a row already all on raises nothing.
void BooleanField::SetAll(bool on) {
  const std::int32_t before = field;
  for (std::int32_t i = 0; i < GetSize(); ++i) Set(i, on, false);
  if (field != before) FullCheck();
}

// Flag i takes bit i of the value's low 32 bits, for i below the size: size 4 and value 5 (binary
// 0101) leave flags 0 and 2 on. Unlike SetAll, the full check runs even when nothing changed.
void BooleanField::OnsetIntValue(const std::int64_t& x) {
  const auto word = static_cast<std::uint32_t>(static_cast<std::uint64_t>(x));
  for (std::int32_t i = 0; i < GetSize(); ++i) Set(i, ((word >> i) & 1u) != 0, false);
  FullCheck();
}

// Rotates up by one: (f0, f1, f2) = (1, 0, 0) becomes (0, 1, 0). The top is saved first and the
// loop runs downwards so each flag reads its neighbour before that is overwritten. The full check
// rides on the last Set, so it runs only when flag 0 changes.
void BooleanField::OnshiftUp() {
  const std::int32_t s = GetSize();
  if (s <= 1) return;
  const bool top = Flag(s - 1);
  for (std::int32_t i = s - 1; i >= 1; --i) Set(i, Flag(i - 1), false);
  Set(0, top, true);
}

// The mirror of shiftUp: the old flag 0 wraps to the top, the loop runs upwards, and the full
// check runs only when the top flag changes.
void BooleanField::OnshiftDown() {
  const std::int32_t s = GetSize();
  if (s <= 1) return;
  const bool bottom = Flag(0);
  for (std::int32_t i = 0; i + 1 < s; ++i) Set(i, Flag(i + 1), false);
  Set(s - 1, bottom, true);
}

// Flags outside the size are not reported; flag i answers on value(i + 1).
void BooleanField::Get(std::int64_t i) {
  if (Inside(i)) Raise(sValue1 + static_cast<std::int32_t>(i), Flag(static_cast<std::int32_t>(i)));
}

// --- passive interface -----------------------------------------------------------------

void BooleanFieldPassiveInterface::DescribeType(VXTypeBuilder<BooleanFieldPassiveInterface>& type) {
  type.Name("BooleanFieldPassiveInterface").Sizes(2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 18, 20).SizeLimit(20);
  type.Property<&BooleanFieldPassiveInterface::field>("field",
                                                      VX_PROVIDER(VXObjectPVPBooleanFieldBase, nullptr));
  type.Slot<&BooleanFieldPassiveInterface::Onget>("get");
  sValue1 = type.SignalFamily<bool>("value", kValues, 1);
}

// Bounded by both the field's length and the 18 value signals, so flags 18 and 19 of a 20-flag
// field are never reported.
void BooleanFieldPassiveInterface::Onget(const std::int64_t& i) {
  if (field == nullptr || i < 0 || i >= field->GetLength() || i >= kValues) return;
  const auto index = static_cast<std::uint32_t>(i);
  Raise(sValue1 + static_cast<std::int32_t>(index), field->GetAt(index));
}

// --- semi-automatic circular switch ------------------------------------------------------

void SemiAutomaticCircularSwitchControllOverABooleanField::DescribeType(VXTypeBuilder<Self>& type) {
  type.Name("SemiAutomaticCircularSwitchControllOverABooleanField");
  type.Property<&Self::field>("filed", VX_PROVIDER(VXObjectPVPBooleanFieldBase, nullptr));
  type.Property<&Self::pointer>("pointer", VX_PROVIDER(VXObjectPVPIntNumber, nullptr));
  type.Property<&Self::selectableValue>("selectableValue", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&Self::OnsetRandom>("setRandom");
  type.Slot<&Self::OnsetDifferentRandom>("setDifferentRandom");
  type.Slot<&Self::OnsetNext>("setNext");
  type.Slot<&Self::OnsetPrev>("setPrev");
  sCantStep = type.Signal<VXVoid>("cantStep");
  sAllCasesClosed = type.Signal<VXVoid>("allCasesClosed");
  sPointerValue = type.Signal<std::int64_t>("pointerValue");
}

// The indices are collected in ascending order, which Next and Prev rely on. A missing field or
// pointer returns false with no signal.
bool SemiAutomaticCircularSwitchControllOverABooleanField::Update() {
  if (field == nullptr || pointer == nullptr) return false;
  mSelectable.removeAll();
  // The length is asked again at every step: a slot of the field may run.
  for (std::uint32_t i = 0; i < field->GetLength(); ++i) {
    if (field->GetAt(i) == selectableValue) mSelectable.add(static_cast<std::int32_t>(i));
  }
  if (mSelectable.count == 0) {
    Raise(sAllCasesClosed);
    return false;
  }
  return true;
}

// Update has ensured at least one entry, so count - 1 does not wrap.
std::int32_t SemiAutomaticCircularSwitchControllOverABooleanField::Draw() {
  return static_cast<std::int32_t>(
      GetEngine()->GetRandom().getU32(static_cast<std::uint32_t>(mSelectable.count - 1)));
}

std::int32_t SemiAutomaticCircularSwitchControllOverABooleanField::PointerIndex() const {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(pointer->number)));
}

// position indexes mSelectable, not the field; the number the IntNumber holds after its set is
// what gets reported.
void SemiAutomaticCircularSwitchControllOverABooleanField::SetPointer(std::int32_t position) {
  IntNumber* const target = pointer;
  target->Onset(static_cast<std::int64_t>(mSelectable[position]));
  Raise(sPointerValue, target->number);
}

// With one selectable flag, cantStep is raised yet the pointer is still set to that flag.
void SemiAutomaticCircularSwitchControllOverABooleanField::OnsetRandom() {
  if (!Update()) return;
  if (mSelectable.count == 1) Raise(sCantStep);
  SetPointer(Draw());
}

void SemiAutomaticCircularSwitchControllOverABooleanField::OnsetDifferentRandom() {
  if (!Update()) return;
  if (mSelectable.count == 1) {
    Raise(sCantStep);
    SetPointer(0);
    return;
  }
  // Two or more selectable flags: at most one of them is the pointer's.
  std::int32_t p = Draw();
  while (mSelectable[p] == pointer->number) p = Draw();
  SetPointer(p);
}

// Takes the first selectable index above the pointer, wrapping to the lowest: with {1, 4, 7},
// pointer 4 goes to 7, 7 wraps to 1, and an unselectable 5 goes to 7.
void SemiAutomaticCircularSwitchControllOverABooleanField::OnsetNext() {
  if (!Update()) return;
  if (mSelectable.count == 1) Raise(sCantStep);
  const std::int32_t v = PointerIndex();
  for (std::int32_t p = 0; p < mSelectable.count; ++p) {
    if (mSelectable[p] > v) {
      SetPointer(p);
      return;
    }
  }
  SetPointer(0);
}

// Takes the last selectable index below the pointer, wrapping to the highest: with {1, 4, 7},
// pointer 4 goes to 1 and 1 wraps to 7.
void SemiAutomaticCircularSwitchControllOverABooleanField::OnsetPrev() {
  if (!Update()) return;
  if (mSelectable.count == 1) Raise(sCantStep);
  const std::int32_t v = PointerIndex();
  for (std::int32_t p = mSelectable.count - 1; p >= 0; --p) {
    if (mSelectable[p] < v) {
      SetPointer(p);
      return;
    }
  }
  SetPointer(mSelectable.count - 1);
}
