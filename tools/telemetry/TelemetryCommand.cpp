// pinball-telemetry system-config <text file> <out>: writes the telemetry
// configuration shipped with the game ("SystemConfig.dat") from its text.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/telemetry/TelemetryFileWriter.h"

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "system-config") {
    std::fprintf(stderr, "usage: pinball-telemetry system-config <text file> <out>\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pinball-telemetry: cannot read %s\n", argv[2]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  if (!TelemetryFiles::WriteSystemConfig(argv[3], text.str(), error)) {
    std::fprintf(stderr, "pinball-telemetry: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
