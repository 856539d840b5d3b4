/*
 * Keeps the process-wide registry behind the telemetry service: standalone parameters, states and
 * event types in lists guarded by one lock, plus the event writer. Events are written into an open
 * buffer taken from a ring buffer. When that buffer fills, or AddEventsToSendQueue runs,
 * CloseOpenBuffer stamps it as a packet and pushes it on the send queue, unless the ring already
 * holds the queue limit. Every event advances the next-event ID, and each packet carries the count
 * of events before it. GetUnstoredEvents uses these numbers to cut out what followed a stored
 * mark, and AppendEvents adds such events back after the current ones.
 */
#include "telemetry/GameServerTelemetry.h"

#include "jy/base/Fatal.h"
#include "platformlib/core/PLock.h"
#include "platformlib/io/DynamicRingBuffer.h"

namespace PlatformLib {

namespace {

struct EventTypeEntry {
  GameServerEventType* type;
};

struct Registries {
  Registries() {
    // The first open event buffer; events may come before anything else.
    state.SetEventBuffer(ring.GetBuffer(GameServerTelemetry::kPacketSize, 1));
  }

  // The size in bytes of each new open buffer; SetLimits changes it for buffers taken afterwards.
  std::int32_t packetSize = GameServerTelemetry::kPacketSize;
  // The limit on ring-buffer bytes, in kilobytes; at or past it, CloseOpenBuffer stops queueing
  // unless forced.
  std::uint32_t maxQueueKB = GameServerTelemetry::kMaxQueueSizeKB;
  // These two are written into every packet CloseOpenBuffer builds and are set by SetPacketStamp.
  std::uint64_t stampUserID = 0;
  std::uint16_t stampVersion = 0;

  PLock lock;
  // Given to every parameter during one ApplyConfiguration and raised after the pass.
  std::int32_t configurationVersion = 0;
  Jy::DynamicArray<GameServerParameterBase*> parameters;
  Jy::DynamicArray<GameServerStateBase*> states;
  Jy::DynamicArray<GameServerEventType*> eventTypes;
  DynamicRingBuffer<65536> ring;
  TelemetryStateSection state;
  // The point where persisted events end: the next event ID and the open-buffer position at that
  // time. GetUnstoredEvents counts from here.
  GameServerTelemetry::StoredMark stored;
};

// Made by the first registration, so it outlives the function-local statics
// registered after it.
Registries& Registry() {
  // Function-local, so it is built on first use by any registration or accessor, whatever the
  // order of static initialization.
  static Registries registries;
  return registries;
}

template <class T>
void Remove(Jy::DynamicArray<T*>& list, T* entry) {
  // Searches from the newest end and removes one occurrence only; an entry not in the list is
  // ignored.
  for (std::int32_t i = list.count - 1; i >= 0; --i) {
    if (list.items[i] != entry) continue;
    list.removeAt(i);
    return;
  }
}

// The newest entry of that name: a later registration hides an earlier one.
template <class T>
T* FindNewest(const Jy::DynamicArray<T*>& list, const Jy::PureString& name) {
  for (std::int32_t i = list.count - 1; i >= 0; --i)
    if (list.items[i]->GetName() == name) return list.items[i];
  return nullptr;
}

// IDs are matched on their low 16 bits: 0x10005 and 5 count as the same.
std::uint32_t Counter(std::int32_t id) { return static_cast<std::uint32_t>(id & 0xFFFF); }

// See GameServerTelemetry::AddEventsToSendQueue. Lock held. overLimit:
// close it even when the ring buffer holds the queue's limit.
void CloseOpenBuffer(Registries& registry, bool overLimit = false) {
  TelemetryStateSection& state = registry.state;
  // With no events, the open buffer is kept as it is.
  if (*state.GetEventNum() == 0) return;
  // The product is 32-bit unsigned, as the queue limit always was.
  if (!overLimit && registry.ring.GetHeldBytes() >= static_cast<std::uint32_t>(registry.maxQueueKB * 1024u))
    return;
  TelemetryDataSectionClient packet;
  packet.SetGroupID(*state.GetNextGroupID());
  packet.SetUserID(registry.stampUserID);
  packet.SetTelemetryVersion(registry.stampVersion);
  packet.SetConnectionType(GameServerTelemetryDefaultStates::PacketConnectionType());
  packet.SetPreviousEvents(*state.GetPreviousEvents());
  packet.SetEventNum(*state.GetEventNum());
  packet.SetData(RCOReference<DataBuffer>(state.GetEventBuffer()->Get()));
  // SetSectionHash comes after every other field of the packet is set.
  packet.SetSectionHash();
  state.SendQueue().Push(packet);
  state.SetNextGroupID(*state.GetNextGroupID() + 1);
  // Example: previous 40 and 12 events in this packet give 52 as the start of the next packet.
  state.SetPreviousEvents(*state.GetNextEventID());
  // A fresh open buffer of the current packetSize replaces the one handed to the packet.
  state.SetEventBuffer(registry.ring.GetBuffer(registry.packetSize, 1));
  state.SetEventNum(0);
}

}  // namespace

// Parameters ---------------------------------------------------------------------------

void GameServerTelemetry::RegisterParameter(GameServerParameterBase* parameter) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  // Duplicates are not checked; a later registration of the same name hides the earlier one in
  // name lookups.
  registry.parameters.add(parameter);
}

