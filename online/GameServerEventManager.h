#pragma once

#include <cstdint>
#include <vector>

#include "online/GameServerConnection.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/core/ReferenceCountedObject.h"
#include "platformlib/io/DataBuffer.h"

// The channel 'E': events the game server pushes. A message is a listener
// id byte and a body only that listener reads; every listener of the id
// gets the same reader in turn. The game itself registers none, so pushed
// events (the server's heartbeat, listener 255, among them) are read and
// dropped.

namespace PlatformLib {

class GameServerEventListener {
 public:
  virtual ~GameServerEventListener() = default;
  // The reader stands after the id, or where the previous listener left it.
  virtual void OnEventReceived(ReadBuffer& data) = 0;
};

class GameServerEventManager : public virtual ReferenceCountedObject, public GameServerChannel {
 public:
  explicit GameServerEventManager(GameServerConnection* connection);

  void OnDataReceived(ReadBuffer& data) override;

  // The listener is not owned and must be removed before it goes.
  void AddListener(std::uint8_t id, GameServerEventListener* listener);
  void RemoveListener(std::uint8_t id, GameServerEventListener* listener);
  std::int32_t GetListenerCount() const { return static_cast<std::int32_t>(mListeners.size()); }

 protected:
  ~GameServerEventManager() override;

 private:
  struct Entry {
    std::uint8_t id;
    GameServerEventListener* listener;
  };
  std::vector<Entry> mListeners;
};

}  // namespace PlatformLib
