/*
 * Keeps one ModelRepository per model file and one animation per animation file, each found by a
 * linear name search. Adding a file a second time returns the existing entry, while a new entry is
 * queued on the LoadRepository. getAnUnused hands out models and clones the master when all of
 * them are taken.
 */
#include "table/ModelRepository.h"

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/load/LoadRepository.h"

namespace {

bool sameName(const Jy::IString& name, const Jy::PureString& file) { return name.view() == file; }

}  // namespace

// Deletes the master and every copy, including ones still marked in use.
ModelRepository::~ModelRepository() { models.deleteAll(); }

void ModelRepository::addTo(Jy::LoadRepository& repository, const Jy::PureString& file) {
  RModel* master = new RModel;
  // The master goes in first, so models[0] is the one getAnUnused copies from.
  models.add(master);
  repository.add(file, *master);
}

RModel* ModelRepository::getAnUnused() {
  for (RModel* model : models) {
    if (!model->inUse) {
      model->inUse = true;
      return model;
    }
  }
  // Every model is taken, so a copy of the master is made and kept; later calls can hand it out
  // again once its inUse flag is cleared.
  RModel* copy = new RModel;
  models[0]->copyTo(*copy, 7, true);
  copy->inUse = true;
  models.add(copy);
  return copy;
}

ModelRepository* DataRepository::findModelRepository(const Jy::PureString& file) {
  for (std::int32_t i = 0; i < modelRepositories_.count; ++i) {
    if (sameName(modelRepositories_[i].name(), file)) return &modelRepositories_[i];
  }
  return nullptr;
}

ModelRepository* DataRepository::getModelRepository(const Jy::PureString& file) {
  ModelRepository* found = findModelRepository(file);
  if (found == nullptr) JY_FATAL("no model repository of that name");
  return found;
}

ModelRepository* DataRepository::addModelRepository(Jy::LoadRepository& repository,
                                                    const Jy::PureString& file) {
  // A file already added returns its repository without queueing it again.
  if (ModelRepository* found = findModelRepository(file)) return found;
  ModelRepository* added = modelRepositories_.add();
  added->addTo(repository, file);
  return added;
}

Jy::Fp::Animation* DataRepository::addAnimation(Jy::LoadRepository& repository, const Jy::PureString& file) {
  for (std::int32_t i = 0; i < animations_.count; ++i) {
    if (sameName(animations_[i].name(), file)) return &animations_[i].animation;
  }
  Jy::Fp::LoadableAnimation* added = animations_.add();
  added->animation.loadableName = file;
  repository.add(file, *added);
  return &added->animation;
}
