/*
 * Keeps the engine's objects in creation order and indexes each one by short ID, by its type and
 * every base type, and by interface name. Runs the life-cycle passes and the processing queues. A
 * processable joins its queue through EnableProcessInternal and is dropped by
 * ProcessableQueue::Process once a pass finds it inactive. After a state load,
 * RebuildProcessQueues empties the queues and replays SpecPostLoad in registration order.
 * PostInitialize builds the reset list that Reset walks.
 */
#include "vornix/VXEngine.h"

#include <algorithm>

#include "jy/base/Fatal.h"

// --- indices ---------------------------------------------------------------

void VXTypeManager::Register(VXTarget* object) {
  const VXTargetDesc* desc = object->GetDesc();
  if (desc->unlisted != 0) return;
  // Each descriptor in ownAndBase gets its own entry, so iterating a base type's index also yields
  // this object.
  for (const VXTargetDesc* own : desc->ownAndBase) Add(own->typeIndex, object);
}

VXTypeManager::VXMultiMapIterator VXTypeManager::GetIterator(const VXStr& typeName) {
  return GetIterator(VXTarget::FindTypeIndex(typeName));
}

VXTarget* VXTypeManager::GetSingleton(const VXStr& typeName, bool) {
  VXMultiMapIterator it = GetIterator(typeName);
  VXTarget* object = nullptr;
  // The sorted entries put equal keys in order of adding, so this is the earliest object entered
  // under the type.
  return it.GetNext(object) ? object : nullptr;
}

VXStr VXTypeManager::KeyToString(std::int32_t typeIndex) {
  const VXMap<VXStr, VXTargetDesc*>& map = VXTarget::GetRegistry().map;
  if (typeIndex < 0 || typeIndex >= map.Count()) return VXStr::Ref("<Unknown type>");
  return map.At(typeIndex).value->typeName;
}

VXStr VXTypeManager::ValueToString(VXTarget* object) {
  return object != nullptr ? object->GetName() : VXStr();
}

// --- processables ----------------------------------------------------------

VXProcessableBase::~VXProcessableBase() = default;

void VXProcessableBase::RegisterProcessable() {
  // This recorded state is what ResetProcess later restores.
  GetOriginalProcessEnabledRef() = GetProcessEnabledRef();
  GetProcessEngine()->AddPostLoadCall(
      VXEngine::PostLoadCall::create<VXProcessableBase, &VXProcessableBase::SpecPostLoad>(*this));
}

void VXProcessableBase::SpecPostLoad() {
  const bool enabled = GetProcessEnabledRef();
  // Both flags are set to the opposite of the loaded state, so the enable or disable that follows
  // is a real change. For a loaded true, mActive becomes false, which lets ProcessableQueue::Add
  // accept the object.
  mActive = !enabled;
  GetProcessEnabledRef() = !enabled;
  if (enabled) {
    EnableProcess();
  } else {
    DisableProcess();
  }
}

void VXProcessableBase::EnableProcessInternal() {
  GetProcessEnabledRef() = true;
  // The object is queued before mActive turns true, because Add refuses an object that is already
  // active.
  GetProcessEngine()->EnableProcessable(this);
  mActive = true;
}

void VXProcessableBase::DisableProcessInternal() {
  GetProcessEnabledRef() = false;
  // The object stays in its queue; the next pass finds it inactive and drops it.
  mActive = false;
}

void VXProcessableBase::ResetProcess() {
  if (mResetGuard) return;
  mResetGuard = true;
  GetProcessEnabledRef() = false;
  mActive = false;
  // If the object is still queued, Add skips it and its old place is kept.
  if (GetOriginalProcessEnabledRef()) EnableProcess();
  mResetGuard = false;
}

void ProcessableQueue::Add(VXProcessableBase* object) {
  // An object disabled and enabled again before its queue's next pass keeps its existing place.
  if (object->mActive || object->mQueuePosition >= 0) return;
  object->mQueuePosition = mActive.count;
  mActive.add(object);
}

