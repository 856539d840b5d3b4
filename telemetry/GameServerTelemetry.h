#pragma once

#include <cstdint>
#include <vector>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Delegate.h"
#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PLock.h"
#include "telemetry/GameServerEvent.h"
#include "telemetry/GameServerParameter.h"
#include "telemetry/TelemetryRecords.h"
#include "telemetry/TelemetryStates.h"

// The telemetry service: the registries of the server-tunable parameters
// (values the game server may change without a new build, read by name), the
// telemetry states (values the game reports) and the telemetry event types,
// and the open event buffer every event's record goes into. States,
// parameters and event types are process-wide objects made by their
// accessors on first use; everything here takes the service's recursive
// lock, so any thread may raise an event or look a name up.

namespace PlatformLib {

// What the service wrote for one event.
struct GameServerEventRecord {
  const GameServerEvent* event;
  // The event's number within its type.
  std::uint32_t number;
  // The record's bytes in the event buffer (valid during the notification).
  const std::uint8_t* data;
  std::int32_t size;
};

class GameServerTelemetry {
 public:
  // The size of an event buffer, and the bytes the ring buffer may hold
  // before no further packet is closed.
  static constexpr std::int32_t kPacketSize = 10240;
  static constexpr std::uint32_t kMaxQueueSizeKB = 1024;

  // Parameters ---------------------------------------------------------------------
  // A later parameter of the same name hides the earlier one until it goes.
  static void RegisterParameter(GameServerParameterBase* parameter);
  static void UnregisterParameter(GameServerParameterBase* parameter);
  // The registered parameter of that name, or null.
  static GameServerParameterBase* GetParameter(const Jy::PureString& name);
  // The newest registered parameter with that 16-bit id, or null.
  static GameServerParameterBase* GetParameterByID(std::int32_t id);
  // The registered float parameter of that name; null when there is none
  // or it holds another type.
  static GameServerFloatParameter* GetFloatParameter(const Jy::PureString& name);
  // The value of the registered parameter of that name when it holds that
  // type, else the default.
  static std::int64_t GetIntParameterValue(const Jy::PureString& name, std::int64_t defaultValue);
  static float GetFloatParameterValue(const Jy::PureString& name, float defaultValue);
  static Jy::String GetStrParameterValue(const Jy::PureString& name, const Jy::PureString& defaultValue);
  static bool GetBoolParameterValue(const Jy::PureString& name, bool defaultValue);
  // Every registered parameter in registration order, through a copy (the
  // visit may register more).
  template <class F>
  static void ForEachParameter(F&& visit) {
    Jy::DynamicArray<GameServerParameterBase*> parameters;
    CopyParameters(parameters);
    for (std::int32_t i = 0; i < parameters.count; ++i) visit(parameters.items[i]);
  }
  static void CopyParameters(Jy::DynamicArray<GameServerParameterBase*>& out);
  // Where a configuration keeps the text of a key (a parameter's name, or
  // "name:dimension"): true with the text, false when it has none.
  using ParameterTextLookup = Jy::Delegate<bool(const Jy::PureString& key, Jy::PureString& text)>;
  // Hands every registered parameter its text from one configuration: one
  // loaded at start (InitializeCache) or one the server sent (UpdateCache),
  // with the configuration counter as its version; the counter then goes up.
  // A parameter the configuration has no text for keeps its value.
  static void ApplyConfiguration(const ParameterTextLookup& lookup, bool fromServer);
  static std::int32_t GetConfigurationVersion();
  // Raised with the name and the parameter whenever a configuration or a
  // restored state set a parameter's value.
  static Event<void(const Jy::PureString&, GameServerParameterBase*)>& GetParameterChangedEvent();

  // States ----------------------------------------------------------------------------
  // A state with an empty name, or an element of a collection, is not
  // entered; a second state of the same name or id is a programming error.
  static void RegisterState(GameServerStateBase* state);
  static void UnregisterState(GameServerStateBase* state);
  static std::int32_t GetStateCount();
  // In registration order; null outside the count.
  static GameServerStateBase* GetState(std::int32_t index);
  static GameServerStateBase* GetStateByName(const Jy::PureString& name);
  // The registered state of that name when it is a collection of texts, or
  // null.
  static GameServerStateCollection<GameServerStrState>* GetStrCollectionState(const Jy::PureString& name);
  // By the low 16 bits of the id.
  static GameServerStateBase* GetStateByID(std::int32_t id);
  // The user's values are known: every registered state replays what was
  // set before.
  static void InitializeStates();

