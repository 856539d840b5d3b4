#pragma once

#include <cstdint>

#include "jy/base/Fatal.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/HashMap.h"
#include "platformlib/io/DataBuffer.h"
#include "telemetry/GameServerEvent.h"

// Telemetry states: named values the game reports to the game server (the
// language in use, the play time, ...). Each is one process-wide object made
// by its accessor on first use and registered with the telemetry service by
// name and id. Values set before the service knows the user are kept in
// order and replayed once the state is initialised; from then on every real
// change is written at once as a state-changed event carrying the id and the
// previous and the current value.
//
// Stored form: the typed current value (a wire tag and its bytes, as events
// write them). Event form: tag 0 and the id as a 64-bit integer, (tag 0 and
// the collection index, for an element), the typed previous and current
// values.

namespace PlatformLib {

// The game's connection to its server and the state of a table, as states
// report them (as integers).
enum ConnectionState : std::int32_t {
  ConnectionStateOffline = 0,
  ConnectionStateConnecting = 1,
  ConnectionStateConnected = 2,
  ConnectionStateSignedIn = 3,
};

enum TableState : std::int32_t {
  TableStateUnknown = 0,
  TableStateLocked = 1,
  TableStateUnlocked = 2,
  TableStateDownloaded = 3,
};

class GameServerStateBase {
 public:
  // The collection index of a state that stands alone.
  static constexpr std::int32_t kNoIndex = INT32_MIN;
  // Type codes shared with the event values.
  static constexpr std::int32_t kTypeInt = kGSETypeInt;
  static constexpr std::int32_t kTypeFloat = kGSETypeFloat;
  static constexpr std::int32_t kTypeText = kGSETypeText;
  static constexpr std::int32_t kTypeBool = kGSETypeBool;
  // Value texts in diagnostic lines are cut to this many bytes.
  static constexpr std::int32_t kMaxValueText = 900;

  // Registers the state with the telemetry service, unless it is an element
  // of a collection (an index other than kNoIndex) or has no name.
  GameServerStateBase(const Jy::PureString& name, std::int32_t id, const Jy::PureString& scope,
                      std::int32_t collectionIndex, std::int32_t extra1, std::int32_t extra2);
  virtual ~GameServerStateBase();
  GameServerStateBase(const GameServerStateBase&) = delete;
  GameServerStateBase& operator=(const GameServerStateBase&) = delete;

  const Jy::String& GetName() const { return mName; }
  std::int32_t GetID() const { return mID; }
  const Jy::String& GetScope() const { return mScope; }
  std::int32_t GetCollectionIndex() const { return mCollectionIndex; }
  bool HasIndex() const { return mCollectionIndex != kNoIndex; }
  // Stored and handed on to the elements a collection makes.
  std::int32_t GetExtra1() const { return mExtra1; }
  std::int32_t GetExtra2() const { return mExtra2; }
  bool IsInitialized() const { return mInitialized; }

  virtual Jy::String ValueToString() const = 0;
  virtual bool IsCollection() const { return false; }
  // Writes the state-changed event of this state.
  virtual void CreateTelemetryEvent();
  // The user's values are known.
  virtual void OnInitialized() { mInitialized = true; }
  virtual std::int32_t GetType() const = 0;
  // Bytes Write and EventWrite append.
  virtual std::int32_t GetDataSize() const = 0;
  virtual std::int32_t GetEventDataSize() const = 0;
  virtual void Write(WriteBuffer& buffer) const = 0;
  virtual void EventWrite(WriteBuffer& buffer) const = 0;
  // The stored form; false (value kept) when the bytes run out. Sends no
  // event and leaves the previous and pending values alone.
  virtual bool Read(ReadBuffer& buffer, std::int32_t version) = 0;
  // "State[Name='...', Dim=..., Value=...]" with the value cut to 900 bytes.
  virtual Jy::String ToString() const;

