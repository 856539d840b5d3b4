#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/Event.h"

// Telemetry states: named values the game reports to the game server (the
// language in use, the play time, ...). Each is one process-wide object made
// by its accessor on first use, registered by name and id. Values set before
// the telemetry knows the user are kept in order and replayed once the state
// is initialised; from then on every real change is announced on the
// process-wide changed event with the previous and the current value, which
// the telemetry service turns into a state-changed record.

namespace PlatformLib {

class GameServerStateBase {
 public:
  // The collection index of a state that stands alone.
  static constexpr std::int32_t kNoIndex = INT32_MIN;
  // Type codes shared with the telemetry records.
  static constexpr std::int32_t kTypeInt = 0;
  static constexpr std::int32_t kTypeFloat = 1;
  static constexpr std::int32_t kTypeText = 2;
  static constexpr std::int32_t kTypeBool = 3;

  // Registers the state. A second state of the same name or id is a
  // programming error and the fatal stop.
  GameServerStateBase(const Jy::PureString& name, std::int32_t id, const Jy::PureString& scope,
                      std::int32_t collectionIndex, std::int32_t extra1, std::int32_t extra2);
  virtual ~GameServerStateBase();
  GameServerStateBase(const GameServerStateBase&) = delete;
  GameServerStateBase& operator=(const GameServerStateBase&) = delete;

  const Jy::String& GetName() const { return mName; }
  std::int32_t GetID() const { return mID; }
  const Jy::String& GetScope() const { return mScope; }
  std::int32_t GetCollectionIndex() const { return mCollectionIndex; }
  // Stored and handed on to the elements a collection makes.
  std::int32_t GetExtra1() const { return mExtra1; }
  std::int32_t GetExtra2() const { return mExtra2; }
  bool IsInitialized() const { return mInitialized; }

  virtual Jy::String ValueToString() const = 0;
  virtual Jy::String PreviousValueToString() const = 0;
  virtual std::int32_t GetType() const = 0;
  // The user's values are known: replays what was set before.
  virtual void OnInitialized() { mInitialized = true; }
  // "State[Name='...', Dim=..., Value=...]" with the value cut to 900 bytes.
  Jy::String ToString() const;

  // Registry ---------------------------------------------------------------------
  static std::int32_t GetRegisteredCount();
  static GameServerStateBase* GetRegistered(std::int32_t index);
  static GameServerStateBase* FindByName(const Jy::PureString& name);
  static GameServerStateBase* FindByID(std::int32_t id);

  // Raised after each real change of an initialised state.
  static Event<void(GameServerStateBase*)>& GetChangedEvent();

 protected:
  void AnnounceChange() { GetChangedEvent().Trigger(this); }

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
  GameServerState(const Jy::PureString& name, std::int32_t id, const Jy::PureString& scope,
                  std::int32_t collectionIndex, std::int32_t extra1, std::int32_t extra2,
                  const T& defaultValue)
      : GameServerStateBase(name, id, scope, collectionIndex, extra1, extra2),
        mPrevious(defaultValue),
        mCurrent(defaultValue) {}

  // Initialised: a different value becomes current and is announced once.
  // Not yet: queued, unless it equals the newest queued value.
  void Set(const T& value) {
    if (IsInitialized()) {
      if (Equal(value, mCurrent)) return;
      mPrevious = mCurrent;
      mCurrent = value;
      AnnounceChange();
      mPrevious = mCurrent;
      return;
    }
    if (mPending.count > 0 && Equal(mPending.items[mPending.count - 1], value)) return;
    mPending.add(value);
  }
  // The newest queued value, else the current one.
  const T& Get() const { return mPending.count > 0 ? mPending.items[mPending.count - 1] : mCurrent; }
  const T& GetPrevious() const { return mPrevious; }
  std::int32_t GetPendingCount() const { return mPending.count; }

  void OnInitialized() override {
    GameServerStateBase::OnInitialized();
    Jy::DynamicArray<T> pending;
    pending = mPending;
    mPending.removeAll();
    for (std::int32_t i = 0; i < pending.count; ++i) Set(pending.items[i]);
  }

 protected:
  // NaN never equals itself, so setting it always counts as a change.
  static bool Equal(const T& a, const T& b) { return a == b; }

  T mPrevious;
  T mCurrent;

 private:
  Jy::DynamicArray<T> mPending;
};

class GameServerStrState final : public GameServerState<Jy::String> {
 public:
  GameServerStrState(const Jy::PureString& name, std::int32_t id, const Jy::PureString& scope,
                     std::int32_t collectionIndex, std::int32_t extra1, std::int32_t extra2,
                     const Jy::PureString& defaultValue)
      : GameServerState<Jy::String>(name, id, scope, collectionIndex, extra1, extra2,
                                    Jy::String(defaultValue)) {}
  Jy::String ValueToString() const override { return mCurrent; }
  Jy::String PreviousValueToString() const override { return mPrevious; }
  std::int32_t GetType() const override { return kTypeText; }
};

class GameServerFloatState final : public GameServerState<float> {
 public:
  GameServerFloatState(const Jy::PureString& name, std::int32_t id, const Jy::PureString& scope,
                       std::int32_t collectionIndex, std::int32_t extra1, std::int32_t extra2,
                       float defaultValue)
      : GameServerState<float>(name, id, scope, collectionIndex, extra1, extra2, defaultValue) {}
  Jy::String ValueToString() const override;
  Jy::String PreviousValueToString() const override;
  std::int32_t GetType() const override { return kTypeFloat; }
};

namespace GameServerTelemetryStates {
// "Language" (250): the language in use; empty until the start-up sets it.
GameServerStrState* StateLanguage();
// "PlayMark" (252): seconds of play, added up by the play-mark statistics.
GameServerFloatState* StatePlayMark();
}  // namespace GameServerTelemetryStates

// Creates and registers every telemetry definition, in a fixed order. The
// first call of the engine start-up; calling it again changes nothing.
void InitTelemetry();

}  // namespace PlatformLib
