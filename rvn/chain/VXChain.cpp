/*
 * Binds a chain of numbered link nodes in the table model to a physics chain body owned by the
 * host, and exposes it to table scripts as properties, slots and signals. DescribeChain registers
 * the ports both chain types share. Each type's InitializeGeometry looks its link nodes up by the
 * names LinkName builds, then creates the body through MakeBody and initializes it node by node.
 * Process reads the body's motion and ball contacts every frame. AttachBall and AttachLink tie a
 * table ball or a named model node to the link last chosen with SelectLink.
 */
#include "rvn/chain/VXChain.h"

#include "jy/core/Log.h"
#include "rvn/balls/VXBall.h"
#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/VXTable.h"
#include "table/NodeCasts.h"
#include "table/PlayTable.h"

extern Jy::Log vornixLog;

namespace {

// The most bytes of a node name "AttachLink" takes.
constexpr std::int32_t kLongestNodeName = 1024;
// A chain body reports at most this many balls a frame.
constexpr std::int32_t kMostContacts = 16;

// Null when the engine is not a VXTable or the table has no host; the geometry and anchor paths
// return early on that null.
PlayTable* HostOf(VXTarget& object) {
  auto* table = dynamic_cast<VXTable*>(object.GetEngine());
  return table != nullptr ? table->GetHost() : nullptr;
}

// Reads elements 12, 13 and 14 of the node's world matrix; ChainNG takes the distance between two
// of these points as a rest length.
Jy::Point3_float WorldPosition(const Jy::Fp::Space& node) {
  const Jy::Matrix_float& m = node.worldMatrix();
  return {m.m[12], m.m[13], m.m[14]};
}

}  // namespace

template <class C>
void VXChainBase::DescribeChain(VXTypeBuilder<C>& type) {
  type.InterfaceName("VXResource").template Implements<VXResource>();
  type.InterfaceName("Tiltable").template Implements<Tiltable>();
  type.template Property<&C::Moving>("Moving", VX_PROVIDER(VXBoolPVP, false), 3);
  type.template Property<&C::Attached>("Attached", VX_PROVIDER(VXIntPVP, 0), 3);
  type.template Property<&C::ActiveLink>("ActiveLink", VX_PROVIDER(VXIntPVP, 0), 3);
  type.template Property<&C::Geometry>("Geometry", VX_PROVIDER(VXGeometryPVPTable, ""), 2);
  // Only VXChain has Links and LinkLength, so ChainNG instances never get those two properties.
  if constexpr (requires { &C::Links; })
    type.template Property<&C::Links>("Links", VX_PROVIDER(VXInt64PVP, 10), 2);
  type.template Property<&C::LinkMass>("LinkMass", VX_PROVIDER(VXFloatPVP, 10.0f), 2);
  if constexpr (requires { &C::LinkLength; })
    type.template Property<&C::LinkLength>("LinkLength", VX_PROVIDER(VXFloatPVP, 0.015f), 2);
  type.template Property<&C::ActivationLimit>("ActivationLimit", VX_PROVIDER(VXFloatPVP, 0.001f), 2);
  type.template Property<&C::MotionLimit>("MotionLimit", VX_PROVIDER(VXFloatPVP, 0.001f), 2);
  type.template Slot<&C::OnSelectLink>("SelectLink");
  type.template Slot<&C::OnAttachBall>("AttachBall");
  type.template Slot<&C::OnDetachBall>("DetachBall");
  type.template Slot<&C::OnAttachLink>("AttachLink");
  type.template Slot<&C::OnDetachLink>("DetachLink");
  type.template Slot<&C::OnEnable>("Enable");
  type.template Slot<&C::OnDisable>("Disable");
  type.template Slot<&C::OnReset>("Reset");
  type.template Slot<&C::OnGetMotionAmount>("GetMotionAmount");
  // The signal ids go into static fields, which Process and the slots pass to Raise.
  sStartedMoving = type.template Signal<VXVoid>("StartedMoving");
  sStoppedMoving = type.template Signal<VXVoid>("StoppedMoving");
  sMotionAmount = type.template Signal<float>("MotionAmount");
  sHit = type.template Signal<std::int64_t>("Hit");
}

