/*
 * Keeps the global table of material slots and the per-context material managers that mirror it. A
 * material takes a free slot or a new one at the end, and new slots grow every registered manager
 * so each context has an entry per slot. Prototyped materials are chained per hash bucket through
 * each slot's nextInBucket, and the first equal member found gives a material its prototype index.
 * cleanup() drops materials held only by their slot, first removing them from every context, then
 * unlinks the emptied slots from the chains; shutdown at exit releases every slot.
 */
#include "jy/render/MaterialRepository.h"

#include "jy/base/Fatal.h"
#include "jy/core/System.h"
#include "jy/render/GraphicsContext.h"

namespace Jy {

MaterialRepository materialRepository;

namespace {

constexpr std::int32_t kExitPriority = 1100;

// Registers the repository's shutdown at process exit while this file's statics are initialized.
[[maybe_unused]] const bool shutdownRegistered = [] {
  addAtExit([](void*) { materialRepository.shutdown(); }, nullptr, kExitPriority);
  return true;
}();

// Hash modulo the bucket count: with N buckets, hash N+3 falls in bucket 3.
std::int32_t bucketOf(std::uint32_t hash) {
  return static_cast<std::int32_t>(hash % MaterialRepository::kBucketCount);
}

}  // namespace

// ---------------------------------------------------------------- manager

MaterialManager::MaterialManager(GraphicsContext& context) : context_(context) {
  // Registration grows the new table to the repository's current slot count at once.
  materialRepository.registerMaterialManager(*this);
}

MaterialManager::~MaterialManager() { materialRepository.unregisterMaterialManager(*this); }

void MaterialManager::setNMaterials(std::int32_t n) {
  // Only grows: a smaller or equal n leaves the entries, and their upload counts, untouched.
  if (n <= entries.count) return;
  entries.reserve(n);
  while (entries.count < n) entries.add();
}

MaterialContextEntry& MaterialManager::entry(std::int32_t slotIndex) {
  if (slotIndex < 0 || slotIndex >= entries.count) JY_FATAL("material table of the context not grown");
  return entries[slotIndex];
}

const MaterialContextEntry& MaterialManager::entry(std::int32_t slotIndex) const {
  if (slotIndex < 0 || slotIndex >= entries.count) JY_FATAL("material table of the context not grown");
  return entries[slotIndex];
}

// ---------------------------------------------------------------- repository

MaterialRepository::MaterialRepository() {
  for (std::int32_t& head : prototypeBuckets_) head = -1;
}

MaterialRepository::~MaterialRepository() = default;

void MaterialRepository::add(Material& material, bool updateManagers) {
  std::int32_t slotCount;
  {
    MutexLock lock(mutex);
    // The scan returns early for a material already held and remembers a free slot; the last free
    // one found, the highest index, is reused.
    std::int32_t freeSlot = -1;
    for (std::int32_t i = 0; i < slots_.count; ++i) {
      const Material* held = slots_[i].material.get();
      if (held == &material) return;
      if (held == nullptr) freeSlot = i;
    }
    if (freeSlot >= 0) {
      // The managers reach every slot there is already.
      material.slotIndex = freeSlot;
      slots_[freeSlot].material = &material;
      slots_[freeSlot].nextInBucket = -1;
      updateManagers = false;
    } else {
      material.slotIndex = slots_.count;
      slots_.add().material = &material;
    }
    slotCount = slots_.count;
  }
  // With updateManagers false on a new slot, managers stay short until updateMaterialManagers
  // runs, and entry() on that slot is a fatal stop until then.
  if (updateManagers) growManagers(slotCount);
}

void MaterialRepository::setPrototypeIndexOn(PrototypedMaterial& material) {
  MutexLock lock(mutex);
  const std::int32_t slot = material.slotIndex;
  // The material must sit in its own slot; a stale slotIndex is a fatal stop.
  if (slot < 0 || slot >= slots_.count || slots_[slot].material.get() != &material) {
    JY_FATAL("prototype asked for a material not registered");
  }
  const std::uint32_t hash = material.prototypeHash();
  std::int32_t* link = &prototypeBuckets_[bucketOf(hash)];
  // On exit link points at the chain's tail link, where a new prototype is appended.
  while (*link >= 0) {
    // Only prototyped materials are ever linked into a chain.
    auto* member = static_cast<PrototypedMaterial*>(slots_[*link].material.get());
    if (member->prototypeHash() == hash && member->prototypeEquals(material)) {
      material.prototypeIndex = member->prototypeIndex;
      return;
    }
    link = &slots_[*link].nextInBucket;
  }
  // Only the first material of each prototype joins the chain; later equal materials take its
  // index without being linked.
  material.prototypeIndex = prototypeCount_++;
  *link = slot;
  slots_[slot].nextInBucket = -1;
}

void MaterialRepository::removeFromAllContexts(Material& material) {
  for (MaterialManager* manager = managersHead_; manager != nullptr; manager = manager->next_) {
    // A manager not grown to this slot has no entry, so nothing was uploaded there.
    if (material.slotIndex >= manager->entries.count) continue;
    MaterialContextEntry& entry = manager->entries[material.slotIndex];
    // Calls removeFrom until the context's count reaches 0, so a material uploaded three times
    // there is removed three times.
    while (entry.uploadCount > 0) {
      const std::int32_t before = entry.uploadCount;
      material.removeFrom(manager->context());
      // A class that does not count down must not hold cleanup for ever,
      // nor leave its data to the slot's next material.
      if (entry.uploadCount >= before) entry = MaterialContextEntry{};
    }
  }
}

void MaterialRepository::cleanup() {
  MutexLock lock(mutex);
  bool destroyed = false;
  for (std::int32_t i = 0; i < slots_.count; ++i) {
    Material* material = slots_[i].material.get();
    // A reference count of 1 means only the slot holds the material; it leaves every context
    // before the slot lets go.
    if (material == nullptr || material->referenceCount != 1) continue;
    removeFromAllContexts(*material);
    slots_[i].material = nullptr;
    destroyed = true;
  }
  if (!destroyed) return;
  // Unlinks emptied slots by rewriting the link that pointed at them; the loop stays on that link
  // to check the member that took their place.
  for (std::int32_t& head : prototypeBuckets_) {
    std::int32_t* link = &head;
    while (*link >= 0) {
      MaterialSlot& slot = slots_[*link];
      if (slot.material) {
        link = &slot.nextInBucket;
      } else {
        *link = slot.nextInBucket;
        slot.nextInBucket = -1;
      }
    }
  }
}

void MaterialRepository::resolveBitmapReferences() {
  MutexLock lock(mutex);
  for (const MaterialSlot& slot : slots_) {
    if (slot.material) slot.material->resolveBitmapReferences();
  }
}

void MaterialRepository::growManagers(std::int32_t n) {
  for (MaterialManager* manager = managersHead_; manager != nullptr; manager = manager->next_) {
    manager->setNMaterials(n);
  }
}

// Brings every manager up to the slot count, for adds made with updateManagers false.
void MaterialRepository::updateMaterialManagers() { growManagers(count()); }

void MaterialRepository::registerMaterialManager(MaterialManager& manager) {
  // Appends at the tail, so growth walks managers in registration order.
  manager.previous_ = managersTail_;
  manager.next_ = nullptr;
  if (managersTail_ != nullptr) {
    managersTail_->next_ = &manager;
  } else {
    managersHead_ = &manager;
  }
  managersTail_ = &manager;
  manager.setNMaterials(count());
}

void MaterialRepository::unregisterMaterialManager(MaterialManager& manager) {
  (manager.previous_ != nullptr ? manager.previous_->next_ : managersHead_) = manager.next_;
  (manager.next_ != nullptr ? manager.next_->previous_ : managersTail_) = manager.previous_;
  manager.previous_ = manager.next_ = nullptr;
}

void MaterialRepository::shutdown() {
  MutexLock lock(mutex);
  // A second call, or one with nothing stored, returns here.
  if (slots_.items == nullptr) return;
  // Releases each slot's reference without removing the materials from any context.
  for (MaterialSlot& slot : slots_) slot.material = nullptr;
  slots_.destroy();
  // The chains named slots that are gone.
  for (std::int32_t& head : prototypeBuckets_) head = -1;
}

std::int32_t MaterialRepository::count() const {
  MutexLock lock(mutex);
  return slots_.count;
}

Material* MaterialRepository::material(std::int32_t slotIndex) const {
  MutexLock lock(mutex);
  if (slotIndex < 0 || slotIndex >= slots_.count) JY_FATAL("material slot out of range");
  return slots_[slotIndex].material.get();
}

std::int32_t MaterialRepository::nextInBucket(std::int32_t slotIndex) const {
  MutexLock lock(mutex);
  // An out-of-range slot reads as the end of a chain rather than a fatal stop.
  if (slotIndex < 0 || slotIndex >= slots_.count) return -1;
  return slots_[slotIndex].nextInBucket;
}

// The first slot of the chain a hash falls in, -1 when empty; nextInBucket gives the rest.
std::int32_t MaterialRepository::bucketHead(std::uint32_t prototypeHash) const {
  return prototypeBuckets_[bucketOf(prototypeHash)];
}

}  // namespace Jy
