/*
 * Implements model-family nodes: one that holds a pooled model instance from the graphics library
 * while shown, an interface node that stands for a model owned elsewhere, and a linked group that
 * grafts itself into a node of another movie. Each node links to its nearest enclosing model node
 * through mParentModel. Model lookups by library index and space lookups by name both walk that
 * chain outward. Show takes the instance, places its root, shows the children and adds the model
 * to the scene; Hide removes the model, returns the instance and then hides the children. Placing
 * is lazy: InvalidateWorldMatrix marks a node stale, and ValidateWorldMatrix, walking down the
 * tree, re-places stale nodes and those whose parent model is stale.
 */
#include "gui/movie/GUIJYModelNode.h"

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/scene/Model.h"
#include "jy/scene/Processable.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"

namespace {

Jy::Fp::Transformable* asTransformable(Jy::Fp::Space* space) {
  // A space that is not a Transformable yields null, so callers never receive a space they cannot
  // place.
  if (space == nullptr || !space->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) return nullptr;
  return static_cast<Jy::Fp::Transformable*>(space);
}

Jy::Fp::Transformable* rootOf(const Jy::Fp::Model* model) {
  return model != nullptr ? asTransformable(model->root) : nullptr;
}

// The library index of a file a node names; a name the library cannot keep
// leaves the node without one (it then shows nothing).
std::int32_t libraryModelIndex(const Jy::PureString& file) {
  // Same rule as the animation node's file: empty or over-capacity names are refused with -1.
  if (file.length == 0 || file.length > cGraphicsLib::kFileNameCapacity) {
    JY_LOG(log_gui, Jy::logError, "a movie names the model \"%n\", which no GUI model can be", file);
    return -1;
  }
  return GUI::gGUI.GetGraphicsLib().FindModelNode(file);
}

}  // namespace

// Exposed so the animation node can resolve its "Target" with the same rule.
std::int32_t GUIMovieLibraryModelIndex(const Jy::PureString& file) { return libraryModelIndex(file); }

void cGUIJYModelNode::InitClass(cClassRTIBase* rti, cGUIJYModelNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYModelNode, "File", SetFile);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYModelNode, "PosDummy", SetPositionDummyName);
  RTI_ADD_PROPERTY(rti, cGUIJYModelNode, "Abstract", mAbstract);
}

// The library is recorded at Show because the destructor has no library argument.
cGUIJYModelNode::~cGUIJYModelNode() {
  // A node deleted while shown gives its instance back.
  if (mInstance.resource != nullptr && mInstanceLib != nullptr) mInstanceLib->ReleaseModel(mInstance);
}

void cGUIJYModelNode::SetFile(const Jy::PureString& file) { mModelIndex = libraryModelIndex(file); }

void cGUIJYModelNode::SetParent(cGUIJYMovieNode* parent) {
  // Any other kind leaves mParentModel unchanged. A group passes on its own parent, so a model
  // node below a group still links to the model above it.
  if (parent != nullptr && parent->GetKind() == kKindModel)
    mParentModel = static_cast<cGUIJYModelNode*>(parent);
}

void cGUIJYModelNode::InitializeChildren(cGUIJYMovieNode* parent, cGraphicsLib* lib) {
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->Initialize(parent, lib);
  }
}

void cGUIJYModelNode::Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) {
  SetParent(parent);
  // This node becomes its children's parent, so their animations and links look in its model.
  InitializeChildren(this, lib);
}

void cGUIJYModelNode::PostInitialize() {
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->PostInitialize();
  }
}

void cGUIJYModelNode::FindPositionDummy() {
  mPositionDummy = nullptr;
  // The search starts at the parent model, never at this node's own model. With no parent or an
  // empty name the node stays where it is.
  if (mParentModel != nullptr && mPositionDummyName.length() > 0)
    mPositionDummy = mParentModel->FindSpaceByName(mPositionDummyName.view());
}

