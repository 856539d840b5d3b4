#pragma once

#include <cstdint>

#include "jy/containers/List.h"

namespace Jy {
class GraphicsContext;
namespace Fp {
class Model;
class Scene;
}  // namespace Fp
}  // namespace Jy

class cGraphicsLib;

// Whatever the GUI keeps on the GPU (pooled models, texts, textures)
// registers with the graphics library's handler, so that the library can
// upload it all in one go, also again after the graphics context was lost.
class cGUIManagedGraphicsResource : public Jy::PublicListNode {
 public:
  cGUIManagedGraphicsResource() = default;
  cGUIManagedGraphicsResource(const cGUIManagedGraphicsResource&) = delete;
  cGUIManagedGraphicsResource& operator=(const cGUIManagedGraphicsResource&) = delete;
  // Leaves its handler's list.
  virtual ~cGUIManagedGraphicsResource() = default;

  // OnUpload unless uploaded; then uploaded.
  virtual void Upload(Jy::GraphicsContext& context);
  // OnRemoveFrom when uploaded; then not uploaded.
  virtual void RemoveFrom(Jy::GraphicsContext& context);
  virtual bool IsUploaded() const { return mUploaded; }
  virtual void AddRenderableTo(Jy::Fp::Scene* scene) { (void)scene; }
  virtual void RemoveRenderableFrom(Jy::Fp::Scene* scene) { (void)scene; }
  // Gives the resource back to its pool.
  virtual void Release() {}

  // Counts as uploaded (or not) without an upload: a resource registered
  // before there was a context to upload to.
  void SetUploaded(bool uploaded) { mUploaded = uploaded; }

 protected:
  virtual void OnUpload(Jy::GraphicsContext& context) { (void)context; }
  virtual void OnRemoveFrom(Jy::GraphicsContext& context) { (void)context; }

 private:
  bool mUploaded = false;
};

// The list of managed resources; it owns none of them.
class cGUIManagedGraphicsResourceHandler {
 public:
  cGUIManagedGraphicsResourceHandler() = default;
  cGUIManagedGraphicsResourceHandler(const cGUIManagedGraphicsResourceHandler&) = delete;
  cGUIManagedGraphicsResourceHandler& operator=(const cGUIManagedGraphicsResourceHandler&) = delete;

  // Appends a resource that is in no list.
  void Add(cGUIManagedGraphicsResource& resource) { mResources.append(resource); }
  // A resource of another list, or none, is left alone.
  void Remove(cGUIManagedGraphicsResource& resource) { mResources.remove(resource); }
  // Upload, or RemoveFrom, of every resource from the first to the last.
  void Upload(Jy::GraphicsContext& context);
  void RemoveFrom(Jy::GraphicsContext& context);
  // Every resource leaves the list.
  void Clear() { mResources.clear(); }

  bool Contains(const cGUIManagedGraphicsResource& resource) const { return mResources.contains(resource); }
  std::int32_t GetCount() const;

 private:
  Jy::List mResources;
};

// One model of the graphics library, a node's template or one of its
// clones, which it owns. Clones circulate between the node's pool and the
// movie nodes that show them.
class cGUIManagedModelResource : public cGUIManagedGraphicsResource {
 public:
  // `library` says whether textures leave main memory once uploaded.
  cGUIManagedModelResource(cGraphicsLib& library, Jy::Fp::Model* model, bool isTemplate);
  ~cGUIManagedModelResource() override;

  void AddRenderableTo(Jy::Fp::Scene* scene) override;
  void RemoveRenderableFrom(Jy::Fp::Scene* scene) override;
  // A model goes back to its pool through the library's ReleaseModel.
  void Release() override;
  // Off the context it was uploaded to, then the model is deleted.
  void Destroy();

  Jy::Fp::Model* GetModel() const { return mModel; }
  bool IsTemplate() const { return mTemplate; }

 protected:
  // The model, without freeing a template's pixels (clones are copied from
  // it), then its textures.
  void OnUpload(Jy::GraphicsContext& context) override;
  void OnRemoveFrom(Jy::GraphicsContext& context) override;

 private:
  cGraphicsLib& mLibrary;
  Jy::Fp::Model* mModel;
  bool mTemplate;
  Jy::GraphicsContext* mContext = nullptr;
};
