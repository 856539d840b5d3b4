// vxrun: runs a table script's text skeleton for a number of frames and
// prints what its probes logged.
//
//   vxrun <skeleton.txt> <frames> [--dt S] [--poke F:object:signal[:value]]...
//         [--save-at F] [--hotseat] [--debug N] [--version N] [--seed N]
//         [--string KEY=TEXT]... [--english KEY=TEXT]...
//
// A poke is raised before frame F runs (frames count from 0). --save-at F
// saves the state before frame F and goes on in a fresh engine built from the
// same skeleton and loaded from that state. --string and --english fill the
// table's string tables (the current language's and the English one).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/FileBytes.h"
#include "tools/vxrun/ScriptBench.h"

namespace {

struct PokeAt {
  long frame = 0;
  std::string object;
  std::string signal;
  std::string value;
};

bool ParsePoke(const std::string& text, PokeAt& poke) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
  if (parts.size() < 3 || parts.size() > 4) return false;
  char* end = nullptr;
  poke.frame = std::strtol(parts[0].c_str(), &end, 10);
  if (end == parts[0].c_str() || *end != '\0' || poke.frame < 0) return false;
  poke.object = parts[1];
  poke.signal = parts[2];
  if (parts.size() == 4) poke.value = parts[3];
  return true;
}

bool ParseString(const std::string& text, std::vector<std::pair<std::string, std::string>>& table) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  table.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: vxrun <skeleton.txt> <frames> [--dt S] [--poke F:object:signal[:value]]...\n"
               "             [--save-at F] [--hotseat] [--debug N] [--version N] [--seed N]\n"
               "             [--string KEY=TEXT]... [--english KEY=TEXT]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::vector<std::uint8_t> bytes;
  if (!ToolFiles::readFile(argv[1], bytes)) {
    std::fprintf(stderr, "vxrun: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string skeleton(bytes.begin(), bytes.end());
  const long frames = std::strtol(argv[2], nullptr, 10);
  float dt = 1.0f / 60.0f;
  long saveAt = -1;
  ScriptBench::Options options;
  std::vector<PokeAt> pokes;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--dt" && hasValue) {
      dt = std::strtof(argv[++i], nullptr);
    } else if (arg == "--poke" && hasValue) {
      PokeAt poke;
      if (!ParsePoke(argv[++i], poke)) return Usage();
      pokes.push_back(poke);
    } else if (arg == "--save-at" && hasValue) {
      saveAt = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--hotseat") {
      options.hotseat = true;
    } else if (arg == "--debug" && hasValue) {
      options.debugLevel = static_cast<std::int32_t>(std::strtol(argv[++i], nullptr, 10));
    } else if (arg == "--version" && hasValue) {
      options.engineVersion = static_cast<std::int32_t>(std::strtol(argv[++i], nullptr, 10));
    } else if (arg == "--seed" && hasValue) {
      options.seed = static_cast<std::int32_t>(std::strtol(argv[++i], nullptr, 10));
    } else if (arg == "--string" && hasValue) {
      if (!ParseString(argv[++i], options.strings)) return Usage();
    } else if (arg == "--english" && hasValue) {
      if (!ParseString(argv[++i], options.englishStrings)) return Usage();
    } else {
      return Usage();
    }
  }
  auto bench = std::make_unique<ScriptBench>(options);
  if (!bench->LoadText(skeleton)) {
    std::fprintf(stderr, "vxrun: %s: %s\n", argv[1], bench->Error().c_str());
    return 1;
  }
  std::vector<std::string> log;
  for (long frame = 0; frame < frames; ++frame) {
    if (frame == saveAt) {
      const std::vector<std::uint8_t> state = bench->Save();
      log.insert(log.end(), bench->Log().begin(), bench->Log().end());
      bench = std::make_unique<ScriptBench>(options);
      if (!bench->LoadText(skeleton) || !bench->Restore(state)) {
        std::fprintf(stderr, "vxrun: the state saved at frame %ld does not load\n", frame);
        return 1;
      }
      log.push_back("# reloaded before frame " + std::to_string(frame));
    }
    for (const PokeAt& poke : pokes) {
      if (poke.frame == frame && !bench->Poke(poke.object, poke.signal, poke.value)) {
        std::fprintf(stderr, "vxrun: no signal %s on %s\n", poke.signal.c_str(), poke.object.c_str());
        return 1;
      }
    }
    bench->Frame(dt);
  }
  log.insert(log.end(), bench->Log().begin(), bench->Log().end());
  for (const std::string& line : log) std::printf("%s\n", line.c_str());
  return 0;
}