void GameServerTelemetry::UnregisterParameter(GameServerParameterBase* parameter) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  Remove(registry.parameters, parameter);
}

GameServerParameterBase* GameServerTelemetry::GetParameter(const Jy::PureString& name) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return FindNewest(registry.parameters, name);
}

GameServerParameterBase* GameServerTelemetry::GetParameterByID(std::int32_t id) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  for (std::int32_t i = registry.parameters.count - 1; i >= 0; --i)
    if (Counter(registry.parameters.items[i]->GetID()) == Counter(id)) return registry.parameters.items[i];
  return nullptr;
}

namespace {

// The parameter of that name when it holds values of type T.
template <class T>
GameServerParameter<T>* FindTyped(const Jy::PureString& name) {
  GameServerParameterBase* parameter = GameServerTelemetry::GetParameter(name);
  // The type code is checked before the cast, so a name held by a parameter of another value type
  // gives null.
  if (parameter == nullptr || parameter->GetType() != GameServerParameterTraits<T>::kType) return nullptr;
  return dynamic_cast<GameServerParameter<T>*>(parameter);
}

}  // namespace

GameServerFloatParameter* GameServerTelemetry::GetFloatParameter(const Jy::PureString& name) {
  return FindTyped<float>(name);
}

std::int64_t GameServerTelemetry::GetIntParameterValue(const Jy::PureString& name, std::int64_t defaultValue) {
  const GameServerIntParameter* parameter = FindTyped<std::int64_t>(name);
  return parameter != nullptr ? parameter->Get() : defaultValue;
}

float GameServerTelemetry::GetFloatParameterValue(const Jy::PureString& name, float defaultValue) {
  const GameServerFloatParameter* parameter = FindTyped<float>(name);
  return parameter != nullptr ? parameter->Get() : defaultValue;
}

Jy::String GameServerTelemetry::GetStrParameterValue(const Jy::PureString& name,
                                                     const Jy::PureString& defaultValue) {
  const GameServerStrParameter* parameter = FindTyped<Jy::String>(name);
  // A copy of the current value, or the default made into a string.
  return parameter != nullptr ? parameter->Get() : Jy::String(defaultValue);
}

bool GameServerTelemetry::GetBoolParameterValue(const Jy::PureString& name, bool defaultValue) {
  const GameServerParameter<bool>* parameter = FindTyped<bool>(name);
  return parameter != nullptr ? parameter->Get() : defaultValue;
}

void GameServerTelemetry::CopyParameters(Jy::DynamicArray<GameServerParameterBase*>& out) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  // Appends without clearing out first, so entries already in out are kept.
  for (std::int32_t i = 0; i < registry.parameters.count; ++i) out.add(registry.parameters.items[i]);
}

