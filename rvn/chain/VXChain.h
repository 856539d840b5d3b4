#pragma once

// "Chain" and "ChainNG": a string of links on the table model (nodes
// "<Geometry>_00", "<Geometry>_01", ...) simulated by the host's chain
// body. They report when the chain starts and stops moving and which balls
// hit it, and tie a ball or a model node to a link. Tiltable: while the
// table is tilted they report nothing, while the chain swings on.

#include <cstdint>
#include <memory>

#include "table/physics/Chain.h"
#include "vornix/Tiltable.h"
#include "vornix/VXResource.h"
#include "vornix/VXUcs2.h"

class VXTable;

class VXChainBase : public VXTargetClass<VXChainBase, VXProcessableTarget<kProcessMechanisms>>,
                    public VXResource,
                    public Tiltable {
 public:
  // More links than this are refused: a link is a model node of its own.
  static constexpr std::int64_t kMaxLinks = 1024;

  bool Moving = false;
  std::int32_t Attached = 0;
  std::int32_t ActiveLink = 0;
  VXStr Geometry;
  float LinkMass = 10.0f;
  float ActivationLimit = 0.001f;
  float MotionLimit = 0.001f;

  static inline std::int32_t sStartedMoving = -1;
  static inline std::int32_t sStoppedMoving = -1;
  static inline std::int32_t sMotionAmount = -1;
  static inline std::int32_t sHit = -1;

  static void DescribeType(VXTypeBuilder<VXChainBase>&) {}
  // Registers the ports of both types; "Links" and "LinkLength" where the
  // class has them.
  template <class C>
  static void DescribeChain(VXTypeBuilder<C>& type);

  VXChainBase();
  ~VXChainBase() override;

  VXTarget* GetVXTarget() override { return this; }
  void Initialize() override;
  void DestroyGeometry() override { mBody.reset(); }
  bool PostLoad() override;
  void Reset() override;
  void Process(float dt) override;
  void TiltEnable() override { EnableProcess(); }
  void TiltDisable() override { DisableProcess(); }

  // Null before InitializeGeometry and without a table host.
  Physics::Chain* GetBody() const { return mBody.get(); }

  void OnSelectLink(const std::int64_t& link) { ActiveLink = static_cast<std::int32_t>(link); }
  void OnAttachBall(const std::int64_t& ball);
  void OnDetachBall(const std::int64_t&) {}
  void OnAttachLink(const VXUcs2& node);
  void OnDetachLink(const VXUcs2&) {}
  void OnEnable() { EnableProcess(); }
  void OnDisable() { DisableProcess(); }
  void OnReset() { Reset(); }
  void OnGetMotionAmount() { Raise(sMotionAmount, mBody != nullptr ? mBody->motion : 0.0f); }

 protected:
  // The body made and registered with the host, or null (no host).
  Physics::Chain* MakeBody();
  // Link i's node name: Geometry and i with at least two digits.
  Jy::String LinkName(std::int32_t link) const;

 private:
  std::unique_ptr<Physics::Chain> mBody;
  VXTable* mTable = nullptr;
};

// "Chain": Links links of LinkMass and LinkLength, on nodes looked up by name.
class VXChain : public VXTargetClass<VXChain, VXChainBase> {
 public:
  std::int64_t Links = 10;
  float LinkLength = 0.015f;

  static void DescribeType(VXTypeBuilder<VXChain>& type);
  // A missing link node refuses the table.
  void InitializeGeometry() override;
};

// "ChainNG": the links are the numbered nodes found in order; each rest
// length is the distance to the next node.
class VXChainNG : public VXTargetClass<VXChainNG, VXChainBase> {
 public:
  static void DescribeType(VXTypeBuilder<VXChainNG>& type);
  void InitializeGeometry() override;
};

// "Chain", then "ChainNG".
void RegisterChainTypes();
