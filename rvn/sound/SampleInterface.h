#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "rvn/sound/SampleBase.h"
#include "vornix/VXEngine.h"
#include "vornix/VXMap.h"

// Plays, stops and restarts one sample ("SampleInterface"), keeping the
// running sound when asked to. While processing is on (sound queue) a kept
// sound that has ended is started again.
class SampleInterface : public VXTargetClass<SampleInterface, VXProcessableTarget<kProcessSound>> {
 public:
  SampleBase* sample = nullptr;
  bool forceInstance = false;

  static void DescribeType(VXTypeBuilder<SampleInterface>& type);

  void Initialize() override { RegisterProcessable(); }
  void Reset() override;
  // The restart goes through stop, which turns processing off: a sound is
  // restarted at most once per enableProcess, as tables time it.
  void Process(float dt) override;

  void OnPlay();
  void OnStop();
  void OnPlayLooped();
  void OnPlayCheck();

  const SfxInstance& GetInstance() const { return mInstance; }

 private:
  static inline std::int32_t sPlayCheckResult = -1;
  SfxInstance mInstance;
};

// Plays its sample through a sound group ("GrouppedSampleInterface"): of the
// requests one frame makes in a group, the highest priority plays once
// (the earliest of equals), when the running table resolves the groups.
class GrouppedSampleInterface : public VXTargetClass<GrouppedSampleInterface, VXTarget> {
 public:
  // Group numbers index a per-table array; numbers outside 0..kMaxGroup
  // (the unset default among them) are refused rather than let the array
  // grow without bound.
  static constexpr std::int64_t kMaxGroup = 1023;
  using Requests = Jy::DynamicArray<GrouppedSampleInterface*>;

  SampleBase* sample = nullptr;
  std::int64_t soundGroup = INT64_MIN;
  std::int64_t priority = INT64_MIN;

  static void DescribeType(VXTypeBuilder<GrouppedSampleInterface>& type);

  // A pending request of a destroyed object is withdrawn, so a frame never
  // plays through a dangling request.
  ~GrouppedSampleInterface() override;
  void Initialize() override;

  void OnPlay();
  void OnPlayCheck();

  // Plays each group's winner in ascending group order and empties the
  // engine's requests; nothing for an engine without requests.
  static void HandleGroups(VXEngine* engine);
  // The engine's request array, or null.
  static Requests* GetRequests(VXEngine* engine);
  // Empties the map of every engine's requests (the framework's clean-up).
  static void CleanupGlobalMemory();

 private:
  static VXMap<VXEngine*, Requests>& Groups();
  static inline std::int32_t sNotPlay = -1;
  static inline std::int32_t sPlayCheckResult = -1;
  bool mWarnedGroup = false;
};