void GameServerTelemetry::ApplyConfiguration(const ParameterTextLookup& lookup, bool fromServer) {
  Registries& registry = Registry();
  // Recursive: a listener may look parameters up.
  ScopeLock guard(registry.lock);
  // Read once, so every parameter in this pass is given the same version.
  const std::int32_t version = registry.configurationVersion;
  // A listener may make new parameters (an accessor's first use): walk a copy.
  Jy::DynamicArray<GameServerParameterBase*> parameters;
  for (std::int32_t i = 0; i < registry.parameters.count; ++i) parameters.add(registry.parameters.items[i]);
  for (std::int32_t i = 0; i < parameters.count; ++i) {
    GameServerParameterBase* parameter = parameters.items[i];
    Jy::PureString text;
    bool found = false;
    if (parameter->HasDimension()) {
      Jy::String key;
      // A collection entry is looked up first as "name:index", e.g. "Speed:2", and then under the
      // bare name.
      key.format("%n:%n", parameter->GetName(), parameter->GetCollectionIndex());
      found = lookup(key, text);
    }
    // Parameters the lookup does not know are left untouched.
    if (!found && !lookup(parameter->GetName(), text)) continue;
    // Server texts go through UpdateCache, which raises change and telemetry events only when the
    // value moves. Start-up texts go through InitializeCache, which makes previous and current
    // equal.
    if (fromServer) {
      parameter->UpdateCache(text, version);
    } else {
      parameter->InitializeCache(text, version);
    }
  }
  // Raised only after the pass, so the next pass carries a version that no parameter has stored
  // yet.
  ++registry.configurationVersion;
}

std::int32_t GameServerTelemetry::GetConfigurationVersion() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return registry.configurationVersion;
}

Event<void(const Jy::PureString&, GameServerParameterBase*)>&
GameServerTelemetry::GetParameterChangedEvent() {
  // Built on first use and shared by every parameter's TriggerChangedEvent.
  static Event<void(const Jy::PureString&, GameServerParameterBase*)> changed;
  return changed;
}

// States ---------------------------------------------------------------------------------

void GameServerTelemetry::RegisterState(GameServerStateBase* state) {
  // Nameless states and collection entries are neither registered nor checked for clashes.
  if (state->GetName().length <= 0 || state->GetCollectionIndex() != GameServerStateBase::kNoIndex) return;
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  for (std::int32_t i = 0; i < registry.states.count; ++i) {
    const GameServerStateBase* other = registry.states.items[i];
    // A second state with the same name, or the same low 16 bits of ID, is a fatal error rather
    // than being hidden.
    if (other->GetName() == state->GetName() || Counter(other->GetID()) == Counter(state->GetID()))
      JY_FATAL("GameServerTelemetry: state registered twice");
  }
  registry.states.add(state);
}

void GameServerTelemetry::UnregisterState(GameServerStateBase* state) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  Remove(registry.states, state);
}

std::int32_t GameServerTelemetry::GetStateCount() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return registry.states.count;
}

GameServerStateBase* GameServerTelemetry::GetState(std::int32_t index) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  // The index is the position in registration order; an index out of range gives null.
  if (index < 0 || index >= registry.states.count) return nullptr;
  return registry.states.items[index];
}

GameServerStateBase* GameServerTelemetry::GetStateByName(const Jy::PureString& name) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return FindNewest(registry.states, name);
}

GameServerStateCollection<GameServerStrState>* GameServerTelemetry::GetStrCollectionState(
    const Jy::PureString& name) {
  GameServerStateBase* state = GetStateByName(name);
  // Only text states that are collections pass; the cast then confirms the element type.
  if (state == nullptr || state->GetType() != GameServerStateBase::kTypeText || !state->IsCollection())
    return nullptr;
  return dynamic_cast<GameServerStateCollection<GameServerStrState>*>(state);
}

