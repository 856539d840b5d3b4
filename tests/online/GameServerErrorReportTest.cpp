#include "online/GameServerErrorReport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "online/GameServer.h"
#include "platformlib/system/System.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RealDeadline.h"
#include "tests/support/RefusedRedirects.h"
#include "tools/localserver/HttpServer.h"

namespace {

using namespace PlatformLib;

std::string Text(const Jy::PureString& text) {
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

class ErrorReport : public ProcTest::ProcessFixture {
 protected:
  // Runs the report to its end; the transfer needs real time on loopback.
  bool Finish(Process& report) {
    const JyTest::RealDeadline deadline;
    while (report.GetState() != eProcessState::Finished) {
      if (deadline.passed()) return false;
      Step(0);
      std::this_thread::yield();
    }
    return true;
  }
  // The program's system keeps the folders of the services it was made
  // under: made before the fake ones are installed, as the program does, so
  // that later tests do not find their files under the fake folders.
  PlatformLib::System* const system = PlatformLib::Singleton<PlatformLib::System>::Get();
  AppTest::FakePlatformServices services;
  LocalServer::HttpServer http;
};

TEST_F(ErrorReport, SeventeenMembersInOrderWithTheIdentifiersAsDigests) {
  PPtr<GameServerConnection> connection = new GameServerConnection;
  connection->Unregister();
  GameServerConnectionParams params;
  params.GameServerURL = "127.0.0.1:7000";
  params.TitleID = "pinball";
  params.AuthID = "device-42";
  params.AuthType = eGameServerAuthenticationType::DeviceID;
  params.UserName = "Guestdevice-42";
  connection->Connect(params);
  connection->Unregister();
  const std::string text = Text(BuildErrorReport("Scores", 208, "WaitForResponse", *connection));
  const char* names[] = {"ReportVersion", "GameServerURL", "DeviceName", "Platform",        "OSVersion",
                         "DeviceID",      "UserID",        "UserName",   "TitleID",         "TitleVersion",
                         "MetricVersion", "AuthID",        "AuthType",   "ConnectionState", "Operation",
                         "ErrorMessage",  "Details"};
  std::size_t at = 0;
  for (const char* name : names) {
    const std::size_t found = text.find("\n\t\"" + std::string(name) + "\":\"", at);
    ASSERT_NE(found, std::string::npos) << name << "\n" << text;
    at = found + 1;
  }
  EXPECT_NE(text.find("\"ErrorMessage\":\"\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"AuthID\":\"" + Text(Md5Hex("device-42")) + "\""), std::string::npos) << text;
  // Neither the id nor the name built from it is there in clear.
  EXPECT_EQ(text.find("device-42"), std::string::npos) << text;
}

TEST_F(ErrorReport, IsPostedOnlyToASecureOrLoopbackAddressAndDescribesTheServicesConnection) {
  http.KeepBodies();
  http.SetRoute("/error_postback/error.php", {200, "ok", LocalServer::HttpRoute::Mode::Normal, 0, {}});
  GameServerConnection& own = GameServer::Get()->GetConnection();
  own.SetUserID(4242);
  const struct {
    std::string address;
    bool posted;
  } cases[] = {
      {http.Url("/error_postback/error.php"), true},
      {"", false},
      {"http://example.com/error_postback/error.php", false},
      {"http://127.0.0.1.example.com/error_postback/error.php", false},
      {"file:///tmp/error.php", false},
      // The host is what follows the '@': the user information that looks
      // like this machine is refused, even when the host is this machine.
      {"http://localhost:80@" + http.Url("/error_postback/error.php").substr(7), false},
      {"http://localhost:80@example.com/error_postback/error.php", false},
  };
  std::size_t posts = 0;
  forgetDataWarnings();
  JyTest::LogCapture warnings(log_data);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    services.settingsStore[kErrorReportAddressSetting] = c.address;
    PPtr<Process> report = ReportError("Scores", 13, "Initialize", nullptr);
    ASSERT_TRUE(Finish(*report));
    EXPECT_FALSE(report->HasError());
    if (c.posted) ++posts;
    ASSERT_EQ(http.Requests().size(), posts);
  }
  const LocalServer::HttpRequest posted = http.Requests().at(0);
  EXPECT_EQ(posted.method, "POST");
  EXPECT_EQ(posted.target, "/error_postback/error.php");
  EXPECT_EQ(posted.body, Text(BuildErrorReport("Scores", 13, "Initialize", own)));
  EXPECT_NE(posted.body.find("\"UserID\":\"4242\""), std::string::npos) << posted.body;
  EXPECT_NE(posted.body.find("\"ErrorMessage\":\"Timeout\""), std::string::npos) << posted.body;
  own.SetUserID(0);
  // Each reason an address was ignored for is said once on standard error
  // (the warnings log), never with the address: it may hold a password.
  EXPECT_EQ(
      warnings.messages,
      (std::vector<std::string>{
          "setting GameServerErrorReportURL ignored: plain http to a host that is not this machine (https "
          "is needed)",
          "setting GameServerErrorReportURL ignored: not an http or https address",
          "setting GameServerErrorReportURL ignored: an address with a user name or password in it"}));
}

// The report goes unheard by anybody: a redirect it may not follow is said
// on standard error once, naming no more of where it led than scheme, host
// and port (the rest may hold a password or a token).
TEST_F(ErrorReport, ARefusedRedirectIsSaidOnceWithoutItsSecrets) {
  JyTest::LogCapture warnings(log_data);
  int route = 0;
  for (const JyTest::RefusedRedirect& c : JyTest::RefusedRedirects()) {
    SCOPED_TRACE(c.said);
    forgetDataWarnings();
    const std::string path = "/moved" + std::to_string(route++);
    http.SetRoute(path, {302, "", LocalServer::HttpRoute::Mode::Normal, 0, {"Location: " + c.location}});
    services.settingsStore[kErrorReportAddressSetting] = http.Url(path);
    for (int i = 0; i < 2; ++i) {
      PPtr<Process> report = ReportError("Scores", 13, "Initialize", nullptr);
      ASSERT_TRUE(Finish(*report));
    }
    EXPECT_EQ(warnings.take(), std::vector<std::string>{"error report: " + c.said});
  }
}

}  // namespace