VXChainBase::VXChainBase() = default;
VXChainBase::~VXChainBase() = default;

// Replaces any earlier body. Both InitializeGeometry paths check the host before calling this, so
// the null return does not reach them.
Physics::Chain* VXChainBase::MakeBody() {
  PlayTable* host = HostOf(*this);
  if (host == nullptr) return nullptr;
  mBody = std::make_unique<Physics::Chain>();
  host->add(*mBody);
  return mBody.get();
}

Jy::String VXChainBase::LinkName(std::int32_t link) const {
  Jy::String text;
  // Pads the index with a leading "0" below 10: with Geometry "Chain", link 7 gives "Chain_07" and
  // link 12 gives "Chain_12".
  text.format("%n_%n%n", Geometry, link < 10 ? "0" : "", link);
  return text;
}

void VXChainBase::Initialize() {
  RegisterProcessable();
  mTable = dynamic_cast<VXTable*>(GetEngine());
}

bool VXChainBase::PostLoad() {
  // The motion is measured afresh: the first still frame says so again.
  if (Moving) Raise(sStoppedMoving);
  return false;
}

// Re-enables processing and rewinds the body; a chain that was moving raises StoppedMoving first,
// so listeners always see the stop.
void VXChainBase::Reset() {
  EnableProcess();
  ResetProcess();
  if (mBody != nullptr) mBody->reset();
  if (Moving) Raise(sStoppedMoving);
  Moving = false;
}

void VXChainBase::Process(float) {
  if (mBody == nullptr) return;
  const float motion = mBody->motion;
  // The buffer holds kMostContacts entries, and getBallContacts receives that capacity as its
  // limit.
  Physics::ChainBallContact contacts[kMostContacts];
  const std::int32_t count = mBody->getBallContacts(contacts, kMostContacts);
  for (std::int32_t c = 0; c < count; ++c) {
    // Stays -1 when no table ball owns the contact's physics ball, or when there is no table; Hit
    // is still raised, with -1.
    std::int64_t hit = -1;
    // Linear search over the table's balls, comparing physics-ball pointers, repeated for each
    // contact.
    for (std::int32_t j = 0; mTable != nullptr && j < mTable->GetBallCount(); ++j) {
      const VXBall* ball = mTable->GetBall(j);
      if (ball != nullptr && ball->GetPhysicsBall() == contacts[c].ball) {
        hit = j;
        break;
      }
    }
    Raise(sHit, hit);
  }
  // A motion exactly at the limit counts as moving: with MotionLimit 0.001, a motion of 0.001 is
  // moving. The two signals below fire only on a change of state.
  const bool moving = motion >= MotionLimit;
  if (!Moving && moving) Raise(sStartedMoving);
  if (Moving && !moving) Raise(sStoppedMoving);
  Moving = moving;
}

void VXChainBase::OnAttachBall(const std::int64_t& index) {
  // A ball the table lacks, or a link outside the chain, is ignored.
  const VXBall* ball = mTable != nullptr ? mTable->GetBall(index) : nullptr;
  Physics::Ball* physics = ball != nullptr ? ball->GetPhysicsBall() : nullptr;
  if (mBody == nullptr || physics == nullptr) return;
  // Uses the link set by SelectLink, which narrows the script's 64-bit value to 32 bits.
  mBody->addBall(ActiveLink, *physics);
}