GameServerStateBase* GameServerTelemetry::GetStateByID(std::int32_t id) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  // Oldest first; RegisterState refuses clashing low 16 bits, so at most one registered state can
  // match.
  for (std::int32_t i = 0; i < registry.states.count; ++i)
    if (Counter(registry.states.items[i]->GetID()) == Counter(id)) return registry.states.items[i];
  return nullptr;
}

void GameServerTelemetry::InitializeStates() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  // A replayed change may make a new state (an accessor's first use): walk a
  // copy.
  Jy::DynamicArray<GameServerStateBase*> states;
  for (std::int32_t i = 0; i < registry.states.count; ++i) states.add(registry.states.items[i]);
  for (std::int32_t i = 0; i < states.count; ++i) states.items[i]->OnInitialized();
}

// Event types and events ------------------------------------------------------------------

void GameServerTelemetry::RegisterEventType(GameServerEventType* type) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  registry.eventTypes.add(type);
  // A type registered again under a used ID starts its counter over at 0.
  registry.state.EventCounters()[static_cast<std::uint32_t>(type->GetID())] = 0;
}

void GameServerTelemetry::UnregisterEventType(GameServerEventType* type) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  Remove(registry.eventTypes, type);
}

GameServerEventType* GameServerTelemetry::GetEventTypeByName(const Jy::PureString& name) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  for (std::int32_t i = 0; i < registry.eventTypes.count; ++i)
    if (registry.eventTypes.items[i]->GetName() == name) return registry.eventTypes.items[i];
  return nullptr;
}

std::uint32_t GameServerTelemetry::GetEventCounter(std::int32_t id) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  std::uint32_t count = 0;
  registry.state.GetEventIDMap()->Find(static_cast<std::uint32_t>(id), count);
  return count;
}

void GameServerTelemetry::CreateEvent(const Jy::PureString& name, const GSEParam& p1, const GSEParam& p2,
                                      const GSEParam& p3, const GSEParam& p4, const GSEParam& p5,
                                      const GSEParam& p6, const GSEParam& p7, const GSEParam& p8,
                                      const GSEParam& p9, const GSEParam& p10, const GSEParam& p11,
                                      const GSEParam& p12, const GSEParam& p13, const GSEParam& p14,
                                      const GSEParam& p15, const GSEParam& p16, const GSEParam& p17,
                                      const GSEParam& p18, const GSEParam& p19, const GSEParam& p20) {
  const GameServerEventType* type = GetEventTypeByName(name);
  // Names that no type is registered under are dropped without writing anything.
  if (type == nullptr) return;
  GameServerEvent(*type, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18, p19,
                  p20);
}

void GameServerTelemetry::SendEvent(const GameServerEvent& event) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  TelemetryStateSection& state = registry.state;
  const std::int32_t size = event.GetDataSize();
  auto room = [&state] {
    const WriteBuffer& buffer = **state.GetEventBuffer();
    return buffer.GetMaxLength() - buffer.GetWritePosition();
  };
  // Closing frees room only when a packet can be queued. If the ring is at its limit, or the event
  // is larger than an empty buffer, the second check drops the event before its counter moves.
  if (room() < size) CloseOpenBuffer(registry);
  if (room() < size) return;

  const std::uint32_t id = static_cast<std::uint32_t>(event.GetEventType().GetID());
  std::uint32_t& counter = state.EventCounters()[id];
  // The event is written with the count before the increment, so the first event of a type gets 0.
  const std::uint32_t number = counter++;

  WriteBuffer& buffer = **state.GetEventBuffer();
  const std::int32_t start = buffer.GetWritePosition();
  event.Write(number, buffer);
  // The per-buffer count is 16 bits, while the next event ID keeps counting across buffers.
  state.SetEventNum(static_cast<std::uint16_t>(*state.GetEventNum() + 1));
  state.SetNextEventID(*state.GetNextEventID() + 1);
  // Listeners get a view of the bytes just written inside the open buffer, not a copy.
  GetSentEvent().Trigger(
      GameServerEventRecord{&event, number, buffer.GetData() + start, buffer.GetWritePosition() - start});
}