void ProcessableQueue::Process(float dt) {
  mDrop.removeAll();
  // The count is read on each step, so objects appended by a Process call run in this same pass.
  for (std::int32_t i = 0; i < mActive.count; ++i) {
    VXProcessableBase* object = mActive[i];
    if (object->mActive) {
      object->Process(dt);
    } else {
      mDrop.add(object);
    }
  }
  if (mDrop.count == 0) return;
  // Marked first, then one compaction keeps everything else in order.
  for (VXProcessableBase* object : mDrop) {
    // An object enabled again later in the pass is active again here, so it stays.
    if (!object->mActive) object->mQueuePosition = -1;
  }
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < mActive.count; ++i) {
    VXProcessableBase* object = mActive[i];
    // For entries A, B, C with B dropped, A stays at 0 and C moves to 1.
    if (object->mQueuePosition < 0) continue;
    object->mQueuePosition = kept;
    mActive[kept++] = object;
  }
  mActive.count = kept;
  mDrop.removeAll();
}

void ProcessableQueue::Clear() {
  for (VXProcessableBase* object : mActive) {
    object->mQueuePosition = -1;
    object->mActive = false;
  }
  mActive.removeAll();
  mDrop.removeAll();
}

// --- VXEngine --------------------------------------------------------------

VXEngine::VXEngine(std::int32_t capacity, std::int32_t engineVersion, std::int32_t debugVersion,
                   const Jy::PureString&)
    : VXBlockAllocator(kBlockSize, true), mEngineVersion(engineVersion), mDebugVersion(debugVersion) {
  if (capacity < 0) capacity = 0;
  mObjects.reserve(capacity);
  mNames.Init(static_cast<std::uint32_t>(capacity));
  mConnectors.reserve(capacity);
  mPostLoadCalls.reserve(capacity / 10);
  mRandom.randomize();
  VXTypeInitializer::Get().InitializeTypes();
}

VXEngine::~VXEngine() {
  // Every object's geometry is destroyed before any destructor runs. Destructors are called
  // directly because the objects live in this engine's blocks, which the base destructor frees
  // afterwards.
  for (VXTarget* object : mObjects) object->CheckGeometryDestroyed();
  for (VXTarget* object : mObjects) object->~VXTarget();
  mObjects.removeAll();
}

bool VXEngine::AddObject(VXTarget* object, const VXStr& shortID) {
  // Stopping at 0xFFFF keeps every index within 16 bits and below the value meaning none, so the
  // cast below is exact.
  if (object == nullptr || mObjects.count >= kMaxObjects) return false;
  object->SetObjectIndex(static_cast<std::uint16_t>(mObjects.count));
  mObjects.add(object);
  if (shortID.kind != VXStr::kEmpty) {
    // The key is copied into engine memory so the map's view outlives the caller's text; a
    // repeated ID overwrites the earlier object.
    const VXStr key = Allocate(shortID.data, static_cast<std::uint32_t>(shortID.length));
    mNames[key.view()] = object;
  }
  mTypeManager.Register(object);
  for (const VXStr& name : object->GetDesc()->interfaceNames) mInterfaces.Add(name, object);
  return true;
}

VXTarget* VXEngine::AddObject(const Jy::PureString& typeName, const VXStr& shortID, const VXStr& fullName,
                              bool run) {
  if (mObjects.count >= kMaxObjects) return nullptr;
  VXTarget* object = VXTarget::Create(this, typeName, fullName, run);
  if (object != nullptr) AddObject(object, shortID);
  return object;
}

VXTarget* VXEngine::FindObjectByShortID(const VXStr& shortID) {
  if (shortID.kind == VXStr::kEmpty) return nullptr;
  VXTarget* object = nullptr;
  return mNames.Find(shortID.view(), object) ? object : nullptr;
}

VXTarget* VXEngine::FindObjectByID(const VXStr& fullName) {
  for (VXTarget* object : mObjects) {
    if (VXCompareStr(object->GetName(), fullName) == 0) return object;
  }
  return nullptr;
}