 private:
  Jy::String mName;
  std::int32_t mID;
  Jy::String mScope;
  std::int32_t mCollectionIndex;
  std::int32_t mExtra1;
  std::int32_t mExtra2;
  bool mInitialized = false;
};

// A state holding one value of type T.
template <class T>
class GameServerState : public GameServerStateBase {
 public:
  using ValueType = T;

  GameServerState(const Jy::PureString& name, std::int32_t id, const Jy::PureString& scope,
                  std::int32_t collectionIndex, std::int32_t extra1, std::int32_t extra2,
                  const T& defaultValue)
      : GameServerStateBase(name, id, scope, collectionIndex, extra1, extra2),
        mPrevious(defaultValue),
        mCurrent(defaultValue) {}

  // Initialised: a different value becomes current and its change event is
  // written at once. Not yet: queued, unless it equals the newest queued
  // value.
  virtual void Set(const T& value) {
    if (IsInitialized()) {
      if (Equal(value, mCurrent)) return;
      mPrevious = mCurrent;
      mCurrent = value;
      CreateTelemetryEvent();
      mPrevious = mCurrent;
      return;
    }
    if (mPending.count > 0 && Equal(mPending.items[mPending.count - 1], value)) return;
    mPending.add(value);
  }
  // The newest queued value, else the current one.
  virtual const T& Get() const { return mPending.count > 0 ? mPending.items[mPending.count - 1] : mCurrent; }
  const T& GetPrevious() const { return mPrevious; }
  std::int32_t GetPendingCount() const { return mPending.count; }

  // Replays the queued values, oldest first: one event per real change.
  void OnInitialized() override {
    GameServerStateBase::OnInitialized();
    Jy::DynamicArray<T> pending;
    pending = mPending;
    mPending.removeAll();
    for (std::int32_t i = 0; i < pending.count; ++i) Set(pending.items[i]);
  }

  std::int32_t GetDataSize() const override { return GetValueSize(mCurrent); }
  void Write(WriteBuffer& buffer) const override { WriteValue(buffer, mCurrent); }
  std::int32_t GetEventDataSize() const override {
    return GetValueSize(mPrevious) + (HasIndex() ? 18 : 9) + GetValueSize(mCurrent);
  }
  void EventWrite(WriteBuffer& buffer) const override {
    buffer.WriteUInt8(kGSETagInt);
    buffer.WriteInt64(GetID());
    if (HasIndex()) {
      buffer.WriteUInt8(kGSETagInt);
      buffer.WriteInt64(GetCollectionIndex());
    }
    WriteValue(buffer, mPrevious);
    WriteValue(buffer, mCurrent);
  }

  // A typed value: the wire tag and the value's bytes, and their size.
  virtual std::int32_t GetValueSize(const T& value) const = 0;
  virtual void WriteValue(WriteBuffer& buffer, const T& value) const = 0;

 protected:
  // NaN never equals itself, so setting it always counts as a change.
  static bool Equal(const T& a, const T& b) { return a == b; }

  T mPrevious;
  T mCurrent;

