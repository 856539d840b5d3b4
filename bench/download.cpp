// A 64 MiB table package through JXTableDownloader (reply prefix and header
// taken apart, payload appended to the partial file, CRC-32 pass on a worker,
// rename) beside a plain libcurl POST of the same request that writes the
// same reply bytes to a file. Both fetch from the loopback server's download
// route, which builds the same reply for each.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "content/Downloaders.h"
#include "content/VODHandler.h"
#include "platformlib/process/ProcessManager.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/MemoryFileSystem.h"
#include "tools/localserver/DownloadService.h"
#include "tools/localserver/HttpServer.h"

namespace {

// 64 shifted left by 20 is 67,108,864 bytes, the count that SetBytesProcessed reports for each
// iteration of both benchmarks.
constexpr std::size_t kPackageBytes = 64u << 20;

struct Setup {
  Setup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_download_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place; if it fails, folder stays empty.
    if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
    services.library = folder;
    std::string bytes(kPackageBytes, '\0');
    // Each index times a fixed odd constant, keeping bits 24 to 31 of the product, gives a varied
    // payload that is the same in every run.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
    service.SetTable("big", bytes);
    AppTest::MemoryFileSystem files;
    // The memory file system serves these files under the "s.jyp|" prefix. The server list is the
    // loopback download URL and a newline, so gVODHandler is created with that route as its only
    // listed server.
    files.files.emplace("s.jyp|version.txt", std::string(1, '1'));
    std::string servers = server.Url(LocalServer::DownloadService::kTablePath);
    servers.push_back('\n');
    files.files["s.jyp|dlc_servers.txt"] = servers;
    gVODHandler.CreateFromFS("s.jyp|", false, &files);
  }
  ~Setup() {
    std::error_code ignored;
    // The error_code overload reports a failed removal in ignored instead of throwing while the
    // static is destroyed.
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
  AppTest::FakePlatformServices services;
  // server is declared before service so that it is built first, since service is constructed with
  // a reference to it.
  LocalServer::HttpServer server;
  LocalServer::DownloadService service{server};
};

Setup& TheSetup() {
  // Built on first use and shared by both benchmarks, so the 64 MiB package is generated and
  // registered once.
  static Setup setup;
  return setup;
}

void Download_JXTableDownloader(benchmark::State& state) {
  Setup& setup = TheSetup();
  for (auto _ : state) {
    // A new downloader each iteration, so each measured download starts from nothing.
    PlatformLib::PPtr<JXTableDownloader> downloader(new JXTableDownloader);
    downloader->download(Jy::PureString("big"), 1);
    // The loop drives both the downloader and the process manager from this thread until the
    // status leaves StatusRunning; yield lets other threads run between polls.
    while (downloader->m_status == cDownloaderBase::StatusRunning) {
      downloader->Update();
      PlatformLib::gProcessManager.Update();
      std::this_thread::yield();
    }
    // Any final status other than StatusFinished marks the run as failed.
    if (downloader->m_status != cDownloaderBase::StatusFinished) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackageBytes));
  (void)setup;
}
// Real time is measured because the transfer and checksum do not run on the benchmark thread
// alone.
BENCHMARK(Download_JXTableDownloader)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file) {
  // libcurl treats a return different from size times count as a write error, so fwrite's item
  // count is turned back into bytes.
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

void Download_PlainCurl(benchmark::State& state) {
  Setup& setup = TheSetup();
  const std::string body = "{\n\"productId\": \"big\",\n\"offset\": 0\n,\"fileSizeOnly\": 0\n}\n";
  const std::string url = setup.server.Url(LocalServer::DownloadService::kTablePath);
  std::string path = setup.folder;
  path.append("/plain.bin");
  for (auto _ : state) {
    // A fresh file and easy handle each iteration put connection setup in the timing, as a new
    // downloader does.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    // On failure the run is marked, but the headers, handle and file below are still released.
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("download failed");
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackageBytes));
}
BENCHMARK(Download_PlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
