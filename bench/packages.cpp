// Opening and reading 1,000 small entries from a package archive through the
// engine's file system, beside reading the same files from a folder: through
// the engine's file system, and with plain POSIX open/read/close.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "jy/io/FileSystem_General.h"
#include "jy/io/JypManager.h"
#include "tools/jyp/JypWriter.h"

namespace {

// Entries per archive and per folder; every timed iteration opens and reads all of them.
constexpr int kEntries = 1000;

// Spreads entries over 16 folders by i % 16: entry 37 is d05/e0037.txt. The first three characters
// name the folder the fixture creates.
std::string entryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "d%02d/e%04d.txt", i % 16, i);
  return name;
}

std::vector<std::uint8_t> entryBytes(int i) {
  // 200 to 599 bytes, always within the 4,096-byte read buffer: entry 11 gives 200 + 407 % 400 =
  // 207.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(200 + (i * 37) % 400));
  for (std::size_t k = 0; k < bytes.size(); ++k)
    bytes[k] = static_cast<std::uint8_t>("package bench "[k % 14] + i);
  return bytes;
}

// The archives and the folder, written once under the temporary directory.
struct Fixture {
  std::string root;
  std::vector<std::string> entryNames;  // "<root>/plain.jyp|d00/e0000.txt"
  std::vector<std::string> packedNames;
  std::vector<std::string> fileNames;  // "<root>/files/d00/e0000.txt"
  // Each entry's length, so every read asks for exactly the bytes stored.
  std::vector<std::int32_t> sizes;

  Fixture() {
    char pattern[] = "/tmp/jypbench.XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern in place and creates the folder; failure aborts.
    if (::mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    ::mkdir((root + "/files").c_str(), 0777);
    std::vector<JypTool::Entry> plain;
    std::vector<JypTool::Entry> packed;
    for (int i = 0; i < kEntries; ++i) {
      JypTool::Entry e;
      e.name = entryName(i);
      e.data = entryBytes(i);
      sizes.push_back(static_cast<std::int32_t>(e.data.size()));
      plain.push_back(e);
      // Set after the plain copy is taken, so only the packed archive stores its entries with
      // method 4.
      e.method = 4;
      packed.push_back(e);
      const std::string dir = root + "/files/" + e.name.substr(0, 3);
      ::mkdir(dir.c_str(), 0777);
      const std::string file = root + "/files/" + e.name;
      FILE* f = std::fopen(file.c_str(), "wb");
      std::fwrite(e.data.data(), 1, e.data.size(), f);
      std::fclose(f);
      // An archive member is named by the archive's path, a bar, then the entry name.
      entryNames.push_back(root + "/plain.jyp|" + e.name);
      packedNames.push_back(root + "/packed.jyp|" + e.name);
      fileNames.push_back(file);
    }
    std::string error;
    // Both archives hold the same names and bytes; either writer failing prints its message and
    // aborts.
    if (!JypTool::writeJypFile(root + "/plain.jyp", plain, {}, error) ||
        !JypTool::writeJypFile(root + "/packed.jyp", packed, {}, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }
  // Runs at exit, since the fixture is static, removing the whole temporary tree.
  ~Fixture() { std::system(("rm -rf '" + root + "'").c_str()); }
};

Fixture& fixture() {
  // Built on first use and shared by all four benchmarks, so the files are written once, outside
  // any timed loop.
  static Fixture f;
  return f;
}

// Opens, reads and closes each entry in turn through the engine's global file system; a failed
// open aborts the run.
void readThroughEngine(benchmark::State& state, const std::vector<std::string>& names) {
  const Fixture& f = fixture();
  std::vector<std::uint8_t> buffer(4096);
  for (auto _ : state) {
    for (int i = 0; i < kEntries; ++i) {
      Jy::InputStream* s = Jy::fileSystem->eopen(Jy::PureString(names[static_cast<std::size_t>(i)].c_str()));
      if (s == nullptr) std::abort();
      s->fread_(buffer.data(), f.sizes[static_cast<std::size_t>(i)]);
      Jy::fileSystem->close(*s);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  // One item is one entry opened and read.
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_ArchiveEntries(benchmark::State& state) { readThroughEngine(state, fixture().entryNames); }
void BM_CompressedArchiveEntries(benchmark::State& state) { readThroughEngine(state, fixture().packedNames); }
void BM_FolderFilesEngine(benchmark::State& state) { readThroughEngine(state, fixture().fileNames); }

void BM_FolderFilesPosix(benchmark::State& state) {
  const Fixture& f = fixture();
  std::vector<std::uint8_t> buffer(4096);
  for (auto _ : state) {
    for (int i = 0; i < kEntries; ++i) {
      const int fd = ::open(f.fileNames[static_cast<std::size_t>(i)].c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) std::abort();
      const auto want = static_cast<std::size_t>(f.sizes[static_cast<std::size_t>(i)]);
      // A short read aborts the run, so each file must arrive in a single read call.
      if (::read(fd, buffer.data(), want) != static_cast<ssize_t>(want)) std::abort();
      ::close(fd);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_ArchiveEntries);
BENCHMARK(BM_CompressedArchiveEntries);
BENCHMARK(BM_FolderFilesEngine);
BENCHMARK(BM_FolderFilesPosix);

}  // namespace