VXTarget* VXEngine::GetObject(std::uint32_t index) {
  return index < static_cast<std::uint32_t>(mObjects.count) ? mObjects[static_cast<std::int32_t>(index)]
                                                            : nullptr;
}

void VXEngine::SetRandomSeed(std::int32_t seed) {
  mRandomSeed = seed;
  // A negative seed wraps, so -1 seeds the generator with 0xFFFFFFFF.
  mRandom.setSeed(static_cast<std::uint32_t>(seed));
}

ProcessableQueue& VXEngine::GetProcessableQueue(VXProcessableType type) {
  const auto index = static_cast<std::int32_t>(type);
  if (index < 0 || index >= kProcessableTypeCount) JY_FATAL("VXEngine: no processing queue of that type");
  while (mQueueCount <= index) mQueues[mQueueCount++].Reserve(mObjects.count / 100);
  return mQueues[index];
}

void VXEngine::EnableProcessable(VXProcessableBase* object) {
  GetProcessableQueue(object->GetProcessableType()).Add(object);
}

void VXEngine::ProcessQueue(VXProcessableType type, float dt) { GetProcessableQueue(type).Process(dt); }

void VXEngine::RebuildProcessQueues() {
  // Only queues already set up are cleared; mQueueCount marks how many exist.
  for (std::int32_t i = 0; i < mQueueCount; ++i) mQueues[i].Clear();
  for (const PostLoadCall& call : mPostLoadCalls) call();
}

void VXEngine::Reset() {
  mGameClock = 0.0f;
  for (const std::uint16_t index : mResetList) {
    // Only objects present when PostInitialize built the list are reset.
    if (index < mObjects.count) mObjects[index]->Reset();
  }
}

void VXEngine::AddToLoadRepository(const Jy::PureString&, const Jy::PureString&) {
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->AddToLoadRepository();
}

// The passes walk by index: an object made during a pass joins it.
void VXEngine::PreInitialize() {
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->CheckPreInitialized();
}

void VXEngine::InitializeGeometry() {
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->CheckGeometryInitialized();
}

void VXEngine::DestroyGeometry() {
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->CheckGeometryDestroyed();
}

void VXEngine::Initialize() {
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->CheckInitialized();
}

void VXEngine::PostInitialize() {
  for (std::int32_t i = 0; i < mObjects.count; ++i) mObjects[i]->CheckPostInitialized();
  CreateResetList();
}

void VXEngine::CreateResetList() {
  // A counting sort over the 256 orders: stable, so ties keep object order.
  std::int32_t starts[257] = {};
  // Reset orders 2, 0, 2, 1 give counts 1, 1, 2 at starts[1..3], prefix sums 0, 1, 2, 4, and the
  // list 1, 3, 0, 2.
  for (const VXTarget* object : mObjects) ++starts[object->GetResetOrder() + 1];
  for (std::int32_t order = 0; order < 256; ++order) starts[order + 1] += starts[order];
  mResetList.resize(mObjects.count);
  for (std::int32_t i = 0; i < mObjects.count; ++i) {
    mResetList[starts[mObjects[i]->GetResetOrder()]++] = static_cast<std::uint16_t>(i);
  }
}

void VXEngine::DumpState() {
  Jy::DynamicArray<VXTarget*> order;
  order.reserve(mObjects.count);
  for (VXTarget* object : mObjects) order.add(object);
  // The sort is stable, so objects with the same dump order and type keep their creation order.
  std::stable_sort(order.begin(), order.end(), [](const VXTarget* a, const VXTarget* b) {
    const VXTargetDesc* x = a->GetDesc();
    const VXTargetDesc* y = b->GetDesc();
    if (x->dumpOrder != y->dumpOrder) return x->dumpOrder < y->dumpOrder;
    return x->typeIndex < y->typeIndex;
  });
  for (VXTarget* object : order) object->AutoDump();
  Dump();
}
