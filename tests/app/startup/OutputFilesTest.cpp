/*
 * Tests how the program reports files it reads and writes. canWriteFile and whyNotReadable give a
 * reason string, and InputReplay::open rejects bad or unopenable recordings and traces with a
 * message quoting the offending line. A whole headless run stops before its first frame when a
 * screenshot path cannot be written. Each test builds the files and folders it needs inside the
 * fixture's dir_ first, then walks a table of cases so each failure names its path or message.
 */
#include "app/startup/OutputFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/startup/InputReplay.h"
#include "tests/app/startup/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

class OutputFiles : public ProgramRun::Fixture {};

TEST_F(OutputFiles, AFileIsWritableWhereItsFolderIsAndItIsNoFolder) {
  const std::string file = dir_ + "/shot.png";
  // kept.png is an existing plain file, which still counts as writable; folder.png is a folder
  // with a file's name, and plain is a file used as a folder inside a path.
  std::ofstream(dir_ + "/kept.png") << "x";
  fs::create_directories(dir_ + "/folder.png");
  std::ofstream(dir_ + "/plain") << "x";
  struct Case {
    std::string path;
    bool writable;
    std::string why;
  };
  const Case cases[] = {
      {file, true, ""},
      {dir_ + "/kept.png", true, ""},
      {dir_ + "/none/shot.png", false, "the folder " + dir_ + "/none does not exist"},
      {dir_ + "/plain/shot.png", false, dir_ + "/plain is not a folder"},
      {dir_ + "/folder.png", false, "it is a folder"},
  };
  for (const Case& c : cases) {
    std::string why;
    // canWriteFile leaves why empty when the path is writable, as the first two cases expect.
    EXPECT_EQ(canWriteFile(c.path, why), c.writable) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
  // Nothing was written to find it out.
  EXPECT_FALSE(fs::exists(file));

  // whyNotReadable turns an errno into the reason; codes other than ENOENT and EISDIR come out as
  // the system's own text, as the EACCES case shows.
  EXPECT_EQ(whyNotReadable(dir_ + "/none.txt", ENOENT), "there is no such file");
  EXPECT_EQ(whyNotReadable(dir_ + "/folder.png", EISDIR), "it is a folder");
  EXPECT_EQ(whyNotReadable(dir_ + "/plain", EACCES), "Permission denied");
}

TEST_F(OutputFiles, ABadRecordingSaysWhatItExpectedAndWhatItFound) {
  struct Case {
    const char* text;
    const char* said;
  };
  // Each expected text is a piece searched for in the error, so the first case also pins the line
  // number; the CRLF case shows the carriage return is left out of the quote.
  const Case cases[] = {
      {"pinball-input 2\n5 0 0 0 0 0 0 0 0 0 0 0 0 0\n3 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
       "line 3: the frame numbers do not rise (it reads \"3 0 0 0 0 0 0 0 0 0 0 0 0 0\")"},
      {"pinball-input 2\r\n5 0 0\r\n", "(it reads \"5 0 0\")"},
      {"pinball-inpt 2\n", "(it reads \"pinball-inpt 2\")"},
      // Bytes that are not text are shown as '?'.
      {"pinball-input 2\n\x01\x02 9\n", "(it reads \"?? 9\")"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/bad.txt";
    // Binary mode writes the \r\n and the control bytes exactly as given.
    std::ofstream(path, std::ios::binary) << c.text;
    InputReplay replay;
    std::string error;
    EXPECT_FALSE(replay.open(path, "", "", error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
  // A long line is shown by its start.
  const std::string path = dir_ + "/long.txt";
  std::ofstream(path, std::ios::binary) << "pinball-input 2\n" << std::string(200, '7') << " x\n";
  InputReplay replay;
  std::string error;
  EXPECT_FALSE(replay.open(path, "", "", error));
  // The 200-digit line is quoted by its first 80 characters and an ellipsis.
  EXPECT_NE(error.find("(it reads \"" + std::string(80, '7') + "...\")"), std::string::npos) << error;
}

TEST_F(OutputFiles, ARecordingOrTraceThatCannotBeOpenedSaysWhy) {
  fs::create_directories(dir_ + "/folder.txt");
  struct Case {
    std::string input;
    std::string trace;
    std::string said;
  };
  // An empty input with a trace path checks the trace alone; the error names which file failed,
  // then gives the same reason wording as canWriteFile and whyNotReadable.
  const Case cases[] = {
      {dir_ + "/none.txt", "", "cannot read the recording " + dir_ + "/none.txt: there is no such file"},
      {dir_ + "/folder.txt", "", "cannot read the recording " + dir_ + "/folder.txt: it is a folder"},
      {"", dir_ + "/none/trace.txt",
       "cannot write the trace " + dir_ + "/none/trace.txt: the folder " + dir_ + "/none does not exist"},
  };
  for (const Case& c : cases) {
    InputReplay replay;
    std::string error;
    EXPECT_FALSE(replay.open(c.input, "", c.trace, error));
    EXPECT_EQ(error, c.said);
  }
}

// A screenshot into a folder that is not there fails before the run starts,
// not after its last frame.
TEST_F(OutputFiles, TheProgramChecksWhereItWritesBeforeItRuns) {
  const std::string shot = dir_ + "/none/shot.png";
  std::string output;
  // Exit code 1 is expected even though 100000 frames are asked for.
  EXPECT_EQ(ProgramRun::runPinball("--headless --frames 100000 --size 90x160 --screenshot '" + shot + "'",
                                   dir_ + "/out.txt", output, dir_),
            1);
  EXPECT_NE(output.find("pinball: --screenshot: cannot write " + shot + ": the folder " + dir_ +
                        "/none does not exist\n"),
            std::string::npos)
      << output;
  // Not one frame ran; the closing lines still end the run.
  EXPECT_NE(output.find("\npinball: headless run of 0 frames"), std::string::npos) << output;
  // The closing report is printed on this early stop as well.
  EXPECT_NE(output.find("\npinball: missing textures 0\n"), std::string::npos) << output;
}

}  // namespace
