#include "menu/GUISkinHandler.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "gui/ConfigSerializer.h"
#include "jy/base/Fatal.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/LoadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "menu/layers/TabletKZSkinLayer.h"
#include "menu/skin/GUISkinChangers.h"
#include "platformlib/process/JobManager.h"
#include "shell/Applet.h"

cGUISkinHandler gGUISkinHandler;

RTI_DEFINE_ABSTRACT_CLASS(cGUISkinChangerInterface)
void cGUISkinChangerInterface::InitClass(cClassRTIBase*, cGUISkinChangerInterface*) {}

// ---------------------------------------------------------------- job

cLoadSkinJob::cLoadSkinJob(std::int32_t skin, Jy::FileSystem* files, const GUISkinChangerList& changers)
    : Job("cLoadSkinJob", kQueueName, CompletionDelegate()),
      mSkin(skin),
      mFiles(files),
      mChangers(changers),
      mRepository(std::make_unique<Jy::LoadRepository>()) {
  SetRunInline(false);
}

cLoadSkinJob::~cLoadSkinJob() = default;

void cLoadSkinJob::OnStart() {
  for (const auto& changer : mChangers) changer->OnStartLoad(mSkin, *mRepository, mFiles);
}

void cLoadSkinJob::OnRun() {
  for (const auto& changer : mChangers) changer->OnLoad(*mRepository, mFiles);
  // Skin data comes from downloaded tables: a file that cannot be used
  // leaves its look out instead of stopping the program.
  mRepository->load_(nullptr, true);
  Jy::bitmapRepository.loadTextures_(nullptr, true);
}

void cLoadSkinJob::OnFinished() {
  for (const auto& changer : mChangers) changer->OnLoadFinished(mSkin);
  Jy::bitmapRepository.updateBitmapManagers();
  Jy::materialRepository.updateMaterialManagers();
}

// ---------------------------------------------------------------- service

cGUISkinHandler::cGUISkinHandler() = default;

cGUISkinHandler::~cGUISkinHandler() { ReleaseJob(); }

void cGUISkinHandler::ReleaseJob() {
  if (mJob.Get() == nullptr) return;
  // A job still queued must not call into changers that are going away.
  if (!mJob->IsFinished()) {
    mJob->Cancel();
    WaitForJob();
  }
  mJob = nullptr;
}

void cGUISkinHandler::Initialize(const Jy::PureString& path) {
  EnsureGUISkinChangersLinked();
  EnsureTabletKZSkinLinked();
  ReleaseJob();
  mLoadedSkin = 0;
  mRequestedSkin = 0;
  mLoadingSkin = 0;
  mTableStateKey = 0;
  mState = StateIdle;
  mChangers.clear();
  mConfigPath = Jy::String(path);
  mHasConfig = Jy::fileSystem != nullptr && Jy::fileSystem->exists(path);
  if (!mHasConfig) return;
  cConfigSerializer serializer;
  serializer.Create(path);
  const Jy::DynamicArray<cObjectPtr>& roots = serializer.GetRootObjects();
  for (std::int32_t i = 0; i < roots.count; ++i) {
    const cObjectPtr changer = roots[i].GetInterface(&cGUISkinChangerInterface::s_ClassRTI);
    if (changer.mObject == nullptr) {
      // The file is the program's own data: a stray object is a build fault.
      // The reason outlives the call: a handler that throws (tests) reads it.
      thread_local char reason[512];
      const Jy::PureString cls =
          roots[i].mClass != nullptr ? roots[i].mClass->GetName() : Jy::PureString("?");
      std::snprintf(reason, sizeof(reason), "%.*s: object %d (%.*s) is not a skin changer",
                    static_cast<int>(std::min<std::int32_t>(path.length, 256)), path.data,
                    static_cast<int>(i), static_cast<int>(std::min<std::int32_t>(cls.length, 128)), cls.data);
      // The objects not yet taken go with the stop, so a handler that
      // returns (tests) leaves nothing behind.
      for (std::int32_t k = i; k < roots.count; ++k) {
        cObjectPtr rest = roots[k];
        rest.Delete();
      }
      JY_FATAL(reason);
    }
    AddChanger(
        std::shared_ptr<cGUISkinChangerInterface>(static_cast<cGUISkinChangerInterface*>(changer.mObject)));
  }
}

