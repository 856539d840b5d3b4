/*
 * Drives SaveFileJob and LoadFileJob through Start and checks that they carry the file layer's
 * results: the finished state, the error flag, the error code and text, and the loaded buffer. In
 * these tests each job is finished as soon as Start returns, so results are read immediately. The
 * fixture creates a temporary folder and removes it with std::filesystem afterwards.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platformlib/io/FileJobs.h"
#include "tests/support/TempRoot.h"

namespace {

using PlatformLib::DataBuffer;
using PlatformLib::LoadFileJob;
using PlatformLib::PPtr;
using PlatformLib::SaveFileJob;

class FileJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestSupport::makeTempFolder("filejobs_");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
};

// Each level reuses the same file name, so every save replaces the previous level's file before it
// is loaded back.
TEST_F(FileJobsTest, SaveThenLoadThroughJobsAtEachLevel) {
  const std::string payload = "table state 0123456789";
  for (auto level : {PlatformLib::eFileSecurityPlain, PlatformLib::eFileSecurityHashed,
                     PlatformLib::eFileSecurityEncrypted}) {
    SCOPED_TRACE(level);
    const std::string file = path("state.dat");
    PPtr<SaveFileJob> save =
        new SaveFileJob(Jy::PureString(file.c_str()),
                        DataBuffer::Copy(payload.data(), static_cast<int>(payload.size())), level);
    save->Start();
    ASSERT_TRUE(save->IsFinished());
    EXPECT_FALSE(save->HasError());
    EXPECT_EQ(save->GetName(), Jy::PureString("SaveFile"));
    EXPECT_EQ(save->GetDefaultQueueName(), Jy::PureString("File"));

    PPtr<LoadFileJob> load = new LoadFileJob(Jy::PureString(file.c_str()), level, false);
    load->Start();
    ASSERT_TRUE(load->IsFinished());
    ASSERT_FALSE(load->HasError());
    ASSERT_TRUE(load->GetResult());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(load->GetResult()->GetData()),
                          static_cast<std::size_t>(load->GetResult()->GetLength())),
              payload);
    // As with LoadFileData, a successful load carries the text "OK".
    EXPECT_EQ(load->GetErrorText(), Jy::PureString("OK"));
  }
}

TEST_F(FileJobsTest, FailuresReachTheJobAsCodeAndText) {
  // A missing file gives eFileErrorOpen and a null result.
  PPtr<LoadFileJob> missing =
      new LoadFileJob(Jy::PureString(path("absent.dat").c_str()), PlatformLib::eFileSecurityHashed, false);
  missing->Start();
  EXPECT_TRUE(missing->HasError());
  EXPECT_EQ(missing->GetErrorCode(), PlatformLib::eFileErrorOpen);
  EXPECT_FALSE(missing->GetResult());

  // A tampered hashed file fails its check, and remove deletes it all the same.
  const std::string file = path("tampered.dat");
  const std::string payload = "profile";
  PlatformLib::eFileErrorCodes code = PlatformLib::eFileErrorNone;
  // The static SaveData writes the file without running a job; a null text pointer is accepted.
  SaveFileJob::SaveData(Jy::PureString(file.c_str()),
                        DataBuffer::Copy(payload.data(), static_cast<int>(payload.size())).Get(),
                        PlatformLib::eFileSecurityHashed, &code, nullptr);
  ASSERT_EQ(code, PlatformLib::eFileErrorNone);
  {
    // The last byte ('e' of "profile") is overwritten with 'X', which breaks the payload digest.
    // The scope closes the stream before the load runs.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-1, std::ios::end);
    f.put('X');
  }
  PPtr<LoadFileJob> load =
      new LoadFileJob(Jy::PureString(file.c_str()), PlatformLib::eFileSecurityHashed, true);
  load->Start();
  EXPECT_TRUE(load->HasError());
  EXPECT_EQ(load->GetErrorCode(), PlatformLib::eFileErrorCheck);
  EXPECT_EQ(load->GetErrorText(), Jy::PureString("Hash mismatch"));
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A save into a folder that does not exist fails at create time with eFileErrorOpen and a
// non-empty text.
TEST_F(FileJobsTest, SaveIntoMissingFolderReportsCreateFailure) {
  const std::string file = path("no/such/folder/x.dat");
  const std::string payload = "x";
  PPtr<SaveFileJob> save = new SaveFileJob(Jy::PureString(file.c_str()), DataBuffer::Copy(payload.data(), 1),
                                           PlatformLib::eFileSecurityPlain);
  save->Start();
  EXPECT_TRUE(save->HasError());
  EXPECT_EQ(save->GetErrorCode(), PlatformLib::eFileErrorOpen);
  EXPECT_NE(save->GetErrorText().length, 0);
}

}  // namespace