void cGUIJYModelNode::PlaceOnDummy() {
  Jy::Fp::Transformable* root = rootOf(GetModel());
  // Without a root (hidden, or the model is missing) or without a dummy, nothing is moved.
  if (root == nullptr || mPositionDummy == nullptr) return;
  if (!mHasOffset) {
    root->setWorldMatrix(mPositionDummy->worldMatrix());
    return;
  }
  // The offset in the dummy's frame: its rows taken through the dummy.
  Jy::Matrix_float placed;
  Jy::multiply(&placed, &mPositionDummy->worldMatrix(), &mOffset);
  root->setWorldMatrix(placed);
}

void cGUIJYModelNode::Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  // A null lib leaves mInstance as Hide reset it, so the node shows with no model.
  if (lib != nullptr) mInstance = lib->GetModel(mModelIndex);
  mInstanceLib = lib;
  SetFlag(kFlagShown, true);
  FindPositionDummy();
  Jy::Fp::Model* model = GetModel();
  // The fresh instance receives the node's current visibility before it enters the scene.
  if (model != nullptr) ApplyVisibility(model->root, IsVisible());
  // Clearing mHasOffset here drops any offset set before Show.
  mHasOffset = false;
  PlaceOnDummy();
  mWorldMatrixValid = true;
  // Children are shown after the instance and the placing, so their lookups find this model
  // already in place.
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->Show(lib, scene);
  }
  // The model enters the scene only after all children are shown.
  if (!mAbstract && model != nullptr && scene != nullptr) scene->add(*model);
}

void cGUIJYModelNode::HideChildren(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  Jy::DynamicArray<cGUIJYMovieNode*> attached;
  // The children are copied first because RemoveNode edits mChildren while the loop runs.
  for (cGUIJYMovieNode* child : mChildren) attached.add(child);
  for (cGUIJYMovieNode* child : attached) {
    if (child != nullptr) child->Hide(lib, scene);
  }
}

void cGUIJYModelNode::Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  Jy::Fp::Model* model = GetModel();
  if (!mAbstract && model != nullptr && scene != nullptr) scene->remove(*model);
  // Resetting mInstance makes GetModel null while hidden and keeps the destructor from releasing
  // it a second time.
  if (lib != nullptr && mInstance.resource != nullptr) lib->ReleaseModel(mInstance);
  mInstance = cGraphicsLib::sModelRef{};
  mPositionDummy = nullptr;
  // The children are hidden after the instance is given back; their pointers into it are cleared
  // by their own Hide.
  HideChildren(lib, scene);
  SetFlag(kFlagShown, false);
}

void cGUIJYModelNode::Process(float dt) {
  // Children run first, then the model's own processables with the same, unscaled dt.
  ProcessNodes(dt);
  if (Jy::Fp::Model* model = GetModel()) {
    for (Jy::Fp::Processable* processable : model->processables) {
      if (processable != nullptr) processable->process(dt);
    }
  }
}

void cGUIJYModelNode::ValidateWorldMatrix() {
  // The parent sets its own flag true only after its children loop. So when the root is stale,
  // every model node below sees a stale parent and re-places in that same pass.
  if (mParentModel != nullptr && !mParentModel->mWorldMatrixValid) mWorldMatrixValid = false;
  if (mPositionDummy != nullptr && !mWorldMatrixValid) PlaceOnDummy();
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->ValidateWorldMatrix();
  }
  // A node without a dummy is not moved but is still marked valid.
  mWorldMatrixValid = true;
}

void cGUIJYModelNode::SetVisibility(bool visible) {
  SetFlag(kFlagVisible, visible);
  // While hidden only the flag changes; Show applies it to the next instance.
  if (IsShown()) {
    if (Jy::Fp::Model* model = GetModel()) ApplyVisibility(model->root, visible);
  }
  SetNodesVisibility(visible);
}

Jy::Fp::Transformable* cGUIJYModelNode::GetRootSpace() const { return rootOf(GetModel()); }

Jy::Fp::Model* cGUIJYModelNode::GetModel() const {
  return mInstance.resource != nullptr ? mInstance.resource->GetModel() : nullptr;
}

