// The server catalogue package comes from a download: its version text,
// settings, catalogue entries (built by class name, with icons), server list,
// football and consent files. 0xFF bytes split the input into those parts in
// that order; every icon name finds the last part. Loading never reaches the
// fatal stop, keeps every list within its bounds and the server settings
// usable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "content/GDPRHandler.h"
#include "content/GameConfig.h"
#include "content/PreviewTableInfo.h"
#include "content/VODHandler.h"
#include "fuzz/support/FuzzGuard.h"
#include "gui/ClassRTI.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "platformlib/net/Socket.h"

namespace {

// Paths of the package parts, in the order the input's 0xFF splits fill them.
const char* const kParts[] = {"p.jyp|version.txt",     "p.jyp|Config.cfg",   "p.jyp|PreviewTables.cfg",
                              "p.jyp|dlc_servers.txt", "p.jyp|Football.cfg", "p.jyp|GDPR.cfg"};
constexpr std::size_t kPartCount = sizeof kParts / sizeof kParts[0];

// A read-only file system over the split input: every name resolves through contentOf, so
// information, existence and opening agree about which files exist.
class PartsFileSystem final : public Jy::FileSystem {
 public:
  std::vector<std::string> parts;  // kPartCount files, then the icon
  // Non-empty, so the package file itself always exists.
  std::string package = "package";

  std::int32_t getFileList(Jy::PureString, Jy::DynamicArray<Jy::String>&, std::int32_t) override { return 1; }
  void getInformation(Jy::PureString name, Jy::FileSystemEntryInformation& information) override {
    const std::string* content = contentOf(name);
    information.kind = content != nullptr ? Jy::FileSystemEntryInformation::file : 0;
    information.size = content != nullptr ? static_cast<std::int64_t>(content->size()) : 0;
  }
  // Returns 0 when the file exists and 1 when it does not, the reverse of a boolean.
  std::int32_t eexists(Jy::PureString name) override { return contentOf(name) != nullptr ? 0 : 1; }
  Jy::InputStream* eopen(Jy::PureString name) override {
    const std::string* content = contentOf(name);
    if (content == nullptr) return nullptr;
    return new Jy::MemoryInputStream(content->data(), static_cast<std::int32_t>(content->size()));
  }
  // Each stream from eopen is made with new and deleted here, one delete for each open.
  void close(Jy::InputStream& stream) override { delete &stream; }
  void destroy() override {}

 private:
  const std::string* contentOf(Jy::PureString name) const {
    if (name == Jy::PureString("p.jyp")) return &package;
    for (std::size_t i = 0; i < kPartCount; ++i) {
      // An empty part counts as missing, so two adjacent 0xFF bytes leave that file out.
      if (name == Jy::PureString(kParts[i]))
        return i < parts.size() && !parts[i].empty() ? &parts[i] : nullptr;
    }
    // Names ending in ".jyt" are icons.
    if (name.length > 4 && std::string_view(name.data + name.length - 4, 4) == ".jyt" &&
        parts.size() > kPartCount)
      return &parts[kPartCount];
    return nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The class registry is set up once per process, through this static's initializer, before any
  // catalogue entry is built by class name.
  static const bool initialized = (cClassRTIRegistry::GetInstance()->Initialize(), true);
  (void)initialized;
  if (size > 65536) return 0;
  JyFuzz::mustNotStop([&] {
    PartsFileSystem files;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Stops after kPartCount + 1 pieces, the last being the icon; anything after a seventh 0xFF is
    // dropped. Example: "a\xFFb" gives parts "a" and "b", so only version.txt and Config.cfg
    // exist.
    while (files.parts.size() <= kPartCount) {
      const std::size_t split = input.find('\xFF');
      files.parts.emplace_back(input.substr(0, split));
      if (split == std::string_view::npos) break;
      input.remove_prefix(split + 1);
    }
    Jy::FileSystem* previous = Jy::fileSystem;
    // Loaders that go through the global file system land here too; the previous one is put back
    // at the end.
    Jy::fileSystem = &files;
    {
      VODHandler handler;
      handler.CreateFromFS("p.jyp|", false, &files);
      for (const cPreviewTableInfo* entry : handler.GetPreviewTables()) {
        if (entry->iconTexture.length > cPreviewTableInfo::kMaxIconNameBytes) std::abort();
        if (entry->iconTextureUnlocked.length > cPreviewTableInfo::kMaxIconNameBytes) std::abort();
      }
      for (const Jy::String& server : handler.GetDLCServers()) {
        if (server.length > VODHandler::kMaxServerLineBytes) std::abort();
      }
      // The server settings hold only what can serve.
      if (handler.GetServerPort() < 0 || handler.GetServerPort() > 65535) std::abort();
      const Jy::String& address = handler.GetRegServerIP();
      // A non-empty registration address must get an empty refusal from the socket layer's port
      // check.
      if (address.length > 0 && PlatformLib::SocketBase::PortRefusal(address).length > 0) std::abort();
      for (const cFootballMetaGame::sTeam& team : gGameConfig.footballMetaGame.teams) {
        if (team.name.length > cFootballMetaGame::kMaxTextBytes) std::abort();
      }
      Jy::String url;
      cZiDezozudGDPRHandler::Get()->ProvideInfoForURL(url);
      // No part of the input may leave the consent handler with a URL to provide.
      if (url.length != 0) std::abort();
    }
    // Settings, consent data and bitmaps that loading filled are reset so the next input starts
    // from defaults.
    gGameConfig.ResetToDefault();
    cZiDezozudGDPRHandler::Get()->Clear();
    Jy::bitmapRepository.cleanup();
    Jy::fileSystem = previous;
  });
  return 0;
}
