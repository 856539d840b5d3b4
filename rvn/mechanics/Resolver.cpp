/*
 * Finds and drives paths through a graph of positions whose edges are the toy's clips. Each
 * possibility j names a start and an end position, and its weight comes from the clip the toy
 * keeps for state j. The resolver's position is the end of the edge that the toy's state names. A
 * Solution, or the set that a SpecialSolution's selector picks, holds route tables built at
 * initialization. Requests set Goal or Clip, and Check compares the position with the goal. It
 * then raises goState with the next step, rewindState for a requested clip, or noWay;
 * _stateReached repeats this after each clip until the goal is reached.
 */
#include "rvn/mechanics/Resolver.h"

#include "rvn/runtime/VXTable.h"
#include "table/AnimationPlayer.h"
#include "vornix/stock/Arrays.h"
#include "vornix/stock/WeightedChoice.h"

namespace {

// Adds possibility j's edge to the resolver's edge list and to the routes.
void AddPossibility(SemiAbstractResolver_* resolver, RouteFinder& routes, std::int32_t j, float weight) {
  const auto start = static_cast<std::uint32_t>(resolver->possibility_START_state[j]);
  const auto end = static_cast<std::uint32_t>(resolver->possibility_END_state[j]);
  // The start goes in the low 16 bits and the end above them: start 2 and end 5 pack to 2 | 5 <<
  // 16 = 327682. EdgeStart and EdgeEnd unpack it.
  resolver->edges.add(start | end << 16);
  // The route finder keys the edge by possibility j, while edges holds only the set possibilities,
  // in order.
  routes.AddEdge(j, static_cast<std::int32_t>(start), static_cast<std::int32_t>(end), weight);
}

bool Unset(const SemiAbstractResolver_* resolver, std::int32_t j) {
  // A possibility with either end negative gets no edge.
  return resolver->possibility_START_state[j] < 0 || resolver->possibility_END_state[j] < 0;
}

}  // namespace

// ---- solutions ----------------------------------------------------------------

void Solution::SetupSolution(SemiAbstractResolver_* resolver, std::int32_t N, std::int32_t n) {
  // There are N vertices, one per position 0..N-1.
  mRoutes.SetVertexNum(N);
  for (std::int32_t j = 0; j < n; ++j) {
    if (Unset(resolver, j)) continue;
    AddPossibility(resolver, mRoutes, j, resolver->ClipLength(j));
  }
  // The route matrix is built once, after every edge has been added.
  mRoutes.GetRouteMatrix();
}

void SpecialSolution::DescribeType(VXTypeBuilder<SpecialSolution>& type) {
  type.Name("SpecialSolution").Sizes(1, 2, 4);
  type.Property<&SpecialSolution::solutionSelector>("solutionSelector",
                                                    VX_PROVIDER(VXObjectPVPStateHolder, nullptr));
  type.PropertyFamily<&SpecialSolution::weights_>("weights_", 0, VX_PROVIDER(VXObjectPVPArrayBase, nullptr));
}

// The weights are read here only: later changes of the arrays leave the
// routes as they are.
void SpecialSolution::SetupSolution(SemiAbstractResolver_* resolver, std::int32_t N, std::int32_t n) {
  // There is one route set per size step, up to kSets. Each set is built from the same
  // possibilities with its own weights.
  const std::int32_t sets = GetSize() < kSets ? GetSize() : kSets;
  for (std::int32_t k = 0; k < sets; ++k) {
    // The edge list is rebuilt for each set, so afterwards it holds the last set's edges. Every
    // set skips the same unset possibilities, so the order is the same.
    resolver->edges.removeAll();
    mSets[k].SetVertexNum(N);
    ArrayBase* weights = weights_[k];
    for (std::int32_t j = 0; j < n; ++j) {
      if (Unset(resolver, j)) continue;
      float w = resolver->ClipLength(j);
      // An item past the array counts as unset.
      if (weights != nullptr && j < weights->ItemCount()) {
        const float item = weights->GetItemAsFloat(static_cast<std::uint32_t>(j));
        // Example: a clip 2.0 long with item 0.5 weighs 0.5, while an item at or below
        // kUnsetWeight keeps 2.0.
        if (item > kUnsetWeight) w = item;
      }
      AddPossibility(resolver, mSets[k], j, w);
    }
    mSets[k].GetRouteMatrix();
  }
}

