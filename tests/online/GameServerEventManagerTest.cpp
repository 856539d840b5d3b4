/*
 * Checks how the event manager passes messages of the letter 'E' to the listeners registered for
 * the id byte that follows the letter. Each test makes a connection, unregisters it, and attaches
 * a manager to it; Receive feeds a whole message through the connection so it is routed by its
 * letter.
 */
#include "online/GameServerEventManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PlatformLib::GameServerConnection;
using PlatformLib::GameServerEventManager;
using PlatformLib::PPtr;
using PlatformLib::ReadBuffer;

// Takes one byte of the body and notes it with its name.
class Listener final : public PlatformLib::GameServerEventListener {
 public:
  Listener(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
  // Reads one byte from where the previous listener stopped, or logs -1 when the body is used up,
  // so the log shows both the call order and how far each listener read.
  void OnEventReceived(ReadBuffer& data) override {
    mLog.push_back(mName + ":" + std::to_string(data.GetRemaining() > 0 ? data.ReadUInt8() : -1));
  }

 private:
  std::vector<std::string>& mLog;
  std::string mName;
};

class EventChannel : public testing::Test {
 protected:
  void SetUp() override {
    connection = new GameServerConnection;
    connection->Unregister();
    // The manager hangs on this connection; the tests only feed it data and never connect.
    events = new GameServerEventManager(connection.Get());
  }
  // A whole message as the connection receives it, letter first.
  void Receive(std::vector<std::uint8_t> bytes) {
    ReadBuffer message = ReadBuffer::Attach(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // No TCP channel is passed: only the bytes matter here, and the leading 'E' routes them to the
    // manager.
    connection->HandleReceivedData(PPtr<PlatformLib::TCPChannelBase>(), message);
  }
  PPtr<GameServerConnection> connection;
  PPtr<GameServerEventManager> events;
  std::vector<std::string> log;
};

TEST_F(EventChannel, ListenersOfTheIdReadTheBodyInTurn) {
  Listener a(log, "a"), b(log, "b"), other(log, "other");
  events->AddListener(7, &a);
  events->AddListener(9, &other);
  events->AddListener(7, &b);
  // Id 7 then the body 10, 20, 30: a reads 10, b reads 20, 30 is left unread, and the listener of
  // id 9 is not called.
  Receive({'E', 7, 10, 20, 30});
  // The second listener goes on where the first stopped reading.
  EXPECT_EQ(log, (std::vector<std::string>{"a:10", "b:20"}));
  log.clear();
  events->RemoveListener(7, &a);
  Receive({'E', 7, 40});
  // With a removed, b is the first listener of id 7 and reads the first body byte.
  EXPECT_EQ(log, (std::vector<std::string>{"b:40"}));
  events->RemoveListener(7, &b);
  events->RemoveListener(9, &other);
  // Every listener added is removed, leaving the count at zero.
  EXPECT_EQ(events->GetListenerCount(), 0);
}

TEST_F(EventChannel, TheHeartbeatAndEmptyMessagesChangeNothing) {
  // The game registers no listener: the server's heartbeat (listener 255)
  // is read and dropped.
  EXPECT_EQ(events->GetListenerCount(), 0);
  const double before = connection->GetLastReceiveTime();
  Receive({'E', 255});
  // A heartbeat with a body is dropped just the same, its bytes unread.
  Receive({'E', 255, 1, 2, 3});
  ReadBuffer empty = ReadBuffer::Attach(nullptr, 0);
  // An empty buffer carries no id at all, with or without listeners.
  events->OnDataReceived(empty);
  EXPECT_EQ(connection->GetState(), PlatformLib::eGameServerConnectionState::Disconnected);
  // Taking these messages never sets the receive time back.
  EXPECT_GE(connection->GetLastReceiveTime(), before);
  Listener a(log, "a");
  events->AddListener(3, &a);
  events->OnDataReceived(empty);
  Receive({'E', 255});
  // Listener 3 hears neither the empty buffer nor the heartbeat.
  EXPECT_TRUE(log.empty());
  events->RemoveListener(3, &a);
}

}  // namespace