 private:
  Jy::DynamicArray<T> mPending;
};

class GameServerBoolState : public GameServerState<bool> {
 public:
  using GameServerState<bool>::GameServerState;
  Jy::String ValueToString() const override { return Jy::String(mCurrent ? "True" : "False"); }
  std::int32_t GetType() const override { return kTypeBool; }
  std::int32_t GetValueSize(const bool&) const override { return 2; }
  void WriteValue(WriteBuffer& buffer, const bool& value) const override;
  bool Read(ReadBuffer& buffer, std::int32_t version) override;
};

class GameServerIntState : public GameServerState<std::int64_t> {
 public:
  using GameServerState<std::int64_t>::GameServerState;
  Jy::String ValueToString() const override;
  std::int32_t GetType() const override { return kTypeInt; }
  std::int32_t GetValueSize(const std::int64_t&) const override { return 9; }
  void WriteValue(WriteBuffer& buffer, const std::int64_t& value) const override;
  bool Read(ReadBuffer& buffer, std::int32_t version) override;
};

// Stores and sends what is not finite as 0.0 while keeping the value given.
class GameServerFloatState : public GameServerState<float> {
 public:
  using GameServerState<float>::GameServerState;
  Jy::String ValueToString() const override;
  std::int32_t GetType() const override { return kTypeFloat; }
  std::int32_t GetValueSize(const float&) const override { return 5; }
  void WriteValue(WriteBuffer& buffer, const float& value) const override;
  bool Read(ReadBuffer& buffer, std::int32_t version) override;
};

// Text of up to 65,535 bytes in a value (longer text is cut there).
class GameServerStrState : public GameServerState<Jy::String> {
 public:
  GameServerStrState(const Jy::PureString& name, std::int32_t id, const Jy::PureString& scope,
                     std::int32_t collectionIndex, std::int32_t extra1, std::int32_t extra2,
                     const Jy::PureString& defaultValue)
      : GameServerState<Jy::String>(name, id, scope, collectionIndex, extra1, extra2,
                                    Jy::String(defaultValue)) {}
  Jy::String ValueToString() const override { return mCurrent; }
  std::int32_t GetType() const override { return kTypeText; }
  std::int32_t GetValueSize(const Jy::String& value) const override;
  void WriteValue(WriteBuffer& buffer, const Jy::String& value) const override;
  bool Read(ReadBuffer& buffer, std::int32_t version) override;
};

// An enumeration, sent and stored as a 64-bit integer; a stored number keeps
// only its low 32 bits.
template <class E>
class GameServerEnumState : public GameServerState<E> {
 public:
  using GameServerState<E>::GameServerState;
  Jy::String ValueToString() const override {
    Jy::String text;
    text.format("%n", static_cast<std::int32_t>(this->mCurrent));
    return text;
  }
  std::int32_t GetType() const override { return GameServerStateBase::kTypeInt; }
  std::int32_t GetValueSize(const E&) const override { return 9; }
  void WriteValue(WriteBuffer& buffer, const E& value) const override {
    buffer.WriteUInt8(kGSETagInt);
    buffer.WriteInt64(static_cast<std::int64_t>(value));
  }
  bool Read(ReadBuffer& buffer, std::int32_t) override {
    if (buffer.GetRemaining() < 9) return false;
    buffer.ReadUInt8();
    this->mCurrent =
        static_cast<E>(static_cast<std::int32_t>(static_cast<std::uint32_t>(buffer.ReadUInt64())));
    return true;
  }
};

// A state whose value is a set of element states of class E, one per 32-bit
// key. Elements carry the collection's name, id, scope and extra numbers and
// their key as collection index; they are not registered on their own, and
// the collection owns them.
template <class E>
class GameServerStateCollection : public E {
 public:
  using Value = typename E::ValueType;

  GameServerStateCollection(const Jy::PureString& name, std::int32_t id, const Jy::PureString& scope,
                            std::int32_t collectionIndex, std::int32_t extra1, std::int32_t extra2)
      : E(name, id, scope, collectionIndex, extra1, extra2, Value{}) {}
  ~GameServerStateCollection() override { DeleteAll(); }

  // The element of that key, made with the zero value (and initialised at
  // once when the collection is) when there is none.
  // kNoIndex marks a state that stands alone and is no key.
  E* GetState(std::int32_t key) {
    if (key == GameServerStateBase::kNoIndex) JY_FATAL("GameServerStateCollection: no element has that key");
    E* element = nullptr;
    if (mElements.Find(key, element)) return element;
    element = MakeElement(key);
    mElements[key] = element;
    if (this->IsInitialized()) element->OnInitialized();
    return element;
  }
  std::int32_t GetElementCount() const { return static_cast<std::int32_t>(mElements.GetSize()); }

