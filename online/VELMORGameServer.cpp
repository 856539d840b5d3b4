#include "online/VELMORGameServer.h"

cVELMORGameServer gVELMORGameServer;

std::int32_t cVELMORGameServer::ConvertScoreboardID(std::int32_t boardID) {
  // INT32_MIN has no positive counterpart; no board uses it.
  if (boardID < -1 && boardID != INT32_MIN) return -boardID;
  return boardID;
}

std::uint64_t cVELMORGameServer::GetUserID() const {
  return PlatformLib::GameServer::Get()->GetConnection().GetUserID();
}

bool cVELMORGameServer::IsSignedIn() const {
  return PlatformLib::GameServer::Get()->GetConnection().GetState() ==
         PlatformLib::eGameServerConnectionState::SignedIn;
}

bool cVELMORGameServer::IsConnected() const {
  return PlatformLib::GameServer::Get()->GetConnection().GetState() >=
         PlatformLib::eGameServerConnectionState::Connected;
}