void cGUISkinHandler::AddChanger(std::shared_ptr<cGUISkinChangerInterface> changer) {
  if (changer == nullptr) return;
  changer->SetOwner(this);
  mChangers.push_back(changer);
  changer->Initialize();
}

std::shared_ptr<cGUISkinChangerInterface> cGUISkinHandler::GetHandler(const cClassRTIBase* cls) const {
  if (cls == nullptr) return nullptr;
  for (const auto& changer : mChangers) {
    if (changer->GetClass()->IsInstanceOf(cls)) return changer;
  }
  return nullptr;
}

void cGUISkinHandler::StartLoad() {
  mLoadingSkin = mRequestedSkin;
  if (mChangers.empty()) {
    FinishLoad();
    return;
  }
  mJob = new cLoadSkinJob(mLoadingSkin, Jy::fileSystem, mChangers);
  mState = StateLoading;
  mJob->Start(cLoadSkinJob::kQueueName);
}

void cGUISkinHandler::FinishLoad() {
  mJob = nullptr;
  mLoadedSkin = mLoadingSkin;
  mState = StateIdle;
  mSkinLoaded.Trigger(mLoadedSkin);
}

void cGUISkinHandler::WaitForJob() {
  while (mJob.Get() != nullptr && !mJob->IsFinished()) {
    PlatformLib::JobQueue* queue = PlatformLib::JobManager::Get()->FindQueue(cLoadSkinJob::kQueueName);
    if (queue == nullptr) break;
    queue->ProcessFinishedJobs();
    if (!mJob->IsFinished()) std::this_thread::yield();
  }
}

void cGUISkinHandler::StepLoad() {
  // A request that came while loading is taken up once that load is done.
  for (;;) {
    if (mState == StateLoading) {
      if (mJob.Get() != nullptr && !mJob->IsFinished()) return;
      FinishLoad();
      // A loaded skin is seen for one step before the next load starts.
      return;
    }
    if (mState != StateIdle) JY_FATAL("GUI skin service in an unknown state");
    if (mLoadedSkin == mRequestedSkin) return;
    if (mStateSwitchQuery != nullptr && mStateSwitchQuery()) return;
    StartLoad();
    if (mState != StateLoading) continue;
    if (!mCompleteLoadsAtOnce) return;
    // The whole load within this step, as a load without changers is: the
    // frame a skin is ready on does not depend on the worker's speed.
    WaitForJob();
    // Without its queue the job is polled like any other.
    if (mJob.Get() != nullptr && !mJob->IsFinished()) return;
    FinishLoad();
  }
}

void cGUISkinHandler::Process(float dt) {
  StepLoad();
  for (const auto& changer : mChangers) changer->Process(dt);
}

void cGUISkinHandler::UpdateMaterials(Jy::Fp::Model* model, bool resetAll) {
  for (const auto& changer : mChangers) changer->UpdateMaterials(model, resetAll);
}

void cGUISkinHandler::SetGuiSkin(std::int32_t skin) {
  if (gApplet.IsLimitedDevice()) return;
  mRequestedSkin = skin;
}

void cGUISkinHandler::RefreshGUISkin(std::int32_t skin, bool force) {
  if (gApplet.IsLimitedDevice()) return;
  bool startable = false;
  const bool hasRecord = mTableQuery != nullptr && mTableQuery(skin, startable);
  const std::int32_t flag = startable ? 1 : 0;
  bool changed = false;
  if (hasRecord && (skin != (mTableStateKey >> 16) || flag != (mTableStateKey & 0xFFFF))) {
    changed = true;
  } else if (skin != mLoadedSkin || force) {
    changed = true;
  }
  if (!changed) return;
  for (const auto& changer : mChangers) changer->OnRefreshSkin(skin);
  mLoadedSkin = -1;
  mRequestedSkin = skin;
  if (hasRecord) {
    mTableStateKey = static_cast<std::int32_t>((static_cast<std::uint32_t>(skin) << 16) |
                                               static_cast<std::uint32_t>(flag));
  }
  StepLoad();
}

bool cGUISkinHandler::IsGuiSkinChangePrepared() const {
  return mState == StateIdle && mLoadedSkin == mRequestedSkin;
}
