#include "jy/scene/Model.h"
#include "jy/scene/Processable.h"
#include "jy/scene/Space.h"
#include "sound/SfxManager.h"
#include "table/Table.h"

namespace {

void resetProcessables(Jy::Fp::Model& model) {
  for (Jy::Fp::Processable* processable : model.processables) processable->reset();
}

}  // namespace

void Table::preReset(bool resetPlayers) {
  if (resetPlayers) {
    for (std::int32_t i = 0; i < animationPlayers.count; ++i) animationPlayers[i].player.reset();
  }
  animationTimeStamps = 0;
  resetProcessables(tableModel);
  for (Jy::Fp::Model* model : ballModels) resetProcessables(*model);
  const Jy::Vector3_float zero(0.0f, 0.0f, 0.0f);
  physicsScene.setAdditionalVelocity(zero);
  physicsScene.setAdditionalPosition(zero);
  Jy::Fp::Space* top = tableModel.root;
  if (top != nullptr && top->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) {
    auto* root = static_cast<Jy::Fp::Transformable*>(top);
    root->localMatrix = Jy::Matrix_float::identity;
    root->setDirty(Jy::Fp::Space::dirtyTransform);
  }
  physicsScene.reset(true);
  physicsScene.updateRigidBodiesAccordingToTransformables();
  physicsScene.actualize();
  scores.resize(0);
}

void Table::reset(bool full) {
  notePictureChange();
  // A table that never chose a camera mode has nothing to place.
  if (cameraMode != cameraNone) placeCamera(true);
  nudgeShakePhase = -1.0f;
  preReset(full);
  // Only paused voices can be killed: effects are paused first. The music
  // is a type of its own and plays on.
  for (const std::int32_t type : {SfxManager::typeEffects, SfxManager::typePhysicalEffects}) {
    sfxManager.pauseAllByType(type);
    sfxManager.killAllByType(type);
  }
}