const RouteFinder& SpecialSolution::InForce() {
  const std::int32_t last = (GetSize() < kSets ? GetSize() : kSets) - 1;
  const std::int32_t s = solutionSelector != nullptr ? solutionSelector->GetState() : 0;
  // The selector's state picks the set, clamped into range. With four sets, state 7 uses set 3,
  // and both -1 and a missing selector use set 0.
  return mSets[s < 0 || last < 0 ? 0 : (s > last ? last : s)];
}

// ---- the resolver -----------------------------------------------------------------

void SemiAbstractResolver_::DescribeType(VXTypeBuilder<SemiAbstractResolver_>& type) {
  type.Name("SemiAbstractResolver_").Sizes(2, 4, 8, 16, 24, 32, 64, 128, 150);
  type.InterfaceName("VXResource").Implements<VXResource>();
  type.Property<&SemiAbstractResolver_::originalProcessEnabled>("originalProcessEnabled",
                                                                VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&SemiAbstractResolver_::processEnabled>("processEnabled", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&SemiAbstractResolver_::Owner>("Owner", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr),
                                               3);
  type.Property<&SemiAbstractResolver_::Goal>("Goal", VX_PROVIDER(VXIntPVP, 0), 3);
  type.Property<&SemiAbstractResolver_::Clip>("Clip", VX_PROVIDER(VXIntPVP, 0), 3);
  type.Property<&SemiAbstractResolver_::AutoOn>("AutoOn", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&SemiAbstractResolver_::AutoOff>("AutoOff", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&SemiAbstractResolver_::PauserOwner>("PauserOwner",
                                                     VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr));
  type.Property<&SemiAbstractResolver_::mechanics>("mechanics",
                                                   VX_PROVIDER(VXObjectPVPMechanicsBaseBase, nullptr));
  type.Property<&SemiAbstractResolver_::specialSolution>("specialSolution",
                                                         VX_PROVIDER(VXObjectPVPSolution, nullptr), 0);
  type.PropertyFamily<&SemiAbstractResolver_::possibility_START_state>("possibility_START_state", 0,
                                                                       VX_PROVIDER(VXInt64PVP, kUnset), 0);
  type.PropertyFamily<&SemiAbstractResolver_::possibility_END_state>("possibility_END_state", 0,
                                                                     VX_PROVIDER(VXInt64PVP, kUnset), 0);
  type.Group("possibility_START_state", "possibility_END_state");
  type.Slot<&SemiAbstractResolver_::OnEnableProcess>("enableProcess");
  type.Slot<&SemiAbstractResolver_::OnDisableProcess>("disableProcess");
  type.Slot<&SemiAbstractResolver_::OnenterState>("enterState");
  type.Slot<&SemiAbstractResolver_::On_stateReached>("_stateReached");
  type.Slot<&SemiAbstractResolver_::OnplayClip>("playClip");
  type.Slot<&SemiAbstractResolver_::Oninstant_playClip_withBlend>("instant_playClip_withBlend");
  sStateReady = type.Signal<std::int64_t>("stateReady");
  sStateReached = type.Signal<std::int64_t>("stateReached");
  sGoState = type.Signal<std::int64_t>("goState");
  sRewindState = type.Signal<std::int64_t>("rewindState");
  sRewindStateWithBlend = type.Signal<std::int64_t>("rewindState_withBlend");
  sClipPlayed = type.Signal<std::int64_t>("clipPlayed");
  sNoWay = type.Signal<VXVoid>("noWay");
}

std::int32_t SemiAbstractResolver_::Possibilities() const {
  // Possibilities past kMaxPossibilities are ignored.
  return GetSize() < kMaxPossibilities ? GetSize() : kMaxPossibilities;
}

std::int32_t SemiAbstractResolver_::EdgeStart(std::int64_t k) const {
  if (k < 0 || k >= edges.count) return -1;
  // An index outside the edge list answers -1.
  return static_cast<std::int32_t>(edges[static_cast<std::int32_t>(k)] & 0xFFFFu);
}

std::int32_t SemiAbstractResolver_::EdgeEnd(std::int64_t k) const {
  if (k < 0 || k >= edges.count) return -1;
  return static_cast<std::int32_t>(edges[static_cast<std::int32_t>(k)] >> 16);
}

// The toy's state is read as an edge index, and the resolver stands at that edge's end.
std::int32_t SemiAbstractResolver_::State() { return EdgeEnd(MechanicsState()); }

bool SemiAbstractResolver_::IsPlaying() {
  const AnimationPlayer* player = mToy != nullptr ? mToy->GetPlayer() : nullptr;
  return player != nullptr && player->playing;
}

float SemiAbstractResolver_::ClipLength(std::int32_t k) {
  const std::int32_t c = mToy != nullptr ? mToy->ClipOf(k) : -1;
  const AnimationPlayer* player = mToy != nullptr ? mToy->GetPlayer() : nullptr;
  if (c < 0 || player == nullptr) return 0.0f;
  // Returns 0 when the state has no clip or there is no player.
  return player->clipEndTime(c) - player->clipStartTime(c);
}

// ---- requests ---------------------------------------------------------------------

void SemiAbstractResolver_::OnenterState(const std::int64_t& goal) {
  Clip = -1;
  const std::int32_t p = State();
  // Asking for the current position settles the goal. While a clip still plays, stateReady waits
  // for On_stateReached.
  if (goal == p) {
    Goal = p;
    if (!IsPlaying()) Raise(sStateReady, goal);
    return;
  }
  // wasAtGoal tells whether the resolver was idle at its old goal. If so, or if nothing plays, the
  // route starts now; otherwise On_stateReached takes it up after the running clip.
  const bool wasAtGoal = Goal == p;
  // Goals outside the graph find no route.
  Goal = goal < 0 || goal > kMaxPosition ? -1 : static_cast<std::int32_t>(goal);
  if (wasAtGoal || !IsPlaying()) Check();
}

void SemiAbstractResolver_::OnplayClip(const std::int64_t& k) {
  // Clip is an edge index. An invalid one raises noWay and leaves Goal as it was.
  Clip = k < 0 || k >= edges.count ? -1 : static_cast<std::int32_t>(k);
  if (Clip < 0) {
    Raise(sNoWay);
    return;
  }
  // Check routes to the clip's start first and raises rewindState once the resolver is there.
  Check();
}

void SemiAbstractResolver_::On_stateReached() {
  std::int32_t played = -1;
  // The requested clip has just been played when the toy's state equals it, and the goal becomes
  // its end position.
  if (Clip >= 0 && Clip == MechanicsState()) {
    Goal = State();
    played = Clip;
  }
  const std::int32_t p = State();
  const bool atGoal = Goal == p;
  // Check runs only when no requested clip just finished. After a played clip, Goal equals the
  // position, so the resolver stops there.
  if (played < 0 || !atGoal) Check();
  // clipPlayed comes first. The arrival signals follow only at the goal, stateReached before
  // stateReady.
  if (played >= 0) Raise(sClipPlayed, static_cast<std::int64_t>(played));
  if (atGoal) {
    Raise(sStateReached, static_cast<std::int64_t>(p));
    Raise(sStateReady, static_cast<std::int64_t>(p));
  }
}

void SemiAbstractResolver_::Oninstant_playClip_withBlend(const std::int64_t& k) {
  // A possibility outside the edge list has no clip to play.
  if (k < 0 || k >= edges.count) return;
  Clip = static_cast<std::int32_t>(k);
  // There is no routing here: the clip plays from wherever the toy stands, and the goal is taken
  // as the clip's end.
  Goal = EdgeEnd(k);
  Raise(sRewindStateWithBlend, k);
}

void SemiAbstractResolver_::Check() {
  // A requested clip turns the goal into the clip's start. Example: Clip 4 with edge 2→5 sets Goal
  // to 2, and at position 2 with nothing playing, rewindState(4) is raised.
  if (Clip >= 0) Goal = EdgeStart(Clip);
  const std::int32_t p = State();
  if (Goal == p) {
    if (Clip >= 0 && !IsPlaying()) Raise(sRewindState, static_cast<std::int64_t>(Clip));
    return;
  }
  // GetSolution gives the next step from p toward Goal, negative when there is no route. Without a
  // solution object there is never a route.
  const std::int32_t r = specialSolution != nullptr ? specialSolution->GetSolution(p, Goal) : -1;
  if (r < 0) {
    Raise(sNoWay);
  } else {
    Raise(sGoState, static_cast<std::int64_t>(r));
  }
}

// ---- life cycle -------------------------------------------------------------------

void SemiAbstractResolver_::PreInitialize() {
  mToy = MechanicsBase::RequireMoving(this, mechanics, "mechanics");
  if (mToy == nullptr) return;
  for (std::int32_t j = 0; j < Possibilities(); ++j) {
    // Unset positions are negative and pass. Any position past kMaxPosition refuses the table and
    // leaves mToy null.
    if (possibility_START_state[j] <= kMaxPosition && possibility_END_state[j] <= kMaxPosition) continue;
    Jy::String reason;
    reason.format("the resolver \"%n\" has a position of possibility %n past %n", GetName(), j, kMaxPosition);
    mToy = nullptr;
    VXTable* table = dynamic_cast<VXTable*>(GetEngine());
    if (table != nullptr) table->RefuseTable(reason);
    return;
  }
}

void SemiAbstractResolver_::Initialize() {
  RegisterProcessable();
  DisableProcess();
  edges.removeAll();
  std::int32_t n = 0;
  std::int64_t largest = -1;
  // n counts possibilities up to the first unset start, and later ones are ignored. Ends are
  // scanned the same way, stopping at the first unset end.
  while (n < Possibilities() && possibility_START_state[n] >= 0) {
    if (possibility_START_state[n] > largest) largest = possibility_START_state[n];
    ++n;
  }
  for (std::int32_t j = 0; j < Possibilities() && possibility_END_state[j] >= 0; ++j) {
    if (possibility_END_state[j] > largest) largest = possibility_END_state[j];
  }
  // Positions past the limit refused the table; none are taken here.
  const std::int32_t N = largest > kMaxPosition ? 1 : static_cast<std::int32_t>(largest) + 1;
  // Without a specialSolution, a plain Solution named after the resolver with "_Solution" is added
  // to the engine.
  if (specialSolution == nullptr) {
    Jy::String own;
    own.format("%n_Solution", GetName());
    specialSolution = static_cast<Solution*>(
        GetEngine()->AddObject(Jy::PureString("Solution"), VXStr(), VXStr::Ref(Jy::PureString(own)), true));
  }
  // Routes are built only for a resolver whose toy passed PreInitialize.
  if (specialSolution != nullptr && mToy != nullptr) specialSolution->SetupSolution(this, N, n);
  // The starting position comes from the toy's current state.
  Goal = State();
  Clip = -1;
  if (PauserOwner != nullptr) PauserOwner->resources.add(VXResourceEntry{nullptr, this});
}

void SemiAbstractResolver_::Reset() {
  // The initial state is read as an edge index, as in State(), so the goal becomes that edge's
  // end.
  Goal = EdgeEnd(mToy != nullptr ? mToy->GetInitialState() : 0);
  Clip = -1;
  ResetProcess();
}

bool SemiAbstractResolver_::IsPropertySerializable(const VXPropertyDesc& property) {
  if ((property.flags & VXPropertyDesc::kSaved) == 0) return false;
  // The same rule applies as in the controller: a hot-seat exchange skips toys marked skipHotseat.
  return !(mToy != nullptr && mToy->skipHotseat && mToy->HotseatSaveMode());
}
