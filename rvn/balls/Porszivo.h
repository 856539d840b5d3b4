#pragma once

#include <cstdint>

#include "jy/core/Tuple.h"
#include "rvn/runtime/TableVacuum.h"
#include "vornix/VXTargetClass.h"

class VXTable;

// A ball vacuum: a fast ball within a distance band around the tail node,
// travelling almost straight at the head node and almost along the
// tail-to-head line, is turned to aim exactly at the head at the same
// speed. The server's "PorszivoFactor" (0 to 1) scales the tail cones.
//
// The thresholds the frame compares are kept apart from the properties and
// converted again whenever the script changes a property, so a later set
// is never read as if it were already converted.
class Porszivo : public VXTargetClass<Porszivo, VXTarget>, public TableVacuum {
 public:
  static constexpr float kPi = 3.1415927f;

  std::int64_t priority = 0;
  VXStr Head;
  VXStr Tail;
  float HeadAngleThreshold = 1.75f;
  float TailAngleThreshold = 2.5f;
  float TailAngleThreshold2 = 5.0f;
  float SpeedLimit = 1.5f;
  float minDistance = 10.0f;
  float maxDistance = 200.0f;
  std::int64_t Rgb = 255;
  std::int64_t rGb = 0;
  std::int64_t rgB = 0;
  bool processEnabled = false;

  static inline std::int32_t sCorrected = -1;

  static void DescribeType(VXTypeBuilder<Porszivo>& type);

  void Initialize() override;
  // processEnabled as at Initialize, the server's factor again.
  void Reset() override;

  std::int64_t GetVacuumPriority() const override { return priority; }
  bool IsVacuumEnabled() const override { return processEnabled; }
  // Takes the nodes' positions and numbers the vacuum.
  void InitPorszivo() override;
  bool Process() override;

  void OnenableProcess() { processEnabled = true; }
  void OndisableProcess() { processEnabled = false; }
  // Limited to [0, 1]; reshapes the tail cones at once and holds until the
  // next reset reads the server's value again.
  void OnsetFactor(const float& factor);

  std::int32_t GetVacuumIndex() const { return mVacuumIndex; }
  float GetFactor() const { return mFactor; }
  // The server's factor limited to [0, 1]; 1 without a float parameter.
  float ServerFactor() const;

 private:
  // Converts the properties that changed since the last conversion.
  void Convert();

  VXTable* mTable = nullptr;
  std::int32_t mVacuumIndex = -1;
  bool mInitialProcessEnabled = false;
  Jy::Point3_float mHead{0.0f, 0.0f, 0.0f};
  Jy::Point3_float mTail{0.0f, 0.0f, 0.0f};
  float mFactor = 1.0f;
  // The converted thresholds and the properties and factor they were
  // converted from.
  struct Converted {
    bool valid = false;
    float source[6] = {};
    float headCos = 1.0f;
    float tailCos = 1.0f;
    float tailCos2 = 1.0f;
    float minDistanceSq = 0.0f;
    float maxDistanceSq = 0.0f;
  } mConverted;
};
