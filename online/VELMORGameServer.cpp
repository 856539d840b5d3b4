/*
 * Tracks the game-server connection for the game. Init registers for foreground returns and for
 * connection state changes. Each change is cached, stored to the profile hook on sign-in and
 * re-raised as StateEvent, and the queries answer from that cached state. Destroy unregisters both
 * handlers.
 */
#include "online/VELMORGameServer.h"

#include "platformlib/core/Random64.h"
#include "platformlib/system/System.h"

cVELMORGameServer gVELMORGameServer;

namespace {
cGameServerProfileHook* gProfileHook = nullptr;
}  // namespace

void SetGameServerProfileHook(cGameServerProfileHook* hook) { gProfileHook = hook; }
cGameServerProfileHook* GetGameServerProfileHook() { return gProfileHook; }

std::int32_t cVELMORGameServer::ConvertScoreboardID(std::int32_t boardID) {
  // INT32_MIN has no positive counterpart; no board uses it.
  if (boardID < -1 && boardID != INT32_MIN) return -boardID;
  return boardID;
}

void cVELMORGameServer::Init() {
  // The cached state reads Disconnected until the first change arrives.
  mState = PlatformLib::eGameServerConnectionState::Disconnected;
  mResumeHandler.Register(
      PlatformLib::Singleton<PlatformLib::System>::Get()->OnForeground,
      Jy::Delegate<void()>::create<cVELMORGameServer, &cVELMORGameServer::OnAppResumed>(*this));
  mStateHandler.Register(PlatformLib::GameServer::Get()->GetConnection().StateChanged,
                         Jy::Delegate<void(PlatformLib::eGameServerConnectionState)>::create<
                             cVELMORGameServer, &cVELMORGameServer::OnConnectionStateChanged>(*this));
}

void cVELMORGameServer::Destroy() {
  mResumeHandler.Unregister();
  mStateHandler.Unregister();
}

PlatformLib::PPtr<PlatformLib::GameServerTransactionManager> cVELMORGameServer::GetTransactionManager()
    const {
  return PlatformLib::GameServer::Get()->GetTransactionManager();
}

std::uint64_t cVELMORGameServer::GetNextTransactionToken() {
  return PlatformLib::DefaultRandom::Get()->GetNext();
}

void cVELMORGameServer::OnConnectionStateChanged(PlatformLib::eGameServerConnectionState state) {
  mState = state;
  if (state == PlatformLib::eGameServerConnectionState::SignedIn && gProfileHook != nullptr) {
    // Every sign-in, changed or not: the profile must hold the login the
    // server knows now.
    const PlatformLib::GameServerConnection& connection = PlatformLib::GameServer::Get()->GetConnection();
    gProfileHook->StoreLogin(connection.GetUserID(), connection.GetUserPassword());
  }
  // Listeners hear of the change only after the profile holds the login.
  StateEvent.Trigger(static_cast<int>(state));
}

void cVELMORGameServer::OnAppResumed() {
  PlatformLib::GameServer* server = PlatformLib::GameServer::Get();
  // Reconnects only once the server has been set up.
  if (server->IsSetUp()) server->Connect();
}

std::uint64_t cVELMORGameServer::GetUserID() const {
  // No server yet means nobody has signed in: nothing to make for that.
  PlatformLib::GameServer* server = PlatformLib::GameServer::Find();
  return server != nullptr ? server->GetConnection().GetUserID() : 0;
}

bool cVELMORGameServer::IsSignedIn() const {
  return mState == PlatformLib::eGameServerConnectionState::SignedIn;
}

bool cVELMORGameServer::IsConnected() const {
  // Relies on the order of the states: anything past Connecting counts as connected.
  return mState > PlatformLib::eGameServerConnectionState::Connecting;
}
