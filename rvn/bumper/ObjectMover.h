#pragma once

// Object movers and showers: parts of the table model that the script puts
// onto marker nodes or shows and hides, without physics, and the interfaces
// through which table modes drive them. Their state is saved with the table
// and can be kept out of the per-player exchange of a hot-seat game.

#include <cstdint>

#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"

namespace Jy::Fp {
class Space;
class Transformable;
}  // namespace Jy::Fp

// The save rule of movers, showers and their interfaces: a saved property is
// saved unless skipSave is set, and outside an ordinary save of a state newer
// than 12 (a hot-seat player exchange or an old state) unless skipHotseat is
// set.
bool ObjectStateSaved(VXEngine* engine, const VXPropertyDesc& property, bool skipSave, bool skipHotseat);

class ObjectMoverBase : public VXTargetClass<ObjectMoverBase, VXTarget> {
 public:
  static constexpr std::int64_t kUnset = INT64_MIN;

  std::int32_t Pos = 0;
  VXStr geometry;
  // The script's "default": the position taken at reset.
  std::int64_t defaultPos = kUnset;
  bool skipHotseat = false;
  bool skipSave = false;
  bool moveLocaly = true;

  static void DescribeType(VXTypeBuilder<ObjectMoverBase>& type);
  // A base mover has nothing to move.
  virtual void Move(std::int32_t) {}
};

class ObjectMover : public VXTargetClass<ObjectMover, ObjectMoverBase>, public VXResource {
 public:
  static constexpr std::int32_t kMaxPositions = 32;
  // Movers reset after every object of the default order, so that a reset
  // position wins over whatever else a reset did to the node.
  static constexpr std::uint8_t kResetOrder = VXTarget::kDefaultResetOrder + 1;

  VXStr position[kMaxPositions];
  bool visibleAt[kMaxPositions];

  static void DescribeType(VXTypeBuilder<ObjectMover>& type);
  ObjectMover();

  VXTarget* GetVXTarget() override { return this; }
  // Looks up the moved node and the markers; a name the model lacks
  // refuses the table.
  void InitializeGeometry() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void Reset() override;
  // Puts the node onto marker i (when position i has one) and gives it the
  // position's visibility. An index outside the object's positions is
  // ignored.
  void Move(std::int32_t i) override;

  std::int32_t PositionCount() const;

 private:
  Jy::Fp::Transformable* mNode = nullptr;
  Jy::Fp::Transformable* mMarkers[kMaxPositions] = {};
};

class VXObjectPVPObjectMoverBase : public VXObjectPVP<ObjectMoverBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("ObjectMoverBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(ObjectMoverBase,True)"); }
};

class ObjectMoverInterface : public VXTargetClass<ObjectMoverInterface, VXResourceInterface> {
 public:
  std::int32_t PausedState = -1;
  ObjectMoverBase* Resource = nullptr;

  static void DescribeType(VXTypeBuilder<ObjectMoverInterface>& type);
  // Refuses the table without a mover or an owner.
  void PreInitialize() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void Reset() override;
  // Remembers the mover's position ...
  void Pause(bool) override;
  // ... and puts it back, whatever moved it in between.
  void Continue() override;

  void Onmove(const std::int64_t& position);
};

class ObjectShower : public VXTargetClass<ObjectShower, VXResourceTarget> {
 public:
  static constexpr std::int64_t kUnset = INT64_MIN;

  // 1 shown, 0 hidden; Visible is the same fact.
  std::int64_t State = kUnset;
  bool VisibleFlag = true;
  VXStr geometry;
  bool defaultVisible = true;
  bool skipHotseat = false;

  static void DescribeType(VXTypeBuilder<ObjectShower>& type);
  // Looks up the node (a missing one refuses the table); its visibility is
  // left alone.
  void InitializeGeometry() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void Reset() override;
  void Visible(bool shown);

 private:
  Jy::Fp::Space* mNode = nullptr;
};

class VXObjectPVPObjectShower : public VXObjectPVP<ObjectShower> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("ObjectShower"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(ObjectShower,True)"); }
};

class ObjectShowerInterface : public VXTargetClass<ObjectShowerInterface, VXResourceInterface> {
 public:
  std::int32_t PausedState = -1;
  ObjectShower* Resource = nullptr;

  static void DescribeType(VXTypeBuilder<ObjectShowerInterface>& type);
  // Refuses the table without a shower or an owner.
  void PreInitialize() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;
  void Reset() override;
  void Pause(bool) override;
  // Puts back the remembered visibility; without a pause, shows.
  void Continue() override;

  void Onshow() { Set(true); }
  void Onhide() { Set(false); }
  void Onvisible(const bool& shown) { Set(shown); }

 private:
  // Only while the owner runs.
  void Set(bool shown);
};
