/*
 * Implements four movie node kinds: a transparent group that passes each lifecycle call on to its
 * children, a link node that finds a space of its parent's model at Show, an animation node that
 * drives a player on a model reached through its parent, and a data node that holds a copied
 * configuration value. Show uses the parent set by Initialize or Clone and resolves pointers into
 * the model instance that is live at that moment. Hide drops those pointers again. The animation
 * node keeps what is placed on the model in step in two ways: a hook on the player, and Process
 * invalidating the parent's world matrix.
 */
#include "gui/movie/GUIJYGroupNodes.h"

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/scene/Animation.h"
#include "jy/scene/Model.h"

// ---------------------------------------------------------------- group node

void cGUIJYGroupNode::InitClass(cClassRTIBase* rti, cGUIJYGroupNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
}

// mParent serves only GetParent. Each child is given that same parent, so a child of a group looks
// up its model and spaces in the group's enclosing node, not in the group.
void cGUIJYGroupNode::Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) {
  mParent = parent;
  // Transparent: the children see the group's parent.
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->Initialize(parent, lib);
  }
}

cGUIJYMovieNode* cGUIJYGroupNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYGroupNode;
  copy->mName = mName;
  copy->mParent = parent;
  for (const cGUIJYMovieNode* child : mChildren) {
    if (child == nullptr) continue;
    // Children get the clone's parent, not the copy, which matches Initialize. A child whose Clone
    // gives null (a model interface node) is left out rather than added.
    if (cGUIJYMovieNode* cloned = child->Clone(parent)) copy->AddChild(cloned);
  }
  return copy;
}

void cGUIJYGroupNode::PostInitialize() {
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->PostInitialize();
  }
}

void cGUIJYGroupNode::Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  SetFlag(kFlagShown, true);
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->Show(lib, scene);
  }
}

// The group has no matrix of its own; it only forwards the call so that the nodes below re-place
// themselves.
void cGUIJYGroupNode::ValidateWorldMatrix() {
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->ValidateWorldMatrix();
  }
}

// This mirrors Show in reverse: the children are hidden before the group's own flag is cleared.
void cGUIJYGroupNode::Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->Hide(lib, scene);
  }
  SetFlag(kFlagShown, false);
}

// ---------------------------------------------------------------- dummy link node

void cGUIDummyLinkNode::InitClass(cClassRTIBase* rti, cGUIDummyLinkNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIDummyLinkNode, "DummyName", SetDummyName);
}

cGUIJYMovieNode* cGUIDummyLinkNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIDummyLinkNode;
  copy->mName = mName;
  copy->mParent = parent;
  copy->mDummyName = mDummyName;
  return copy;
}

void cGUIDummyLinkNode::Show(cGraphicsLib*, Jy::Fp::Scene*) {
  SetFlag(kFlagShown, true);
  // A parent of any other kind leaves mDummy null. The lookup works here because a model node
  // takes its instance before it shows its children.
  const cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(mParent);
  mDummy = model != nullptr ? model->FindSpaceOrRoot(mDummyName.view()) : nullptr;
}

void cGUIDummyLinkNode::Hide(cGraphicsLib*, Jy::Fp::Scene*) {
  // The parent model node gives its instance back on Hide, so this pointer must not outlive the
  // shown state.
  mDummy = nullptr;
  SetFlag(kFlagShown, false);
}

// ---------------------------------------------------------------- animation node

void cGUIJYAnimNode::InitClass(cClassRTIBase* rti, cGUIJYAnimNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYAnimNode, "File", SetFile);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYAnimNode, "Target", SetTarget);
  RTI_ADD_PROPERTY(rti, cGUIJYAnimNode, "TimeCorrection", mTimeCorrection);
  RTI_ADD_PROPERTY(rti, cGUIJYAnimNode, "AutoLoop", mAutoLoop);
  RTI_ADD_PROPERTY(rti, cGUIJYAnimNode, "ClipIndex", mClipIndex);
}

void cGUIJYAnimNode::SetFile(const Jy::PureString& file) {
  // An empty or over-long name is refused. -1 then marks the node as having no animation.
  if (file.length == 0 || file.length > cGraphicsLib::kFileNameCapacity) {
    JY_LOG(log_gui, Jy::logError, "a movie names the animation \"%n\", which no GUI animation can be", file);
    mAnimIndex = -1;
    return;
  }
  // The name is resolved through the global GUI's library when the property is set, not through
  // the lib later passed to Show.
  mAnimIndex = GUI::gGUI.GetGraphicsLib().FindAnimNode(file);
}

// -1, which is also the result for a refused name, makes Show use the parent's own model.
void cGUIJYAnimNode::SetTarget(const Jy::PureString& file) { mTargetIndex = GUIMovieLibraryModelIndex(file); }