  Jy::String ValueToString() const override { return Jy::String("..."); }
  bool IsCollection() const override { return true; }
  // One state-changed event per element.
  void CreateTelemetryEvent() override {
    for (typename Map::Iterator it(mElements); it.IsValid(); it.Next()) it.GetValue()->CreateTelemetryEvent();
  }
  void OnInitialized() override {
    GameServerStateBase::OnInitialized();
    for (typename Map::Iterator it(mElements); it.IsValid(); it.Next()) it.GetValue()->OnInitialized();
  }

  // A u16 count, then each element's key (s32) and typed current value. A
  // count beyond what 16 bits hold stores the first 65,535 elements.
  std::int32_t GetDataSize() const override {
    std::int32_t size = 2;
    std::int32_t written = 0;
    for (typename Map::Iterator it(mElements); it.IsValid() && written < 0xFFFF; it.Next(), ++written)
      size += 4 + it.GetValue()->GetDataSize();
    return size;
  }
  void Write(WriteBuffer& buffer) const override {
    const std::uint32_t count = mElements.GetSize() > 0xFFFF ? 0xFFFF : mElements.GetSize();
    buffer.WriteUInt16(static_cast<std::uint16_t>(count));
    std::uint32_t written = 0;
    for (typename Map::Iterator it(mElements); it.IsValid() && written < count; it.Next(), ++written) {
      buffer.WriteInt32(it.GetKey());
      it.GetValue()->Write(buffer);
    }
  }
  // Every element is dropped first. A store that ends inside an element, or
  // holds the key kNoIndex, fails, keeping the elements read before it and
  // no half one.
  bool Read(ReadBuffer& buffer, std::int32_t version) override {
    DeleteAll();
    if (buffer.GetRemaining() < 2) return false;
    const std::int32_t count = buffer.ReadUInt16();
    for (std::int32_t i = 0; i < count; ++i) {
      if (buffer.GetRemaining() < 4) return false;
      const std::int32_t key = buffer.ReadInt32();
      // The mark of a state that stands alone is no key: a damaged store.
      if (key == GameServerStateBase::kNoIndex) return false;
      E* element = MakeElement(key);
      if (!element->Read(buffer, version)) {
        delete element;
        return false;
      }
      E* previous = nullptr;
      if (mElements.Remove(key, previous)) delete previous;
      mElements[key] = element;
    }
    return true;
  }

  // A collection has no value of its own: these are programming errors.
  std::int32_t GetEventDataSize() const override { Misuse(); }
  void EventWrite(WriteBuffer&) const override { Misuse(); }
  void Set(const Value&) override { Misuse(); }
  const Value& Get() const override { Misuse(); }

 private:
  using Map = HashMap<std::int32_t, E*>;

  [[noreturn]] static void Misuse() {
    JY_FATAL("GameServerStateCollection: a collection has no value of its own");
  }

  E* MakeElement(std::int32_t key) const {
    return new E(this->GetName(), this->GetID(), this->GetScope(), key, this->GetExtra1(), this->GetExtra2(),
                 Value{});
  }

  void DeleteAll() {
    for (typename Map::Iterator it(mElements); it.IsValid(); it.Next()) delete it.GetValue();
    mElements.Init(32);
  }