void VXChainBase::OnAttachLink(const VXUcs2& node) {
  PlayTable* host = HostOf(*this);
  if (mBody == nullptr || host == nullptr) return;
  Jy::String text;
  text.format("%n", node);
  // Names longer than kLongestNodeName are cut before the lookup: a 1500-character name is
  // searched by its first 1024.
  const std::int32_t length = text.length < kLongestNodeName ? text.length : kLongestNodeName;
  Jy::Fp::Transformable* anchor =
      asTransformable(host->tableModel.findSpaceByName(Jy::PureString(text.data, length)));
  // The script runs on downloaded tables: a name the model lacks is
  // reported and ignored, never a stop in the middle of a game.
  if (anchor == nullptr) {
    JY_LOG(vornixLog, Jy::logWarning, "chain %n: no node \"%n\" to anchor link %n to", GetName(), text,
           ActiveLink);
    return;
  }
  mBody->addAnchor(ActiveLink, *anchor);
}

// ---------------------------------------------------------------- Chain

void VXChain::DescribeType(VXTypeBuilder<VXChain>& type) {
  type.Name("Chain");
  DescribeChain(type);
}

void VXChain::InitializeGeometry() {
  PlayTable* host = HostOf(*this);
  if (host == nullptr) return;
  auto* table = static_cast<VXTable*>(GetEngine());
  // The allowed range is 0 to kMaxLinks inclusive, so 2000 refuses the table with a message that
  // names the chain.
  if (Links < 0 || Links > kMaxLinks) {
    Jy::String reason;
    reason.format("the chain \"%n\" has %n links (0 to %n)", GetName(), Links, kMaxLinks);
    table->RefuseTable(reason);
    return;
  }
  // The range check above keeps this narrowing exact.
  const auto links = static_cast<std::int32_t>(Links);
  // Every node first: a missing one refuses the table before a body exists.
  for (std::int32_t i = 0; i < links; ++i) {
    const Jy::String node = LinkName(i);
    if (asTransformable(host->tableModel.findSpaceByName(node)) != nullptr) continue;
    Jy::String reason;
    reason.format("the chain \"%n\" has no node \"%n\" in the table model", GetName(), node);
    table->RefuseTable(reason);
    return;
  }
  Physics::Chain* body = MakeBody();
  // The body receives the inverse mass: LinkMass 10 gives 0.1.
  body->initialize(links, 1.0f / LinkMass, LinkLength);
  for (std::int32_t i = 0; i < links; ++i)
    body->initializeNode(i, *asTransformable(host->tableModel.findSpaceByName(LinkName(i))));
}

// ---------------------------------------------------------------- ChainNG

void VXChainNG::DescribeType(VXTypeBuilder<VXChainNG>& type) {
  type.Name("ChainNG");
  DescribeChain(type);
}

void VXChainNG::InitializeGeometry() {
  PlayTable* host = HostOf(*this);
  if (host == nullptr) return;
  Jy::DynamicArray<Jy::Fp::Space*> nodes;
  // The scan stops at the first index with no transformable node. Links must therefore be numbered
  // without gaps from 00, and nodes after a gap are ignored; with no "_00" node the body gets zero
  // links.
  nodes.reserve(128);
  for (std::int32_t i = 0; i < kMaxLinks; ++i) {
    Jy::Fp::Space* node = host->tableModel.findSpaceByName(LinkName(i));
    if (asTransformable(node) == nullptr) break;
    nodes.add(node);
  }
  Physics::Chain* body = MakeBody();
  // The chain-wide mass and length are -1; the loop below gives each node its own values.
  body->initialize(nodes.count, -1.0f, -1.0f);
  for (std::int32_t i = 0; i < nodes.count; ++i) {
    float length = -1.0f;
    // The last node has no next node and keeps -1. Example: nodes at (0,0,0) and (0,0.02,0) give
    // the first node a length of 0.02.
    if (i + 1 < nodes.count) length = (WorldPosition(*nodes[i + 1]) - WorldPosition(*nodes[i])).length();
    body->initializeNode(i, *asTransformable(nodes[i]), 1.0f / LinkMass, length);
  }
}

void RegisterChainTypes() { VXRegisterTypes<VXChain, VXChainNG>(); }