Event<void(const GameServerEventRecord&)>& GameServerTelemetry::GetSentEvent() {
  static Event<void(const GameServerEventRecord&)> sent;
  return sent;
}

// The same lock every registry call takes, for callers that must keep several calls together.
PLock& GameServerTelemetry::GetLock() { return Registry().lock; }

// Returned without taking the lock.
const TelemetryStateSection& GameServerTelemetry::GetStateRecord() { return Registry().state; }

std::uint64_t GameServerTelemetry::GetHeldBytes() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return registry.ring.GetHeldBytes();
}

TelemetryStateSection& GameServerTelemetry::GetMutableStateRecord() { return Registry().state; }

void GameServerTelemetry::SetLimits(std::int32_t packetSize, std::uint32_t maxQueueKB) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  // Applies to buffers taken from now on; the open buffer keeps its size.
  registry.packetSize = packetSize;
  registry.maxQueueKB = maxQueueKB;
}

std::int32_t GameServerTelemetry::GetPacketSize() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return registry.packetSize;
}

std::uint32_t GameServerTelemetry::GetMaxQueueKB() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return registry.maxQueueKB;
}

void GameServerTelemetry::SetPacketStamp(std::uint64_t userID, std::uint16_t telemetryVersion) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  registry.stampUserID = userID;
  registry.stampVersion = telemetryVersion;
}

void GameServerTelemetry::AddEventsToSendQueue() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  // Subject to the queue limit: with the ring at maxQueueKB, the open buffer stays open.
  CloseOpenBuffer(registry);
}

PPtr<WriteBuffer> GameServerTelemetry::TakeBuffer(std::int32_t size) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  return registry.ring.GetBuffer(size, 1);
}

void GameServerTelemetry::CollectGarbage() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  registry.ring.CollectGarbage();
}

void GameServerTelemetry::ClearQueue() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  TelemetryStateSection& state = registry.state;
  // Everything queued and counted is reset; each event type's counter goes back to 0 while the
  // type keeps its entry.
  state.SendQueue().Create(16);
  state.UserEntries().Init(32);
  for (TelemetryStateSection::EventIDMap::Iterator it(*state.GetEventIDMap()); it.IsValid(); it.Next())
    state.EventCounters()[it.GetKey()] = 0;
  state.SetLastValidUserID(0);
  state.SetPreviousEvents(0);
  state.SetNextEventID(0);
  state.SetNextGroupID(0);
  state.SetEventNum(0);
  // The open buffer is released before the ring collects its garbage, so its space is among what
  // is collected; a fresh one is taken afterwards.
  state.SetEventBuffer(RCOReference<WriteBuffer>());
  registry.ring.CollectGarbage();
  state.SetEventBuffer(registry.ring.GetBuffer(registry.packetSize, 1));
  // A cleared queue has nothing stored or unstored, so the mark returns to its default.
  registry.stored = StoredMark();
}

GameServerTelemetry::StoredMark GameServerTelemetry::CurrentMark() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  const TelemetryStateSection& state = registry.state;
  StoredMark mark;
  mark.nextEventID = *state.GetNextEventID();
  const RCOReference<WriteBuffer>& open = *state.GetEventBuffer();
  // With no open buffer, the position is 0.
  mark.openPosition = open.IsNull() ? 0 : open->GetWritePosition();
  return mark;
}

void GameServerTelemetry::SetStoredMark(const StoredMark& mark) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  registry.stored = mark;
}

