#pragma once

#include <cstdint>

#include "rvn/dotmatrix/RuntimeMessages.h"
#include "rvn/dotmatrix/VXFont.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

class IntNumber;

// The horizontal placements of a "Message": "Left", "Right", "WideRight",
// "Center", "P-32" to "P127" (left edge at that column) and
// "dotMatrixCenter". Each value is its label.
struct HPosList {
  static constexpr std::uint32_t kCount = 165;
  static constexpr const char* kSignature = "VXStr";
  static constexpr std::uint32_t kCenter = 3;
  static constexpr std::uint32_t kDotMatrixCenter = 164;
  static VXStr GetLabel(std::uint32_t index);
  static VXStr GetValue(std::uint32_t index) { return GetLabel(index); }
  static VXStr Invalid() { return VXStr(); }
};

// The vertical placements: "Up", "Down", "Center", "P-32" to "P31".
struct VPosList {
  static constexpr std::uint32_t kCount = 67;
  static constexpr const char* kSignature = "VXStr";
  static VXStr GetLabel(std::uint32_t index);
  static VXStr GetValue(std::uint32_t index) { return GetLabel(index); }
  static VXStr Invalid() { return VXStr(); }
};

using VXHPosListPVP = VXEnumPVP<HPosList, VXStr>;
using VXVPosListPVP = VXEnumPVP<VPosList, VXStr>;

// A text of the table's display ("MessageBase"): a string-table key or
// literal text with a font per display language. It shows nothing itself:
// a caller asks it for a runtime message (GetMsg) and queues that.
//
// The text and font are resolved at initialisation, at every reset and
// load, and when the table's display localisation changed since: a "$" in
// the text marks where the caller's parameter goes.
class MessageBase : public VXTargetClass<MessageBase, VXTarget> {
 public:
  // The resolved text is built in a buffer of this many units; the rest of
  // a longer text is cut.
  static constexpr std::int32_t kMaxTemplateUnits = 1024;
  // A text with its parameter put in is at most this long.
  static constexpr std::int32_t kMaxMessageUnits = 2048;

  VXFont* font = nullptr;
  VXFont* font_lang_ENG = nullptr;
  VXFont* font_lang_FR = nullptr;
  VXFont* font_lang_IT = nullptr;
  VXFont* font_lang_GER = nullptr;
  VXFont* font_lang_SPA = nullptr;
  VXFont* font_lang_JAP = nullptr;
  VXStr msg;

  static void DescribeType(VXTypeBuilder<MessageBase>& type);

  // Registers the text with the host, then resolves.
  void Initialize() override;
  void Reset() override;
  bool PostLoad() override;

  // A runtime message ready to queue, made now; the plain base makes none.
  // The animation (a "DotmatrixAnimation") and the clip may be null.
  virtual VXPtr<MsgBase> GetMsg(DotmatrixAnimation* animation, DotmatrixMessageClip* clip,
                                const VXUcs2& parameter);
  // The text to show for a parameter.
  VXUcs2 GetMessageText(const VXUcs2& parameter);

  VXFont* GetCurrentFont() const { return currentFont; }
  const VXUcs2& GetTemplate() const { return msgTemplate; }
  bool HasParam() const { return hasParam; }

 protected:
  // The object name with a suffix, for the runtime objects it makes.
  VXStr RuntimeName(const char* suffix, Jy::String& storage) const;

  VXFont* currentFont = nullptr;
  VXUcs2 msgTemplate;
  bool hasParam = false;
  bool localised = false;
};

// A text placed and aligned on the display for a time ("Message").
class Message : public VXTargetClass<Message, MessageBase> {
 public:
  VXStr horizontal;
  VXStr vertical;
  float time = -1.0f;
  bool ReplaceOnly = false;

  static void DescribeType(VXTypeBuilder<Message>& type);

  // Its timer: a "VideoTimer" on the animation for a negative time when
  // there is one, an "EndlessTimer" for 0, else a "SimpleTimer" of the time
  // (1 s when negative).
  VXPtr<MsgBase> GetMsg(DotmatrixAnimation* animation, DotmatrixMessageClip* clip,
                        const VXUcs2& parameter) override;
};

// A ticker ("ScrolledMessage"). A speed set through setSpeed lasts until
// the next reset or load.
class ScrolledMessage : public VXTargetClass<ScrolledMessage, MessageBase> {
 public:
  std::int64_t y_offset = 0;
  float speed = 2.0f;
  IntNumber* clip_X = nullptr;
  IntNumber* clip_Y = nullptr;
  IntNumber* clip_Width = nullptr;
  IntNumber* clip_Height = nullptr;

  static void DescribeType(VXTypeBuilder<ScrolledMessage>& type);
  void OnsetSpeed(const std::int64_t& value) { speed = static_cast<float>(value); }

  void Initialize() override;
  void Reset() override;
  VXPtr<MsgBase> GetMsg(DotmatrixAnimation* animation, DotmatrixMessageClip* clip,
                        const VXUcs2& parameter) override;

  float GetInitialSpeed() const { return initialSpeed; }

 private:
  float initialSpeed = 2.0f;
};

class VXObjectPVPMessageBase : public VXObjectPVP<MessageBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("MessageBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(MessageBase,True)"); }
};
