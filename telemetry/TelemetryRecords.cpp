/*
 * Builds the property descriptions of the telemetry records and registers each record type at
 * start-up. Each constructor can call Reset and then always calls Initialize. Each static Describe
 * sets the record's name and version 1, then adds every field as a property tied to its member
 * offset and to the class's own setter and getter. The connection-type descriptor gives each enum
 * value its text name for the enum property. The static Registered flags call Register during
 * start-up, so the registry can make any of these records by name.
 */
#include "telemetry/TelemetryRecords.h"

namespace PlatformLib {

// Each of the seven enumerators gets one name, so the enum property can map between a value such
// as eGSConnectionTypeWifi and its text "Wifi".
EnumConnectionType::EnumConnectionTypeDescriptor::EnumConnectionTypeDescriptor() {
  Add(eGSConnectionTypeNone, "None");
  Add(eGSConnectionType2G, "2G");
  Add(eGSConnectionType3G, "3G");
  Add(eGSConnectionType4G, "4G");
  Add(eGSConnectionTypeWifi, "Wifi");
  Add(eGSConnectionTypeWired, "Wired");
  Add(eGSConnectionTypeMobileUnknown, "MobileUnknown");
}

// Every field goes through its getter and setter, so a record made by name
// behaves as one the code fills in.
#define PL_TELEMETRY_PROPERTY(Kind, Class, Name, member, ...)          \
  desc.AddProperty<Kind>(                                              \
      #Name, PL_MEMBER_OFFSET(Class, member),                          \
      &BoundSetter<Class, decltype(Class::member), &Class::Set##Name>, \
      &BoundGetter<Class, decltype(Class::member), &Class::Get##Name> __VA_OPT__(, ) __VA_ARGS__)

// Every record constructor below follows this pattern: reset defaults to true, and passing false
// skips only Reset; Initialize runs either way.
TelemetryClientSection::TelemetryClientSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

// Both maps go through HashMapProperty with ConstStringProperty for keys and values, so every
// entry is a pair of text values.
void TelemetryClientSection::Describe(SectionDesc& desc) {
  desc.name = "TelemetryClient";
  desc.version = 1;
  using TextMapProperty = HashMapProperty<ConstStringProperty, ConstStringProperty>;
  // The macro supplies the member's offset plus BoundSetter and BoundGetter instances built on
  // SetSystemParameters and GetSystemParameters, so a record filled by name stores the map through
  // the same setter the code calls.
  PL_TELEMETRY_PROPERTY(TextMapProperty, TelemetryClientSection, SystemParameters, mSystemParameters);
  PL_TELEMETRY_PROPERTY(TextMapProperty, TelemetryClientSection, GameParameters, mGameParameters);
}

TelemetryDataSectionBase::TelemetryDataSectionBase(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void TelemetryDataSectionBase::Describe(SectionDesc& desc) {
  desc.name = "TelemetryDataBase";
  desc.version = 1;
  using Self = TelemetryDataSectionBase;
  PL_TELEMETRY_PROPERTY(UInt32LEProperty, Self, Hash, mHash);
  PL_TELEMETRY_PROPERTY(UInt32LEProperty, Self, GroupID, mGroupID);
  PL_TELEMETRY_PROPERTY(UInt8Property, Self, RetryCount, mRetryCount);
  PL_TELEMETRY_PROPERTY(UInt64LEProperty, Self, UserID, mUserID);
  PL_TELEMETRY_PROPERTY(UInt16LEProperty, Self, TelemetryVersion, mTelemetryVersion);
  // The default set here is eGSConnectionTypeNone, the same value the member initializer gives, so
  // a default-built record and the described default agree.
  PL_TELEMETRY_PROPERTY(EnumProperty<EnumConnectionType>, Self, ConnectionType, mConnectionType)
      .SetDefault(eGSConnectionTypeNone);
  PL_TELEMETRY_PROPERTY(UInt32LEProperty, Self, PreviousEvents, mPreviousEvents);
  PL_TELEMETRY_PROPERTY(UInt16LEProperty, Self, EventNum, mEventNum);
}

TelemetryDataSectionClient::TelemetryDataSectionClient(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

// The client packet describes only Data here; its header fields come from the
// TelemetryDataSectionBase named as its SectionClass base.
void TelemetryDataSectionClient::Describe(SectionDesc& desc) {
  desc.name = "TelemetryDataClient";
  desc.version = 1;
  PL_TELEMETRY_PROPERTY(DataProperty, TelemetryDataSectionClient, Data, mData);
}

TelemetryDataSectionServer::TelemetryDataSectionServer(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void TelemetryDataSectionServer::Describe(SectionDesc& desc) {
  desc.name = "TelemetryDataServer";
  desc.version = 1;
  // This differs from the client packet only in that Data uses StaticDataProperty instead of
  // DataProperty.
  PL_TELEMETRY_PROPERTY(StaticDataProperty, TelemetryDataSectionServer, Data, mData);
}

TelemetryValueSection::TelemetryValueSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void TelemetryValueSection::Describe(SectionDesc& desc) {
  desc.name = "TelemetryValue";
  desc.version = 1;
  PL_TELEMETRY_PROPERTY(UInt32LEProperty, TelemetryValueSection, ID, mID);
  PL_TELEMETRY_PROPERTY(DataProperty, TelemetryValueSection, Data, mData);
}

TelemetryUserStateSection::TelemetryUserStateSection(const Jy::PureString& name, bool reset)
    : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

void TelemetryUserStateSection::Describe(SectionDesc& desc) {
  desc.name = "TelemetryUserState";
  desc.version = 1;
  using Self = TelemetryUserStateSection;
  PL_TELEMETRY_PROPERTY(UInt64LEProperty, Self, UserID, mUserID);
  // DateTime(1, 1, 1) matches the member initializer, so a user whose full state was never
  // reported starts with that date either way.
  PL_TELEMETRY_PROPERTY(DateTimeProperty, Self, LastForcedStateTime, mLastForcedStateTime)
      .SetDefault(DateTime(1, 1, 1));
  // The default is kDataVersion, 12, which is also what a new record's member starts at.
  PL_TELEMETRY_PROPERTY(UInt8Property, Self, ParameterAndStateDataVersion, mParameterAndStateDataVersion)
      .SetDefault(kDataVersion);
  PL_TELEMETRY_PROPERTY(DataProperty, Self, ParameterAndStateData, mParameterAndStateData);
}

TelemetryStateSection::TelemetryStateSection(const Jy::PureString& name, bool reset) : SectionClass(name) {
  if (reset) Reset();
  Initialize();
}

// Copying a queue into itself returns at once, before Create is called on the queue that is also
// the source.
void TelemetryStateSection::SetSendQueue(const PacketQueue& value) {
  if (&value == &mSendQueue) return;
  // The copy keeps the source's capacity, or uses 16 when the source reports 0. For example, an
  // empty source with capacity 0 leaves an empty queue of capacity 16.
  mSendQueue.Create(value.GetCapacity() > 0 ? value.GetCapacity() : 16);
  // ForEachNoLock visits the packets oldest first and each is pushed in turn, so the copy keeps
  // the send order.
  value.ForEachNoLock([this](const TelemetryDataSectionClient& packet) { mSendQueue.Push(packet); });
}

void TelemetryStateSection::Describe(SectionDesc& desc) {
  desc.name = "TelemetryState";
  desc.version = 1;
  using Self = TelemetryStateSection;
  using CounterMapProperty = HashMapProperty<UInt32LEProperty, UInt32LEProperty>;
  using UserMapProperty = HashMapProperty<UInt64LEProperty, ObjectProperty<TelemetryUserStateSection>>;
  using PacketQueueProperty = QueueProperty<ObjectProperty<TelemetryDataSectionClient>>;
  PL_TELEMETRY_PROPERTY(UInt64LEProperty, Self, LastValidUserID, mLastValidUserID);
  PL_TELEMETRY_PROPERTY(UInt32LEProperty, Self, PreviousEvents, mPreviousEvents);
  PL_TELEMETRY_PROPERTY(UInt32LEProperty, Self, NextEventID, mNextEventID);
  PL_TELEMETRY_PROPERTY(UInt32LEProperty, Self, NextGroupID, mNextGroupID);
  // Per-type counters were stored by version 0 only.
  PL_TELEMETRY_PROPERTY(CounterMapProperty, Self, EventIDMap, mEventIDMap, 0, 0);
  PL_TELEMETRY_PROPERTY(UserMapProperty, Self, Users, mUsers);
  PL_TELEMETRY_PROPERTY(WriteBufferProperty, Self, EventBuffer, mEventBuffer);
  PL_TELEMETRY_PROPERTY(UInt16LEProperty, Self, EventNum, mEventNum);
  // The queue property writes through SetSendQueue, so a loaded queue is rebuilt packet by packet
  // instead of being assigned.
  PL_TELEMETRY_PROPERTY(PacketQueueProperty, Self, SendQueue, mSendQueue);
}

#undef PL_TELEMETRY_PROPERTY

// Registered in this order, so the registry lists them so.
bool TelemetryClientSection::m_TelemetryClientSectionRegistered = TelemetryClientSection::Register();
// These flags are defined in one translation unit, so C++ initializes them in the order they are
// written, and each Register call runs during that start-up initialization.
bool TelemetryDataSectionBase::m_TelemetryDataSectionBaseRegistered = TelemetryDataSectionBase::Register();
bool TelemetryDataSectionServer::m_TelemetryDataSectionServerRegistered =
    TelemetryDataSectionServer::Register();
bool TelemetryDataSectionClient::m_TelemetryDataSectionClientRegistered =
    TelemetryDataSectionClient::Register();
bool TelemetryValueSection::m_TelemetryValueSectionRegistered = TelemetryValueSection::Register();
bool TelemetryUserStateSection::m_TelemetryUserStateSectionRegistered = TelemetryUserStateSection::Register();
bool TelemetryStateSection::m_TelemetryStateSectionRegistered = TelemetryStateSection::Register();

}  // namespace PlatformLib
