// The jym command, run as a program: the models it writes dump exactly as
// the writer describes them, and a file the engine refuses is reported with
// the engine's reason.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/io/TempFolder.h"
#include "tools/jym/JymWriter.h"
#include "tools/jym/SkinnedCylinder.h"

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Builds one shell line from JYM_COMMAND and the arguments, sending stdout and stderr to the files
// "out" and "err" in the temp folder, then reads both back; each run overwrites them, so an
// outcome only holds its own run's output.
Outcome run(const std::string& arguments, const JyTest::TempFolder& temp) {
  const std::string command =
      std::string(JYM_COMMAND) + " " + arguments + " > '" + (temp / "out") + "' 2> '" + (temp / "err") + "'";
  const int status = std::system(command.c_str());
  // A run that did not exit normally, such as one killed by a signal, gets -1, so it never matches
  // the 0, 1 or 2 the tests expect.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, temp.read("out"), temp.read("err")};
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

TEST(JymCommand, TheWrittenModelsDumpAsTheWriterDescribesThem) {
  struct Case {
    const char* command;
    JyTool::ModelFile model;
  };
  // Each subcommand writes a model, and the dump of that file must equal describeModel of the
  // model the writer is expected to produce.
  const Case cases[] = {{"sample", JyTool::sampleModel()}, {"skinned", JyTool::SkinnedCylinder::model()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    JyTest::TempFolder temp;
    const std::string model = temp / "model.jym";
    ASSERT_EQ(run(std::string(c.command) + " " + quoted(model), temp).status, 0);
    const Outcome dump = run("dump " + quoted(model), temp);
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out, JyTool::describeModel(c.model));
    EXPECT_TRUE(dump.err.empty());
  }
}

TEST(JymCommand, RefusedFilesAreReportedWithTheEnginesReason) {
  JyTest::TempFolder temp;
  JyTool::ModelFile model = JyTool::sampleModel();
  // Puts a mesh node where the sample has the first child's first child; the writer still writes
  // it, but the dump must fail with status 1, give the engine's reason on stderr, and print
  // nothing on stdout.
  model.root.children[0].children[0] = JyTool::Node::mesh(5);
  ASSERT_TRUE(JyTool::writeModelFile(temp / "bad.jym", model));
  const Outcome bad = run("dump " + quoted(temp / "bad.jym"), temp);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("a node record cannot be used"), std::string::npos) << bad.err;
  EXPECT_TRUE(bad.out.empty());

  temp.write("short.jym", "JY\x1a");
  const Outcome shortFile = run("dump " + quoted(temp / "short.jym"), temp);
  EXPECT_EQ(shortFile.status, 1);
  EXPECT_NE(shortFile.err.find("too short"), std::string::npos) << shortFile.err;

  // Status 1 is for files that cannot be read or are refused; status 2 is for misuse, either a
  // missing argument or an unknown subcommand.
  EXPECT_EQ(run("dump " + quoted(temp / "missing.jym"), temp).status, 1);
  EXPECT_EQ(run("dump", temp).status, 2);
  EXPECT_EQ(run("frobnicate " + quoted(temp / "x"), temp).status, 2);
}

}  // namespace
