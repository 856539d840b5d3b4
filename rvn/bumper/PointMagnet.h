#pragma once

// Point magnets: a magnet at a model node that pulls (or, with a negative
// strength, pushes) the balls of its mask with an inverse-square force, and
// the interface through which a table mode switches it and chooses its
// strength and balls.

#include <cstdint>
#include <memory>

#include "table/physics/PointMagnet.h"
#include "vornix/Tiltable.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"
#include "vornix/stock/StateHolder.h"

class VXPointMagnet : public VXTargetClass<VXPointMagnet, StateHolder>, public VXResource, public Tiltable {
 public:
  // The balls a reset leaves selected: 0 to 7.
  static constexpr std::uint32_t kResetMask = 255;

  std::int64_t BallAttractBitsSave = 0;
  bool tiltAutoDisable = true;
  bool tiltAutoEnable = false;
  VXStr geometry;

  static void DescribeType(VXTypeBuilder<VXPointMagnet>& type);
  VXPointMagnet();
  ~VXPointMagnet() override;

  VXTarget* GetVXTarget() override { return this; }
  // Makes the magnet on the node named by geometry (a missing node refuses
  // the table), without force.
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  // Enabled, without force, pulling balls 0 to 7.
  void Reset() override;

  // 1 while the applied strength is above 0.
  std::int32_t GetState() override { return mApplied > 0.0f ? 1 : 0; }
  float GetStateF() override { return static_cast<float>(GetState()); }
  void TiltEnable() override;
  void TiltDisable() override;

  // The interfaces' switching. The strength reaches the body only while
  // the magnet is enabled; the mask always.
  void Apply(float strength, std::uint32_t mask);
  // Without force, if enabled.
  void Release();

  // Null before InitializeGeometry and without a table host.
  Physics::PointMagnet* GetBody() const { return mBody.get(); }
  bool IsEnabled() const { return mEnabled; }

 private:
  void SetStrength(float strength);

  std::unique_ptr<Physics::PointMagnet> mBody;
  bool mEnabled = false;
  // What an interface last put on the body while enabled.
  float mApplied = 0.0f;
};

class VXObjectPVPVXPointMagnet : public VXObjectPVP<VXPointMagnet> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("PointMagnet"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(PointMagnet,True)"); }
};

class PointMagnetInterface : public VXTargetClass<PointMagnetInterface, VXResourceInterface> {
 public:
  bool State = false;
  std::int64_t ballAttractBits = 255;
  VXPointMagnet* Resource = nullptr;
  float strength = 1.0f;

  static void DescribeType(VXTypeBuilder<PointMagnetInterface>& type);
  // Refuses the table without a magnet or an owner.
  void PreInitialize() override;
  // Off; the script's strength and balls become the reset values.
  void Initialize() override;
  void Reset() override;
  void Deallocate(VXResource*) override;
  // Off as far as the state goes; the force stays unless the owner lets go.
  void Pause(bool) override;
  void Continue() override;

  void OnsetBallAttractBits(const std::int64_t& bits);
  void OnsetAttractOnBall(const std::int64_t& index);
  void OnunsetAttractOnBall(const std::int64_t& index);
  void OnsetStrength(const float& value);
  void Onon();
  void Onoff();

 private:
  void Reapply() {
    if (State) Onon();
  }

  float mInitialStrength = 1.0f;
  std::int64_t mInitialBits = 255;
};