  Map mElements;
};

template <class E>
class GameServerEnumCollectionState : public GameServerStateCollection<GameServerEnumState<E>> {
 public:
  using GameServerStateCollection<GameServerEnumState<E>>::GameServerStateCollection;
};

// The event written for a changed state: type 1, "StateChanged".
class GameServerStateChangedEvent {
 public:
  static GameServerEventType& GetType();
  // The state's event form as the one parameter.
  static void Create(GameServerStateBase* state);
};

namespace GameServerTelemetryStates {
// "Language" (250): the language in use; empty until the start-up sets it.
GameServerStrState* StateLanguage();
// "PlayMark" (252): seconds of play, added up by the play-mark statistics.
GameServerFloatState* StatePlayMark();
// "SYSID3" (450): per platform system id, the MD5 digest (32 upper-case hex
// digits) of that id, as the game-server connection keeps them.
GameServerStateCollection<GameServerStrState>* StateSYSID3();

// The rest of the game's states, all of scope "account" and zero by default.
// Several are only registered, stored and resent: nothing sets them yet.
GameServerIntState* StateHWInfo_PhysicalMemory();
GameServerStateCollection<GameServerIntState>* StateHWInfo_DiskSize();
GameServerStateCollection<GameServerStrState>* StateHWInfo_DiskID();
GameServerStateCollection<GameServerIntState>* StateHWInfo_ScreenDPI();
GameServerStateCollection<GameServerIntState>* StateHWInfo_ScreenHeight();
GameServerStateCollection<GameServerIntState>* StateHWInfo_ScreenWidth();
GameServerStateCollection<GameServerStrState>* StateHWInfo_DisplayID();
GameServerStateCollection<GameServerIntState>* StateHWInfo_GPURefreshRate();
GameServerStateCollection<GameServerStrState>* StateHWInfo_GPUID();
GameServerStateCollection<GameServerIntState>* StateHWInfo_CPUMaxClockSpeed();
GameServerStateCollection<GameServerIntState>* StateHWInfo_CPULogicalCores();
GameServerStateCollection<GameServerIntState>* StateHWInfo_CPUPhysicalCores();
GameServerStateCollection<GameServerStrState>* StateHWInfo_CPUID();
GameServerStrState* StateHWInfo_MotherboardUID();
GameServerStrState* StatePushNotificationToken();
GameServerIntState* StateSelectedCamera();
GameServerEnumState<ConnectionState>* StateConnectionState();
GameServerFloatState* StateVolume();
GameServerFloatState* StateVolumeMusic();
GameServerFloatState* StateVolumePhysic();
GameServerEnumCollectionState<TableState>* StateTableDownloadFinishedeState();
GameServerIntState* StateDotMatrixSize();
GameServerIntState* StateGraphicsDetail();
GameServerFloatState* StateNudgeSensitivity();
GameServerIntState* StatePopupScore();
GameServerIntState* StateMajorPopupScore();
GameServerBoolState* StateBallTrails();
GameServerBoolState* StateChallengeDisplay();
GameServerStateCollection<GameServerBoolState>* StateTableDownloaded();
GameServerIntState* StatenumOfDownloadedTables();
GameServerIntState* StateNoFriends();
GameServerBoolState* StatePushNotificationEnabled();
GameServerBoolState* StatePushNotificationFirstTimeInitialized();
GameServerStrState* StateFB_json();
GameServerIntState* StateNudgeType();
GameServerBoolState* StateVibration();
GameServerFloatState* StateVibrationStrength();
GameServerBoolState* StateNewUser();
}  // namespace GameServerTelemetryStates

// Event types that no code of the game builds directly; registered so that
// they can be raised by name.
#define PINBALL_NAMED_ONLY_EVENT_TYPE(Name) \
  class GameServer##Name##Event {           \
   public:                                  \
    static GameServerEventType& GetType();  \
  };
PINBALL_NAMED_ONLY_EVENT_TYPE(LeaderboardShown)
PINBALL_NAMED_ONLY_EVENT_TYPE(AdAvailability)
PINBALL_NAMED_ONLY_EVENT_TYPE(AdStarted)
PINBALL_NAMED_ONLY_EVENT_TYPE(AdFinished)
PINBALL_NAMED_ONLY_EVENT_TYPE(CM_MetaDownloaded)
PINBALL_NAMED_ONLY_EVENT_TYPE(CM_DownloadStart)
PINBALL_NAMED_ONLY_EVENT_TYPE(CM_DownloadFinished)
PINBALL_NAMED_ONLY_EVENT_TYPE(LogoEvent)
#undef PINBALL_NAMED_ONLY_EVENT_TYPE

// Creates and registers every telemetry definition, in a fixed order: the 42
// states, the 77 parameters, the 80 event types. The state-changed and
// parameter-changed types register with the first change. The first call of
// the engine start-up; calling it again changes nothing.
void InitTelemetry();

}  // namespace PlatformLib
