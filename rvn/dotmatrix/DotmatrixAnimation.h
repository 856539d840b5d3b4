#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "rvn/dotmatrix/ScriptMessages.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXMapPVP.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

class DMInterfaceBase;
class DotMatrixMovie;
class SampleBase;

// A movie of the table's dot-matrix folder as a script object
// ("DotmatrixAnimation"): its rate (with per-platform overrides), an
// optional loop range and repeat count, a hold on the last frame, a sound
// that starts at a given frame, a subtitle and whether it is drawn above the
// interface's messages. The display interfaces that hold it play and draw
// it; the device owns and advances the movie.
class DotmatrixAnimation : public VXTargetClass<DotmatrixAnimation, VXTarget> {
 public:
  // The 64-bit properties' unset value.
  static constexpr std::int64_t kUnset = INT64_MIN;
  // The platform overrides' unset value: the lowest finite float.
  static constexpr float kNoRate = -3.40282347e+38f;
  // The length of an animation that loops for ever, in seconds.
  static constexpr float kForever = 1.0e8f;
  // The movie rate of an animation whose rate is 0 or below: fast enough
  // that any frame step runs past its end, so a play ends at once.
  static constexpr float kEndAtOnceRate = 1.0e9f;
  // The platforms with their own rate property.
  static constexpr std::int32_t kAndroid = 5;
  static constexpr std::int32_t kApple = 6;
  static constexpr std::int32_t kConsole = 9;

  std::int32_t LockedFrame = 0;
  VXStr filename;
  float more_length = 0.0f;
  bool top = false;
  std::int64_t loop_start = kUnset;
  std::int64_t loop_stop = kUnset;
  std::int64_t loop_count = kUnset;
  float fps = 15.0f;
  float ctr_fps = kNoRate;
  float android_fps = kNoRate;
  float apple_fps = kNoRate;
  SampleBase* sound = nullptr;
  // The script message shown with the animation while subtitles are on.
  MessageBase* subtitle = nullptr;
  std::int64_t sound_delay_idx = 0;

  static void DescribeType(VXTypeBuilder<DotmatrixAnimation>& type);

  // Takes the platform's rate and asks the display layer's device for the
  // movie (read with the table's files). Nothing without a device.
  void AddToLoadRepository() override;
  void Initialize() override {}
  // Frame count and length, once the movie is read.
  void PostInitialize() override;

  // Before every play: releases the frame lock and sets the movie's loop
  // from more_length and the loop properties. The position and playing
  // state stay.
  void ReInit();
  // ReInit, then the movie plays from the frame.
  void PlayFrom(std::int32_t frame);
  // A playing movie stops where it stands and leaves the device's playing
  // list: the reverse of a play.
  void Stop();
  // The interfaces holding the animation, each once, in the order added.
  void AddDMI(DMInterfaceBase* interface);
  void RemoveDMI(DMInterfaceBase* interface);
  const Jy::DynamicArray<DMInterfaceBase*>& GetInterfaces() const { return mInterfaces; }

  bool LoopSet() const { return loop_start != kUnset || loop_stop != kUnset || loop_count != kUnset; }
  // The frame whose first step starts the sound: sound_delay_idx at the
  // script's rate, on the movie's rate; -1 (never) without a usable rate.
  std::int32_t SoundFrame() const;
  // The frame on show: the position rounded down within the movie; -1 for a
  // movie without frames.
  std::int32_t CurrentFrame() const;
  // One frame of a playing animation on an interface that holds it: the
  // frame lock puts the movie back on its frame, then the sound starts when
  // the frame on show is the sound frame and the interface has not played
  // it in this play. Answers whether the sound started (the interface marks
  // it played).
  bool ProcessOnInterface(bool soundPlayed);
  // What the video timer of a message asks: whether the movie is playing
  // and the play length in seconds.
  bool IsPlaying() const;
  float GetLength() const { return mLength; }
  std::int32_t GetFrameCount() const { return mFrameCount; }
  float GetScriptFps() const { return mScriptFps; }
  DotMatrixMovie* GetMovie() const { return mMovie; }

 private:
  DotMatrixMovie* mMovie = nullptr;
  Jy::DynamicArray<DMInterfaceBase*> mInterfaces;
  float mScriptFps = 15.0f;
  std::int32_t mFrameCount = 0;
  float mLength = 0.0f;
};

// A script's direct hold on one animation ("DotmatrixAnimationManualController"):
// start, stop, seek, freeze and query its movie. It never registers the
// animation with an interface.
class DotmatrixAnimationManualController
    : public VXTargetClass<DotmatrixAnimationManualController, VXTarget> {
 public:
  DotmatrixAnimation* anim = nullptr;

  static void DescribeType(VXTypeBuilder<DotmatrixAnimationManualController>& type);
  void Initialize() override {}

  void OnPlay() {}
  void OnStop();
  void OnIsRolls();
  void OnGetNumFrames();
  void OnGetCurrFrameIdx();
  void OnPlayAt(const std::int64_t& frame);
  void OnReset();
  void OnLockCurrentFrame();
  void OnLockFrame(const std::int64_t& frame);
  void OnUnlockFrame();

 private:
  DotMatrixMovie* Movie() const;
  static inline std::int32_t sRolls = -1;
  static inline std::int32_t sNumFrames = -1;
  static inline std::int32_t sCurFrameIdx = -1;
};

// The animation's file name, picked with the animation selector.
class VXDotmatrixAnimationPVP : public VXStringPVP {
 public:
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("DotmatrixAnimationSelector()"); }
};

class VXObjectPVPDotmatrixAnimation : public VXObjectPVP<DotmatrixAnimation> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("DotmatrixAnimation"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(DotmatrixAnimation,True)"); }
};

class VXArrayPVPDotmatrixAnimation : public VXArrayPVP<DotmatrixAnimation*, VXObjectPVPDotmatrixAnimation> {};

// The animations whose sound has played since they started, as a display
// interface keeps them: saved as a 16-bit count, then each animation's
// object index and its flag.
class VXMapPVPDotmatrixAnimationBool
    : public VXMapPVP<DotmatrixAnimation*, bool, VXObjectPVPDotmatrixAnimation, VXBoolPVP,
                      VXDefaultCompare<DotmatrixAnimation*>, std::int16_t> {};
