#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/DateTime.h"
#include "platformlib/core/HashMap.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/Queue.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/records/CompositeProperties.h"
#include "platformlib/records/ContainerProperties.h"
#include "platformlib/records/EnumProperty.h"
#include "platformlib/records/ScalarProperties.h"
#include "platformlib/records/Section.h"

// The telemetry service's records: the packet that travels on the telemetry
// channel, the stored per-user and global telemetry state, the telemetry part
// of the title configuration and two records kept for creation by name. Each
// is registered at start-up, in this file's order, so the record registry can
// make any of them by its record name (as config text asks).

namespace PlatformLib {

// The network kind a packet was closed on; one byte in every packet.
enum eGSConnectionType : std::int32_t {
  eGSConnectionTypeNone = 0,
  eGSConnectionType2G = 1,
  eGSConnectionType3G = 2,
  eGSConnectionType4G = 3,
  eGSConnectionTypeWifi = 4,
  eGSConnectionTypeWired = 5,
  eGSConnectionTypeMobileUnknown = 6,
};

PL_ENUM_WRAPPER(EnumConnectionType, eGSConnectionType, "eGSConnectionType")

// "TelemetryClient": parameter name to value text, for the system and the
// game.
class TelemetryClientSection : public SectionClass<TelemetryClientSection> {
 public:
  using TextMap = HashMap<Jy::ConstString, Jy::ConstString>;

  explicit TelemetryClientSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_TelemetryClientSectionRegistered;

  const TextMap* GetSystemParameters() const { return &mSystemParameters; }
  void SetSystemParameters(const TextMap& value) { mSystemParameters = value; }
  const TextMap* GetGameParameters() const { return &mGameParameters; }
  void SetGameParameters(const TextMap& value) { mGameParameters = value; }

 private:
  TextMap mSystemParameters;
  TextMap mGameParameters;
};

// "TelemetryDataBase": the header the two packet records share. Hash covers
// every other field (SetSectionHash), so the server can tell a damaged
// packet.
class TelemetryDataSectionBase : public SectionClass<TelemetryDataSectionBase> {
 public:
  explicit TelemetryDataSectionBase(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_TelemetryDataSectionBaseRegistered;

  const std::uint32_t* GetHash() const { return &mHash; }
  void SetHash(const std::uint32_t& value) { mHash = value; }
  const std::uint32_t* GetGroupID() const { return &mGroupID; }
  void SetGroupID(const std::uint32_t& value) { mGroupID = value; }
  const std::uint8_t* GetRetryCount() const { return &mRetryCount; }
  void SetRetryCount(const std::uint8_t& value) { mRetryCount = value; }
  const std::uint64_t* GetUserID() const { return &mUserID; }
  void SetUserID(const std::uint64_t& value) { mUserID = value; }
  const std::uint16_t* GetTelemetryVersion() const { return &mTelemetryVersion; }
  void SetTelemetryVersion(const std::uint16_t& value) { mTelemetryVersion = value; }
  const eGSConnectionType* GetConnectionType() const { return &mConnectionType; }
  void SetConnectionType(const eGSConnectionType& value) { mConnectionType = value; }
  const std::uint32_t* GetPreviousEvents() const { return &mPreviousEvents; }
  void SetPreviousEvents(const std::uint32_t& value) { mPreviousEvents = value; }
  const std::uint16_t* GetEventNum() const { return &mEventNum; }
  void SetEventNum(const std::uint16_t& value) { mEventNum = value; }

 private:
  std::uint32_t mHash = 0;
  std::uint32_t mGroupID = 0;
  std::uint8_t mRetryCount = 0;
  std::uint64_t mUserID = 0;
  std::uint16_t mTelemetryVersion = 0;
  eGSConnectionType mConnectionType = eGSConnectionTypeNone;
  std::uint32_t mPreviousEvents = 0;
  std::uint16_t mEventNum = 0;
};

// "TelemetryDataClient": the packet the service queues, stores and sends;
// Data holds the event records back to back.
class TelemetryDataSectionClient : public SectionClass<TelemetryDataSectionClient, TelemetryDataSectionBase> {
 public:
  explicit TelemetryDataSectionClient(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_TelemetryDataSectionClientRegistered;

  const RCOReference<DataBuffer>* GetData() const { return &mData; }
  // Shares the buffer.
  void SetData(const RCOReference<DataBuffer>& value) { mData = value; }

 private:
  RCOReference<DataBuffer> mData;
};

// "TelemetryDataServer": the same header with Data as a view into the
// buffer it was read from (that buffer must outlive the record).
class TelemetryDataSectionServer : public SectionClass<TelemetryDataSectionServer, TelemetryDataSectionBase> {
 public:
  explicit TelemetryDataSectionServer(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_TelemetryDataSectionServerRegistered;

  const RCOReference<DataBuffer>* GetData() const { return &mData; }
  void SetData(const RCOReference<DataBuffer>& value) { mData = value; }

 private:
  RCOReference<DataBuffer> mData;
};

// "TelemetryValue": an id with a block of data.
class TelemetryValueSection : public SectionClass<TelemetryValueSection> {
 public:
  explicit TelemetryValueSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_TelemetryValueSectionRegistered;

