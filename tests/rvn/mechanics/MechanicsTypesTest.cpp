// The descriptors of the mechanics family: which script type stands on
// which, their size lists, the ports each takes over from its base, the
// property groups only the resolver declares, and the integer elements of
// a controller's state stack.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/mechanics/ManualAnimationController.h"
#include "rvn/mechanics/Mechanics.h"
#include "rvn/mechanics/MechanicsController.h"
#include "rvn/mechanics/Resolver.h"
#include "tests/rvn/mechanics/ToyRec.h"
#include "vornix/VXArrayPVP.h"

namespace {

// Copies exactly length bytes from data, with no reliance on a terminator.
std::string Text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

struct Row {
  VXTargetDesc* desc;
  const char* type;
  // The type whose descriptor it starts from; empty for the unregistered
  // root.
  const char* base;
  // The size list the descriptor must expose; empty for types without sizes.
  std::vector<std::int32_t> sizes;
};

std::vector<Row> Family() {
  ToyTest::RegisterToyTypes();
  // The resolver's list adds 24 to the full list.
  const std::vector<std::int32_t> full = {2, 4, 8, 16, 32, 64, 128, 150};
  const std::vector<std::int32_t> resolver = {2, 4, 8, 16, 24, 32, 64, 128, 150};
  // Registered script names do not follow the class names: MechanicsBase registers as
  // "MechanicsBaseX" and MechanicsBase8 as "MechanicsBase", and the controllers follow the same
  // pattern.
  return {
      {Solution::GetDescStatic(), "Solution", "", {}},
      {SpecialSolution::GetDescStatic(), "SpecialSolution", "Solution", {1, 2, 4}},
      {VXAnimation::GetDescStatic(), "Animation", "", {}},
      {MechanicsBaseBase::GetDescStatic(), "MechanicsBaseBase", "StateHolder", {}},
      {MechanicsBase::GetDescStatic(), "MechanicsBaseX", "MechanicsBaseBase", full},
      {MechanicsBase8::GetDescStatic(), "MechanicsBase", "MechanicsBaseX", {8}},
      {MechanicsX::GetDescStatic(), "MechanicsX", "MechanicsBaseX", full},
      {Mechanics::GetDescStatic(), "Mechanics", "MechanicsBaseX", {8}},
      {SemiAbstractResolver_::GetDescStatic(), "SemiAbstractResolver_", "StateHolder", resolver},
      {AbstractResolver_::GetDescStatic(), "AbstractResolver_", "SemiAbstractResolver_", resolver},
      {MechanicsControllerBase::GetDescStatic(), "MechanicsControllerBase", "ResourceInterface", {}},
      {MechanicsController::GetDescStatic(), "MechanicsControllerX", "MechanicsControllerBase", full},
      {MechanicsController8::GetDescStatic(), "MechanicsController", "MechanicsControllerX", {8}},
      {MechanicsControllerInterface::GetDescStatic(), "MechanicsControllerInterface", "", {}},
      {ManualAnimationController::GetDescStatic(),
       "ManualAnimationController",
       "ResourceInterface",
       {2, 4, 8, 16, 32, 64}},
  };
}

TEST(MechanicsTypesTest, EachTypeStandsOnItsBaseWithItsSizesAndTheBasesPortsFirst) {
  for (const Row& row : Family()) {
    const VXTargetDesc& desc = *row.desc;
    EXPECT_EQ(Text(desc.typeName), row.type);
    std::vector<std::int32_t> sizes(desc.sizes.begin(), desc.sizes.end());
    EXPECT_EQ(sizes, row.sizes) << row.type;
    ASSERT_GE(desc.ownAndBase.count, 1) << row.type;
    // ownAndBase ends with the descriptor itself, and the entry before it is the immediate base.
    EXPECT_EQ(desc.ownAndBase[desc.ownAndBase.count - 1], row.desc) << row.type;
    // An empty base marks a root, whose chain holds only itself.
    if (*row.base == '\0') {
      EXPECT_EQ(desc.ownAndBase.count, 1) << row.type;
      continue;
    }
    ASSERT_GE(desc.ownAndBase.count, 2) << row.type;
    const VXTargetDesc& base = *desc.ownAndBase[desc.ownAndBase.count - 2];
    EXPECT_EQ(Text(base.typeName), row.base) << row.type;
    // The base's ports, in the base's order, come first.
    ASSERT_GE(desc.properties.count, base.properties.count) << row.type;
    for (std::int32_t i = 0; i < base.properties.count; ++i)
      EXPECT_EQ(Text(desc.properties[i].name), Text(base.properties[i].name)) << row.type << " " << i;
    ASSERT_GE(desc.slots.count, base.slots.count) << row.type;
    for (std::int32_t i = 0; i < base.slots.count; ++i)
      EXPECT_EQ(Text(desc.slots[i].name), Text(base.slots[i].name)) << row.type << " " << i;
    ASSERT_GE(desc.signals.count, base.signals.count) << row.type;
    for (std::int32_t i = 0; i < base.signals.count; ++i)
      EXPECT_EQ(Text(desc.signals[i].name), Text(base.signals[i].name)) << row.type << " " << i;
  }
}

TEST(MechanicsTypesTest, OnlyTheTypeDeclaringAGroupKeepsItsPairButItsHeirsKeepTheOrder) {
  for (const Row& row : Family()) {
    // Only SemiAbstractResolver_ declares a property pair. AbstractResolver_ inherits from it but
    // must list none.
    const bool declares = row.desc == SemiAbstractResolver_::GetDescStatic();
    ASSERT_EQ(row.desc->propertyPairs.count, declares ? 1 : 0) << row.type;
    if (!declares) continue;
    EXPECT_EQ(Text(row.desc->propertyPairs[0].first), "possibility_START_state");
    EXPECT_EQ(Text(row.desc->propertyPairs[0].second), "possibility_END_state");
  }
  // The resolver's two families are interleaved, in the heir too.
  for (VXTargetDesc* desc : {SemiAbstractResolver_::GetDescStatic(), AbstractResolver_::GetDescStatic()}) {
    std::int32_t start1 = -1;
    std::int32_t end0 = -1;
    for (std::int32_t i = 0; i < desc->properties.count; ++i) {
      const std::string name = Text(desc->properties[i].name);
      if (name == "possibility_START_state1") start1 = i;
      if (name == "possibility_END_state0") end0 = i;
    }
    ASSERT_GE(end0, 0) << Text(desc->typeName);
    // START_state1 must come right after END_state0, in the heir too.
    EXPECT_EQ(start1, end0 + 1) << Text(desc->typeName);
  }
}

TEST(MechanicsTypesTest, TheStateStackElementsDefaultToZeroAndReadNoneAsTheSmallestInteger) {
  ToyTest::RegisterToyTypes();
  const VXTargetDesc& desc = *MechanicsController::GetDescStatic();
  const VXPropertyDesc* stack = nullptr;
  for (const VXPropertyDesc& property : desc.properties)
    if (Text(property.name) == "Stack") stack = &property;
  ASSERT_NE(stack, nullptr);
  auto* provider = dynamic_cast<VXIntArrayPVP*>(stack->provider);
  ASSERT_NE(provider, nullptr);
  VXIntPVP& element = VXIntArrayPVP::ElementProvider();
  EXPECT_EQ(*static_cast<const std::int32_t*>(element.GetDefaultValue()), 0);
  EXPECT_EQ(*static_cast<const std::int32_t*>(element.GetInvalidValue()), INT32_MIN);
  // A standalone engine that the parse runs against.
  VXEngine engine(10, 10, 1);
  const auto& parsed = *static_cast<const Jy::DynamicArray<std::int32_t>*>(
      provider->Parse(&engine, Jy::PureString("3, None, 5")));
  ASSERT_EQ(parsed.count, 3);
  EXPECT_EQ(parsed[0], 3);
  // "None" parses to INT32_MIN, the element provider's invalid value.
  EXPECT_EQ(parsed[1], INT32_MIN);
  EXPECT_EQ(parsed[2], 5);
}

}  // namespace