GameServerTelemetry::UnstoredEvents GameServerTelemetry::GetUnstoredEvents() {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  const TelemetryStateSection& state = registry.state;
  UnstoredEvents out;
  // Counted from the newest back to the mark; the one buffer the mark lies
  // inside (the one open at the mark) gives only what follows it.
  const std::uint32_t mark = registry.stored.nextEventID;
  // Unsigned count of the events written since the mark. Example: mark 100 and next ID 130 leave
  // 30 to gather.
  std::uint32_t left = *state.GetNextEventID() - mark;
  const std::int32_t from = registry.stored.openPosition;
  // Whether the mark lies inside the events first .. first + held - 1: a
  // buffer holding some stored events and some not.
  auto holdsMark = [mark](std::uint32_t first, std::uint32_t held) {
    // Unsigned differences: a buffer starting at 95 with 10 events holds mark 100 (difference 5).
    // A mark equal to the buffer's first event gives 0 and does not count.
    return mark - first > 0 && mark - first < held;
  };
  const RCOReference<WriteBuffer>& open = *state.GetEventBuffer();
  const std::uint32_t openHeld = *state.GetEventNum();
  if (left > 0 && openHeld > 0 && !open.IsNull()) {
    const std::int32_t end = open->GetWritePosition();
    // When the unstored events cover the whole open buffer, its bytes are taken from 0. Otherwise
    // the mark lies inside it, and copying starts at the position saved with the mark.
    const std::int32_t start = left >= openHeld ? 0 : from;
    // A mark that is not where this buffer's events part cannot say which
    // of them are stored.
    if (start < 0 || start > end || (left < openHeld && !holdsMark(*state.GetPreviousEvents(), openHeld)))
      return out;
    out.open = DataBuffer::Copy(open->GetData() + start, end - start);
    // Example: 10 events in the open buffer and 30 unstored take all 10, leaving 20 for the queue.
    out.openCount = static_cast<std::uint16_t>(left >= openHeld ? openHeld : left);
    left -= out.openCount;
  }
  std::vector<TelemetryDataSectionClient> queued;
  // Packets are copied into a vector, so the one that gets trimmed is a copy, not the queued
  // packet.
  state.GetSendQueue()->ForEachNoLock(
      [&queued](const TelemetryDataSectionClient& packet) { queued.push_back(packet); });
  std::size_t first = queued.size();
  // Walks back from the newest packet. Example: with 20 left, a packet of 15 leaves 5. The next
  // packet holds 10 events from 95, so with the mark at 100 it is cut to its last 5, starting at
  // the saved position.
  while (left > 0 && first > 0) {
    TelemetryDataSectionClient& packet = queued[first - 1];
    const std::uint32_t held = *packet.GetEventNum();
    if (left < held) {
      const DataBuffer* data = packet.GetData()->Get();
      if (data == nullptr || from < 0 || from > data->GetLength() ||
          !holdsMark(*packet.GetPreviousEvents(), held))
        break;
      packet.SetData(
          RCOReference<DataBuffer>(DataBuffer::Copy(data->GetData() + from, data->GetLength() - from).Get()));
      packet.SetEventNum(static_cast<std::uint16_t>(left));
      left = 0;
    } else {
      left -= held;
    }
    --first;
  }
  // Oldest first, ending with the newest queued packet.
  out.packets.assign(queued.begin() + static_cast<std::ptrdiff_t>(first), queued.end());
  return out;
}