Jy::Fp::Model* cGUIJYModelNode::GetModel(std::int32_t modelIndex) const {
  if (modelIndex == mModelIndex) return GetModel();
  return mParentModel != nullptr ? mParentModel->GetModel(modelIndex) : nullptr;
}

Jy::Fp::Transformable* cGUIJYModelNode::FindSpaceByName(const Jy::PureString& name) const {
  const Jy::Fp::Model* model = GetModel();
  if (model != nullptr) {
    // Own model first, then the parent chain. Each level tests "ParentRoot" only after all of its
    // parents failed, so the outermost model that has an instance answers with its root.
    if (Jy::Fp::Transformable* found = asTransformable(model->findSpaceByName(name))) return found;
  }
  if (mParentModel != nullptr) {
    if (Jy::Fp::Transformable* found = mParentModel->FindSpaceByName(name)) return found;
  }
  if (name == "ParentRoot") return rootOf(model);
  return nullptr;
}

Jy::Fp::Transformable* cGUIJYModelNode::FindSpaceOrRoot(const Jy::PureString& name) const {
  if (name.length > 0) return FindSpaceByName(name);
  return rootOf(GetModel());
}

void cGUIJYModelNode::SetPositionDummyName(const Jy::PureString& name) {
  mPositionDummyName = name;
  // While hidden the name is only stored for Show's FindPositionDummy. While shown the dummy is
  // found again and the node is re-placed at once.
  if (GetModel() == nullptr || mParentModel == nullptr) return;
  mPositionDummy = mParentModel->FindSpaceByName(name);
  InvalidateWorldMatrix();
  ValidateWorldMatrix();
}

void cGUIJYModelNode::SetOffsetMatrix(const Jy::Matrix_float& offset) {
  mOffset = offset;
  mHasOffset = true;
  // The offset is applied only at the next ValidateWorldMatrix.
  InvalidateWorldMatrix();
}

cGUIJYMovieNode* cGUIJYModelNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYModelNode;
  copy->mName = mName;
  // SetParent keeps only a model-family parent, as Initialize does.
  copy->SetParent(parent);
  copy->mModelIndex = mModelIndex;
  copy->mPositionDummyName = mPositionDummyName;
  CloneNodesTo(copy);
  return copy;
}

cGUIJYModelNode* cGUIJYModelNode::AsModelNode(cGUIJYMovieNode* node) {
  // All three classes here construct with kKindModel, so interface nodes and linked groups pass
  // too.
  return node != nullptr && node->GetKind() == kKindModel ? static_cast<cGUIJYModelNode*>(node) : nullptr;
}

// ---------------------------------------------------------------- model interface node

void cGUIModelInterfaceNode::InitClass(cClassRTIBase* rti, cGUIModelInterfaceNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
}

void cGUIModelInterfaceNode::Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) {
  cGUIJYModelNode::Initialize(parent, lib);
}

// A group's Clone skips this null child.
cGUIJYMovieNode* cGUIModelInterfaceNode::Clone(cGUIJYMovieNode*) const {
  JY_LOG(log_gui, Jy::logError, "a movie with the model interface node \"%n\" cannot be cloned", mName);
  return nullptr;
}

// No instance is taken, nothing enters the scene and the node itself is not placed. The model
// comes from SetExternalModel.
void cGUIModelInterfaceNode::Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  SetFlag(kFlagShown, true);
  FindPositionDummy();
  mHasOffset = false;
  mWorldMatrixValid = true;
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->Show(lib, scene);
  }
}

void cGUIModelInterfaceNode::Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  // Nothing is released: the external model belongs to its owner.
  HideChildren(lib, scene);
  SetFlag(kFlagShown, false);
}

void cGUIModelInterfaceNode::ValidateWorldMatrix() {
  // The owner's model moves on its own: the children re-place every frame.
  mWorldMatrixValid = false;
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->ValidateWorldMatrix();
  }
  mWorldMatrixValid = true;
}

void cGUIModelInterfaceNode::SetVisibility(bool visible) { SetNodesVisibility(visible); }

// This answers null for every index and does not ask the parent.
Jy::Fp::Model* cGUIModelInterfaceNode::GetModel(std::int32_t) const { return nullptr; }

