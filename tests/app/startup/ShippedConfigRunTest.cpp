// The telemetry configuration the build ships beside the program is what a
// first start applies: the real program, on a home with nothing stored,
// keeps it as its configuration copy.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platformlib/io/FileJobs.h"
#include "tests/app/startup/ProgramRun.h"

namespace {

std::string payload(const std::string& path) {
  const PlatformLib::PPtr<PlatformLib::DataBuffer> data = PlatformLib::LoadFileJob::LoadData(
      Jy::PureString(path.c_str()), PlatformLib::eFileSecurityEncrypted, false, nullptr, nullptr);
  if (data.IsNull()) return std::string();
  return std::string(reinterpret_cast<const char*>(data->GetData()),
                     static_cast<std::size_t>(data->GetLength()));
}

class ShippedConfigRun : public ProgramRun::Fixture {};

TEST_F(ShippedConfigRun, AFirstStartKeepsTheShippedConfigurationAsItsCopy) {
  const std::string shipped =
      payload((std::filesystem::path(PINBALL_PROGRAM).parent_path() / "SystemConfig.dat").string());
  ASSERT_NE(shipped.find("TelemetryClient"), std::string::npos) << "the build writes SystemConfig.dat";
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames 120 --size 90x160", dir_ + "/out.txt", output, dir_),
            0)
      << output;
  EXPECT_EQ(payload(dir_ + "/.local/share/pinball/Documents/SystemConfigCache.dat"), shipped) << output;
}

}  // namespace