  // Event types and events -------------------------------------------------------------
  // Enters the type and starts its event counter at 0.
  static void RegisterEventType(GameServerEventType* type);
  static void UnregisterEventType(GameServerEventType* type);
  // The first registered event type of that name, or null.
  static GameServerEventType* GetEventTypeByName(const Jy::PureString& name);
  // Events of that type id written so far (0 for an unknown id).
  static std::uint32_t GetEventCounter(std::int32_t id);
  // Builds an event of the named type with the parameters; nothing for a
  // name no type has.
  static void CreateEvent(
      const Jy::PureString& name, const GSEParam& p1 = GSEParam(), const GSEParam& p2 = GSEParam(),
      const GSEParam& p3 = GSEParam(), const GSEParam& p4 = GSEParam(), const GSEParam& p5 = GSEParam(),
      const GSEParam& p6 = GSEParam(), const GSEParam& p7 = GSEParam(), const GSEParam& p8 = GSEParam(),
      const GSEParam& p9 = GSEParam(), const GSEParam& p10 = GSEParam(), const GSEParam& p11 = GSEParam(),
      const GSEParam& p12 = GSEParam(), const GSEParam& p13 = GSEParam(), const GSEParam& p14 = GSEParam(),
      const GSEParam& p15 = GSEParam(), const GSEParam& p16 = GSEParam(), const GSEParam& p17 = GSEParam(),
      const GSEParam& p18 = GSEParam(), const GSEParam& p19 = GSEParam(), const GSEParam& p20 = GSEParam());
  // Writes the event's record into the open event buffer, closing the buffer
  // into a packet first when the record does not fit; a record that fits no
  // fresh buffer either is dropped. Called by every event's constructor.
  static void SendEvent(const GameServerEvent& event);
  // Raised after each record was written, on the sending thread, under the
  // service's lock.
  static Event<void(const GameServerEventRecord&)>& GetSentEvent();

  // The service's recursive lock.
  static PLock& GetLock();
  // The stored form of the service's state: counters, the open event buffer
  // (EventBuffer, EventNum) and the closed packets (SendQueue). Read it under
  // the lock.
  static const TelemetryStateSection& GetStateRecord();
  // Bytes the ring buffer holds for event buffers and packets.
  static std::uint64_t GetHeldBytes();

  // The queue, as the service drives it --------------------------------------------------
  // The state record to change; only under the lock.
  static TelemetryStateSection& GetMutableStateRecord();
  // The size of each new open event buffer, and the ring buffer's bytes
  // beyond which no further packet is closed.
  static void SetLimits(std::int32_t packetSize, std::uint32_t maxQueueKB);
  static std::int32_t GetPacketSize();
  static std::uint32_t GetMaxQueueKB();
  // What each packet is stamped with when it is closed.
  static void SetPacketStamp(std::uint64_t userID, std::uint16_t telemetryVersion);
  // Closes the open event buffer into a packet at the end of the send queue
  // and opens a fresh one; nothing while the buffer is empty or the ring
  // buffer already holds the queue's limit.
  static void AddEventsToSendQueue();
  // A block of the ring buffer (alignment 1).
  static PPtr<WriteBuffer> TakeBuffer(std::int32_t size);
  // Lets the ring buffer take back blocks nobody holds any more.
  static void CollectGarbage();
  // Forgets every event, packet, counter and user: a fresh open buffer of
  // the packet size, as at the start of a run without a stored state.
  static void ClearQueue();

  // What the stored state file holds of the events: those written before
  // the mark. A run that stored nothing yet has its mark at 0, so every
  // event it wrote is unstored.
  struct StoredMark {
    std::uint32_t nextEventID = 0;
    // Where the open buffer ended: where its unstored events begin.
    std::int32_t openPosition = 0;
  };
  // The mark of the state as it is now; take it with the stored bytes,
  // under the lock.
  static StoredMark CurrentMark();
  // The stored file holds the state as it was at the mark (a save, or the
  // state file a load read back). ClearQueue puts it back to 0.
  static void SetStoredMark(const StoredMark& mark);
  // The events written since the mark, oldest first: whole packets, then
  // the open buffer's events as bytes. A load of the stored state keeps
  // them, for it replaces what is held now.
  struct UnstoredEvents {
    std::vector<TelemetryDataSectionClient> packets;
    PPtr<DataBuffer> open;
    std::uint16_t openCount = 0;
  };
  static UnstoredEvents GetUnstoredEvents();
  // Puts them back after the events held now, in their order: the open
  // buffer is closed before each packet, whatever the queue limit (they
  // were held before), and the open events go on in the open buffer.
  static void AppendEvents(const UnstoredEvents& events);
};

namespace GameServerTelemetryDefaultStates {
// "ConnectionType" (1, "Global"): the network kind packets are closed on.
GameServerEnumState<eGSConnectionType>* StateConnectionType();
// Its value for a packet: a value no packet can carry (a damaged stored
// state may hold any number) counts as none.
eGSConnectionType PacketConnectionType();
}  // namespace GameServerTelemetryDefaultStates

// The script gameplay event types ("gameplay_"): the fixed "VornixEvent" of
// the table scripts' plain metric events and the eight named ones.
#define PINBALL_GAMEPLAY_EVENT_TYPE(Name)  \
  class GameServer##Name##Event {          \
   public:                                 \
    static GameServerEventType& GetType(); \
  };
PINBALL_GAMEPLAY_EVENT_TYPE(VornixEvent)
PINBALL_GAMEPLAY_EVENT_TYPE(BallLaunch)
PINBALL_GAMEPLAY_EVENT_TYPE(BallSave)
PINBALL_GAMEPLAY_EVENT_TYPE(BallOut)
PINBALL_GAMEPLAY_EVENT_TYPE(Tilt)
PINBALL_GAMEPLAY_EVENT_TYPE(MissionStart)
PINBALL_GAMEPLAY_EVENT_TYPE(MissionEnd)
PINBALL_GAMEPLAY_EVENT_TYPE(Outlane)
PINBALL_GAMEPLAY_EVENT_TYPE(Kickback)
#undef PINBALL_GAMEPLAY_EVENT_TYPE

// Registers the gameplay event types, "VornixEvent" first.
void RegisterGameplayEventTypes();

}  // namespace PlatformLib