// ---------------------------------------------------------------- linked group node

void cGUIJYLinkedGroupNode::InitClass(cClassRTIBase* rti, cGUIJYLinkedGroupNode*) {
  RTI_ADD_PARENT(rti, cGUIJYModelNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYLinkedGroupNode, "ParentNode", SetParentNode);
}

cGUIJYLinkedGroupNode::~cGUIJYLinkedGroupNode() {
  // Grafted still: the host must not keep a deleted child.
  if (mParentModel != nullptr) mParentModel->RemoveNode(this);
}

bool cGUIJYLinkedGroupNode::ReleaseFromHost(const cGUIJYMovieNode* host) {
  // A node other than the current host gets false, and the link is kept.
  if (mParentModel == nullptr || mParentModel != host) return false;
  mParentModel = nullptr;
  return true;
}

void cGUIJYLinkedGroupNode::SetLinkMovie(cGUIJYMovie* movie) { mLinkMovie = movie; }

// The parent is ignored: the host is found at Show from the link movie's tree.
void cGUIJYLinkedGroupNode::Initialize(cGUIJYMovieNode*, cGraphicsLib* lib) { InitializeChildren(this, lib); }

void cGUIJYLinkedGroupNode::Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  SetFlag(kFlagShown, true);
  // Cleared first, so a failed lookup leaves the node with no host.
  mParentModel = nullptr;
  cGUIJYMovieNode* host = nullptr;
  if (mLinkMovie.get() != nullptr && mLinkMovie->GetRoot() != nullptr)
    host = mLinkMovie->GetRoot()->GetNode(mParentNodePath.view());
  mParentModel = AsModelNode(host);
  // A host inside this very group would make the tree a circle.
  if (mParentModel != nullptr && Contains(mParentModel)) mParentModel = nullptr;
  if (mParentModel != nullptr) {
    // As a child of the host, the node is reached by the host's Process, ValidateWorldMatrix and
    // Hide.
    mParentModel->AddChild(this);
  } else {
    JY_LOG(log_gui, Jy::logError,
           "the linked group \"%n\" finds no host node \"%n\": its nodes stay unplaced", mName,
           mParentNodePath);
  }
  mHasOffset = false;
  mWorldMatrixValid = true;
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->Show(lib, scene);
  }
}

void cGUIJYLinkedGroupNode::Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  // The node leaves the host before its children are hidden; mParentModel is cleared only
  // afterwards.
  if (mParentModel != nullptr) mParentModel->RemoveNode(this);
  HideChildren(lib, scene);
  mParentModel = nullptr;
  SetFlag(kFlagShown, false);
}

void cGUIJYLinkedGroupNode::ValidateWorldMatrix() {
  // The model nodes below take this node as their parent model, so this flag tells them to
  // re-place when the host is stale.
  mWorldMatrixValid = mWorldMatrixValid && (mParentModel == nullptr || mParentModel->IsWorldMatrixValid());
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->ValidateWorldMatrix();
  }
  mWorldMatrixValid = true;
}

Jy::Fp::Model* cGUIJYLinkedGroupNode::GetModel() const {
  // Every model request goes to the host, so the children's animations and links resolve in the
  // host's model.
  return mParentModel != nullptr ? mParentModel->GetModel() : nullptr;
}

Jy::Fp::Model* cGUIJYLinkedGroupNode::GetModel(std::int32_t modelIndex) const {
  return mParentModel != nullptr ? mParentModel->GetModel(modelIndex) : nullptr;
}

cGUIJYMovieNode* cGUIJYLinkedGroupNode::Clone(cGUIJYMovieNode* parent) const {
  // The host is found at Show; the parent names none.
  (void)parent;
  auto* copy = new cGUIJYLinkedGroupNode;
  copy->mName = mName;
  // The copy shares the same link movie through the shared pointer.
  copy->mLinkMovie = mLinkMovie;
  copy->mParentNodePath = mParentNodePath;
  CloneNodesTo(copy);
  return copy;
}
