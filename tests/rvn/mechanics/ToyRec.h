#pragma once

// What the toy and button tests add to the mechanisms' test table: their
// script types and a recorder that notes each value reaching it as
// "<recorder name> <value>" ("<name>" alone for a void call, the ball index
// of a contact's ball).

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "rvn/button/Button.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/lights/Lamps.h"
#include "rvn/mechanics/Mechanics.h"
#include "rvn/mechanics/VXAnimatedSpring.h"
#include "tests/rvn/MechanismsTable.h"
#include "vornix/VXStrPort.h"

namespace ToyTest {

// A clip of toy_positions.jya lasts 20 table frames.
inline constexpr int kClipFrames = 20;

class ToyRec : public VXTargetClass<ToyRec, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<ToyRec>& type) {
    type.Name("ToyRec");
    type.Slot<&ToyRec::OnVoid>("v");
    type.Slot<&ToyRec::OnInt>("i");
    type.Slot<&ToyRec::OnFloat>("f");
    type.Slot<&ToyRec::OnText>("s");
    type.Slot<&ToyRec::OnContact>("c");
  }
  void OnVoid() { Note(""); }
  void OnInt(const std::int64_t& v) { Note(" " + std::to_string(v)); }
  void OnFloat(const float& v) {
    char text[32];
    std::snprintf(text, sizeof(text), " %g", static_cast<double>(v));
    Note(text);
  }
  void OnText(const VXStr& v) { Note(" " + std::string(v.data, static_cast<std::size_t>(v.length))); }
  void OnContact(const Physics::Contact& contact) {
    const bool known = contact.ball != nullptr && contact.ball->mask != 0;
    Note(known ? " " + std::to_string(__builtin_ctz(contact.ball->mask)) : " none");
  }

 private:
  void Note(const std::string& value) {
    MechanismsTest::Log().push_back(StockTest::Text(GetName()).substr(6) + value);
  }
};

inline void RegisterToyTypes() {
  MechanismsTest::RegisterAll();
  RegisterLampTypes();
  RegisterMechanicsTypes();
  RegisterAnimatedSpringTypes();
  RegisterButtonTypes();
  VXRegisterTypes<ToyRec>();
}

// Connects each (signal, slot) of the object to a recorder named
// "<object>_<signal>".
inline void Watch(const std::string& object, const std::vector<std::pair<std::string, std::string>>& signals,
                  std::vector<std::pair<std::string, std::string>>& objects,
                  std::vector<std::string>& lines) {
  for (const auto& [signal, slot] : signals) {
    const std::string rec = object + "_" + signal;
    objects.emplace_back(rec, "ToyRec");
    lines.push_back(object + ".connect(\"" + signal + "\", " + rec + ", \"" + slot + "\")");
  }
}

}  // namespace ToyTest
