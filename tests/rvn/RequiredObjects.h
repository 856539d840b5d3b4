#pragma once

// The per-table objects a table refuses to run without, for tests that build
// a small table of their own. A table needs one of every required type the
// program has registered, and registrations last for the whole test program:
// a test's table takes those its objects lack, so it runs the same whichever
// tests registered more types before it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rvn/runtime/VXTable.h"
#include "vornix/VXTarget.h"

namespace RvnTest {

// Whether one of the objects (type names) is of the type or derived from it.
inline bool Holds(const std::vector<std::pair<std::string, std::string>>& objects, const char* type) {
  for (const auto& object : objects) {
    VXTargetDesc* desc = nullptr;
    std::int32_t size = 0;
    if (VXTarget::FindType(Jy::PureString(object.second.c_str()), desc, size) &&
        VXTarget::IsInstanceOf(desc, VXStr::Ref(type))) {
      return true;
    }
  }
  return false;
}

// Appends "required<Type>" for every required type registered now that no
// object holds (the camera manager as the one the tables use).
inline void AddRequiredObjects(std::vector<std::pair<std::string, std::string>>& objects) {
  // The types registered since the last engine was made are set up with the
  // next one; the lookups below need them now.
  VXTypeInitializer::Get().InitializeTypes();
  for (const char* type : VXTable::kRequiredObjectTypes) {
    if (VXTarget::FindTypeIndex(VXStr::Ref(type)) < 0 || Holds(objects, type)) continue;
    const std::string made = std::string(type) == "CameraManager" ? "CameraManagerNG" : type;
    objects.emplace_back("required" + std::string(type), made);
  }
}

}  // namespace RvnTest
