#include "jy/render/BitmapRepository.h"

#include <memory>

#include "jy/base/Fatal.h"
#include "jy/core/System.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/SearchPaths.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/LoadEvents.h"
#include "jy/render/MaterialRepository.h"
#include "jy/render/RawTextureFile.h"

namespace Jy {

BitmapRepository bitmapRepository;

namespace {

// Materials first: they hold references to textures.
void stopGraphics() {
  materialRepository.shutdown();
  bitmapRepository.shutdown();
}

// The engine system shuts the registries down through the core's hook, which
// cannot name them itself; every program that has the registries links this
// file (the material registry's file names the texture registry).
[[maybe_unused]] const bool graphicsServiceInstalled = [] {
  graphicsService = SystemService{nullptr, &stopGraphics};
  return true;
}();

}  // namespace

BitmapRepository::~BitmapRepository() = default;

std::int32_t BitmapRepository::add(const PureString& name) {
  if (name.isNull()) JY_FATAL("texture registered without a name");
  MutexLock lock(mutex);
  const std::int32_t existing = findTexture(name);
  if (existing >= 0) return existing;
  Slot& slot = slots_.add();
  slot.name = name;
  return slots_.count - 1;
}

std::int32_t BitmapRepository::add(const PureString& name, PlaneTexture& texture) {
  if (name.isNull()) JY_FATAL("texture registered without a name");
  MutexLock lock(mutex);
  if (findTexture(name) >= 0) JY_FATAL("texture name registered twice");
  if (texture.repositoryIndex >= 0) JY_FATAL("texture registered twice");
  Slot& slot = slots_.add();
  slot.name = name;
  texture.repositoryIndex = slots_.count - 1;
  slot.texture = &texture;
  return slots_.count - 1;
}

std::int32_t BitmapRepository::findTexture(const PureString& name) const {
  if (name.isNull()) return -1;
  MutexLock lock(mutex);
  for (std::int32_t i = 0; i < slots_.count; ++i) {
    if (!slots_[i].name.isNull() && slots_[i].name == name) return i;
  }
  return -1;
}

PlaneTexture* BitmapRepository::texture(std::int32_t index) const {
  MutexLock lock(mutex);
  if (index < 0 || index >= slots_.count) JY_FATAL("texture index out of range");
  return slots_[index].texture.get();
}

std::int32_t BitmapRepository::count() const {
  MutexLock lock(mutex);
  return slots_.count;
}

void BitmapRepository::addSearchPath(const PureString& path) {
  MutexLock lock(mutex);
  addSearchPathOnce(searchPaths_, path);
}

String BitmapRepository::resolve(const PureString& name) const {
  return resolveInSearchPaths(searchPaths_, name, *fileSystem);
}

bool BitmapRepository::loadOne(const PureString& name, bool recoverable, PlaneTexture& texture) const {
  String path;
  {
    MutexLock lock(mutex);
    path = resolve(name);
  }
  InputStream* stream = recoverable ? fileSystem->eopen(path) : fileSystem->open(path);
  if (stream == nullptr) return false;
  const bool read = RawTextureFile::read(*stream, texture);
  fileSystem->close(*stream);
  if (!read && !recoverable) JY_FATAL("texture file is corrupt");
  return read;
}

bool BitmapRepository::loadTextures_(LoadEvents* events, bool recoverable) {
  // The work list: indices and names, taken under the lock; the files are
  // read without it so the main thread is never held up by a load.
  struct Work {
    std::int32_t index;
    IString name;
  };
  DynamicArray<Work> work;
  {
    MutexLock lock(mutex);
    for (std::int32_t i = 0; i < slots_.count; ++i) {
      const Slot& slot = slots_[i];
      if (slot.name.isNull()) continue;
      if (slot.texture) continue;
      work.add(Work{i, slot.name});
    }
  }
  if (work.count > 1) {
    struct ByName {
      std::int32_t compare(const Work& a, const Work& b) const {
        return directoryExtensionFilenameCompare(a.name.view(), b.name.view());
      }
    };
    work.quickSort(0, work.count - 1, ByName{});
  }

  bool ok = true;
  bool stopped = false;
  for (const Work& item : work) {
    // Until it is stored, the texture is this thread's alone; once stored,
    // only the registry's reference exists and this thread touches no count.
    std::unique_ptr<PlaneTexture> texture(new PlaneTexture());
    stopped = stopped || (events != nullptr && events->stopRequested());
    const bool skip = stopped || !ok;
    if (!skip && events != nullptr) events->onTextureLoadBegin(item.index);
    const bool loaded = !skip && loadOne(item.name.view(), recoverable, *texture);
    if (!skip && !loaded) ok = false;
    texture->placeholder = !loaded;
    texture->repositoryIndex = item.index;
    {
      MutexLock lock(mutex);
      slots_[item.index].texture = texture.release();
    }
    if (loaded && events != nullptr) events->onTextureLoadFinished(item.index);
  }
  materialRepository.resolveBitmapReferences();
  return ok;
}

void BitmapRepository::updateBitmapManagers() {
  for (GraphicsContext* context : GraphicsContext::all()) {
    context->resourceManager().growTextures(count());
  }
}

std::int32_t BitmapRepository::sizeInMainMemory() const {
  MutexLock lock(mutex);
  std::int64_t total = 0;
  for (const Slot& slot : slots_) {
    if (slot.texture) total += slot.texture->sizeInMainMemory();
  }
  return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(total);
}

void BitmapRepository::cleanup() {
  MutexLock lock(mutex);
  for (Slot& slot : slots_) {
    if (!slot.texture || slot.texture->referenceCount != 1) continue;
    slot.texture->freeFromMainMemory();
    slot.texture = nullptr;
    slot.name = IString();
  }
}

void BitmapRepository::shutdown() {
  for (GraphicsContext* context : GraphicsContext::all()) context->resourceManager().forgetAllTextures();
  MutexLock lock(mutex);
  for (Slot& slot : slots_) {
    slot.texture = nullptr;
    slot.name = IString();
  }
  slots_.destroy();
  searchPaths_.destroy();
}

}  // namespace Jy
