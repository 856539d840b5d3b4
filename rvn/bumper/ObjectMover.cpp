/*
 * Puts table-model nodes onto marker nodes or shows and hides them for the script's movers and
 * showers, and lets mode interfaces drive them. Movers and showers look up their nodes in
 * InitializeGeometry, take their default state at Reset and apply their saved Pos or State again
 * in PostLoad. The interfaces pass slot calls on only while their owner runs, and they store the
 * resource's state at Pause so Continue can put it back. ObjectStateSaved decides, for all four
 * types, which saved properties a save writes, from the engine's hot-seat flag and save version.
 */
#include "rvn/bumper/ObjectMover.h"

#include "jy/scene/Space.h"
#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/VXTable.h"
#include "table/TableFactoryInterface.h"

namespace {

// The state version from which a plain save keeps hot-seat state too.
constexpr std::int32_t kHotseatSplitVersion = 12;
// Tables of framework versions below this one take position 0 at reset
// when "default" is unset.
constexpr std::int32_t kDefaultPositionVersion = 7;

// The node the name names, or null (the host has refused a downloaded table
// for a missing name); one that is no transform node refuses the table.
Jy::Fp::Transformable* TransformNode(VXTarget* object, const VXStr& name) {
  // A missing table factory is treated like a missing name: the result is null and nothing is
  // refused here.
  const TableFactoryInterface* table = TableFactoryInterface::Of(object->GetEngine());
  Jy::Fp::Space* node = table != nullptr ? table->GetSpaceByName(name.view()) : nullptr;
  if (node == nullptr) return nullptr;
  // A name that finds a node of another kind refuses the object and still yields null, so the
  // caller never casts a node that is not a transform.
  if (!node->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) {
    RefuseObject(object, "the mover \"%n\" names \"%n\", which cannot be moved", name);
    return nullptr;
  }
  return static_cast<Jy::Fp::Transformable*>(node);
}

void RefuseWithout(VXResourceInterface& interface, const void* resource, const char* pattern) {
  // Names the first missing link in the refusal, the owner before the resource; with both present
  // nothing happens. The resource is an untyped pointer so movers and showers can share this.
  const char* missing =
      interface.GetCachedOwner() == nullptr ? "Owner" : (resource == nullptr ? "Resource" : nullptr);
  if (missing != nullptr) RefuseObject(&interface, pattern, VXStr::Ref(missing));
}

}  // namespace

bool ObjectStateSaved(VXEngine* engine, const VXPropertyDesc& property, bool skipSave, bool skipHotseat) {
  // A property without kSaved is never written, and neither is any property while skipSave is set.
  if ((property.flags & VXPropertyDesc::kSaved) == 0 || skipSave) return false;
  // With no engine, hot-seat mode counts as off and the version counts as 0, so only skipHotseat
  // decides.
  const bool hotseat = engine != nullptr && engine->CheckUserFlag(VXStr::Ref("HotseatSaveMode"));
  const std::int32_t version = engine != nullptr ? engine->GetSaveVersion() : 0;
  // Example: version 13 without the flag saves whatever skipHotseat says; version 12, or 13 in
  // hot-seat mode, saves only when skipHotseat is false.
  if (version > kHotseatSplitVersion && !hotseat) return true;
  return !skipHotseat;
}

// ---------------------------------------------------------------- movers