// The player's state is not copied: the clone stays idle until its own Show.
cGUIJYMovieNode* cGUIJYAnimNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYAnimNode;
  copy->mName = mName;
  copy->mParent = parent;
  copy->mAutoLoop = mAutoLoop;
  copy->mClipIndex = mClipIndex;
  copy->mAnimIndex = mAnimIndex;
  copy->mTargetIndex = mTargetIndex;
  return copy;
}

void cGUIJYAnimNode::Show(cGraphicsLib* lib, Jy::Fp::Scene*) {
  SetFlag(kFlagShown, true);
  // The hook stays off while the player is set up and is installed only at the end, so none of the
  // setup calls below can reach Follow.
  mPlayer.SetAppliedHook(nullptr, nullptr);
  const cGUIJYModelNode* owner = cGUIJYModelNode::AsModelNode(mParent);
  Jy::Fp::Model* model = nullptr;
  // Any other index searches outward along the model chain. Example: the owner holds index 3 and
  // its parent holds index 7; a target of 7 yields the parent's model.
  if (owner != nullptr) model = mTargetIndex == -1 ? owner->GetModel() : owner->GetModel(mTargetIndex);
  Jy::Fp::Animation* animation = lib != nullptr ? lib->GetAnimation(mAnimIndex) : nullptr;
  // The model is checked first, so when both are missing the log says "model".
  if (model == nullptr || animation == nullptr) {
    JY_LOG(log_gui, Jy::logError, "the animation node \"%n\" has no %n: it plays nothing", mName,
           Jy::PureString(model == nullptr ? "model" : "animation"));
    mPlayer.SetPlaying(false);
    return;
  }
  mPlayer.Init(*model, animation);
  // Without AutoLoop the player is initialised but not playing. Process then returns early until
  // other code starts it.
  if (mAutoLoop) {
    if (mClipIndex == -1) {
      mPlayer.ActivateWhole();
    } else {
      mPlayer.ActivateClip(mClipIndex);
    }
    mPlayer.SetLoop(true);
    mPlayer.SetPlaying(true);
  }
  // From now on: the model's placed children are shown after this node,
  // and Hide lets go.
  mPlayer.SetAppliedHook(&cGUIJYAnimNode::Follow, this);
}

void cGUIJYAnimNode::Follow(void* context) {
  auto* self = static_cast<cGUIJYAnimNode*>(context);
  // While the movie processes, its placing pass comes next.
  if (self->mProcessing || self->mParent == nullptr) return;
  // Moved by the code that drives it (a button's "out" set while it waits
  // for its delay, between the movie's frames): what is placed on the
  // model follows at once, before the frame is drawn.
  self->mParent->InvalidateWorldMatrix();
  // Validating straight after invalidating re-places the parent and its placed children now, not
  // at the movie's next pass.
  self->mParent->ValidateWorldMatrix();
}

void cGUIJYAnimNode::Process(float dt) {
  if (!mPlayer.IsPlaying()) return;
  mProcessing = true;
  // Example: with a correction of 0.5 and dt of 0.02, the player advances by 0.01. The mProcessing
  // bracket makes Follow skip during this update.
  mPlayer.Update(mTimeCorrection * dt);
  mProcessing = false;
  // The animated model moved: what is placed on it follows.
  if (mParent != nullptr) mParent->InvalidateWorldMatrix();
}

void cGUIJYAnimNode::Hide(cGraphicsLib*, Jy::Fp::Scene*) {
  // The hook is cleared first, so that stopping the player cannot re-place anything.
  mPlayer.SetAppliedHook(nullptr, nullptr);
  mPlayer.SetPlaying(false);
  // The loop is turned off only in the case where Show turned it on.
  if (mAutoLoop) mPlayer.SetLoop(false);
  SetFlag(kFlagShown, false);
}

// ---------------------------------------------------------------- data node

void cGUIJYDataNode::InitClass(cClassRTIBase* rti, cGUIJYDataNode*) { RTI_ADD_PARENT(rti, cGUIJYMovieNode); }

// The subPaths flag and the serializer are unused; this overload always succeeds.
bool cGUIJYDataNode::SerializeFrom(const Jy::ConfigNode& node, bool, cConfigSerializer*) {
  mName = node.name;
  mData = node.value;
  return true;
}

bool cGUIJYDataNode::SerializeFrom(const Jy::ConfigValue&, bool, cConfigSerializer*) {
  JY_LOG(log_gui, Jy::logError, "the data node \"%n\" is read from a named group only", mName);
  return false;
}

// A data node keeps no parent, so the given one is ignored.
cGUIJYMovieNode* cGUIJYDataNode::Clone(cGUIJYMovieNode*) const {
  auto* copy = new cGUIJYDataNode;
  copy->mName = mName;
  copy->mData = mData;
  return copy;
}
