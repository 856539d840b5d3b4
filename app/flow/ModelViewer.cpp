/*
 * Shows one model file on its own. addTo queues the file for loading, upload puts it on the
 * graphics context, postInitialize adds it to the scene and fits the first camera, and render
 * draws that scene each frame. Steps that need a graphics context or graphics do nothing when the
 * display manager has none.
 */
#include "app/flow/ModelViewer.h"

#include "jy/load/LoadRepository.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/scene/Camera.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"

std::int32_t ModelViewerObject::addTo(Jy::LoadRepository& repository) {
  repository.add(Jy::PureString(mPath.c_str()), mModel);
  return 0;
}

void ModelViewerObject::upload() {
  if (Jy::GraphicsContext* context = displayManager.mGraphicsContext.get()) mModel.upload(*context, false);
}

void ModelViewerObject::postInitialize() {
  mScene.add(mModel);
  // The scene's cameras are checked only after the model is added; fitCamera returns early when no
  // current camera is found.
  if (mScene.cameras.count > 0) mScene.cameraIndex = 0;
  fitCamera();
}

void ModelViewerObject::removeFrom() {
  mScene.remove(mModel);
  if (Jy::GraphicsContext* context = displayManager.mGraphicsContext.get()) mModel.removeFrom(*context);
}

void ModelViewerObject::fitCamera() {
  Jy::Fp::Camera* camera = mScene.currentCamera();
  if (camera == nullptr || displayManager.mWidth <= 0 || displayManager.mHeight <= 0) return;
  // The horizontal view stays fixed while the aspect follows the display: 1920×1080 gives 1.777…;
  // a zero size returns above, before dividing.
  camera->setAspectRatio_keepHorizontal(static_cast<float>(displayManager.mWidth) /
                                        static_cast<float>(displayManager.mHeight));
}

void ModelViewerObject::render() {
  clearMainFrameBuffer(kClearColour);
  Jy::Graphics* graphics = displayManager.mGraphics.get();
  if (graphics == nullptr) return;
  mScene.updateOn(graphics->context());
  mScene.render(*graphics, Jy::RenderFlags{});
  displayManager.calculatePostEffect();
}
