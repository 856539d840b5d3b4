#include "online/GameServerErrorReport.h"

#include <string>

#include "online/GameServer.h"
#include "platformlib/http/HTTP.h"
#include "platformlib/http/JSONBuilder.h"
#include "platformlib/system/PlatformServices.h"
#include "platformlib/system/System.h"

namespace PlatformLib {

namespace {

// The report when there is nowhere to post it: done at once.
class UnsentErrorReport final : public Process {
 public:
  UnsentErrorReport() : Process(Jy::PureString("GameServerErrorReport"), false) {}

 protected:
  bool OnWork(double) override { return true; }
};

Jy::String ReportAddress() {
  std::string address;
  if (platformServices().readSetting(kErrorReportAddressSetting, address) != StoredText::found)
    return Jy::String();
  // Only web addresses: the setting must not turn the report into a file
  // write or any other scheme the transfer library knows.
  if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) return Jy::String();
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
  json.AddValue(Jy::PureString("UserName"), connection.GetUserName());
  json.AddValue(Jy::PureString("TitleID"), connection.GetTitleID());
  json.AddValue(Jy::PureString("TitleVersion"), connection.GetTitleVersion());
  json.AddValue(Jy::PureString("MetricVersion"), connection.GetMetricVersion());
  json.AddValue(Jy::PureString("AuthID"), connection.GetAuthID());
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
    report = new IphoneHTTP(address, bytes.Get());
  }
  report->Start();
  return report;
}

}  // namespace PlatformLib