  const std::uint32_t* GetID() const { return &mID; }
  void SetID(const std::uint32_t& value) { mID = value; }
  const RCOReference<DataBuffer>* GetData() const { return &mData; }
  void SetData(const RCOReference<DataBuffer>& value) { mData = value; }

 private:
  std::uint32_t mID = 0;
  RCOReference<DataBuffer> mData;
};

// "TelemetryUserState": one user's stored values and when the full set was
// last reported for that user.
class TelemetryUserStateSection : public SectionClass<TelemetryUserStateSection> {
 public:
  // The version of the value blob this build writes.
  static constexpr std::uint8_t kDataVersion = 12;

  explicit TelemetryUserStateSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_TelemetryUserStateSectionRegistered;

  const std::uint64_t* GetUserID() const { return &mUserID; }
  void SetUserID(const std::uint64_t& value) { mUserID = value; }
  const DateTime* GetLastForcedStateTime() const { return &mLastForcedStateTime; }
  void SetLastForcedStateTime(const DateTime& value) { mLastForcedStateTime = value; }
  const std::uint8_t* GetParameterAndStateDataVersion() const { return &mParameterAndStateDataVersion; }
  void SetParameterAndStateDataVersion(const std::uint8_t& value) { mParameterAndStateDataVersion = value; }
  const RCOReference<DataBuffer>* GetParameterAndStateData() const { return &mParameterAndStateData; }
  void SetParameterAndStateData(const RCOReference<DataBuffer>& value) { mParameterAndStateData = value; }

 private:
  std::uint64_t mUserID = 0;
  DateTime mLastForcedStateTime{1, 1, 1};
  std::uint8_t mParameterAndStateDataVersion = kDataVersion;
  RCOReference<DataBuffer> mParameterAndStateData;
};

// "TelemetryState": everything the service stores. EventIDMap belongs to the
// old record version 0 only; version-1 records leave it out.
class TelemetryStateSection : public SectionClass<TelemetryStateSection> {
 public:
  using EventIDMap = HashMap<std::uint32_t, std::uint32_t>;
  using UserMap = HashMap<std::uint64_t, TelemetryUserStateSection>;
  using PacketQueue = QueueBase<TelemetryDataSectionClient, NoLock>;

  explicit TelemetryStateSection(const Jy::PureString& name = Jy::PureString(), bool reset = true);
  static void Describe(SectionDesc& desc);
  static bool m_TelemetryStateSectionRegistered;

  const std::uint64_t* GetLastValidUserID() const { return &mLastValidUserID; }
  void SetLastValidUserID(const std::uint64_t& value) { mLastValidUserID = value; }
  const std::uint32_t* GetPreviousEvents() const { return &mPreviousEvents; }
  void SetPreviousEvents(const std::uint32_t& value) { mPreviousEvents = value; }
  const std::uint32_t* GetNextEventID() const { return &mNextEventID; }
  void SetNextEventID(const std::uint32_t& value) { mNextEventID = value; }
  const std::uint32_t* GetNextGroupID() const { return &mNextGroupID; }
  void SetNextGroupID(const std::uint32_t& value) { mNextGroupID = value; }
  const EventIDMap* GetEventIDMap() const { return &mEventIDMap; }
  void SetEventIDMap(const EventIDMap& value) { mEventIDMap = value; }
  // The counters themselves, for the service that counts every event.
  EventIDMap& EventCounters() { return mEventIDMap; }
  const UserMap* GetUsers() const { return &mUsers; }
  void SetUsers(const UserMap& value) { mUsers = value; }
  // The users themselves, for the service that switches between them.
  UserMap& UserEntries() { return mUsers; }
  const RCOReference<WriteBuffer>* GetEventBuffer() const { return &mEventBuffer; }
  void SetEventBuffer(const RCOReference<WriteBuffer>& value) { mEventBuffer = value; }
  const std::uint16_t* GetEventNum() const { return &mEventNum; }
  void SetEventNum(const std::uint16_t& value) { mEventNum = value; }
  const PacketQueue* GetSendQueue() const { return &mSendQueue; }
  // Copies every packet, oldest first.
  void SetSendQueue(const PacketQueue& value);
  // The queue itself, for the service that fills and drains it.
  PacketQueue& SendQueue() { return mSendQueue; }

 private:
  std::uint64_t mLastValidUserID = 0;
  std::uint32_t mPreviousEvents = 0;
  std::uint32_t mNextEventID = 0;
  std::uint32_t mNextGroupID = 0;
  EventIDMap mEventIDMap;
  UserMap mUsers;
  RCOReference<WriteBuffer> mEventBuffer;
  std::uint16_t mEventNum = 0;
  PacketQueue mSendQueue{16};
};

}  // namespace PlatformLib
