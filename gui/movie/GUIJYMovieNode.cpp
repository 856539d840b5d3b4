/*
 * Implements the tree bookkeeping every node kind shares: ownership and deletion of children,
 * lookup by dotted name path, creation of children while a description is read, and the loops that
 * fan visibility and per-frame processing out to the children. The two descriptors connect the
 * config serializer to nodes: the node descriptor names a node from its group key before reading
 * its fields and passes unmatched entries to the node's SerializeCustom, which turns structure
 * entries into children; the data-node descriptor passes the whole entry to the data node.
 * Children are raw pointers owned by their parent unless a grafted child releases itself through
 * ReleaseFromHost.
 */
#include "gui/movie/GUIJYMovieNode.h"

#include <cstring>

#include "gui/ConfigSerializer.h"
#include "gui/GUILog.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "jy/scene/Space.h"

cGUIJYMovieNode::~cGUIJYMovieNode() {
  // Taken out first: a child leaving its host while it goes finds nothing.
  const Jy::DynamicArray<cGUIJYMovieNode*> children(mChildren);
  mChildren.destroy();
  for (cGUIJYMovieNode* child : children) {
    // A child answering true stays alive, owned by its own movie; null entries are skipped.
    if (child != nullptr && !child->ReleaseFromHost(this)) delete child;
  }
}

// Depth-first over every descendant, so the cost grows with the size of the subtree.
bool cGUIJYMovieNode::Contains(const cGUIJYMovieNode* node) const {
  if (node == this) return true;
  for (const cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr && child->Contains(node)) return true;
  }
  return false;
}

void cGUIJYMovieNode::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  // Entries that are not a non-null structure are ignored without a message.
  if (serializer == nullptr || !node.value.isStruct() || node.value.structure == nullptr) return;
  // Only nodes may become children: another class is a data error.
  const cObjectPtr child = serializer->CreateObject(node, &cGUIJYMovieNode::s_ClassRTI);
  // A failed creation gives a null object and adds no child.
  if (child.mObject != nullptr) mChildren.add(static_cast<cGUIJYMovieNode*>(child.mObject));
}

// For "Root.Icon.Anim" on a node named "Root": n is 4, the prefix matches, data[4] is '.', and
// "Icon.Anim" is offered to each child, where "Icon" repeats the step with "Anim".
cGUIJYMovieNode* cGUIJYMovieNode::GetNode(const Jy::PureString& path) {
  const Jy::PureString name = mName.view();
  const std::int32_t n = name.length;
  if (path.length < n || (n > 0 && std::memcmp(path.data, name.data, static_cast<std::size_t>(n)) != 0))
    return nullptr;
  if (path.length == n) return this;
  // Rejects "Root." with nothing after the dot and "RootX", whose fifth character is not a dot; a
  // nameless node (n is 0) matches only paths starting with '.'.
  if (path.length < n + 2 || path.data[n] != '.') return nullptr;
  const Jy::PureString rest(path.data + n + 1, path.length - n - 1);
  for (cGUIJYMovieNode* child : mChildren) {
    if (child == nullptr) continue;
    // The first match in child order wins, so a later sibling with the same name is never found.
    if (cGUIJYMovieNode* found = child->GetNode(rest)) return found;
  }
  return nullptr;
}

void cGUIJYMovieNode::RemoveNode(cGUIJYMovieNode* child) {
  for (std::int32_t i = 0; i < mChildren.count; ++i) {
    if (mChildren[i] == child) {
      mChildren.removeAt(i);
      return;
    }
  }
}

void cGUIJYMovieNode::CloneNodesTo(cGUIJYMovieNode* target) const {
  for (const cGUIJYMovieNode* child : mChildren) {
    if (child == nullptr) continue;
    // Each clone is made with the target as its parent; a null clone is skipped.
    if (cGUIJYMovieNode* copy = child->Clone(target)) target->mChildren.add(copy);
  }
}

void cGUIJYMovieNode::SetNodesVisibility(bool visible) {
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr && !child->HasFlag(kFlagHiddenByConfig)) child->SetVisibility(visible);
  }
}

void cGUIJYMovieNode::ProcessNodes(float dt) {
  for (cGUIJYMovieNode* child : mChildren) {
    // Children without the processed bit are left untouched for the frame.
    if (child != nullptr && child->HasFlag(kFlagProcessed)) child->Process(dt);
  }
}

void cGUIJYMovieNode::ApplyVisibility(Jy::Fp::Space* space, bool visible) {
  if (space == nullptr || space->visible == visible) return;
  space->visible = visible;
  // The dirty bit is set only when not already set, so a second change before the engine refreshes
  // marks nothing new.
  if ((space->dirtyFlags & Jy::Fp::Space::dirtyVisibility) == 0)
    space->setDirty_(Jy::Fp::Space::dirtyVisibility);
}

// ---------------------------------------------------------------- descriptors

bool tGUIMovieNodeClassRTI::SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, bool subPaths,
                                          cConfigSerializer* serializer) {
  if (object.mObject == nullptr) return false;
  // The name comes from the group's key and is set before the fields are read, so SerializeCustom
  // and child creation already see it.
  static_cast<cGUIJYMovieNode*>(object.mObject)->SetName(node.name);
  // The group's value, not the node, is read as the fields by the base descriptor.
  return tClassRTI::SerializeFrom(object, node.value, subPaths, serializer);
}

void tGUIMovieNodeClassRTI::SerializeCustom(cObjectPtr object, const Jy::ConfigNode& node,
                                            cConfigSerializer* serializer) {
  if (object.mObject != nullptr)
    static_cast<cGUIJYMovieNode*>(object.mObject)->SerializeCustom(node, serializer);
}

bool tGUIMovieDataNodeClassRTI::SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, bool subPaths,
                                              cConfigSerializer* serializer) {
  if (object.mObject == nullptr) return false;
  // The data node receives the whole entry, key included, and reads it itself.
  return static_cast<cGUIJYDataNode*>(object.mObject)->SerializeFrom(node, subPaths, serializer);
}

bool tGUIMovieDataNodeClassRTI::SerializeFrom(cObjectPtr object, const Jy::ConfigValue& value, bool subPaths,
                                              cConfigSerializer* serializer) {
  if (object.mObject == nullptr) return false;
  return static_cast<cGUIJYDataNode*>(object.mObject)->SerializeFrom(value, subPaths, serializer);
}
