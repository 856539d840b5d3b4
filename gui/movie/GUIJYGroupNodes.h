#pragma once

#include <cstdint>

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/core/Config.h"

namespace Jy::Fp {
class Model;
class Transformable;
}  // namespace Jy::Fp

// A transparent group: its children are initialised with the group's own
// parent, so their lookups pass through it.
class cGUIJYGroupNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYGroupNode, tGUIMovieNodeClassRTI)

 public:
  cGUIJYGroupNode() : cGUIJYMovieNode(kKindGroup, kFlagProcessed | kFlagVisible) {}

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) override;
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override;
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float dt) override { ProcessNodes(dt); }
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool visible) override { SetNodesVisibility(visible); }
  cGUIJYMovieNode* GetParent() const override { return mParent; }

 private:
  cGUIJYMovieNode* mParent = nullptr;
};

// A named anchor on a space of the parent's model ("DummyName"; empty: the
// model's root).
class cGUIDummyLinkNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIDummyLinkNode, tGUIMovieNodeClassRTI)

 public:
  cGUIDummyLinkNode() : cGUIJYMovieNode(kKindDummyLink, kFlagVisible) {}

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib*) override { mParent = parent; }
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override {}
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float) override {}
  void ValidateWorldMatrix() override {}
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool) override {}

  void SetDummyName(const Jy::PureString& name) { mDummyName = name; }
  const Jy::IString& GetDummyName() const { return mDummyName; }
  Jy::Fp::Transformable* GetDummy() const { return mDummy; }

 private:
  Jy::IString mDummyName;
  Jy::Fp::Transformable* mDummy = nullptr;
  cGUIJYMovieNode* mParent = nullptr;
};

// Plays a library animation ("File") on the parent's model, or on the model
// of an enclosing node ("Target"). With "AutoLoop" it loops clip
// "ClipIndex" (-1: the whole animation) from Show on; otherwise it waits at
// time 0 for a component to play it.
class cGUIJYAnimNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYAnimNode, tGUIMovieNodeClassRTI)

 public:
  cGUIJYAnimNode() : cGUIJYMovieNode(kKindAnim, kFlagProcessed | kFlagVisible) {}

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib*) override { mParent = parent; }
  // The time correction is not copied: a clone runs at 1.0.
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override {}
  // Without a model or an animation the player stays idle, logged.
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float dt) override;
  void ValidateWorldMatrix() override {}
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool) override {}
  cGUIJYMovieNode* GetParent() const override { return mParent; }

  void SetFile(const Jy::PureString& file);
  void SetTarget(const Jy::PureString& file);
  cGameGUIJYAnim& GetPlayer() { return mPlayer; }
  float mTimeCorrection = 1.0f;
  bool mAutoLoop = false;
  std::int8_t mClipIndex = -1;
  std::int32_t GetAnimIndex() const { return mAnimIndex; }
  std::int32_t GetTargetIndex() const { return mTargetIndex; }

 private:
  std::int32_t mAnimIndex = -1;
  std::int32_t mTargetIndex = -1;
  // Keeps what is placed on the model with it after the player moved it.
  static void Follow(void* context);

  cGameGUIJYAnim mPlayer;
  bool mProcessing = false;
  cGUIJYMovieNode* mParent = nullptr;
};

// Carries configuration for the code that reads it: a deep
// copy of its whole group.
class cGUIJYDataNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYDataNode, tGUIMovieDataNodeClassRTI)

 public:
  cGUIJYDataNode() : cGUIJYMovieNode(kKindData, kFlagVisible) {}

  void Initialize(cGUIJYMovieNode*, cGraphicsLib*) override {}
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override {}
  void Show(cGraphicsLib*, Jy::Fp::Scene*) override { SetFlag(kFlagShown, true); }
  void Process(float) override {}
  void ValidateWorldMatrix() override {}
  void Hide(cGraphicsLib*, Jy::Fp::Scene*) override { SetFlag(kFlagShown, false); }
  void SetVisibility(bool) override {}

  // Name := the entry's key, data := a copy of its value.
  virtual bool SerializeFrom(const Jy::ConfigNode& node, bool subPaths, cConfigSerializer* serializer);
  // A data node is read from a named group only: refused, logged.
  virtual bool SerializeFrom(const Jy::ConfigValue& value, bool subPaths, cConfigSerializer* serializer);

  const Jy::ConfigValue& GetData() const { return mData; }

 private:
  Jy::ConfigValue mData;
};
