/*
 * Keeps GUI GPU resources in step with a graphics context. Upload and RemoveFrom call the subclass
 * hook only when the uploaded flag changes, so calling either one again does nothing. The handler
 * walks its non-owning list from front to back and calls those same methods on each resource. A
 * model resource uploads its model and textures, remembers the context, and on Destroy removes
 * itself from that context, leaves the list and deletes the model.
 */
#include "gui/graphics/GUIManagedGraphicsResource.h"

#include "gui/graphics/GraphicsLib.h"
#include "jy/base/Fatal.h"
#include "jy/scene/Model.h"
#include "jy/scene/Scene.h"

void cGUIManagedGraphicsResource::Upload(Jy::GraphicsContext& context) {
  if (mUploaded) return;
  OnUpload(context);
  mUploaded = true;
}

void cGUIManagedGraphicsResource::RemoveFrom(Jy::GraphicsContext& context) {
  if (!mUploaded) return;
  OnRemoveFrom(context);
  mUploaded = false;
}

void cGUIManagedGraphicsResourceHandler::Upload(Jy::GraphicsContext& context) {
  // The next node is read before the call, so the walk can go on even if the current resource
  // leaves the list during the call.
  for (Jy::PublicListNode* node = mResources.first(); node != nullptr;) {
    Jy::PublicListNode* next = node->nextNode();
    static_cast<cGUIManagedGraphicsResource*>(node)->Upload(context);
    node = next;
  }
}

void cGUIManagedGraphicsResourceHandler::RemoveFrom(Jy::GraphicsContext& context) {
  for (Jy::PublicListNode* node = mResources.first(); node != nullptr;) {
    Jy::PublicListNode* next = node->nextNode();
    static_cast<cGUIManagedGraphicsResource*>(node)->RemoveFrom(context);
    node = next;
  }
}

std::int32_t cGUIManagedGraphicsResourceHandler::GetCount() const {
  std::int32_t count = 0;
  // The count is made by walking the whole list each time.
  for (const Jy::PublicListNode* node = mResources.first(); node != nullptr; node = node->nextNode()) ++count;
  return count;
}

// ---------------------------------------------------------------- models

cGUIManagedModelResource::cGUIManagedModelResource(cGraphicsLib& library, Jy::Fp::Model* model,
                                                   bool isTemplate)
    : mLibrary(library), mModel(model), mTemplate(isTemplate) {}

cGUIManagedModelResource::~cGUIManagedModelResource() {
  // Destroy also unlinks the resource from its handler's list before the model is deleted.
  if (mModel != nullptr) Destroy();
}

void cGUIManagedModelResource::OnUpload(Jy::GraphicsContext& context) {
  // The library's setting is passed to uploadTextures as is; the model's vertices are kept either
  // way.
  const bool frees = mLibrary.FreesTexturesFromMainMemory();
  // The meshes keep their vertices (a GUI model is a few quads): a scene's
  // draw cut reads from them where an opaque quad lies on the screen. Only
  // the textures' pixels go when the library frees them.
  mModel->upload(context, false);
  mModel->uploadTextures(context, frees);
  // The context is remembered so that Destroy can later take the model off the context it was
  // uploaded to.
  mContext = &context;
}

void cGUIManagedModelResource::OnRemoveFrom(Jy::GraphicsContext& context) {
  mModel->removeFrom(context);
  mModel->removeTexturesFrom(context);
}

void cGUIManagedModelResource::AddRenderableTo(Jy::Fp::Scene* scene) {
  if (scene != nullptr && mModel != nullptr) scene->add(*mModel);
}

void cGUIManagedModelResource::RemoveRenderableFrom(Jy::Fp::Scene* scene) {
  if (scene != nullptr && mModel != nullptr) scene->remove(*mModel);
}

// Reaching this is fatal.
void cGUIManagedModelResource::Release() { JY_FATAL("a GUI model goes back through the graphics library"); }

void cGUIManagedModelResource::Destroy() {
  if (mModel == nullptr) return;
  // A resource marked uploaded through SetUploaded, without ever running OnUpload, has no context
  // recorded, so it is deleted without being removed from one.
  if (IsUploaded() && mContext != nullptr) RemoveFrom(*mContext);
  unlink();
  delete mModel;
  mModel = nullptr;
}
