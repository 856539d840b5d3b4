// The promotion list of the server catalogue package: the configuration text
// (read by the config serializer as outside data: templates, includes and
// references included) and a banner image, both from a download. A 0xFF byte splits the input into
// the configuration and the image that every banner image name finds. Loading
// either keeps the old list or builds a bounded one; choosing and captions
// stay inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/promo/CrossPromotion.h"
#include "fuzz/support/FuzzGuard.h"
#include "gui/ClassRTI.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"

namespace {

// Every name exists and holds the image part of the input, except the
// configuration itself.
class AnyImageFileSystem final : public Jy::FileSystem {
 public:
  std::string config;
  std::string image;

  std::int32_t getFileList(Jy::PureString, Jy::DynamicArray<Jy::String>&, std::int32_t) override { return 0; }
  void getInformation(Jy::PureString name, Jy::FileSystemEntryInformation& information) override {
    information.kind = Jy::FileSystemEntryInformation::file;
    information.size = static_cast<std::int64_t>(contentOf(name).size());
  }
  std::int32_t eexists(Jy::PureString) override { return 0; }
  Jy::InputStream* eopen(Jy::PureString name) override {
    const std::string& content = contentOf(name);
    return new Jy::MemoryInputStream(content.data(), static_cast<std::int32_t>(content.size()));
  }
  void close(Jy::InputStream& stream) override { delete &stream; }
  void destroy() override {}

 private:
  const std::string& contentOf(Jy::PureString name) const {
    return name == Jy::PureString("promo.cfg") ? config : image;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The banners' run-time classes, as engine start-up fills them.
  static const bool initialized = (cClassRTIRegistry::GetInstance()->Initialize(), true);
  (void)initialized;
  JyFuzz::guard([&] {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\xFF');
    AnyImageFileSystem files;
    files.config = std::string(input.substr(0, split));
    if (split != std::string_view::npos) files.image = std::string(input.substr(split + 1));
    Jy::FileSystem* previous = Jy::fileSystem;
    Jy::fileSystem = &files;

    cCrossPromotionManager& manager = *cCrossPromotionManager::Get();
    manager.SetRandomBit([] { return true; });
    manager.LoadFrom("promo.cfg", &files);
    if (manager.GetCount() > cCrossPromotionManager::kMaxPromotions) std::abort();
    for (std::int32_t i = 0; i < manager.GetCount(); ++i) {
      const cCrossPromotionBase& promotion = *manager.GetPromotion(i);
      if (const auto* plane = dynamic_cast<const Jy::PlaneTexture*>(promotion.GetTexture());
          plane != nullptr && plane->width <= 0)
        std::abort();
      (void)promotion.GetText();
    }
    (void)manager.FindActivePromotion();
    manager.Clear();
    Jy::bitmapRepository.cleanup();
    Jy::fileSystem = previous;
  });
  return 0;
}
