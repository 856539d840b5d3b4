#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/ClassRTI.h"
#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Job.h"

namespace Jy {
class FileSystem;
class LoadRepository;
namespace Fp {
class Model;
}  // namespace Fp
}  // namespace Jy

class cGUISkinHandler;

// One part of the menus' look that follows the chosen table (colours,
// textures, models). The handler calls these in order; the defaults do
// nothing. Everything runs on the main thread except OnLoad, which runs on
// the skin job's worker and may touch only the changer's own loading state.
class cGUISkinChangerInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUISkinChangerInterface)

 public:
  cGUISkinChangerInterface() = default;
  virtual ~cGUISkinChangerInterface() = default;
  cGUISkinChangerInterface(const cGUISkinChangerInterface&) = delete;
  cGUISkinChangerInterface& operator=(const cGUISkinChangerInterface&) = delete;

  virtual void Initialize() {}
  // With no model: every material of the global material registry.
  virtual void UpdateMaterials(Jy::Fp::Model* model, bool resetAll) {
    (void)model;
    (void)resetAll;
  }
  virtual void Process(float dt) { (void)dt; }
  virtual void OnStartLoad(std::int32_t skin, Jy::LoadRepository& repository, Jy::FileSystem* files) {
    (void)skin;
    (void)repository;
    (void)files;
  }
  virtual void OnLoad(Jy::LoadRepository& repository, Jy::FileSystem* files) {
    (void)repository;
    (void)files;
  }
  virtual void OnLoadFinished(std::int32_t skin) { (void)skin; }
  virtual void OnRefreshSkin(std::int32_t skin) { (void)skin; }

  // The service the changer belongs to (set when it is added).
  cGUISkinHandler* GetOwner() const { return mOwner; }
  void SetOwner(cGUISkinHandler* owner) { mOwner = owner; }

 private:
  cGUISkinHandler* mOwner = nullptr;
};

using GUISkinChangerList = std::vector<std::shared_ptr<cGUISkinChangerInterface>>;

// Brings one skin in: the changers' OnStartLoad when started (main thread),
// their OnLoad and the pending engine loads on the "FileIO" worker, their
// OnLoadFinished when handed back (main thread).
class cLoadSkinJob : public PlatformLib::Job {
 public:
  static constexpr const char* kQueueName = "FileIO";

  cLoadSkinJob(std::int32_t skin, Jy::FileSystem* files, const GUISkinChangerList& changers);

  std::int32_t GetSkin() const { return mSkin; }

 protected:
  ~cLoadSkinJob() override;
  void OnStart() override;
  void OnRun() override;
  void OnFinished() override;

 private:
  std::int32_t mSkin;
  Jy::FileSystem* mFiles;
  GUISkinChangerList mChangers;
  std::unique_ptr<Jy::LoadRepository> mRepository;
};

// The GUI skin service (`gGUISkinHandler`): which table skin the menus show
// (a table context id; -1 is the default look), a load state machine that
// brings a requested skin in on a "FileIO" job, and the changers read from
// "skin_handlers.cfg" that apply it.
//
//     gGUISkinHandler.SetGuiSkin(contextId);
//     ... every frame: gGUISkinHandler.Process(dt);
//     if (gGUISkinHandler.IsGuiSkinChangePrepared()) show();
//
// A load starts on the step after a request and finishes on the first step
// after its job was handed back (or within its first step, when loads
// complete at once). Main thread only.
class cGUISkinHandler {
 public:
  enum eState : std::int32_t { StateIdle = 0, StateLoading = 1 };

  // Whether the game-state switch is changing state (no load starts then).
  using StateSwitchQuery = bool (*)();
  // Whether a table record of the context id exists, and whether it is
  // installed and startable.
  using TableQuery = bool (*)(std::int32_t contextId, bool& startable);

  cGUISkinHandler();
  ~cGUISkinHandler();
  cGUISkinHandler(const cGUISkinHandler&) = delete;
  cGUISkinHandler& operator=(const cGUISkinHandler&) = delete;

  // Clears ids and state, forgets the changers, and builds the changers of
  // the configuration file when it exists (each top-level object must be a
  // changer: anything else stops the program, naming the file and object).
  void Initialize(const Jy::PureString& path);
  // Appends a changer and initialises it.
  void AddChanger(std::shared_ptr<cGUISkinChangerInterface> changer);

  // Steps the load state machine, then every changer.
  void Process(float dt);
  void UpdateMaterials(Jy::Fp::Model* model, bool resetAll);
  // The requested skin; ignored on limited devices.
  void SetGuiSkin(std::int32_t skin);
  // Applies a skin again when its table changed, when it is not the loaded
  // one, or when forced; ignored on limited devices.
  void RefreshGUISkin(std::int32_t skin, bool force);
  // Idle, and the loaded skin is the requested one.
  bool IsGuiSkinChangePrepared() const;
  // The first changer that is an instance of the class; null when none.
  std::shared_ptr<cGUISkinChangerInterface> GetHandler(const cClassRTIBase* cls) const;
  template <class T>
  std::shared_ptr<T> GetHandler() const {
    return std::static_pointer_cast<T>(GetHandler(&T::s_ClassRTI));
  }

  // Fired on the main thread with the loaded skin when a load finishes.
  PlatformLib::Event<void(std::int32_t)>& GetSkinLoadedEvent() { return mSkinLoaded; }

  void SetStateSwitchQuery(StateSwitchQuery query) { mStateSwitchQuery = query; }
  void SetTableQuery(TableQuery query) { mTableQuery = query; }
  // With true a load waits for its job's worker and finishes in the step
  // that starts it: runs on a virtual clock then see every skin ready on the
  // same frame whatever the machine's speed.
  void SetCompleteLoadsAtOnce(bool atOnce) { mCompleteLoadsAtOnce = atOnce; }

  std::int32_t GetLoadedSkin() const { return mLoadedSkin; }
  std::int32_t GetRequestedSkin() const { return mRequestedSkin; }
  std::int32_t GetLoadingSkin() const { return mLoadingSkin; }
  std::int32_t GetTableStateKey() const { return mTableStateKey; }
  eState GetState() const { return mState; }
  const Jy::String& GetConfigPath() const { return mConfigPath; }
  bool HasConfig() const { return mHasConfig; }
  std::int32_t GetChangerCount() const { return static_cast<std::int32_t>(mChangers.size()); }
  const GUISkinChangerList& GetChangers() const { return mChangers; }
  // The running job, or null.
  cLoadSkinJob* GetJob() const { return mJob.Get(); }

 private:
  void StepLoad();
  void StartLoad();
  void FinishLoad();
  // Hands the running job back as soon as its worker is done.
  void WaitForJob();
  void ReleaseJob();

  std::int32_t mLoadedSkin = 0;
  std::int32_t mRequestedSkin = 0;
  std::int32_t mLoadingSkin = 0;
  std::int32_t mTableStateKey = 0;
  eState mState = StateIdle;
  PlatformLib::PPtr<cLoadSkinJob> mJob;
  GUISkinChangerList mChangers;
  PlatformLib::Event<void(std::int32_t)> mSkinLoaded;
  Jy::String mConfigPath;
  bool mHasConfig = false;
  bool mCompleteLoadsAtOnce = false;
  StateSwitchQuery mStateSwitchQuery = nullptr;
  TableQuery mTableQuery = nullptr;
};

extern cGUISkinHandler gGUISkinHandler;
