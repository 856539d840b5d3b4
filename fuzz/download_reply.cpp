// Download replies arrive from the network in chunks of any size: the prefix,
// the configuration-text header and the payload. The input's first byte picks
// the downloader (table, catalogue or notification package), how the reply
// ends (normally or by a connection error) and whether a partial file of
// as many bytes as the chunk size is there to resume, the second the chunk
// size; the rest is the reply. No reply reaches the fatal stop or writes
// outside the library folder, a failed download leaves no empty partial
// file of its own making, and no partial file is left longer than the size
// the reply states, or, when it states no usable one, than it was before
// (the next start would resume on top of it).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/DownloadReply.h"
#include "content/Downloaders.h"
#include "content/VODHandler.h"
#include "fuzz/support/FuzzGuard.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

// Every downloader with its connection replaced by the fuzzer's bytes.
template <class Base>
class Fed final : public Base {
 public:
  Fed() { this->SetCheckInline(true); }

 protected:
  ~Fed() override = default;
  bool StartConnection(const std::string&, const std::vector<std::string>&,
                       const std::vector<std::uint8_t>&) override {
    return true;
  }
  void CancelConnection() override {}
  void PumpConnection() override {}
};

std::string& Folder() {
  static std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_download_XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }();
  return folder;
}

}  // namespace

// Set up once, outside the runs: the catalogue's texts live on in a global.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static AppTest::FakePlatformServices services;
  services.library = Folder();
  // One download server, so that table downloads can start.
  AppTest::MemoryFileSystem files;
  files.files["s.jyp|version.txt"] = "1";
  files.files["s.jyp|dlc_servers.txt"] = "http://127.0.0.1:1/dlc/\n";
  gVODHandler.CreateFromFS("s.jyp|", false, &files);
  gDownloadSettings.catalogueUrl = "http://127.0.0.1:1";
  gDownloadSettings.notificationUrl = "http://127.0.0.1:1";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > (1u << 18) || Folder().empty()) return 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored))
    std::filesystem::remove(entry.path(), ignored);
  const std::uint8_t mode = data[0];
  const std::int32_t chunk = 1 + data[1];
  const char* const partials[] = {"fuzz.jyp.tmp", "VODData.jyp.tmp", "PushNotifData.jyp.tmp"};
  const std::filesystem::path partial = std::filesystem::path(Folder()) / partials[mode % 3];
  const bool resumed = (mode & 4) != 0;
  if (resumed) {
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return 0;
    const std::vector<char> bytes(static_cast<std::size_t>(chunk), 'r');
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  JyFuzz::mustNotStop([&] {
    PlatformLib::PPtr<cDownloaderBase> downloader;
    switch (mode % 3) {
      case 0: {
        auto* table = new Fed<JXTableDownloader>;
        downloader = table;
        table->download(Jy::PureString("fuzz"), 1);
        break;
      }
      case 1: {
        auto* package = new Fed<VODDownloader>;
        downloader = package;
        package->download(mode >> 4);
        break;
      }
      default: {
        auto* package = new Fed<cPushNotifDownloader>;
        downloader = package;
        package->download(mode >> 4);
        break;
      }
    }
    const std::uint8_t* at = data + 2;
    std::size_t left = size - 2;
    while (left > 0 && downloader->m_status == cDownloaderBase::StatusRunning) {
      const std::int32_t n = left < static_cast<std::size_t>(chunk) ? static_cast<std::int32_t>(left) : chunk;
      downloader->didReceiveData(at, n);
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    if (mode & 8) {
      downloader->didFailWithError(Jy::PureString("fuzz"));
    } else {
      downloader->connectionDidFinishLoading();
    }
    downloader->Update();
    if (downloader->m_status == cDownloaderBase::StatusRunning) abort();
    std::error_code missing;
    if (downloader->m_status == cDownloaderBase::StatusFailed && !resumed &&
        std::filesystem::file_size(partial, missing) == 0 && !missing)
      abort();
    const std::uintmax_t kept = std::filesystem::file_size(partial, missing);
    std::int32_t stated = 0;
    const std::uintmax_t bound = Download::ReadSize(downloader->GetHeader(), stated)
                                     ? static_cast<std::uintmax_t>(stated)
                                     : (resumed ? static_cast<std::uintmax_t>(chunk) : 0u);
    if (!missing && kept > bound) abort();
  });
  return 0;
}
