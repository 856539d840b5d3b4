#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXMap.h"
#include "vornix/VXMapPVP.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXRuntimeObject.h"
#include "vornix/VXTargetClass.h"
#include "vornix/VXUcs2.h"

namespace Jy::Fp {
class Space;
}

class DMInterface;
class DMInterfaceBase;
class DotmatrixAnimation;
class DotmatrixMessageClip;
class Event;
class MessageBase;
class MsgBase;
class SampleBase;
class VXLightControllerBase;

// What events and routing objects pass between display objects: the queued
// interface that handled an event and the event's data text.
struct DMI_AND_Data_Ref {
  DMInterface* interface = nullptr;
  VXUcs2 data;

  DMI_AND_Data_Ref() = default;
  DMI_AND_Data_Ref(DMInterface* dmi, const VXUcs2& text) : interface(dmi) {
    data.Set(text.data, static_cast<std::uint32_t>(text.length));
  }
};

template <>
struct VXPortType<DMI_AND_Data_Ref> {
  static constexpr const char* kName = "DMI_AND_Data_Ref";
};

// One raise of an event: the event and its data text. The empty entry has
// no event.
struct DMIEventEntry {
  Event* event = nullptr;
  VXUcs2 data;

  DMIEventEntry() = default;
  DMIEventEntry(Event* e, const VXUcs2& text) : event(e) {
    data.Set(text.data, static_cast<std::uint32_t>(text.length));
  }
  DMIEventEntry(const DMIEventEntry& other) : event(other.event) {
    data.Set(other.data.data, static_cast<std::uint32_t>(other.data.length));
  }
  DMIEventEntry& operator=(const DMIEventEntry& other) {
    event = other.event;
    data.Set(other.data.data, static_cast<std::uint32_t>(other.data.length));
    return *this;
  }
  // Events of equal names and equal texts.
  bool operator==(const DMIEventEntry& other) const;
};

// The provider of pending end reports. Text "{event,data}" ("None" for the
// empty entry; text is never read back); saved: the event's 16-bit object
// index (65535 for none), then the text.
class VXDMIEventEntryPVP : public VXPropertyValueProvider<DMIEventEntry> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("DMIEventEntry"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("DMIEventEntry"); }
  VXStr ToStringValue(VXEngine* engine, const DMIEventEntry& value) override;
  DMIEventEntry ParseValue(VXEngine*, const Jy::PureString&) override { return DMIEventEntry(); }
  void SaveTyped(DataBufferIOHandler& handler, const DMIEventEntry& value, std::uint32_t version) override;
  void LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, DMIEventEntry& value,
                 std::uint32_t version) override;
  std::int32_t CompareValues(const DMIEventEntry& a, const DMIEventEntry& b) override;
};

// The orders of the interfaces' maps: animations by object index, runtime
// messages by creation, so that a clear reports in the same order every run.
struct VXAnimationIndexOrder {
  static std::int32_t compare(DotmatrixAnimation* const& a, DotmatrixAnimation* const& b);
};
struct VXMsgSerialOrder {
  static std::int32_t compare(const VXPtr<MsgBase>& a, const VXPtr<MsgBase>& b);
};

using DMIAnimEndMap = VXMap<DotmatrixAnimation*, DMIEventEntry, VXAnimationIndexOrder>;
using DMIMsgEndMap = VXMap<VXPtr<MsgBase>, DMIEventEntry, VXMsgSerialOrder>;

// A display event ("Event"): what the display and the table do when it is
// raised on a queued interface: a message, an animation, a sound, a lamp
// and a score, shown together, or passed over (forwarded) when the display
// is busy. It reports back through its signals.
class Event : public VXTargetClass<Event, VXTarget> {
 public:
  DMInterfaceBase* target = nullptr;
  bool OnlyShowIfAvailable = true;
  DotmatrixMessageClip* messageClip = nullptr;
  bool alwaysPlaySound = false;
  bool disableForward = false;
  bool endReport_Only_NaturalDeath = false;
  MessageBase* msg = nullptr;
  VXLightControllerBase* lamp = nullptr;
  DotmatrixAnimation* animation = nullptr;
  SampleBase* sound = nullptr;
  std::int64_t score = 0;
  VXStr scoreGeometry;

  static inline std::int32_t sEventSkipped = -1;
  static inline std::int32_t sEmitted = -1;
  static inline std::int32_t sAnimEnd = -1;
  static inline std::int32_t sMsgEnd = -1;
  static inline std::int32_t sAnimCleared = -1;
  static inline std::int32_t sMsgCleared = -1;
  static inline std::int32_t sLastMessageEnd = -1;

  static void DescribeType(VXTypeBuilder<Event>& type);

  // "BALL" (any case) stands for no node; any other name must name a node
  // of the table model when the event scores.
  void InitializeGeometry() override;
  // Enters the event in the display layer's registry under its name.
  void Initialize() override;
  void Onemit_on_this(const DMI_AND_Data_Ref& ref);

  // "BALL" in any letter case: the score's popup goes to the balls.
  static bool IsBall(const VXStr& name);
  // The node of scoreGeometry, or null.
  Jy::Fp::Space* ScoreNode();
  // The score's data text: the data, or the score's text when it is empty
  // (a negative score as "-" and its magnitude).
  VXUcs2 ScoreData(const VXUcs2& data);

  // Whether the signal has a connection: a raise of it reaches a slot.
  bool IsConnected(std::int32_t signal) const { return &GetConnection(signal) != &VXConnector::Null(); }

  void Report(std::int32_t signal, DMInterface* dmi, const VXUcs2& data) {
    Raise(signal, DMI_AND_Data_Ref(dmi, data));
  }

 private:
  bool mLoggedNoInterface = false;
};

class VXObjectPVPEvent : public VXObjectPVP<Event> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Event"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Event,True)"); }
};

class VXArrayPVPEvent : public VXArrayPVP<Event*, VXObjectPVPEvent> {};
