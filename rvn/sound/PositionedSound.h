#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "rvn/sound/SampleBase.h"

class DirectPositionedSoundBase;
class VXEngine;
namespace Jy::Fp {
class Space;
}

// One waiting request for the table's positioned-sound slot.
struct DPSEntry {
  DirectPositionedSoundBase* sound = nullptr;
  float queued = 0.0f;  // engine clock when it was queued
};

// The running table's one slot for positioned sounds and voice-overs: the
// sound that holds it, its voice and up to kQueueLength waiting requests in
// arrival order. The running table is one (it derives from this).
class PositionedSoundTable {
 public:
  static constexpr std::int32_t kQueueLength = 5;

  // The table an engine runs, or null for an engine that is no table.
  static PositionedSoundTable* Of(VXEngine* engine);

  std::int32_t GetDPSStackSize() const { return mQueue.count; }
  // Takes the first request off the queue; false when it is empty.
  bool GetNextDPS(DPSEntry& entry);
  // Appends unless kQueueLength requests wait; false when dropped.
  bool QueueDPS(DirectPositionedSoundBase* sound, float clock);

  DirectPositionedSoundBase* GetCurrentDPS() const { return mCurrent; }
  const SfxInstance& GetDPSInstance() const { return mInstance; }
  void SetCurrentDPS(DirectPositionedSoundBase* sound, const SfxInstance& instance) {
    mCurrent = sound;
    mInstance = instance;
  }
  void ClearCurrentDPS() {
    mCurrent = nullptr;
    mInstance.release();
  }

 protected:
  PositionedSoundTable() = default;
  ~PositionedSoundTable() = default;

 private:
  DirectPositionedSoundBase* mCurrent = nullptr;
  SfxInstance mInstance;
  Jy::DynamicArray<DPSEntry> mQueue;
};

// A sample that plays through the table's one positioned-sound slot
// ("DirectPositionedSoundBase"): while one plays the others wait in the
// table's queue and start one after another, each dropped when it waited
// maxTimeOut seconds or more.
class DirectPositionedSoundBase : public VXTargetClass<DirectPositionedSoundBase, SampleBase> {
 public:
  // From this framework version on the slot is free only once the running
  // table has ended its sound; before, as soon as the voice has ended.
  static constexpr std::int32_t kSlotVersion = 15;
  // Playing is saved from this save version on.
  static constexpr std::uint32_t kPlayingSaveVersion = 25;

  bool Playing = false;
  float maxTimeOut = 2.0f;

  static void DescribeType(VXTypeBuilder<DirectPositionedSoundBase>& type);

  // Takes the repeat interval from the class's maxRepeat property.
  void Initialize() override;
  bool PostLoad() override { return true; }
  // A sound saved while playing is not restored: it ends.
  void PostPostLoad() override;
  bool CheckPlayability() override;
  bool IsPhysicalSound() override { return false; }

  bool CanPlay();
  // True when the sound may start now (LastPlayed moved on); otherwise the
  // request is queued when only the slot is busy.
  bool TryPlay();
  // Takes the slot with the voice.
  void StartPlay(const SfxInstance& instance);
  // Once per frame: ends the slot's sound when its voice ended and starts
  // the next waiting request that has not timed out.
  static void CheckStack(VXEngine* table);

  float GetRepeatInterval() const { return mRepeat; }

 private:
  static inline std::int32_t sStartPlaying = -1;
  static inline std::int32_t sStopPlaying = -1;
  float mRepeat = 0.0f;
};

// A call-out that may play again only after maxRepeat seconds ("VoiceOver").
class VoiceOver : public VXTargetClass<VoiceOver, DirectPositionedSoundBase> {
 public:
  float maxRepeat = 120.0f;

  static void DescribeType(VXTypeBuilder<VoiceOver>& type);
  SfxInstance Play() override;
};

// A sound with its own eight channel gains ("DirectPositionedSound"); the
// stereo manager takes them and does not apply them.
class DirectPositionedSound : public VXTargetClass<DirectPositionedSound, DirectPositionedSoundBase> {
 public:
  float maxRepeat = 0.0f;
  float volume_Chanel_FrontLeft = 1.0f;
  float volume_Chanel_FrontRight = 1.0f;
  float volume_Chanel_FrontCenter = 1.0f;
  float volume_Chanel_LowFreqEmiter = 0.0f;
  float volume_Chanel_RearLeft = 0.0f;
  float volume_Chanel_RearRight = 0.0f;
  float volume_Chanel_XtraLeft = 0.0f;
  float volume_Chanel_XtraRight = 0.0f;

  static void DescribeType(VXTypeBuilder<DirectPositionedSound>& type);
  SfxInstance Play() override;
};

// Plays a sample at a node of the table model ("PositionedPlay"). The node
// is looked up once, in the geometry pass; an engine without a host table
// plays at no node.
class PositionedPlay : public VXTargetClass<PositionedPlay, VXTarget> {
 public:
  SampleBase* sample = nullptr;
  VXStr geometry;

  static void DescribeType(VXTypeBuilder<PositionedPlay>& type);

  void InitializeGeometry() override;
  void OnPlay();

  Jy::Fp::Space* GetNode() const { return mNode; }

 private:
  Jy::Fp::Space* mNode = nullptr;
};
