/*
 * Sends each 'E' message to the listeners registered under its first byte. The constructor fixes
 * the channel letter 'E'. AddListener and RemoveListener edit a plain vector of id and listener
 * pairs, and OnDataReceived walks a snapshot of that vector.
 */
#include "online/GameServerEventManager.h"

#include <algorithm>

namespace PlatformLib {

GameServerEventManager::GameServerEventManager(GameServerConnection* connection)
    : GameServerChannel('E', Jy::PureString("GameServerEventManager"), connection) {}

GameServerEventManager::~GameServerEventManager() = default;

void GameServerEventManager::OnDataReceived(ReadBuffer& data) {
  // An empty message has no id byte, so it is dropped.
  if (data.GetRemaining() < 1) return;
  const std::uint8_t id = data.ReadUInt8();
  // A copy: a listener may remove itself (or another) while it runs.
  const std::vector<Entry> listeners = mListeners;
  for (const Entry& entry : listeners) {
    if (entry.id == id) entry.listener->OnEventReceived(data);
  }
}

void GameServerEventManager::AddListener(std::uint8_t id, GameServerEventListener* listener) {
  // Duplicates are kept: a pair added twice is called twice, and one RemoveListener erases both.
  if (listener != nullptr) mListeners.push_back({id, listener});
}

void GameServerEventManager::RemoveListener(std::uint8_t id, GameServerEventListener* listener) {
  mListeners.erase(std::remove_if(mListeners.begin(), mListeners.end(),
                                  [&](const Entry& e) { return e.id == id && e.listener == listener; }),
                   mListeners.end());
}

}  // namespace PlatformLib
