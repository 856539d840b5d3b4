/*
 * Checks that registering the session events installs a telemetry hook. Its sign-in, error-report
 * and time-sync calls must each become one record in the session category. A second test checks
 * the JSON error report built from a connection: its members, their order at the start, the
 * hashing of the AuthID and a total of 17 members. Both tests build the System singleton first and
 * run under fake platform services.
 */
#include "telemetry/GameServerSessionEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/GameServerConnection.h"
#include "online/GameServerErrorReport.h"
#include "platformlib/system/System.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/telemetry/SentEvents.h"

namespace {

using namespace PlatformLib;

// Gives an empty string for any length of zero or less, so the data of a null text is never read.
std::string Text(const Jy::PureString& text) {
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

// "Name/id/category values" of each record written, decoded from its bytes.
std::vector<std::string> Lines(const TelemetryTest::SentEvents& events) {
  std::vector<std::string> lines;
  for (const TelemetryTest::Sent& s : events.sent) {
    const GameServerEventType* type = GameServerTelemetry::GetEventTypeByName(s.name.c_str());
    // An event type missing from the registry shows its category as "?".
    std::string line = s.name + "/" + std::to_string(s.id) + "/" + (type ? Text(type->GetCategory()) : "?");
    for (const TelemetryTest::Value& v : s.record.values) {
      // Ints and floats go through std::to_string, so floats show six decimals, as in "60.250000".
      if (v.tag == kGSETagInt)
        line += " " + std::to_string(v.integer);
      else if (v.tag == kGSETagFloat)
        line += " " + std::to_string(v.number);
      else
        line += " " + v.text;
    }
    lines.push_back(line);
  }
  return lines;
}

// The process's System keeps the cache folder of the platform services it
// is made under: made first under the test platform's, it does not keep
// the fake services' folders for the tests that follow.
void MakeSystemFirst() { Singleton<System>::Get(); }

TEST(GameServerSessionEvents, SigninAttemptsAndErrorReportsBecomeSessionEvents) {
  MakeSystemFirst();
  // The fake services give no error-report address, so ReportError has nowhere to post.
  AppTest::FakePlatformServices services;  // no error-report address
  RegisterGameServerSessionEvents();
  ASSERT_NE(GetGameServerTelemetryHook(), nullptr);
  ASSERT_NE(GameServerTelemetry::GetEventTypeByName("GameServerConnect"), nullptr);
  TelemetryTest::SentEvents sent;
  GetGameServerTelemetryHook()->OnSigninAttempt(9, "0123456789ABCDEF0123456789ABCDEF", "UM_NotRegistered");
  PPtr<GameServerConnection> connection = new GameServerConnection;
  // The report must still return a process and produce a GameServerError record.
  PPtr<Process> report = ReportError("Connection", GSErrorTimeout, "Working", connection.Get());
  // A clock measurement: its offset and mean round trip, as two floats.
  GetGameServerTelemetryHook()->OnTimeSync(60.25f, 0.125f);
  const std::vector<std::string> expected = {
      "GameServerConnect/1757/session 9 0123456789ABCDEF0123456789ABCDEF UM_NotRegistered",
      "GameServerError/1639/session Connection Timeout Working", "TimeSync/1741/session 60.250000 0.125000"};
  EXPECT_EQ(Lines(sent), expected);
  // Nowhere to post it: the report process is done at once, without error.
  ASSERT_FALSE(report.IsNull());
  EXPECT_FALSE(report->HasError());
  report->Unregister();
  // Clears the hook so later tests do not send through it.
  SetGameServerTelemetryHook(nullptr);
}

TEST(GameServerSessionEvents, TheErrorReportDescribesTheConnectionInSeventeenMembers) {
  MakeSystemFirst();
  AppTest::FakePlatformServices services;
  PPtr<GameServerConnection> connection = new GameServerConnection;
  GameServerConnectionParams params;
  params.GameServerURL = "localhost:7000";
  params.TitleID = "pinball";
  params.TitleVersion = "1.0";
  // The AuthID contains a double quote. The report must carry only its Md5Hex, never the raw id in
  // escaped form.
  params.AuthID = "dev\"ice";
  params.AuthType = eGameServerAuthenticationType::DeviceID;
  params.MetricVersion = 3676;
  connection->Connect(params);
  const Jy::String body = BuildErrorReport("Signin", 208, "details", *connection);
  const std::string text = Text(body);
  // rfind at position 0 tests the prefix: the report must open with these two members in this
  // order.
  EXPECT_EQ(text.rfind("{\n\t\"ReportVersion\":\"2\",\n\t\"GameServerURL\":\"localhost:7000\"", 0), 0u)
      << text;
  for (const char* member :
       {"\"Platform\":\"iOS\"", "\"TitleID\":\"pinball\"", "\"TitleVersion\":\"1.0\"",
        "\"MetricVersion\":\"3676\"", "\"AuthType\":\"DeviceID\"", "\"ConnectionState\":\"Connecting\"",
        "\"Operation\":\"Signin\"", "\"ErrorMessage\":\"\"", "\"Details\":\"details\"\n}"}) {
    EXPECT_NE(text.find(member), std::string::npos) << member << "\n" << text;
  }
  EXPECT_NE(text.find("\"AuthID\":\"" + Text(Md5Hex("dev\"ice")) + "\""), std::string::npos) << text;
  EXPECT_EQ(text.find("dev\\\"ice"), std::string::npos) << text;
  std::size_t members = 0;
  // Counts members by the newline-tab that begins each one.
  for (std::size_t at = text.find("\n\t"); at != std::string::npos; at = text.find("\n\t", at + 1)) ++members;
  EXPECT_EQ(members, 17u);
  connection->Unregister();
}

}  // namespace
