#pragma once

// The table's shared model and animation files: each is loaded once, and
// models that are needed several times (a ball model for several balls) are
// handed out as copies of the loaded master. A second table on screen uses
// its master table's repository.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/PageArray.h"
#include "jy/core/String.h"
#include "jy/load/Loadable.h"
#include "jy/scene/Animation.h"
#include "jy/scene/LoadableAnimation.h"
#include "jy/scene/Model.h"

namespace Jy {
class LoadRepository;
}

// A model of a repository and whether someone holds it.
class RModel : public Jy::Fp::Model {
 public:
  bool inUse = false;
};

// The master model of one file and its copies; owns them all.
class ModelRepository {
 public:
  ModelRepository() = default;
  ~ModelRepository();
  ModelRepository(const ModelRepository&) = delete;
  ModelRepository& operator=(const ModelRepository&) = delete;

  // Creates the master (not in use) and queues it under the file name.
  // Once, on a new repository.
  void addTo(Jy::LoadRepository& repository, const Jy::PureString& file);
  // The first model not in use, master included, now marked in use; when
  // every one is taken, a new copy of the master.
  RModel* getAnUnused();

  const Jy::IString& name() const { return models[0]->name(); }

  Jy::DynamicArray<RModel*> models;
};

class DataRepository {
 public:
  DataRepository() = default;
  DataRepository(const DataRepository&) = delete;
  DataRepository& operator=(const DataRepository&) = delete;

  // The repository of that file, or a new one whose master is queued.
  ModelRepository* addModelRepository(Jy::LoadRepository& repository, const Jy::PureString& file);
  // The repository of that file; null (find) or a fatal stop (get) when it
  // was never added.
  ModelRepository* findModelRepository(const Jy::PureString& file);
  ModelRepository* getModelRepository(const Jy::PureString& file);
  // The animation of that file, or a new one, named and queued.
  Jy::Fp::Animation* addAnimation(Jy::LoadRepository& repository, const Jy::PureString& file);

  std::int32_t modelRepositoryCount() const { return modelRepositories_.count; }
  std::int32_t animationCount() const { return animations_.count; }

 private:
  // Pages never move, so handed-out pointers stay valid.
  Jy::PageArray<Jy::Fp::LoadableAnimation, 6> animations_;
  Jy::PageArray<ModelRepository, 6> modelRepositories_;
};