void ObjectMoverBase::DescribeType(VXTypeBuilder<ObjectMoverBase>& type) {
  type.Name("ObjectMoverBase");
  type.Property<&ObjectMoverBase::Pos>("Pos", VX_PROVIDER(VXIntPVP, 0), VXPropertyDesc::kSaved);
  type.Property<&ObjectMoverBase::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&ObjectMoverBase::defaultPos>("default", VX_PROVIDER(VXInt64PVP, kUnset));
  type.Property<&ObjectMoverBase::skipHotseat>("skipHotseat", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&ObjectMoverBase::skipSave>("skipSave", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&ObjectMoverBase::moveLocaly>("moveLocaly", VX_PROVIDER(VXBoolPVP, true));
}

void ObjectMover::DescribeType(VXTypeBuilder<ObjectMover>& type) {
  // The offered sizes and the limit stop at kMaxPositions, the length of position, visibleAt and
  // mMarkers.
  type.Name("ObjectMover").Sizes(2, 4, 8, 16, 32).SizeLimit(kMaxPositions);
  type.InterfaceName("VXResource").Implements<VXResource>();
  type.PropertyFamily<&ObjectMover::position>("position_", 0, VX_PROVIDER(VXGeometryPVPTable, ""));
  type.PropertyFamily<&ObjectMover::visibleAt>("visible_", 0, VX_PROVIDER(VXBoolPVP, true));
}

ObjectMover::ObjectMover() {
  // The array has no initializer, so every position is set here to start visible, matching the
  // visible_ default.
  for (bool& shown : visibleAt) shown = true;
  SetResetOrder(kResetOrder);
}

// Clamps the script's size to the arrays: a size of 40 still gives 32.
std::int32_t ObjectMover::PositionCount() const {
  return GetSize() < kMaxPositions ? GetSize() : kMaxPositions;
}

void ObjectMover::InitializeGeometry() {
  // Only tables below kDefaultPositionVersion turn an unset default into 0, and this is checked at
  // every geometry initialization, before the lookups.
  if (defaultPos == kUnset && GetEngine()->GetEngineVersion() < kDefaultPositionVersion) defaultPos = 0;
  mNode = TransformNode(this, geometry);
  for (std::int32_t i = 0; i < PositionCount(); ++i)
    mMarkers[i] = position[i].length > 0 ? TransformNode(this, position[i]) : nullptr;
}

void ObjectMover::Move(std::int32_t i) {
  // Continue passes -1 when no pause stored a position, and a loaded Pos
  // may be anything.
  if (i < 0 || i >= PositionCount()) return;
  Jy::Fp::Transformable* marker = mMarkers[i];
  if (marker != nullptr) {
    // Pos changes only for a position with a marker, so a position without one keeps the previous
    // Pos for saving and for Pause.
    Pos = i;
    if (mNode != nullptr) {
      if (moveLocaly) {
        // The marker's local matrix is brought up to date before it is copied; the node then has
        // the marker's transform relative to its own parent, and setDirty makes the scene
        // recompute it.
        marker->calculateMatrix();
        mNode->localMatrix = marker->localMatrix;
        mNode->setDirty(Jy::Fp::Space::dirtyTransform);
      } else {
        // Otherwise the node takes the marker's world matrix, whatever its parent is.
        mNode->setWorldMatrix(marker->worldMatrix());
      }
    }
  }
  // setVisible marks the visibility only when it changes.
  if (mNode != nullptr) mNode->setVisible(visibleAt[i]);
}

// Runs at kResetOrder, after the default order, and moves the node to the script's default.
void ObjectMover::Reset() { Move(static_cast<std::int32_t>(defaultPos)); }

bool ObjectMover::PostLoad() {
  // With skipSave set, Pos was not saved, so the node is left where it is.
  if (!skipSave) Move(Pos);
  return false;
}

bool ObjectMover::IsPropertySerializable(const VXPropertyDesc& property) {
  // The mover passes both skipSave and skipHotseat, so its Pos follows the full save rule.
  return ObjectStateSaved(GetEngine(), property, skipSave, skipHotseat);
}

void ObjectMoverInterface::DescribeType(VXTypeBuilder<ObjectMoverInterface>& type) {
  type.Name("ObjectMoverInterface").Sizes(2, 4, 8, 16, 32);
  // PausedState is saved, so a pause survives a save; -1 means no pause has stored a position.
  type.Property<&ObjectMoverInterface::PausedState>("PausedState", VX_PROVIDER(VXIntPVP, -1),
                                                    VXPropertyDesc::kSaved, 24);
  type.Property<&ObjectMoverInterface::Resource>("Resource",
                                                 VX_PROVIDER(VXObjectPVPObjectMoverBase, nullptr));
  type.Slot<&ObjectMoverInterface::Onmove>("move");
}

void ObjectMoverInterface::PreInitialize() {
  InitializeResources();
  RefuseWithout(*this, Resource, "the mover interface \"%n\" has no \"%n\"");
}

bool ObjectMoverInterface::IsPropertySerializable(const VXPropertyDesc& property) {
  // Without a resource there are no skip flags to read, so the base class decides.
  if (Resource == nullptr) return VXResourceInterface::IsPropertySerializable(property);
  return ObjectStateSaved(GetEngine(), property, Resource->skipSave, Resource->skipHotseat);
}

void ObjectMoverInterface::Reset() {
  // A stored pause is forgotten before the base reset runs.
  PausedState = -1;
  VXResourceInterface::Reset();
}

void ObjectMoverInterface::Pause(bool) {
  // Stores Pos, which is whatever Move set last or the load restored.
  if (Resource != nullptr) PausedState = Resource->Pos;
}

void ObjectMoverInterface::Continue() {
  if (Resource != nullptr) Resource->Move(PausedState);
  // Cleared so that a second Continue without a Pause passes -1 and does nothing.
  PausedState = -1;
}

void ObjectMoverInterface::Onmove(const std::int64_t& position) {
  // The script's 64-bit position is narrowed to 32 bits before Move checks its range.
  if (CachedOwnerRuns() && Resource != nullptr) Resource->Move(static_cast<std::int32_t>(position));
}

// ---------------------------------------------------------------- showers

void ObjectShower::DescribeType(VXTypeBuilder<ObjectShower>& type) {
  type.Name("ObjectShower");
  type.Property<&ObjectShower::State>("State", VX_PROVIDER(VXInt64PVP, kUnset), VXPropertyDesc::kSaved, 13);
  type.Property<&ObjectShower::VisibleFlag>("Visible", VX_PROVIDER(VXBoolPVP, true), VXPropertyDesc::kSaved,
                                            0, 12);
  type.Property<&ObjectShower::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""));
  type.Property<&ObjectShower::defaultVisible>("defaultVisible", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&ObjectShower::skipHotseat>("skipHotseat", VX_PROVIDER(VXBoolPVP, false));
}

void ObjectShower::InitializeGeometry() {
  const TableFactoryInterface* table = TableFactoryInterface::Of(GetEngine());
  // The lookup accepts a node of any kind; a missing factory leaves the node null, and Visible
  // then updates only the flags.
  mNode = table != nullptr ? table->GetSpaceByName(geometry.view()) : nullptr;
}

void ObjectShower::Visible(bool shown) {
  // State and VisibleFlag are set together so both saved properties hold the same visibility.
  State = shown ? 1 : 0;
  VisibleFlag = shown;
  if (mNode != nullptr) mNode->setVisible(shown);
}

void ObjectShower::Reset() { Visible(defaultVisible); }

// Only a State of exactly 1 shows the node; 0, kUnset or any other value hides it.
bool ObjectShower::PostLoad() {
  // A state of version 12 or less holds no State: the one from before the
  // load stands.
  Visible(State == 1);
  return false;
}

bool ObjectShower::IsPropertySerializable(const VXPropertyDesc& property) {
  // Showers have no skipSave, so only skipHotseat, the engine's save version and its hot-seat mode
  // apply.
  return ObjectStateSaved(GetEngine(), property, false, skipHotseat);
}

void ObjectShowerInterface::DescribeType(VXTypeBuilder<ObjectShowerInterface>& type) {
  type.Name("ObjectShowerInterdace");
  type.Property<&ObjectShowerInterface::PausedState>("PausedState", VX_PROVIDER(VXIntPVP, -1),
                                                     VXPropertyDesc::kSaved, 24);
  type.Property<&ObjectShowerInterface::Resource>("Resource", VX_PROVIDER(VXObjectPVPObjectShower, nullptr),
                                                  VXPropertyDesc::kSaved);
  type.Slot<&ObjectShowerInterface::Onshow>("show");
  type.Slot<&ObjectShowerInterface::Onhide>("hide");
  type.Slot<&ObjectShowerInterface::Onvisible>("visible");
}

void ObjectShowerInterface::PreInitialize() {
  InitializeResources();
  RefuseWithout(*this, Resource, "the shower interface \"%n\" has no \"%n\"");
}

bool ObjectShowerInterface::IsPropertySerializable(const VXPropertyDesc& property) {
  if (Resource == nullptr) return VXResourceInterface::IsPropertySerializable(property);
  return ObjectStateSaved(GetEngine(), property, false, Resource->skipHotseat);
}

void ObjectShowerInterface::Reset() {
  PausedState = -1;
  VXResourceInterface::Reset();
}

void ObjectShowerInterface::Set(bool shown) {
  // Outside a running owner the slot call is dropped, not queued.
  if (CachedOwnerRuns() && Resource != nullptr) Resource->Visible(shown);
}

void ObjectShowerInterface::Pause(bool) {
  // Stores 1 or 0 from VisibleFlag.
  if (Resource != nullptr) PausedState = Resource->VisibleFlag ? 1 : 0;
}

void ObjectShowerInterface::Continue() {
  // Any value other than 0 counts as shown, including the -1 left when no pause happened.
  if (Resource != nullptr) Resource->Visible(PausedState != 0);
  PausedState = -1;
}
