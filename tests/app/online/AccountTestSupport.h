#pragma once

// What the account tests share: readable texts, a string table whose texts
// name their keys, and a game-server connection brought back to idle.

#include <initializer_list>
#include <string>
#include <thread>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "online/GameServer.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"

namespace AccountTest {

inline std::string Str(const Jy::PureString& text) {
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}
// ASCII only.
inline std::string Str(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

// Each key's text is "text of <key>".
template <class Keys>
void AddTexts(StringTable& table, const Keys& keys) {
  for (const char* key : keys) {
    Jy::Ucs2 text;
    const std::string value = std::string("text of ") + key;
    text.set(value.c_str(), static_cast<std::int32_t>(value.size()));
    table.addData(key, text);
  }
  table.sort();
}
inline void AddTexts(StringTable& table, std::initializer_list<const char*> keys) {
  AddTexts<std::initializer_list<const char*>>(table, keys);
}

inline PlatformLib::GameServerConnection& Connection() {
  return PlatformLib::GameServer::Get()->GetConnection();
}

// The link is dropped and taken down on its worker, so the next test starts
// from an idle connection.
inline void DropConnection() {
  Connection().Disconnect(false);
  for (int i = 0;
       i < 100000 && Connection().GetInternalState() != PlatformLib::eInternalConnectionState::Idle; ++i) {
    PlatformLib::gProcessManager.Update();
    std::this_thread::yield();
  }
}

}  // namespace AccountTest
