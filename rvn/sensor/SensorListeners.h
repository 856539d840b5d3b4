#pragma once

// Hearing a sensor on behalf of a table mode, and turning ball masks into
// ball indices.

#include <cstdint>

#include "rvn/sensor/VXSensor.h"

class VXTable;

// "SensorInterface": passes its sensor's reports on while it is switched on
// and its owner runs. A switch asked for while the owner does not run is
// remembered and applied when the owner continues.
class VXSensorInterface : public VXTargetClass<VXSensorInterface, VXSensorInterfaceBase> {
 public:
  bool State = false;
  bool SavedState = false;
  bool OnEntered = true;
  bool OffLeaved = false;
  VXSensor* sensor = nullptr;

  static inline std::int32_t sBallInside = -1;
  static inline std::int32_t sEntered = -1;
  static inline std::int32_t sEnteredList = -1;
  static inline std::int32_t sLeaved = -1;
  static inline std::int32_t sLeavedList = -1;
  static inline std::int32_t sInside = -1;
  static inline std::int32_t sInsideBits = -1;
  static inline std::int32_t sNothingInside = -1;
  static inline std::int32_t sInsideFirst = -1;
  static inline std::int32_t sEmpty = -1;
  static inline std::int32_t sBagBits = -1;

  static void DescribeType(VXTypeBuilder<VXSensorInterface>& type);

  void PreInitialize() override;
  void Initialize() override;
  void Reset() override;
  void EnteredCB(VXSensor* from, std::int32_t mask) override;
  void LeftCB(VXSensor* from, std::int32_t mask) override;
  // Never processed per frame.
  void EnableProcess() override {}
  void DisableProcess() override {}
  void Deallocate(VXResource*) override;
  void Pause(bool) override;
  void Continue() override { Onset(SavedState); }

  void Onset(const bool& on);
  void OnsetOn() { Onset(true); }
  void OnsetOff() { Onset(false); }
  void OngetInside();
  void OngetInsideBits();
  void OngetInsideFirst();
  void OngetSafeInsideFirst();
  void OngetBagBits();
  void OnremoveFromBag(const std::int64_t& ball);
  void OninsertToBag(const std::int64_t& ball);
  void OnisBallInside(const std::int64_t& ball);

 private:
  void Detach();
  std::uint32_t Inside() const { return sensor != nullptr ? sensor->Inside() : 0u; }
};

// "Bits2Balls": splits a ball mask into its ball indices.
class Bits2Balls : public VXTargetClass<Bits2Balls, VXTarget> {
 public:
  static inline std::int32_t sBalls = -1;
  static inline std::int32_t sFirst = -1;
  static inline std::int32_t sCount = -1;
  static inline std::int32_t sEmpty = -1;

  static void DescribeType(VXTypeBuilder<Bits2Balls>& type);
  void Onbits(const std::int64_t& mask);
};

// "BallSelector": the highest ball of a mask, by Y or by Z.
class BallSelector : public VXTargetClass<BallSelector, VXTarget> {
 public:
  static inline std::int32_t sTopBall = -1;
  static inline std::int32_t sNoBall = -1;

  static void DescribeType(VXTypeBuilder<BallSelector>& type);
  void Initialize() override;
  void OngetTopBallByY(const std::int64_t& mask) { PickTop(mask, 1); }
  void OngetTopBallByZ(const std::int64_t& mask) { PickTop(mask, 2); }

 private:
  void PickTop(std::int64_t mask, int axis);

  VXTable* mTable = nullptr;
};
