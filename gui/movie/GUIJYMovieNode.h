#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/IString.h"
#include "jy/core/String.h"

namespace Jy::Fp {
class Scene;
class Space;
}  // namespace Jy::Fp

class cGraphicsLib;

// One node of a movie's tree (cGUIJYMovie): read by class name from a movie
// description, the group's key its name, nested groups its children. Nodes
// draw nothing themselves; while the movie is shown each binds engine
// objects (a pooled model instance, a space, a material, an animation
// player) and gives them back when it is hidden, so showing again reloads
// nothing.
//
// The protocols every kind follows: Initialize (parent first) records the
// parent the kind needs; Show binds and shows the children in order, Hide
// unbinds, hides the children and clears the shown bit; SetVisibility sets
// the visible bit and applies it to the bound object; Process runs per frame
// on children whose processed bit is set; ValidateWorldMatrix re-places
// what moved. Main thread only.
class cGUIJYMovieNode {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUIJYMovieNode)

 public:
  // Node kinds, fixed by the concrete class.
  enum eKind : std::uint16_t {
    kKindDummyLink = 0,
    kKindModel = 1,
    kKindAnim = 2,
    kKindSpaceOwner = 3,
    kKindMaterial = 4,
    kKindPlane = 5,
    kKindText = 6,
    kKindTextGroup = 7,
    kKindGroup = 8,
    kKindRectangleArea = 9,
    kKindClipArea = 10,
    kKindData = 11,
  };
  // State flags.
  static constexpr std::uint16_t kFlagProcessed = 1;
  static constexpr std::uint16_t kFlagShown = 2;
  static constexpr std::uint16_t kFlagVisible = 4;
  // A container's visibility change skips the node.
  static constexpr std::uint16_t kFlagHiddenByConfig = 8;

  cGUIJYMovieNode(std::uint16_t kind, std::uint16_t flags) : mKind(kind), mFlags(flags) {}
  // Deletes every child it owns.
  virtual ~cGUIJYMovieNode();
  cGUIJYMovieNode(const cGUIJYMovieNode&) = delete;
  cGUIJYMovieNode& operator=(const cGUIJYMovieNode&) = delete;

  // A structure entry becomes a child node; anything else is ignored.
  virtual void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);
  virtual void Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) = 0;
  virtual cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const = 0;
  virtual void PostInitialize() = 0;
  virtual void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) = 0;
  virtual void Process(float dt) = 0;
  virtual void ValidateWorldMatrix() = 0;
  virtual void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) = 0;
  virtual void SetVisibility(bool visible) = 0;
  virtual void InvalidateWorldMatrix() {}
  virtual void SetParent(cGUIJYMovieNode* parent) { (void)parent; }
  virtual cGUIJYMovieNode* GetParent() const { return nullptr; }
  // A node grafted into `host` but owned by another movie (a linked group)
  // lets go of it and answers true; the host then does not delete it.
  virtual bool ReleaseFromHost(const cGUIJYMovieNode* host) {
    (void)host;
    return false;
  }

  // The node at the dotted path, starting with this node's own name; null
  // when nothing matches. Allocates nothing: the path is compared in place.
  cGUIJYMovieNode* GetNode(const Jy::PureString& path);
  // The first occurrence leaves the children (not deleted).
  void RemoveNode(cGUIJYMovieNode* child);
  // A clone of every child appended to the target's children, each with the
  // target as its parent.
  void CloneNodesTo(cGUIJYMovieNode* target) const;
  // SetVisibility of every child not hidden by configuration.
  void SetNodesVisibility(bool visible);
  // Process of every child whose processed bit is set.
  void ProcessNodes(float dt);

  std::uint16_t GetKind() const { return mKind; }
  std::uint16_t GetFlags() const { return mFlags; }
  bool HasFlag(std::uint16_t flag) const { return (mFlags & flag) != 0; }
  void SetFlag(std::uint16_t flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
  bool IsShown() const { return HasFlag(kFlagShown); }
  bool IsVisible() const { return HasFlag(kFlagVisible); }
  const Jy::IString& GetName() const { return mName; }
  void SetName(const Jy::PureString& name) { mName = name; }
  std::int32_t GetChildCount() const { return mChildren.count; }
  cGUIJYMovieNode* GetChild(std::int32_t index) const {
    return index >= 0 && index < mChildren.count ? mChildren[index] : nullptr;
  }
  void AddChild(cGUIJYMovieNode* child) { mChildren.add(child); }
  // Whether the node is this one or lies below it.
  bool Contains(const cGUIJYMovieNode* node) const;

  // Applies a visible bit to a space: only a change sets the flag and marks
  // the space's visibility stale.
  static void ApplyVisibility(Jy::Fp::Space* space, bool visible);

 protected:
  std::uint16_t mKind;
  std::uint16_t mFlags;
  Jy::IString mName;
  Jy::DynamicArray<cGUIJYMovieNode*> mChildren;
};

// The descriptor of the node classes: the group's key names the node before
// its entries are read, and entries that name no property go to the node's
// own SerializeCustom.
class tGUIMovieNodeClassRTI : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, bool subPaths,
                     cConfigSerializer* serializer) override;
  using tClassRTI::SerializeFrom;
  void SerializeCustom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override;
};

// The data node's descriptor: the node keeps its whole group.
class tGUIMovieDataNodeClassRTI : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, bool subPaths,
                     cConfigSerializer* serializer) override;
  bool SerializeFrom(cObjectPtr object, const Jy::ConfigValue& value, bool subPaths,
                     cConfigSerializer* serializer) override;
};
