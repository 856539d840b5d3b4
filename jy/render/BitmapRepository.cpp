/*
 * Holds the global table of texture entries that materials and graphics contexts refer to by
 * index. Each entry is free, pending (it has a file name but no texture yet) or holding a texture.
 * Entry 0 is reserved for the shared missing texture, so lookups, counts and loads start at
 * nReserved. Requests add pending entries by name, possibly joined with a search path, and
 * loadTextures_ later reads every pending file and fills its entry. Each context's BitmapManager
 * sits in a list, is grown to the table's size and is told when an entry is freed, so the
 * context's GL texture goes with it.
 */
#include "jy/render/BitmapRepository.h"

#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/Format.h"
#include "jy/core/Log.h"
#include "jy/core/System.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/SearchPaths.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/BitmapManager.h"
#include "jy/render/GlApi.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/LoadEvents.h"
#include "jy/render/MaterialRepository.h"

namespace Jy {

BitmapRepository bitmapRepository;

namespace {

// Materials first: they hold references to textures.
void stopGraphics() {
  materialRepository.shutdown();
  bitmapRepository.shutdown();
}

// The engine system starts and shuts the registries down through the core's
// hook, which cannot name them itself; every program that has the
// registries links this file (the material registry's file names it).
[[maybe_unused]] const bool graphicsServiceInstalled = [] {
  // Runs once during static initialisation. initialize does nothing while the table has entries,
  // so the start calls that follow the constructor add nothing.
  graphicsService = SystemService{[] { bitmapRepository.initialize(); }, &stopGraphics};
  addAtStart([](void*) { bitmapRepository.initialize(); }, nullptr, 200);
  addAtExit([](void*) { bitmapRepository.shutdown(); }, nullptr, 1000);
  return true;
}();

// The stand-in of every texture that failed: it keeps its pixels through
// uploads, since every context that comes later needs them too.
class MissingTexture final : public PlaneTexture {
 public:
  MissingTexture() {
    name = "MissingTexture";
    createPixels(kMissingTextureEdge, kMissingTextureEdge, PixelFormat::R8G8B8A8, 1);
    // The pixels are copied from a fixed table: a square of kMissingTextureEdge pixels at four
    // bytes per pixel.
    std::memcpy(pixels, missingTexturePixels(), kMissingTextureEdge * kMissingTextureEdge * 4);
  }
  void freeFromMainMemory() override {}
};

}  // namespace

// The missing texture is placed on construction, so entry 0 exists before any request.
BitmapRepository::BitmapRepository() { initialize(); }

BitmapRepository::~BitmapRepository() { shutdown(); }

void BitmapRepository::initialize() {
  // A second call keeps the existing missing texture and entries.
  if (textures_.count > 0) return;
  auto* missing = new MissingTexture();
  missing->index = 0;
  textures_.add().texture = missing;
  missingTexture = missing;
  // Entries below nReserved are never found by name, counted as pending, loaded, removed or
  // cleaned up.
  nReserved = 1;
}

void BitmapRepository::shutdown() {
  // Managers stay registered but lose every slot. They get slots again through setNBitmaps.
  for (BitmapManager* manager = managersHead_; manager != nullptr; manager = manager->next) {
    manager->allBitmapsDeleted();
  }
  MutexLock lock(mutex);
  for (TextureNode& node : textures_) {
    // Each texture is given index -1 before its entry lets go of it; this includes the missing
    // texture.
    if (node.texture) node.texture->index = -1;
    node.texture = nullptr;
  }
  textures_.destroy();
  searchPaths_.destroy();
  missingTexture = nullptr;
  specularTable = nullptr;
  // Once this returns, the table is empty, and initialize must run again before entry 0 exists.
  nReserved = 0;
}

bool BitmapRepository::matches(const TextureNode& node, const PureString& name) const {
  if (node.texture && node.texture->name == name) return true;
  return node.name == name;
}

std::int32_t BitmapRepository::find_(const PureString& name) const {
  for (std::int32_t i = nReserved; i < textures_.count; ++i) {
    const TextureNode& node = textures_[i];
    // Free entries (no texture and a null name) are skipped. The first match in index order wins.
    if ((node.texture || !node.name.isNull()) && matches(node, name)) return i;
  }
  return -1;
}

std::int32_t BitmapRepository::freeEntry_(bool updateManagers) {
  // The first free entry is reused, which keeps indexes low. Entry 0 holds the missing texture, so
  // it is never reused.
  for (std::int32_t i = 0; i < textures_.count; ++i) {
    if (!textures_[i].texture && textures_[i].name.isNull()) return i;
  }
  textures_.add();
  // Without updateManagers, the caller must call updateBitmapManagers before any context asks for
  // the new index, because BitmapManager::slot stops the program for an index past its table.
  if (updateManagers) updateBitmapManagers();
  return textures_.count - 1;
}

std::int32_t BitmapRepository::addPending_(const PureString& name, bool updateManagers) {
  const std::int32_t found = find_(name);
  // A name that is already present, pending or loaded, returns its index, so requesting a name
  // twice yields one entry.
  if (found >= 0) return found;
  const std::int32_t index = freeEntry_(updateManagers);
  textures_[index].name = name;
  return index;
}

std::int32_t BitmapRepository::addTexture(const PureString& name, bool updateManagers) {
  if (name.isNull()) JY_FATAL("texture requested without a name");
  MutexLock lock(mutex);
  return addPending_(name, updateManagers);
}

std::int32_t BitmapRepository::inSearchPaths_(const PureString& name, bool updateManagers) {
  char buffer[1024];
  StaticString path(buffer, sizeof buffer);
  // A joined path that fills the buffer may have been cut: it names no file.
  const auto join = [&](const String& prefix) {
    path.format("%n%n", prefix, name);
    return path.length < path.capacity;
  };
  // First pass: an entry under any joined name wins before any file is checked, even under a later
  // prefix. With prefixes a/ and b/ and an entry for b/x.tga, a request for x.tga returns that
  // entry even if a/x.tga exists.
  for (const String& prefix : searchPaths_) {
    if (!join(prefix)) continue;
    if (const std::int32_t found = find_(path); found >= 0) return found;
  }
  for (const String& prefix : searchPaths_) {
    // Second pass: the first prefix for which eexists answers 0 gets a new pending entry under the
    // joined path.
    if (!join(prefix) || fileSystem->eexists(path) != 0) continue;
    const std::int32_t index = freeEntry_(updateManagers);
    textures_[index].name = path;
    return index;
  }
  // No prefix has the file, or no search paths are set: the result is -1 and nothing is added.
  return -1;
}

std::int32_t BitmapRepository::addTexture(const PureString& name, const PureString& searchName,
                                          bool updateManagers) {
  if (name.isNull()) JY_FATAL("texture requested without a name");
  MutexLock lock(mutex);
  // An entry under the plain name wins before any file check.
  if (const std::int32_t found = find_(name); found >= 0) return found;
  // searchName is tried under the search paths only when paths exist and eexists rejects the plain
  // name. If no path has it, the entry is made pending under searchName itself, and the load later
  // reports it as missing.
  if (searchPaths_.count > 0 && fileSystem->eexists(name) != 0) {
    if (const std::int32_t index = inSearchPaths_(searchName, updateManagers); index >= 0) return index;
    return addPending_(searchName, updateManagers);
  }
  return addPending_(name, updateManagers);
}

std::int32_t BitmapRepository::addTexture_searchPath(const PureString& name, bool updateManagers) {
  MutexLock lock(mutex);
  const std::int32_t index = inSearchPaths_(name, updateManagers);
  if (index >= 0) return index;
  // Unlike findTexture_searchPath, a name under no prefix is fatal here, after the log message and
  // the file system's error handler.
  JY_LOG(log_bitmap, logError, "Texture %n is under no search path", name);
  if (fileSystem->errorHandler != nullptr) fileSystem->errorHandler->onError();
  JY_FATAL("texture file missing from every search path");
}

std::int32_t BitmapRepository::findTexture_searchPath(const PureString& name, bool updateManagers) {
  MutexLock lock(mutex);
  // Returns -1 instead of stopping when no prefix has the file.
  return inSearchPaths_(name, updateManagers);
}

std::int32_t BitmapRepository::findTexture(const PureString& name) const {
  MutexLock lock(mutex);
  return find_(name);
}

std::int32_t BitmapRepository::add(Texture& texture, bool updateManagers) {
  MutexLock lock(mutex);
  // Always takes a new entry, with no name check, so one texture added twice fills two entries;
  // the texture's index points to the last one.
  const std::int32_t index = freeEntry_(updateManagers);
  texture.index = index;
  textures_[index].texture = &texture;
  return index;
}

void BitmapRepository::freeEntry(std::int32_t index) {
  // Each context deletes its GL texture for the index first, while the entry still holds the
  // texture.
  for (BitmapManager* manager = managersHead_; manager != nullptr; manager = manager->next) {
    manager->release(index);
  }
  TextureNode& node = textures_[index];
  if (node.texture && node.texture->index == index) node.texture->index = -1;
  // A null name and no texture make the entry free, so freeEntry_ can reuse it.
  node.name = String();
  node.texture = nullptr;
}

void BitmapRepository::remove(Texture& texture) {
  MutexLock lock(mutex);
  const std::int32_t index = texture.index;
  // Index, range and identity must all agree, and reserved entries can never be removed.
  if (index < nReserved || index >= textures_.count || textures_[index].texture.get() != &texture) {
    JY_FATAL("texture removed that is not in the repository");
  }
  freeEntry(index);
}

std::int32_t BitmapRepository::nTextures() const {
  MutexLock lock(mutex);
  return textures_.count;
}

std::int32_t BitmapRepository::pendingTextures() const {
  MutexLock lock(mutex);
  std::int32_t pending = 0;
  // Pending means named but holding no texture. Entries skipped after a stop request hold an empty
  // texture, so they no longer count.
  for (std::int32_t i = nReserved; i < textures_.count; ++i)
    if (!textures_[i].texture && !textures_[i].name.isNull()) ++pending;
  return pending;
}

// An out-of-range index is fatal inside texture(), not a false answer.
bool BitmapRepository::hasTexture(std::int32_t index) const { return texture(index) != nullptr; }

Texture* BitmapRepository::texture(std::int32_t index) const {
  MutexLock lock(mutex);
  if (index < 0 || index >= textures_.count) JY_FATAL("texture index out of range");
  return textures_[index].texture.get();
}

std::int64_t BitmapRepository::sizeInMainMemory() const {
  MutexLock lock(mutex);
  std::int64_t total = 0;
  for (std::int32_t i = nReserved; i < textures_.count; ++i) {
    // A texture held by several entries, such as the missing texture, is counted once per entry.
    if (textures_[i].texture) total += textures_[i].texture->sizeInMainMemory();
  }
  return total;
}

bool BitmapRepository::loadTextures_(LoadEvents* events, bool recoverable) {
  // The pending entries, taken under the lock; the files are read without
  // it so the main thread can look textures up meanwhile.
  DynamicArray<std::int32_t> pending;
  {
    MutexLock lock(mutex);
    for (std::int32_t i = nReserved; i < textures_.count; ++i) {
      if (!textures_[i].texture && !textures_[i].name.isNull()) pending.add(i);
    }
    struct ByName {
      const DynamicArray<TextureNode>& nodes;
      std::int32_t compare(std::int32_t a, std::int32_t b) const {
        return directoryExtensionFilenameCompare(nodes[a].name, nodes[b].name);
      }
    };
    // Loads follow name order under directoryExtensionFilenameCompare, not request order. Sorting
    // reads the names, so it runs under the lock.
    if (pending.count > 1) pending.quickSort(0, pending.count - 1, ByName{textures_});
  }

  bool ok = true;
  bool cancelled = false;
  for (const std::int32_t index : pending) {
    // Once a stop is seen, it holds for the rest of the loop. Each remaining entry gets an empty
    // PlaneTexture so it stops being pending, and no begin or finished event is sent for it.
    cancelled = cancelled || (events != nullptr && events->stopRequested());
    if (cancelled) {
      auto* empty = new PlaneTexture();
      empty->index = index;
      MutexLock lock(mutex);
      textures_[index].texture = empty;
      continue;
    }
    if (events != nullptr) events->onTextureLoadBegin(index);
    String path;
    {
      MutexLock lock(mutex);
      // The name is copied under the lock; the file is read without it.
      path = textures_[index].name;
    }
    Texture* loaded = BitmapLoader::sloadTexture(path, objectAllocator, pixelAllocator);
    if (loaded == nullptr) {
      // In the non-recoverable mode the textures are the program's own data, so a texture that
      // fails to load stops the program.
      if (!recoverable) {
        JY_LOG(log_bitmap, logError, "Texture %n cannot be loaded", path);
        JY_FATAL("texture of the program's own data cannot be loaded");
      }
      JY_LOG(log_bitmap, logWarning, "Texture %n cannot be loaded, shown as missing", path);
      noteMissing(path);
      ok = false;
      // In the recoverable mode the entry holds the missing texture, whose index stays 0. The
      // other entries still load, and the call answers false.
      loaded = missingTexture;
    } else {
      loaded->index = index;
    }
    {
      MutexLock lock(mutex);
      textures_[index].texture = loaded;
    }
    if (events != nullptr) events->onTextureLoadFinished(index);
  }
  // Called once, after every pending entry is filled, whether it loaded, fell back to the missing
  // texture or was skipped by a stop.
  materialRepository.resolveBitmapReferences();
  return ok;
}

void BitmapRepository::cleanup() {
  // Entries standing in with the missing texture share its count: they go
  // together once nothing but entries holds it, so a file that failed is
  // tried again by a later request instead of staying missing for good.
  std::int32_t standIns = 0;
  for (std::int32_t i = nReserved; i < textures_.count; ++i) {
    if (textures_[i].texture.get() == missingTexture) ++standIns;
  }
  const bool standInsFree = missingTexture != nullptr && missingTexture->referenceCount == 1 + standIns;
  for (std::int32_t i = nReserved; i < textures_.count; ++i) {
    TextureNode& node = textures_[i];
    if (!node.texture) continue;
    // Any other texture is freed when its entry's reference is the only one (count 1).
    const bool free = node.texture.get() == missingTexture ? standInsFree : node.texture->referenceCount == 1;
    if (free) freeEntry(i);
  }
}

void BitmapRepository::noteMissing(const PureString& name) {
  missingTextures_.note(name.length > 0 ? name : PureString("(unnamed)"));
}

void BitmapRepository::updateBitmapManagers() {
  // Managers are sized to the whole table, free entries included, so every index has a slot.
  const std::int32_t n = nTextures();
  for (BitmapManager* manager = managersHead_; manager != nullptr; manager = manager->next) {
    manager->setNBitmaps(n);
  }
}

void BitmapRepository::registerBitmapManager(BitmapManager& manager) {
  // Appended at the tail, so managers are walked in registration order.
  manager.previous = managersTail_;
  manager.next = nullptr;
  if (managersTail_ != nullptr) {
    managersTail_->next = &manager;
  } else {
    managersHead_ = &manager;
  }
  managersTail_ = &manager;
}

void BitmapRepository::unregisterBitmapManager(BitmapManager& manager) {
  if (manager.previous != nullptr) {
    manager.previous->next = manager.next;
  } else if (managersHead_ == &manager) {
    managersHead_ = manager.next;
  }
  if (manager.next != nullptr) {
    manager.next->previous = manager.previous;
  } else if (managersTail_ == &manager) {
    managersTail_ = manager.previous;
  }
  manager.previous = manager.next = nullptr;
}

void BitmapRepository::addSearchPath(const PureString& path) {
  MutexLock lock(mutex);
  addSearchPathOnce(searchPaths_, path);
}

// ---------------------------------------------------------------- BitmapManager

BitmapManager::BitmapManager(GraphicsContext& owner) : context(owner) {
  // Registers first, then takes one slot per existing entry, so textures added before the context
  // are addressable at once.
  bitmapRepository.registerBitmapManager(*this);
  setNBitmaps(bitmapRepository.nTextures());
}

BitmapManager::~BitmapManager() { bitmapRepository.unregisterBitmapManager(*this); }

void BitmapManager::setNBitmaps(std::int32_t n) {
  if (n <= slots.count) {
    slots.resize(n);
    return;
  }
  // Slot{} value-initialises each new slot, so it starts with zero uploads, no GL name and zeroed
  // storage.
  slots.reserve(n);
  while (slots.count < n) slots.add(Slot{});
}

void BitmapManager::allBitmapsDeleted() { slots.removeAll(); }

BitmapManager::Slot& BitmapManager::slot(std::int32_t index) {
  if (index < 0 || index >= slots.count) JY_FATAL("texture slot outside the context's bitmap manager");
  return slots[index];
}

std::uint32_t BitmapManager::glName(std::int32_t index) const {
  return index >= 0 && index < slots.count ? slots[index].glName : 0;
}

void BitmapManager::release(std::int32_t index) {
  if (index < 0 || index >= slots.count) return;
  Slot& s = slots[index];
  // forgetTexture is called on the context before the GL texture is deleted, both while that
  // context is current.
  if (s.glName != 0 && context.makeCurrent()) {
    context.forgetTexture(s.glName);
    glDeleteTextures(1, &s.glName);
  }
  // Cleared even when no GL name was held, so a reused index starts with zero uploads.
  s.uploadCount = 0;
  s.glName = 0;
}

}  // namespace Jy
