#pragma once

#include <cstdint>

#include "gui/graphics/GraphicsLib.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/core/Matrix.h"
#include "jy/core/SharedPointer.h"

namespace Jy::Fp {
class Model;
class Transformable;
}  // namespace Jy::Fp

// The graphics library's index of a model file a node names; -1, logged,
// for a name no GUI model can have.
std::int32_t GUIMovieLibraryModelIndex(const Jy::PureString& file);

// Puts one model of the GUI graphics library into the scene while shown (a
// pooled instance, given back at Hide) and is the parent in which the nodes
// below look up their spaces. "PosDummy" places its root on a space of the
// enclosing model node, optionally offset; "Abstract" keeps the instance
// out of the scene while its spaces still serve the children.
class cGUIJYModelNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYModelNode, tGUIMovieNodeClassRTI)

 public:
  cGUIJYModelNode() : cGUIJYMovieNode(kKindModel, kFlagProcessed | kFlagVisible) {}
  ~cGUIJYModelNode() override;

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) override;
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override;
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float dt) override;
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool visible) override;
  void InvalidateWorldMatrix() override { mWorldMatrixValid = false; }
  // Only a model-family node becomes the parent model node.
  void SetParent(cGUIJYMovieNode* parent) override;
  cGUIJYMovieNode* GetParent() const override { return mParentModel; }

  // The current instance's model; null while hidden.
  virtual Jy::Fp::Model* GetModel() const;
  // The current model's root space; null while hidden.
  Jy::Fp::Transformable* GetRootSpace() const;
  // This node's model for its own library index, else the parent's answer.
  virtual Jy::Fp::Model* GetModel(std::int32_t modelIndex) const;

  // The space of that name in this model, else in the parent's; "ParentRoot"
  // names the outermost model's root. Null when none.
  Jy::Fp::Transformable* FindSpaceByName(const Jy::PureString& name) const;
  // The named space, or the model's root for an empty name.
  Jy::Fp::Transformable* FindSpaceOrRoot(const Jy::PureString& name) const;
  // The node as a model-family node; null for other kinds.
  static cGUIJYModelNode* AsModelNode(cGUIJYMovieNode* node);
  void SetPositionDummyName(const Jy::PureString& name);
  // Places the node on a space of the caller's (a layout's parent) instead
  // of its dummy, until the next Show looks the dummy up again.
  void SetPositionSpace(Jy::Fp::Transformable* space) {
    mPositionDummy = space;
    mWorldMatrixValid = false;
  }
  // Kept only once shown: Show drops an earlier offset.
  void SetOffsetMatrix(const Jy::Matrix_float& offset);
  const Jy::Matrix_float& GetOffsetMatrix() const { return mOffset; }

  // Properties.
  void SetFile(const Jy::PureString& file);
  void SetAbstract(bool value) { mAbstract = value; }
  bool IsAbstract() const { return mAbstract; }
  std::int32_t GetModelIndex() const { return mModelIndex; }
  const Jy::IString& GetPositionDummyName() const { return mPositionDummyName; }
  Jy::Fp::Transformable* GetPositionDummy() const { return mPositionDummy; }
  bool IsWorldMatrixValid() const { return mWorldMatrixValid; }
  bool HasOffset() const { return mHasOffset; }
  cGUIJYModelNode* GetParentModel() const { return mParentModel; }

 protected:
  cGUIJYModelNode(std::uint16_t flags) : cGUIJYMovieNode(kKindModel, flags) {}
  void InitializeChildren(cGUIJYMovieNode* parent, cGraphicsLib* lib);
  // The parent's named space, or null without a parent or a name.
  void FindPositionDummy();
  // The root space placed on the dummy (times the offset when there is one).
  void PlaceOnDummy();
  // Every child attached when hiding begins is hidden, also those after a
  // grafted linked group that removes itself meanwhile.
  void HideChildren(cGraphicsLib* lib, Jy::Fp::Scene* scene);

  bool mAbstract = false;
  std::int32_t mModelIndex = -1;
  cGraphicsLib::sModelRef mInstance;
  // The library the instance came from.
  cGraphicsLib* mInstanceLib = nullptr;
  cGUIJYModelNode* mParentModel = nullptr;
  Jy::IString mPositionDummyName;
  Jy::Fp::Transformable* mPositionDummy = nullptr;
  Jy::Matrix_float mOffset = Jy::Matrix_float::identity;
  bool mHasOffset = false;
  bool mWorldMatrixValid = false;
};

// A model node whose model belongs to the code that owns it
// (SetExternalModel): nothing of it enters the scene, and its children find
// their spaces in that model first, then in the enclosing model's; without
// one they find only the enclosing model's. Its children re-place
// themselves every frame.
class cGUIModelInterfaceNode : public cGUIJYModelNode {
  RTI_DECLARE_CLASS_KIND(cGUIModelInterfaceNode, tGUIMovieNodeClassRTI)

 public:
  cGUIModelInterfaceNode() : cGUIJYModelNode(kFlagProcessed | kFlagVisible) {}

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) override;
  // Not supported: a cloned movie holds no interface node. Gives null,
  // logged.
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float dt) override { ProcessNodes(dt); }
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool visible) override;
  Jy::Fp::Model* GetModel() const override { return mExternalModel; }
  // No animation below an interface node names a target model: null.
  Jy::Fp::Model* GetModel(std::int32_t modelIndex) const override;

  void SetExternalModel(Jy::Fp::Model* model) { mExternalModel = model; }

 private:
  Jy::Fp::Model* mExternalModel = nullptr;
};

// A movie root that grafts itself while shown into the node "ParentNode" of
// its link movie (the host movie of the movie it roots): its children then
// live in the host's model and are processed, placed and hidden with it.
class cGUIJYLinkedGroupNode : public cGUIJYModelNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYLinkedGroupNode, tGUIMovieNodeClassRTI)

 public:
  cGUIJYLinkedGroupNode() : cGUIJYModelNode(kFlagProcessed | kFlagVisible) {}
  ~cGUIJYLinkedGroupNode() override;

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) override;
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  // Without a host node to graft into (no link movie, or its path names no
  // model-family node) the children are shown unplaced, logged once.
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float dt) override { ProcessNodes(dt); }
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool visible) override { SetNodesVisibility(visible); }
  Jy::Fp::Model* GetModel() const override;
  Jy::Fp::Model* GetModel(std::int32_t modelIndex) const override;

  bool ReleaseFromHost(const cGUIJYMovieNode* host) override;
  void SetParentNode(const Jy::PureString& path) { mParentNodePath = path; }
  const Jy::IString& GetParentNodePath() const { return mParentNodePath; }
  void SetLinkMovie(cGUIJYMovie* movie);
  cGUIJYMovie* GetLinkMovie() const { return mLinkMovie.get(); }
  // The host node it is grafted into; null while detached.
  cGUIJYModelNode* GetHostNode() const { return mParentModel; }

 private:
  Jy::SharedPointer<cGUIJYMovie> mLinkMovie;
  Jy::IString mParentNodePath;
};
