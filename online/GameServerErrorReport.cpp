#include "online/GameServerErrorReport.h"

#include <string>

#include "online/GameServer.h"
#include "platformlib/http/HTTP.h"
#include "platformlib/http/JSONBuilder.h"
#include "platformlib/http/UrlPolicy.h"
#include "platformlib/system/PlatformServices.h"
#include "platformlib/system/System.h"
#include "shell/DataWarnings.h"

namespace PlatformLib {

namespace {

// The report when there is nowhere to post it: done at once.
class UnsentErrorReport final : public Process {
 public:
  UnsentErrorReport() : Process(Jy::PureString("GameServerErrorReport"), false) {}

 protected:
  bool OnWork(double) override { return true; }
};

// The report's POST. A refusal on the way (a redirect not followed, a
// certificate not trusted) is said on standard error once: the report
// itself is fire-and-forget, and nobody else would hear of it.
class ErrorReportPost final : public IphoneHTTP {
 public:
  ErrorReportPost(const Jy::PureString& url, DataBuffer* body) : IphoneHTTP(url, body) {}

 protected:
  ~ErrorReportPost() override = default;
  bool OnWork(double dt) override {
    const bool done = IphoneHTTP::OnWork(dt);
    if (done && GetRequestState() == eRequestState::Failed && WasRefused()) {
      const std::string& why = GetFailureText();
      warnRefusal("error report: %n", Jy::PureString(why.data(), static_cast<std::int32_t>(why.size())));
    }
    return done;
  }
};

// An identifier's digest; nothing stays nothing.
Jy::String Digest(const Jy::PureString& text) { return text.length > 0 ? Md5Hex(text) : Jy::String(""); }

Jy::String ReportAddress() {
  std::string address;
  // An empty setting is no address, not a wrong one.
  if (platformServices().readSetting(kErrorReportAddressSetting, address) != StoredText::found ||
      address.empty())
    return Jy::String();
  // The report describes the player's account: it goes encrypted, except to
  // a server on this machine. No other scheme the transfer library knows
  // (a file write among them) is taken, and the host is the one the
  // transfer would connect to, user information refused.
  const eUrlVerdict verdict = CheckTransferUrl(address);
  if (verdict != eUrlVerdict::Allowed) {
    // Said once: every report asks again. Not the address: it may hold a
    // password.
    warnRefusal("setting %n ignored: %n", kErrorReportAddressSetting, DescribeUrlVerdict(verdict));
    return Jy::String();
  }
  return Jy::String(Jy::PureString(address.data(), static_cast<std::int32_t>(address.size())));
}

}  // namespace

Jy::String BuildErrorReport(const Jy::PureString& operation, std::int32_t code, const Jy::PureString& details,
                            GameServerConnection& connection) {
  System& system = *Singleton<System>::Get();
  JSONBuilder json;
  json.AddValue(Jy::PureString("ReportVersion"), Jy::PureString("2"));
  json.AddValue(Jy::PureString("GameServerURL"), connection.GetGameServerURL());
  json.AddValue(Jy::PureString("DeviceName"), system.GetDeviceName());
  json.AddValue(Jy::PureString("Platform"), GetPlatformName(GetGSPlatform()));
  json.AddValue(Jy::PureString("OSVersion"), system.GetOSVersion());
  json.AddValue(Jy::PureString("DeviceID"), system.GetDeviceID());
  json.AddValue(Jy::PureString("UserID"), connection.GetUserID());
  // The name of a guest is "Guest" and its auth id, which with the fixed
  // password is the whole login: both go as digests only.
  json.AddValue(Jy::PureString("UserName"), Digest(connection.GetUserName()));
  json.AddValue(Jy::PureString("TitleID"), connection.GetTitleID());
  json.AddValue(Jy::PureString("TitleVersion"), connection.GetTitleVersion());
  json.AddValue(Jy::PureString("MetricVersion"), connection.GetMetricVersion());
  json.AddValue(Jy::PureString("AuthID"), Digest(connection.GetAuthID()));
  json.AddValue(Jy::PureString("AuthType"), GetAuthTypeName(connection.GetAuthType()));
  json.AddValue(Jy::PureString("ConnectionState"), GetConnectionStateName(connection.GetState()));
  json.AddValue(Jy::PureString("Operation"), operation);
  json.AddValue(Jy::PureString("ErrorMessage"), GetGSErrorName(code));
  json.AddValue(Jy::PureString("Details"), details);
  return Jy::String(json.GetData());
}

PPtr<Process> ReportError(const Jy::PureString& operation, std::int32_t code, const Jy::PureString& details,
                          GameServerConnection* connection) {
  if (GameServerTelemetryHook* hook = GetGameServerTelemetryHook()) {
    hook->OnErrorReport(operation, GetGSErrorName(code), details);
  }
  if (connection == nullptr) connection = &GameServer::Get()->GetConnection();
  const Jy::String address = ReportAddress();
  PPtr<Process> report;
  if (address.length == 0) {
    report = new UnsentErrorReport;
  } else {
    const Jy::String body = BuildErrorReport(operation, code, details, *connection);
    PPtr<DataBuffer> bytes = DataBuffer::Copy(body.data, body.length);
    report = new ErrorReportPost(address, bytes.Get());
  }
  report->Start();
  return report;
}

}  // namespace PlatformLib
