// Every table script the project writes connects every signal it names:
// the engine refuses a connection whose slot would read another value than
// the signal passes, so a script that mismatches loses a connection without
// a word from the table. Each script is read and its connections counted.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "jy/io/InputStream.h"
#include "rvn/TableScriptTypes.h"
#include "tools/bvx/SkeletonGenerator.h"
#include "tools/demotable/DemoTable.h"
#include "tools/vxrun/ScriptBench.h"
#include "vornix/VXEngine.h"

namespace {

std::int32_t ConnectLines(const std::string& script) {
  const std::regex connect(R"(^\s*\w+\.connect\()", std::regex::multiline);
  return static_cast<std::int32_t>(
      std::distance(std::sregex_iterator(script.begin(), script.end(), connect), std::sregex_iterator()));
}

// The connections an engine makes of the text skeleton.
std::int32_t Connections(const std::string& script) {
  RegisterTableScriptTypes();
  VXEngine engine(10000, 43, 2, Jy::PureString(""));
  Jy::MemoryInputStream stream(script.data(), static_cast<std::int32_t>(script.size()));
  engine.ParseTxt(stream, true);
  return engine.GetConnectors().count;
}

TEST(ProjectSkeletons, TheDemoTablesScriptsConnectEverySignalTheyName) {
  for (const std::int32_t balls : {1, 2, 3}) {
    for (const bool playfield : {false, true}) {
      SCOPED_TRACE(std::to_string(balls) + (playfield ? " balls, playfield" : " balls"));
      const std::string script = DemoTable::gameScript(balls, playfield);
      const std::int32_t lines = ConnectLines(script);
      if (playfield) {
        EXPECT_GT(lines, 50);
      }
      EXPECT_EQ(Connections(script), lines);
    }
  }
  const std::string physics = DemoTable::tableScript();
  EXPECT_EQ(Connections(physics), ConnectLines(physics));
}

TEST(ProjectSkeletons, TheVxrunExamplesConnectEverySignalTheyName) {
  const std::filesystem::path examples = std::filesystem::path(PINBALL_SOURCE_DIR) / "tools/vxrun/examples";
  std::int32_t read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() != ".py") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(text.str()));
    EXPECT_EQ(bench.Engine().GetConnectors().count, ConnectLines(text.str()));
    ++read;
  }
  EXPECT_GT(read, 5);
}

// The generator of benchmark and fuzz skeletons pairs only ports that agree.
TEST(ProjectSkeletons, GeneratedSkeletonsConnectEverySignalTheyName) {
  RegisterTableScriptTypes();
  BvxTool::GeneratorOptions options;
  options.types = {"Timer",    "IntNumber",     "FloatNumber",    "Cast_INT_FLOAT", "Cast_FLOAT_STRING",
                   "ArrayINT", "ReplicatorINT", "ReplicatorVOID", "DelayerVOID",    "ConstINT",
                   "Probe",    "Poke"};
  options.objects = 200;
  options.properties = 400;
  options.connections = 600;
  std::string text;
  std::string error;
  ScriptBench bench{ScriptBench::Options{}};  // registers the bench's own types
  ASSERT_TRUE(BvxTool::GenerateSkeleton(options, text, error)) << error;
  const std::int32_t lines = ConnectLines(text);
  EXPECT_GT(lines, 300);
  EXPECT_EQ(Connections(text), lines);
}

}  // namespace
