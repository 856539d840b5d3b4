/*
 * Runs the save and load cache jobs against a real temporary folder, served by Linux platform
 * services installed before the system object's first use. Each security level writes its own
 * layout: plain stores the payload as is, hashed adds 36 bytes, and encrypted stores 4 bytes plus
 * a sealed block. Loads report open and check failures by code, can remove the file after reading,
 * and a name too long for a path is refused.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/services/LinuxPlatformServices.h"
#include "platformlib/io/FileJobs.h"
#include "platformlib/system/System.h"
#include "tests/support/TempRoot.h"

namespace {

using PlatformLib::DataBuffer;
using PlatformLib::LoadFileFromCacheJob;
using PlatformLib::PPtr;
using PlatformLib::SaveFileToCacheJob;
using PlatformLib::System;

// Null data shows as "<null>" so a missing string stands apart from an empty one in messages.
std::string text(const Jy::PureString& s) { return s.data ? std::string(s.data, s.length) : "<null>"; }

// The system object takes its cache folder once, at its first use, so the
// whole test program shares one data folder in a temporary place, set
// through the platform services' folder override before that first use.
class CacheFolder {
 public:
  // Built on first call and destroyed at program exit, so every test shares one folder.
  static CacheFolder& Get() {
    static CacheFolder folder;
    return folder;
  }
  std::string documents() const { return root_ + "/data/Documents"; }

 private:
  // Services go in before System is first fetched, so its cache directory points into the
  // temporary folder; the Get call fixes that now.
  CacheFolder() {
    root_ = TestSupport::makeTempFolder("filecachejobs_");
    Host::LinuxPlatformSettings settings;
    settings.dataRoot = root_ + "/data";
    settings.cacheRoot = root_ + "/cache";
    services_ = new Host::LinuxPlatformServices(settings);
    previous_ = PlatformLib::installPlatformServices(services_);
    PlatformLib::Singleton<System>::Get();
  }
  ~CacheFolder() {
    // The previous services are restored before ours are deleted, so nothing is left pointing at
    // freed services.
    PlatformLib::installPlatformServices(previous_);
    delete services_;
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  std::string root_;
  Host::LinuxPlatformServices* services_ = nullptr;
  PlatformLib::PlatformServices* previous_ = nullptr;
};

class FileCacheJobsTest : public ::testing::Test {
 protected:
  // Touching the folder first means System is set up with the temporary root before any test reads
  // it.
  void SetUp() override { folder = &CacheFolder::Get(); }
  CacheFolder* folder = nullptr;
};

std::string readFile(const std::string& path) {
  // Sized from the file first, then filled by one binary read.
  std::string content(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  return content;
}

TEST_F(FileCacheJobsTest, TheCacheJobsUseTheCacheFolderAtEachLevel) {
  ASSERT_EQ(text(PlatformLib::Singleton<System>::Get()->GetCacheDirectory()), folder->documents());
  const std::string payload = "game configuration cache";
  for (auto level : {PlatformLib::eFileSecurityPlain, PlatformLib::eFileSecurityHashed,
                     PlatformLib::eFileSecurityEncrypted}) {
    SCOPED_TRACE(level);
    PPtr<SaveFileToCacheJob> save = new SaveFileToCacheJob(
        "Misc.dat", DataBuffer::Copy(payload.data(), static_cast<int>(payload.size())), level);
    EXPECT_EQ(text(save->GetPath()), folder->documents() + "/Misc.dat");
    EXPECT_EQ(text(save->GetName()), "SaveFile");
    EXPECT_EQ(text(save->GetDefaultQueueName()), "File");
    // An inline job finishes within Start, so its result is ready without waiting.
    EXPECT_TRUE(save->IsRunInline());
    save->Start();
    ASSERT_TRUE(save->IsFinished());
    ASSERT_FALSE(save->HasError()) << text(save->GetErrorText());

    // The file on disk has the level's layout around the payload.
    const std::string stored = readFile(folder->documents() + "/Misc.dat");
    // Indexed by the level's value in the order listed; the 24-byte payload seals to (24 + 52 +
    // 15) / 16 * 16 = 80, so the encrypted file is 84 bytes.
    const std::size_t sizes[] = {payload.size(), payload.size() + 36,
                                 4 + (payload.size() + 52 + 15) / 16 * 16};
    EXPECT_EQ(stored.size(), sizes[level]);
    EXPECT_EQ(stored == payload, level == PlatformLib::eFileSecurityPlain);

    // The last argument false keeps the file, so the next level overwrites it.
    PPtr<LoadFileFromCacheJob> load = new LoadFileFromCacheJob("Misc.dat", level, false);
    EXPECT_EQ(text(load->GetPath()), folder->documents() + "/Misc.dat");
    load->Start();
    ASSERT_TRUE(load->IsFinished());
    ASSERT_FALSE(load->HasError()) << text(load->GetErrorText());
    ASSERT_TRUE(load->GetResult());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(load->GetResult()->GetData()),
                          static_cast<std::size_t>(load->GetResult()->GetLength())),
              payload);
    // Success leaves the error text "OK".
    EXPECT_EQ(text(load->GetErrorText()), "OK");
  }
}

TEST_F(FileCacheJobsTest, ALoadFromTheCacheReportsFailuresAndRemovesOnRequest) {
  // A file that was never saved fails at opening and gives no result.
  PPtr<LoadFileFromCacheJob> missing =
      new LoadFileFromCacheJob("absent.dat", PlatformLib::eFileSecurityHashed, false);
  missing->Start();
  EXPECT_TRUE(missing->HasError());
  EXPECT_EQ(missing->GetErrorCode(), PlatformLib::eFileErrorOpen);
  EXPECT_FALSE(missing->GetResult());

  // Saved plain, read as hashed: the check fails, and the file goes all the same.
  const std::string file = folder->documents() + "/telemetry.cache";
  PPtr<SaveFileToCacheJob> save = new SaveFileToCacheJob("telemetry.cache", DataBuffer::Copy("short", 5),
                                                         PlatformLib::eFileSecurityPlain);
  save->Start();
  ASSERT_FALSE(save->HasError());
  ASSERT_TRUE(std::filesystem::exists(file));
  // The 5 plain bytes cannot pass the hashed check, and with removal asked for, the file is
  // deleted even though loading failed.
  PPtr<LoadFileFromCacheJob> wrong =
      new LoadFileFromCacheJob("telemetry.cache", PlatformLib::eFileSecurityHashed, true);
  wrong->Start();
  EXPECT_TRUE(wrong->HasError());
  EXPECT_EQ(wrong->GetErrorCode(), PlatformLib::eFileErrorCheck);
  EXPECT_FALSE(wrong->GetResult());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(FileCacheJobsTest, ANameTooLongForAPathIsRefusedNotCut) {
  // The path would not fit: the job gets no path and fails as a file that
  // cannot be created, instead of writing to a shortened name.
  const std::string name(1100, 'n');
  const Jy::PureString view(name.data(), static_cast<std::int32_t>(name.size()));
  PPtr<SaveFileToCacheJob> save =
      new SaveFileToCacheJob(view, DataBuffer::Copy("x", 1), PlatformLib::eFileSecurityPlain);
  // An empty path marks the refusal; both jobs then fail as unopenable files.
  EXPECT_EQ(text(save->GetPath()), "");
  save->Start();
  EXPECT_TRUE(save->HasError());
  EXPECT_EQ(save->GetErrorCode(), PlatformLib::eFileErrorOpen);
  PPtr<LoadFileFromCacheJob> load = new LoadFileFromCacheJob(view, PlatformLib::eFileSecurityPlain, false);
  load->Start();
  EXPECT_TRUE(load->HasError());
  EXPECT_EQ(load->GetErrorCode(), PlatformLib::eFileErrorOpen);
}

}  // namespace