void GameServerTelemetry::AppendEvents(const UnstoredEvents& events) {
  Registries& registry = Registry();
  ScopeLock guard(registry.lock);
  TelemetryStateSection& state = registry.state;
  for (TelemetryDataSectionClient packet : events.packets) {
    // A forced close, even at the queue limit, so events already in the open buffer are queued
    // ahead of the appended packets and IDs stay in order.
    CloseOpenBuffer(registry, true);
    packet.SetGroupID(*state.GetNextGroupID());
    // Each packet is renumbered to follow the events already here; its own events then advance the
    // next ID by their count.
    packet.SetPreviousEvents(*state.GetNextEventID());
    packet.SetSectionHash();
    state.SendQueue().Push(packet);
    state.SetNextGroupID(*state.GetNextGroupID() + 1);
    state.SetNextEventID(*state.GetNextEventID() + *packet.GetEventNum());
    state.SetPreviousEvents(*state.GetNextEventID());
  }
  if (events.openCount == 0 || events.open.IsNull()) return;
  const std::int32_t size = events.open->GetLength();
  // A buffer's count is 16 bits: one that could not count them has no room.
  auto room = [&state, &events] {
    const RCOReference<WriteBuffer>& buffer = *state.GetEventBuffer();
    // Example: 65530 events open plus 10 to add exceed 0xFFFF, so the buffer counts as full.
    if (buffer.IsNull() || *state.GetEventNum() + events.openCount > 0xFFFF) return -1;
    return buffer->GetMaxLength() - buffer->GetWritePosition();
  };
  if (room() < size) CloseOpenBuffer(registry, true);
  // Still no room: an empty buffer too small for them (the packet size
  // fell), or none at all.
  if (room() < size)
    state.SetEventBuffer(registry.ring.GetBuffer(size > registry.packetSize ? size : registry.packetSize, 1));
  WriteBuffer& buffer = **state.GetEventBuffer();
  // The bytes go in as one block after any events already open, and their IDs follow on from the
  // next event ID.
  buffer.Write(events.open->GetData(), size);
  state.SetEventNum(static_cast<std::uint16_t>(*state.GetEventNum() + events.openCount));
  state.SetNextEventID(*state.GetNextEventID() + events.openCount);
}

namespace GameServerTelemetryDefaultStates {

GameServerEnumState<eGSConnectionType>* StateConnectionType() {
  static GameServerEnumState<eGSConnectionType> state(
      "ConnectionType", 1, "Global", GameServerStateBase::kNoIndex, 1, 999999, eGSConnectionTypeNone);
  return &state;
}

eGSConnectionType PacketConnectionType() {
  const eGSConnectionType type = StateConnectionType()->Get();
  // Values outside the known range go into packets as None.
  return type >= eGSConnectionTypeNone && type <= eGSConnectionTypeMobileUnknown ? type
                                                                                 : eGSConnectionTypeNone;
}

}  // namespace GameServerTelemetryDefaultStates

// Each use defines GetType for one gameplay event class named GameServer, then the argument, then
// Event, so VornixEvent gives GameServerVornixEventEvent. The type takes the stringized argument
// as its name, e.g. "BallLaunch", with "gameplay_" as its third argument, and is built on the
// first call.
#define PINBALL_GAMEPLAY_EVENT_TYPE(Name, id)                \
  GameServerEventType& GameServer##Name##Event::GetType() {  \
    static GameServerEventType type(id, #Name, "gameplay_"); \
    return type;                                             \
  }
PINBALL_GAMEPLAY_EVENT_TYPE(VornixEvent, 1130)
PINBALL_GAMEPLAY_EVENT_TYPE(BallLaunch, 1603)
PINBALL_GAMEPLAY_EVENT_TYPE(BallSave, 1604)
PINBALL_GAMEPLAY_EVENT_TYPE(BallOut, 1605)
PINBALL_GAMEPLAY_EVENT_TYPE(Tilt, 1606)
PINBALL_GAMEPLAY_EVENT_TYPE(MissionStart, 1607)
PINBALL_GAMEPLAY_EVENT_TYPE(MissionEnd, 1608)
PINBALL_GAMEPLAY_EVENT_TYPE(Outlane, 1609)
PINBALL_GAMEPLAY_EVENT_TYPE(Kickback, 1610)
#undef PINBALL_GAMEPLAY_EVENT_TYPE

void RegisterGameplayEventTypes() {
  // Calling every GetType builds all nine types now rather than at each type's first event.
  GameServerVornixEventEvent::GetType();
  GameServerBallLaunchEvent::GetType();
  GameServerBallSaveEvent::GetType();
  GameServerBallOutEvent::GetType();
  GameServerTiltEvent::GetType();
  GameServerMissionStartEvent::GetType();
  GameServerMissionEndEvent::GetType();
  GameServerOutlaneEvent::GetType();
  GameServerKickbackEvent::GetType();
}

}  // namespace PlatformLib
