#pragma once

#include <cstdint>

#include "rvn/dotmatrix/VXDotMatrixText.h"
#include "rvn/dotmatrix/VXFont.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXRuntimeObject.h"
#include "vornix/VXTargetClass.h"

class DotMatrix;
class IntNumber;

// Runtime messages and their timers: what a script message makes each time
// it is shown and a display interface keeps, paints every frame and drops
// when the message ends. Times are seconds of the engine clock; positions
// and sizes are dots.
//
//     VXPtr<TimerBase> timer(...SimpleTimer...);
//     msg->Create(font, text, timer, VXStr::Ref("Center"), VXStr::Ref("Up"), clip);
//     msg->Display(layer);        // every frame
//     if (msg->End()) ...         // every step

// A runtime timer ("TimerBase"): decides when its message ends. The base
// never ends and never runs.
class TimerBase : public VXTargetClass<TimerBase, VXTarget> {
 public:
  // The base lives in engine memory: deleting only destroys.
  static void operator delete(void*) {}

  static void DescribeType(VXTypeBuilder<TimerBase>& type) { type.Name("TimerBase").Unlisted(); }

  virtual bool After() { return false; }
  virtual bool Before() { return false; }
  // Seconds.
  virtual float Length() { return 0.0f; }

 protected:
  float Clock() const;
};

// Runs Length seconds from Start.
class SimpleTimer : public VXPooledTargetClass<SimpleTimer, TimerBase> {
 public:
  float Duration = 0.0f;  // the port "Length"
  float Start = 0.0f;

  static void DescribeType(VXTypeBuilder<SimpleTimer>& type);
  bool After() override { return Clock() > Start + Duration; }
  bool Before() override { return Clock() <= Start + Duration; }
  float Length() override { return Duration; }
};

// Never ends; its messages swing with the longest period.
class EndlessTimer : public VXPooledTargetClass<EndlessTimer, TimerBase> {
 public:
  static constexpr float kLength = 100000000.0f;

  static void DescribeType(VXTypeBuilder<EndlessTimer>& type);
  bool After() override { return false; }
  bool Before() override { return true; }
  float Length() override { return kLength; }
};

class DotmatrixAnimation;

// Runs while its dot-matrix animation's movie plays; without an animation
// the movie counts as not playing, so the message ends at its queue's next
// step.
class VideoTimer : public VXPooledTargetClass<VideoTimer, TimerBase> {
 public:
  DotmatrixAnimation* Anim = nullptr;

  static void DescribeType(VXTypeBuilder<VideoTimer>& type);

  bool After() override { return !Playing(); }
  bool Before() override { return Playing(); }
  float Length() override;

 private:
  bool Playing() const;
};

// A runtime message ("MsgBase"): one line of text in a font, aligned once
// inside its horizontal band; a text wider than the band swings in it.
class MsgBase : public VXTargetClass<MsgBase, VXTarget> {
 public:
  // The lowest float: not started.
  static constexpr float kNotStarted = -3.4028235e38f;
  static constexpr float kMaxSwingPeriod = 5.0f;

  static void operator delete(void*) {}

  VXStr Key;
  VXFont* Font = nullptr;
  VXUcs2 Txt;
  VXPtr<TimerBase> Timer;
  VXStr Horizontal;
  VXStr Vertical;
  float StartTime = kNotStarted;
  float PosX = 0.0f;
  float PosY = 0.0f;
  bool PosValid = false;
  float ClipOffset = 0.0f;
  float ClipWidth = 128.0f;
  float ClipLast = 0.0f;
  float Length = 0.0f;
  float Width = 0.0f;
  float Height = 0.0f;
  bool First = false;
  bool ReplaceOnly = false;
  // Creation order: what keys the interfaces' maps of messages stably, run
  // after run (addresses would not).
  const std::uint64_t Serial = ++sSerials;

  static void DescribeType(VXTypeBuilder<MsgBase>& type);

  // Starts the message now; the codes keep their first letter ("Left"
  // becomes "L") unless they are empty or a "P" position. Without a clip
  // the band stays as it is (the full display by default).
  void Create(VXFont* font, const VXUcs2& text, const VXPtr<TimerBase>& timer, const VXStr& horizontal,
              const VXStr& vertical, DotmatrixMessageClip* clip);
  // A new text is laid out and aligned again at the next paint; the same
  // text changes nothing.
  void SetText(const VXUcs2& text);

  // Lays the text out again after a load.
  bool PostLoad() override;
  virtual void Display(DotMatrix* layer);
  // The timer has run out; a message without a timer never ends.
  virtual bool End();
  virtual void Align(DotMatrix* layer);
  virtual void Update();

  const VXDotMatrixTextRef& GetLaidOutText() const { return LaidOutText; }
  float GetTextWidth() const { return TextWidth; }

  // Half away from zero, saturated to the int range (NaN gives 0).
  static std::int32_t Round(float value);
  // Where a text too wide for its box stands after t periods of its swing:
  // 1 at its left rest, -1 at its right one, dwelling at each end while the
  // sine is beyond 1 / 1.2. A NaN rests at the left.
  static float Swing(float t);
  // The number after a "P" position code; 0 when none follows.
  static float PositionNumber(const VXStr& code);

 protected:
  float Clock() const;

  VXDotMatrixTextRef LaidOutText;
  float TextWidth = 0.0f;

 private:
  static inline std::uint64_t sSerials = 0;
};

// The pooled plain message ("Msg").
class Msg : public VXPooledTargetClass<Msg, MsgBase> {
 public:
  static void DescribeType(VXTypeBuilder<Msg>& type);
};

// A ticker ("ScrolledMsg"): runs from the display's right edge to beyond
// its left edge in FullTime seconds, then ends. The time follows the
// template text, so a message takes the same time whatever its parameter.
class ScrolledMsg : public VXPooledTargetClass<ScrolledMsg, MsgBase> {
 public:
  IntNumber* Clip_X = nullptr;
  IntNumber* Clip_Y = nullptr;
  IntNumber* Clip_Width = nullptr;
  IntNumber* Clip_Height = nullptr;
  float Speed = 0.0f;
  float FullTime = 0.0f;
  VXUcs2 EngMsg;
  bool EndFlag = false;  // the port "End": kept for the saved layout, never read

  static void DescribeType(VXTypeBuilder<ScrolledMsg>& type);

  void Create(VXFont* font, const VXUcs2& text, float speed, const VXUcs2& templateText, std::int32_t yOffset,
              IntNumber* clipX, IntNumber* clipY, IntNumber* clipWidth, IntNumber* clipHeight);

  void Display(DotMatrix* layer) override;
  bool End() override;
  void Align(DotMatrix* layer) override;
  void Update() override;

  float GetTemplateWidth() const { return TemplateWidth; }

 private:
  float TemplateWidth = 0.0f;
  std::int32_t YOffset = 0;
};

class VXDynObjectPVPMsgBase : public VXDynObjectPVP<MsgBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("MsgBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("DynObject(MsgBase)"); }
};

class VXDynObjectPVPTimerBase : public VXDynObjectPVP<TimerBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("TimerBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("DynObject(TimerBase)"); }
};

// Arrays of runtime messages, as display queues keep them.
using VXMsgBaseArrayPVP = VXArrayPVP<VXPtr<MsgBase>, VXDynObjectPVPMsgBase>;
