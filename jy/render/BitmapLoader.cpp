/*
 * Keeps the texture loaders in one doubly linked list. Each global loader links itself in by
 * priority when it is constructed and unlinks itself when it is destroyed. To pick a loader for a
 * stream, each one in list order is asked whether it recognises the data. The path form opens the
 * file, runs that search on the stream, closes the file and names the resulting texture after the
 * path.
 */
#include "jy/render/BitmapLoader.h"

#include <algorithm>

#include "jy/core/Log.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/render/Texture.h"

namespace Jy {

constinit BitmapLoader* BitmapLoader::m_loaders = nullptr;
constinit BitmapLoader* BitmapLoader::m_last = nullptr;

namespace {
// Whoever loads textures has every file format.
[[maybe_unused]] const std::uint8_t loadersLinked =
    ForceLink::bitmapLoader_jy + ForceLink::bitmapLoader_dds + ForceLink::bitmapLoader_tga;
}  // namespace

BitmapLoader::BitmapLoader(const PureString& loaderName, std::int32_t loaderPriority)
    : name(loaderName), priority(loaderPriority) {
  BitmapLoader* before = m_loaders;
  while (before != nullptr && before->priority > priority) before = before->next_;
  next_ = before;
  previous_ = before != nullptr ? before->previous_ : m_last;
  if (previous_ != nullptr) {
    previous_->next_ = this;
  } else {
    m_loaders = this;
  }
  if (before != nullptr) {
    before->previous_ = this;
  } else {
    m_last = this;
  }
}

BitmapLoader::~BitmapLoader() {
  // Unlinks in constant time; the head and tail pointers move when the loader is at either end.
  if (previous_ != nullptr) {
    previous_->next_ = next_;
  } else {
    m_loaders = next_;
  }
  if (next_ != nullptr) {
    next_->previous_ = previous_;
  } else {
    m_last = previous_;
  }
}

bool BitmapLoader::readArray(InputStream& stream, std::uint8_t* destination, std::int64_t count) {
  while (count > 0) {
    // Reads at most 2^30 bytes at a time so each count fits the 32-bit read. For example, 3·2^30 +
    // 5 bytes take four reads.
    const auto chunk = static_cast<std::int32_t>(std::min<std::int64_t>(count, 1 << 30));
    if (stream.read_(destination, chunk) != chunk) return false;
    destination += chunk;
    count -= chunk;
  }
  return true;
}

Texture* BitmapLoader::sloadTexture(InputStream& stream, VMemoryAllocator_Raw* objects,
                                    VMemoryAllocator_Raw* pixels) {
  for (BitmapLoader* loader = m_loaders; loader != nullptr; loader = loader->next_) {
    // The first loader that recognises the stream decides. If its load fails, the result is null
    // and no later loader is tried.
    if (loader->canLoad(stream)) return loader->loadTexture(stream, objects, pixels);
  }
  return nullptr;
}

Texture* BitmapLoader::sloadTexture(const PureString& path, VMemoryAllocator_Raw* objects,
                                    VMemoryAllocator_Raw* pixels) {
  JY_LOG(log_bitmap, logInfo, "Load texture: %n", path);
  InputStream* stream = fileSystem->eopen(path);
  if (stream == nullptr) return nullptr;
  Texture* texture = sloadTexture(*stream, objects, pixels);
  // The stream is closed before the null check, so it is closed on failure too.
  fileSystem->close(*stream);
  if (texture == nullptr) return nullptr;
  JY_LOG(log_bitmap, logInfo, "Texture loaded: %n", path);
  texture->name = path;
  return texture;
}

}  // namespace Jy
