#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "sound/SfxManager.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

namespace Jy::Fp {
class Space;
}

template <>
struct VXPortType<SfxInstance> {
  static constexpr const char* kName = "SfxInstance";
};

// The provider of a sample's file name: plain text that editing tools pick
// with the sound selector.
class VXSamplePVP : public VXStringPVP {
 public:
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("SoundSampleSelector()"); }
};

// One sound file of the table ("SampleBase"): registered with the sound
// manager while the table loads; the kinds of sample decide how and when it
// plays. Other objects play it through Play and ask CheckPlayability first.
class SampleBase : public VXTargetClass<SampleBase, VXTarget> {
 public:
  // What a reset leaves in LastPlayed: no repeat interval holds back the
  // first play after it.
  static constexpr float kLongAgo = -1.0e9f;

  float LastPlayed = 0.0f;
  bool skipTest = false;
  VXStr sample;
  float vol = 1.0f;

  static void DescribeType(VXTypeBuilder<SampleBase>& type);

  // The name the manager is asked for: ".xma" appended when it has no ".".
  static Jy::String WaveName(const Jy::PureString& text);
  // The file's own name: after the last "/" or "\", before the last ".".
  static Jy::PureString OwnerName(const Jy::PureString& text);

  void AddToLoadRepository() override;
  void PreInitialize() override;
  void Reset() override { LastPlayed = kLongAgo; }

  // Whether Play would play now.
  virtual bool CheckPlayability() { return true; }
  // The running sound, or the empty handle when nothing started.
  virtual SfxInstance Play() { return SfxInstance(); }
  virtual SfxInstance PositionedPlay(Jy::Fp::Space*) { return SfxInstance(); }
  // Physical sounds (ball rolls, hits) stay out of the operator's sound test.
  virtual bool IsPhysicalSound() { return false; }

  Sfx GetSfx() const { return mSfx; }
  // The engine clock in seconds.
  float Clock() const;

  void OnPlayCheck();
  void OnPlay() { Play(); }

 private:
  static inline std::int32_t sPlayCheckResult = -1;
  Sfx mSfx = -1;
};

// The ordinary sample ("Sample"): a sound effect, or a physical one with efx
// off, that plays again only once maxRepeat seconds have passed.
class Sample : public VXTargetClass<Sample, SampleBase> {
 public:
  float maxRepeat = 0.0f;
  bool efx = true;

  static void DescribeType(VXTypeBuilder<Sample>& type);

  bool CheckPlayability() override { return Clock() - LastPlayed >= maxRepeat; }
  SfxInstance Play() override;
  // At the node's world position, which the stereo manager does not use.
  SfxInstance PositionedPlay(Jy::Fp::Space* node) override;
  bool IsPhysicalSound() override { return !efx; }

 private:
  // The repeat rule; true (LastPlayed moved on) when the sample may play.
  bool Take();
};

// Keeps a running sound for the script ("SfxInstance") so it can stop it.
class VXSfxInstance : public VXTargetClass<VXSfxInstance, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<VXSfxInstance>& type);

  void OnSet(const SfxInstance& instance) { mInstance = instance; }
  // The handle stays kept, so its node is not reused while held.
  void OnStop();
  const SfxInstance& GetInstance() const { return mInstance; }

 private:
  SfxInstance mInstance;
};

class VXObjectPVPSampleBase : public VXObjectPVP<SampleBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("SampleBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(SampleBase,True)"); }
};

// Switches the table's music ("JukeBox"): play asks the host table for the
// sample's wave, restore for the table's own music; the host cross-fades on
// its next frame. Without a host or a sample there is nothing to switch.
class JukeBox : public VXTargetClass<JukeBox, VXTarget> {
 public:
  SampleBase* sample = nullptr;

  static void DescribeType(VXTypeBuilder<JukeBox>& type);

  void OnPlay();
  void OnRestore();
};
