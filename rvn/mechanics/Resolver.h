#pragma once

// Resolvers: a toy asked for a position instead of a state. The toy's
// states are the edges of a graph of positions (state k leads from
// `possibility_START_state` k to `possibility_END_state` k); asked for a
// goal, the resolver raises the first state of a shortest route, and at
// each state reached the next one, until the goal is reached. It moves
// nothing itself: scripts connect its signals to a mechanics controller, so
// that the controllers' priorities stay in force. The route tables live in a
// solution object, computed once at initialisation.

#include <cstdint>
#include <limits>

#include "jy/containers/DynamicArray.h"
#include "rvn/mechanics/Mechanics.h"
#include "rvn/mechanics/RouteFinder.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXResource.h"
#include "vornix/stock/StateHolder.h"

class ArrayBase;
class SemiAbstractResolver_;

// "Solution": routes weighted by the clips' durations.
class Solution : public VXTargetClass<Solution, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<Solution>& type) { type.Name("Solution"); }
  // Builds the resolver's edge list and the routes over n possibilities
  // and N positions.
  virtual void SetupSolution(SemiAbstractResolver_* resolver, std::int32_t N, std::int32_t n);
  virtual std::int32_t GetPositions() { return mRoutes.N; }
  // The possibility to enter first on a shortest route, -1 for none
  // (positions outside the graph included).
  virtual std::int32_t GetSolution(std::int32_t from, std::int32_t to) { return mRoutes.FirstStep(from, to); }

 protected:
  RouteFinder mRoutes;
};

class VXObjectPVPSolution : public VXObjectPVP<Solution> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Solution"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Solution,True)"); }
};

// "SpecialSolution": up to four weight sets from table arrays; a state
// holder picks the set in force at each query.
class SpecialSolution : public VXTargetClass<SpecialSolution, Solution> {
 public:
  static constexpr std::int32_t kSets = 4;
  // Weights at or below this take the clip's duration.
  static constexpr float kUnsetWeight = -1073741824.0f;

  StateHolder* solutionSelector = nullptr;
  ArrayBase* weights_[kSets] = {};

  static void DescribeType(VXTypeBuilder<SpecialSolution>& type);
  void SetupSolution(SemiAbstractResolver_* resolver, std::int32_t N, std::int32_t n) override;
  std::int32_t GetPositions() override { return InForce().N; }
  std::int32_t GetSolution(std::int32_t from, std::int32_t to) override {
    return InForce().FirstStep(from, to);
  }

 private:
  const RouteFinder& InForce();
  RouteFinder mSets[kSets];
};

// "SemiAbstractResolver_"; its state is the toy's position.
class SemiAbstractResolver_ : public VXTargetClass<SemiAbstractResolver_, StateHolder>,
                              public VXResourceInterfaceBase,
                              public VXResource {
 public:
  static constexpr std::int32_t kMaxPossibilities = 150;
  // The edge list keeps 16 bits of each position; the route tables N x N
  // entries.
  static constexpr std::int64_t kMaxPosition = 1023;
  static constexpr std::int64_t kUnset = std::numeric_limits<std::int64_t>::min();

  bool originalProcessEnabled = false;
  bool processEnabled = false;
  VXResourceOwnerBase* Owner = nullptr;
  std::int32_t Goal = 0;
  std::int32_t Clip = 0;
  bool AutoOn = false;
  bool AutoOff = false;
  VXResourceOwnerBase* PauserOwner = nullptr;
  MechanicsBaseBase* mechanics = nullptr;
  Solution* specialSolution = nullptr;
  std::int64_t possibility_START_state[kMaxPossibilities];
  std::int64_t possibility_END_state[kMaxPossibilities];
  // Start position in the low 16 bits, end position in the high 16.
  Jy::DynamicArray<std::uint32_t> edges;

  static inline std::int32_t sStateReady = -1;
  static inline std::int32_t sStateReached = -1;
  static inline std::int32_t sGoState = -1;
  static inline std::int32_t sRewindState = -1;
  static inline std::int32_t sRewindStateWithBlend = -1;
  static inline std::int32_t sClipPlayed = -1;
  static inline std::int32_t sNoWay = -1;

  static void DescribeType(VXTypeBuilder<SemiAbstractResolver_>& type);

  // ---- the graph
  // The toy's position: the end of the edge of its state; -1 for a state
  // outside the edge list.
  std::int32_t State();
  std::int32_t GetState() override { return State(); }
  float GetStateF() override { return static_cast<float>(State()); }
  std::int32_t MechanicsState() { return mToy != nullptr ? mToy->GetState() : 0; }
  bool IsPlaying();
  // Seconds of state k's clip, 0 without a clip.
  float ClipLength(std::int32_t k);
  // Start and end of edge k, -1 outside the edge list.
  std::int32_t EdgeStart(std::int64_t k) const;
  std::int32_t EdgeEnd(std::int64_t k) const;

  // ---- requests
  void OnenterState(const std::int64_t& goal);
  void On_stateReached();
  void OnplayClip(const std::int64_t& k);
  virtual void Oninstant_playClip_withBlend(const std::int64_t& k);
  void Continue() override { Check(); }
  bool IsExclusive() override { return false; }

  // ---- life cycle
  // A moving toy and positions within 0 .. kMaxPosition are required, else
  // the table is refused.
  void PreInitialize() override;
  void Initialize() override;
  void Reset() override;
  bool IsPropertySerializable(const VXPropertyDesc& property) override;

  VXEngine* GetProcessEngine() override { return VXTarget::GetEngine(); }
  bool& GetOriginalProcessEnabledRef() override { return originalProcessEnabled; }
  bool& GetProcessEnabledRef() override { return processEnabled; }
  VXTarget* GetVXTarget() override { return this; }
  VXTarget* GetProcessableTarget() override { return this; }

 private:
  void Check();
  std::int32_t Possibilities() const;
  void OnEnableProcess() { EnableProcess(); }
  void OnDisableProcess() { DisableProcess(); }

  MechanicsBase* mToy = nullptr;
};

// "AbstractResolver_": the same resolver under the name scripts use.
class AbstractResolver_ : public VXTargetClass<AbstractResolver_, SemiAbstractResolver_> {
 public:
  static void DescribeType(VXTypeBuilder<AbstractResolver_>& type) {
    type.Name("AbstractResolver_").Sizes(2, 4, 8, 16, 24, 32, 64, 128, 150);
  }
};
