/*
 * Drives one cell of a collection grid: it binds the cell's movie nodes, shows a table's icon and
 * badges, and animates the cell's selection and deselection. SetTableID fills the content: the
 * icon texture, the group/tournament/update/status badges, the first-place mark from the friends
 * leaderboard, and the trophies from the achievement handler. Update polls the achievement version
 * and the friends data's time so those badges follow later changes. The grid calls OnSelect and
 * OnDeselect; a per-frame countdown then staggers StartSelection or StartDeselection across the
 * cells, and the Process steps raise the render priority until the "Anim" clip stops. Confirm
 * presses, taps and drag ends report activation; touch entry moves the layout's focus here.
 */
#include "menu/widgets/CollectionIcon.h"

#include <algorithm>

#include "content/OnlineConfig.h"
#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/EffectElementParticleEmitter.h"
#include "jy/scene/GuideShapes.h"
#include "menu/GUISFX.h"
#include "menu/widgets/WidgetAnim.h"
#include "online/AchievementHandler.h"

RTI_DEFINE_CLASS(cCollectionIconComponent)

void cCollectionIconComponent::InitClass(cClassRTIBase* rti, cCollectionIconComponent*) {
  RTI_ADD_PARENT(rti, cBasicNavComponent);
  // Lets navigation code ask this class for the auto-navigation interface; AutoNavOf resolves it
  // to the component's embedded mAutoNav.
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMAutoNavInterfaceBase::s_ClassRTI, &AutoNavOf), false);
}

// A null object yields an empty pointer; otherwise the result points into the component itself, so
// it lives only as long as the component.
cObjectPtr cCollectionIconComponent::AutoNavOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMAutoNavInterfaceBase* nav = &static_cast<cCollectionIconComponent*>(object.mObject)->mAutoNav;
  return cObjectPtr(nav, &cLOMAutoNavInterfaceBase::s_ClassRTI);
}

namespace {

// Name of the model space that Activate looks up to drive the selection particles.
const Jy::PureString kParticleSpace("Particle");

void PlayFocusSound() { gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotGridStep)); }

// Version 0 when there is no handler, so the poll in Update compares against 0.
std::int32_t AchievementVersion() {
  const cZaruvidAchievementHandler* handler = PlatformLib::Singleton<cZaruvidAchievementHandler>::Find();
  return handler != nullptr ? handler->GetVersion() : 0;
}

// Unbound nodes are skipped, so optional nodes need no checks at the call sites.
void Show(const cGUIJYMovieNodeOwner& node, bool shown) {
  if (!node.IsValid()) return;
  if (shown)
    node.Show();
  else
    node.Hide();
}

}  // namespace

cCollectionIconComponent::cCollectionIconComponent(GUI::cGUIComponentGroup* group,
                                                   const Jy::SharedPointer<cGUIJYMovie>& movie,
                                                   std::int32_t id)
    : cBasicNavComponent(group, movie, Jy::PureString("Root"), id) {
  // Placed by its grid: the binding stays when a screen changes movies.
  ClearFlags(kFlagRebindByName | kFlagAutoActivate);
}

// Keeps kFlagRebindByName, unlike the grid constructor.
cCollectionIconComponent::cCollectionIconComponent() { ClearFlags(kFlagAutoActivate); }

// Each plane is put back on its default texture before the textures it may show are destroyed.
cCollectionIconComponent::~cCollectionIconComponent() {
  if (cGUIJYPlaneNode* plane = mIcon.AsPlane()) plane->SetDefaultTexture(false);
  if (cGUIJYPlaneNode* plane = mGroup.AsPlane()) plane->SetDefaultTexture(false);
  if (cGUIJYPlaneNode* plane = mStatus.AsPlane()) plane->SetDefaultTexture(false);
  mIconTexture.Destroy();
  mStatusTexture.Destroy();
}

// Name lookup over a fixed table; names outside it return one shared, default-built owner rather
// than failing.
const cGUIJYMovieNodeOwner& cCollectionIconComponent::GetNode(const char* name) const {
  struct Entry {
    const char* name;
    const cGUIJYMovieNodeOwner* node;
  };
  const Entry entries[] = {{"Root.Group", &mGroup},
                           {"Root.Icon", &mIcon},
                           {"Root.Anim", &mAnim},
                           {"Root.Area", &mArea},
                           {"Selection", &mSelection},
                           {"SelectionGroup", &mSelectionGroup},
                           {"PackSelection", &mPackSelection},
                           {"FlashAnim", &mFlashAnim},
                           {"UpdateIcon", &mUpdateIcon},
                           {"UpdateAnim", &mUpdateAnim},
                           {"DarkenPlane", &mDarkenPlane},
                           {"TournamentIcon", &mTournamentIcon},
                           {"FirstPlaceIcon", &mFirstPlaceIcon},
                           {"New", &mNew},
                           {"GroupNew", &mGroupNew},
                           {"StatusAnim", &mStatusAnim},
                           {"Status", &mStatus},
                           {"Trophy01", &mTrophies[0]},
                           {"Trophy02", &mTrophies[1]},
                           {"Trophy03", &mTrophies[2]},
                           {"Trophy04", &mTrophies[3]},
                           {"Trophy05", &mTrophies[4]}};
  for (const Entry& e : entries)
    if (Jy::PureString(e.name) == Jy::PureString(name)) return *e.node;
  static const cGUIJYMovieNodeOwner none;
  return none;
}

void cCollectionIconComponent::SetupNodes() {
  // Without a bound owner nothing is bound and the trophy count keeps its old value.
  if (!mOwner.IsValid()) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  // These four are looked up by full path in the movie; the rest below are searched under the
  // owner node.
  mGroup.Set(movie, "Root.Group");
  mIcon.Set(movie, "Root.Icon");
  mAnim.Set(movie, "Root.Anim");
  mArea.Set(movie, "Root.Area");
  // The rest are optional and lie below the icon's own node.
  const auto bind = [&](cGUIJYMovieNodeOwner& owner, const char* name) {
    // Clears first, so a node absent from a new movie leaves no binding from the previous one.
    owner.Invalidate();
    if (cGUIJYMovieNode* node = mOwner.FindNodeByName(Jy::PureString(name))) owner.Set(movie, node);
  };
  bind(mSelection, "Selection");
  bind(mSelectionGroup, "SelectionGroup");
  bind(mPackSelection, "PackSelection");
  bind(mFlash, "Flash");
  bind(mFlashAnim, "FlashAnim");
  bind(mBackground, "Background");
  bind(mBorder, "Border");
  bind(mUpdateIcon, "UpdateIcon");
  bind(mUpdateAnim, "UpdateAnim");
  bind(mDarkenPlane, "DarkenPlane");
  bind(mTournamentIcon, "TournamentIcon");
  bind(mFirstPlaceIcon, "FirstPlaceIcon");
  bind(mNew, "New");
  bind(mNewBackground, "New.Background");
  bind(mNewText, "New.Text");
  bind(mGroupNew, "GroupNew");
  bind(mGroupNewBackground, "GroupNew.Background");
  bind(mGroupNewText, "GroupNew.Text");
  bind(mStatusAnim, "StatusAnim");
  bind(mStatus, "Status");
  // Trophies in order until the first one missing.
  mTrophyCount = 0;
  static const char* const kTrophies[kMaxTrophies] = {"Trophy01", "Trophy02", "Trophy03", "Trophy04",
                                                      "Trophy05"};
  for (cGUIJYMovieNodeOwner& trophy : mTrophies) trophy.Invalidate();
  // Stops at the first gap: with Trophy01 to Trophy03 present and Trophy04 missing, mTrophyCount
  // is 3 even if Trophy05 exists.
  for (const char* name : kTrophies) {
    cGUIJYMovieNode* node = mOwner.FindNodeByName(Jy::PureString(name));
    if (node == nullptr) break;
    mTrophies[mTrophyCount++].Set(movie, node);
  }
  // The per-cell selection frame starts hidden; OnSelect decides which selection frame to show.
  mSelection.Hide();
  // Shown by the grid, cell by cell.
  HideNodeByConfig();
}

// Zeroing mAchiCounter makes the next Update rebuild the trophies whenever the handler's version
// is not 0.
void cCollectionIconComponent::PostInitialize() {
  if (mOwner.GetMovie().get() != nullptr) mOwner.GetMovie()->PostInitialize();
  mAchiCounter = 0;
  mFriendsTime = 0.0;
  mFlashTimer = 0.0f;
  mFlashEnabled = true;
  SetupNodes();
}

Jy::Matrix_float cCollectionIconComponent::GetAreaWorldMatrix() const {
  // Brings the model's world matrix up to date first, so the rectangle's matrix is current;
  // identity without an area rectangle.
  if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(mOwner.GetNode())) node->ValidateWorldMatrix();
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  return area != nullptr && area->GetRectangle() != nullptr ? area->GetRectangle()->worldMatrix()
                                                            : Jy::Matrix_float::identity;
}

Jy::Point2_float cCollectionIconComponent::GetAreaSize() const {
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  return area != nullptr ? Jy::Point2_float(area->GetWidth(), area->GetHeight()) : Jy::Point2_float(0, 0);
}

void cCollectionIconComponent::Particles(bool on) const {
  // No-op until Activate has found a particle space.
  if (mParticle == nullptr) return;
  // An emitter is reset before visibility changes, so showing the particles again starts emission
  // afresh.
  if (mParticle->isInstanceOf(Jy::Fp::EffectElement_ParticleEmitter::staticTypeInfo())) {
    if (Jy::Fp::ParticleEmitter* emitter =
            static_cast<Jy::Fp::EffectElement_ParticleEmitter*>(mParticle)->emitter())
      emitter->reset();
  }
  cGUIJYMovieNode::ApplyVisibility(mParticle, on);
}

void cCollectionIconComponent::SetPriority(std::int32_t priority) {
  mRenderPriority = priority;
  mOwner.SetRenderPriority(priority);
}

// ---------------------------------------------------------------- life cycle

void cCollectionIconComponent::ResetToDefaultState() {
  // Used on activation and deactivation: selection frames off, pack frame on, "default" clip
  // rewound, navigable again, render priority 0.
  Particles(false);
  Show(mSelection, false);
  Show(mSelectionGroup, false);
  Show(mPackSelection, true);
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) WidgetAnim::Rewind(anim, "default");
  SetFlags(kFlagNavigable);
  SetPriority(0);
}

void cCollectionIconComponent::Activate() {
  // Repeated calls are ignored while kFlagActive is set.
  if (HasFlags(kFlagActive)) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  if (movie.get() != nullptr && !movie->IsShown()) movie->Show();
  mOwner.Show();
  // The particle space exists once the model is shown.
  mParticle = nullptr;
  if (cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(mOwner.GetNode()))
    mParticle = model->FindSpaceByName(kParticleSpace);
  ResetToDefaultState();
  // Any pending selection countdown is dropped; mTouchId -1 means no touch has focused the icon.
  mSelState = kIdle;
  mTouchId = -1;
  mTouch.Activate();
  SetFlags(kFlagActive);
  // The status badge stays hidden until StartSelection shows it.
  Show(mStatus, false);
}

void cCollectionIconComponent::Deactivate() {
  // Light variant: reports focus lost (only if focused) but leaves the nodes as they are;
  // Deactivated does the teardown.
  ClearFlags(kFlagActive);
  mTouch.Deactivate();
  OnFocusLost();
}

void cCollectionIconComponent::Deactivated() {
  ClearFlags(kFlagActive | kFlagProcessing | kFlagFocused);
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  // Reset and hiding only happen while the movie is still shown, so a second call does not repeat
  // them.
  if (movie.get() != nullptr && movie->IsShown()) {
    ResetToDefaultState();
    if (cGUIJYPlaneNode* plane = mIcon.AsPlane()) plane->SetDefaultTexture(false);
    mOwner.Hide();
    movie->Hide();
  }
  // Only the icon texture is released here; the status texture waits for SetTableID or the
  // destructor.
  mIconTexture.Destroy();
  mSelState = kIdle;
  mTouch.Deactivate();
  // Without a clip area Update stops setting the darken plane's border.
  mClip = nullptr;
}

// ---------------------------------------------------------------- content

void cCollectionIconComponent::SetTableID(std::int32_t contextId, Jy::Texture* icon,
                                          sTableCollectionClipArea* clip) {
  // contextId -1 means an empty cell: no record, no badges, and the trophies and first-place mark
  // stay hidden.
  mTableId = contextId;
  cGUIJYPlaneNode* plane = mIcon.AsPlane();
  cGUIJYPlaneNode* groupPlane = mGroup.AsPlane();
  // Both planes let go of the old texture before it is destroyed and replaced.
  if (plane != nullptr) plane->SetDefaultTexture(false);
  if (groupPlane != nullptr) groupPlane->SetDefaultTexture(false);
  mIconTexture.Destroy();
  if (icon != nullptr) {
    // One texture object serves both the icon plane and the group plane.
    mIconTexture.CreateRef(icon);
    if (plane != nullptr) plane->SetTexture(&mIconTexture);
    if (groupPlane != nullptr) groupPlane->SetTexture(&mIconTexture);
  }
  // The tournament badge needs a tournament registered for the table in the VOD handler.
  Show(mTournamentIcon, contextId != -1 && gVODHandler.GetTournamentOfTable(contextId) != nullptr);

  const Jy::SharedPointer<cTableInfoBase> record =
      contextId != -1 ? gTableInfoHolder.FindTableInfoPtrByContextID(contextId)
                      : Jy::SharedPointer<cTableInfoBase>();
  mIsGroup = record.get() != nullptr && record->IsGroup();
  Show(mGroup, mIsGroup);
  Show(mIcon, !mIsGroup);

  // Drops any leaderboard data of the previous table before a new request.
  mFriends = PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode>();
  mFriendsTime = 0.0;
  Show(mFirstPlaceIcon, false);
  if (mFirstPlaceIcon.IsValid() && record.get() != nullptr) {
    FriendsLBInfoHolder* friends = PlatformLib::Singleton<FriendsLBInfoHolder>::Find();
    if (friends != nullptr && record->leaderboardIdAllTime != -1)
      mFriends = friends->GetLBData(record->leaderboardIdAllTime, kFriendsAge);
    UpdateFirstPlaceMark();
  }

  mClip = clip;
  UpdateAchis();

  Show(mNew, false);
  // record is only dereferenced when mIsGroup is true, which already requires a record.
  Show(mGroupNew, mIsGroup && gTableInfoHolder.IsNewTableInThisGroup(record->guiCategory));

  if (mUpdateIcon.IsValid()) {
    // A group shows the update badge when any table in its category has an update, a single table
    // only for its own.
    const bool update = record.get() != nullptr &&
                        (record->IsUpdateAvailable() ||
                         (mIsGroup && gTableInfoHolder.IsUpdateAvailableInThisGroup(record->guiCategory)));
    Show(mUpdateIcon, update);
    if (update) {
      if (cGameGUIJYAnim* anim = mUpdateAnim.AsAnim()) WidgetAnim::Start(anim, 0, true);
    }
  }

  if (mStatus.IsValid()) {
    if (cGUIJYPlaneNode* status = mStatus.AsPlane()) status->SetDefaultTexture(false);
    mStatusTexture.Destroy();
    if (record.get() != nullptr && !mIsGroup) {
      // The status texture is only made for single tables, not groups.
      if (mStatusTexture.Create(Jy::PureString(kStatusTexture), true)) {
        mStatusTexture.Upload();
        if (cGUIJYPlaneNode* status = mStatus.AsPlane()) status->SetTexture(&mStatusTexture);
      }
      Show(mStatus, true);
    } else {
      Show(mStatus, false);
    }
  }
}

void cCollectionIconComponent::UpdateAchis() {
  // The version is stored before any early return, so Update does not call this again every frame
  // for empty cells.
  mAchiCounter = AchievementVersion();
  for (std::int32_t i = 0; i < mTrophyCount; ++i) mTrophies[i].Hide();
  if (mTrophyCount == 0 || mTableId == -1) return;
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mTableId);
  if (record.get() == nullptr) return;
  cZaruvidAchievementHandler* handler = PlatformLib::Singleton<cZaruvidAchievementHandler>::Find();
  const std::int32_t count = record->GetAchivementNum();
  std::uint32_t mask = 0;
  // Bit i marks achievement i as unlocked; only the first 32 fit, and the node mapping below reads
  // only bits 0 to 2.
  for (std::int32_t i = 0; i < count && i < 32; ++i) {
    if (handler != nullptr && handler->IsAchivementUnlocked(record->GetAchivementId(i))) mask |= 1u << i;
  }
  // Which trophy node stands for which achievement, by how many the table has.
  std::int32_t slots[3] = {-1, -1, -1};
  // Picks nodes by achievement count: one uses node 1; two use nodes 0 and 2 when fewer than
  // kMaxTrophies nodes are bound, else 3 and 4; three use 0 to 2; any other count shows none. E.g.
  // two achievements, five nodes, only the second unlocked: mTrophies[4] is shown.
  switch (count) {
    case 1:
      slots[0] = 1;
      break;
    case 2:
      slots[0] = mTrophyCount < kMaxTrophies ? 0 : 3;
      slots[1] = mTrophyCount < kMaxTrophies ? 2 : 4;
      break;
    case 3:
      slots[0] = 0;
      slots[1] = 1;
      slots[2] = 2;
      break;
    default:
      return;
  }
  // A node is shown only if it is bound and its achievement is unlocked.
  for (std::int32_t bit = 0; bit < 3; ++bit) {
    const std::int32_t slot = slots[bit];
    if (slot < 0 || slot >= mTrophyCount || (mask & (1u << bit)) == 0) continue;
    mTrophies[slot].Show();
  }
}

// Stays hidden for empty cells.
void cCollectionIconComponent::UpdateFirstPlaceMark() {
  Show(mFirstPlaceIcon, false);
  if (mTableId == -1) return;
  sTableNodeBase* node = userProfile.tableNode(mTableId);
  const FriendsLBInfoHolder::FriendLBData* data = mFriends.Get() != nullptr ? mFriends->mData.Get() : nullptr;
  if (data == nullptr) {
    // Without leaderboard data, bit 0 of the profile's table node flags decides.
    Show(mFirstPlaceIcon, node != nullptr && (node->flags & 1u) != 0);
    return;
  }
  mFriendsTime = mFriends->mTime;
  // Shown only when the local player leads a board of at least two entries with a positive top
  // score; otherwise the profile's bit 0 is cleared.
  if (data->GetCount() >= 2 && data->GetLocalIndex() == 0 && data->GetEntry(0).score > 0) {
    Show(mFirstPlaceIcon, true);
  } else if (node != nullptr) {
    node->flags &= ~1u;
  }
}

// ---------------------------------------------------------------- selection

void cCollectionIconComponent::OnSelect(std::int32_t position, std::int32_t count) {
  // position is this icon's place among count selected icons.
  SetFlags(kFlagFocused);
  mFlashTimer = kFlashPeriod;
  mFlashEnabled = true;
  // The countdown is in Update calls, not seconds: position 0 starts at once, later ones
  // kSelectStagger calls apart.
  mDelay = static_cast<std::int8_t>(position * kSelectStagger);
  // Earlier positions get a larger base and so draw above later ones while animating.
  mPriorityBase = static_cast<std::int16_t>(count - position);
  mSelectionSize = static_cast<std::int8_t>(count);
  mSelState = kWaiting;
  // A single selection shows the group or table frame; several share the pack frame; an empty icon
  // shows none.
  if (count == 1) {
    Show(mPackSelection, false);
    Show(mSelectionGroup, !IsEmpty() && mIsGroup);
    Show(mSelection, !IsEmpty() && !mIsGroup);
  } else {
    Show(mSelection, false);
    Show(mSelectionGroup, false);
    Show(mPackSelection, !IsEmpty());
  }
  // Only a single selection darkens the area bounded by the clip area.
  Show(mDarkenPlane, count == 1);
  // A single selection starts in this very frame.
  Update(0.0f);
}

void cCollectionIconComponent::OnDeselect(std::int32_t position, std::int32_t count) {
  ClearFlags(kFlagFocused);
  // Reverses the order: with count 3, position 2 gets delay 0 and deselects at once, position 0
  // waits 2 × kDeselectStagger calls.
  mDelay = static_cast<std::int8_t>((count - position) * kDeselectStagger - kDeselectStagger);
  mPriorityBase = static_cast<std::int16_t>(count - position);
  mSelState = kWaiting;
  Update(0.0f);
}

void cCollectionIconComponent::StartSelection() {
  // Runs when the OnSelect countdown ends; the particles only show for a non-empty, single
  // selection.
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (anim != nullptr) WidgetAnim::Play(anim, "select");
  mSelState = kSelecting;
  if (cGameGUIJYAnim* flash = mFlashAnim.AsAnim()) WidgetAnim::Start(flash, 0);
  Particles(!IsEmpty() && mSelectionSize == 1);
  if (mStatus.IsValid()) {
    cGameGUIJYAnim* status = mStatusAnim.AsAnim();
    if (!ShowsStatus()) {
      mStatus.Hide();
      if (status != nullptr) status->SetPlaying(false);
    } else {
      mStatus.Show();
      if (status != nullptr) {
        status->SetLoop(false);
        status->InvertClip(2, 0);
      }
    }
  }
  // ProcessSelection counts mDelay up from 0 while "select" plays.
  mDelay = 0;
}

void cCollectionIconComponent::StartDeselection() {
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) WidgetAnim::Play(anim, "default");
  mSelState = kDeselecting;
  Particles(false);
  Show(mSelection, false);
  Show(mSelectionGroup, false);
  Show(mPackSelection, false);
  if (ShowsStatus() && mStatus.IsValid()) {
    if (cGameGUIJYAnim* status = mStatusAnim.AsAnim()) {
      status->SetLoop(false);
      status->InvertClip(0, 2);
    }
  }
  // ProcessDeselection counts this 5 down to 0, lowering the priority as the icon settles.
  mDelay = 5;
}

void cCollectionIconComponent::ProcessSelection() {
  // Priority grows while "select" plays: with base 3, calls 1 to 4 give 6, 8, 8, 10.
  ++mDelay;
  const cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (anim != nullptr && anim->IsPlaying()) {
    SetFlags(kFlagProcessing);
    SetPriority(2 * (mPriorityBase + mDelay / 2));
    return;
  }
  mSelState = kIdle;
  ClearFlags(kFlagProcessing);
  if (ShowsStatus() && mStatus.IsValid()) {
    cGameGUIJYAnim* status = mStatusAnim.AsAnim();
    // Once selected, the status clip 1 loops; it is not restarted if already playing.
    if (status != nullptr && !(status->IsPlaying() && status->GetCurrentClip() == 1))
      WidgetAnim::Start(status, 1, true);
  }
}

void cCollectionIconComponent::ProcessDeselection() {
  // Clamped to 0 to 5, so the priority falls from 2 × (5 + base) to 2 × base.
  mDelay = static_cast<std::int8_t>(std::clamp(mDelay - 1, 0, 5));
  const cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (anim != nullptr && anim->IsPlaying()) {
    SetFlags(kFlagProcessing);
    SetPriority(2 * (mDelay + mPriorityBase));
    return;
  }
  mSelState = kIdle;
  ClearFlags(kFlagProcessing);
}

void cCollectionIconComponent::Update(float dt) {
  // Invalidated each frame so GetAreaWorldMatrix recomputes after the movie moves.
  if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(mOwner.GetNode())) node->InvalidateWorldMatrix();
  // The zero-dt calls from OnSelect and OnDeselect advance the state without advancing the movie.
  if (mOwner.GetMovie().get() != nullptr && dt > 0.0f) mOwner.GetMovie()->Process(dt);
  // Picks up achievements unlocked while the icon is shown.
  if (AchievementVersion() != mAchiCounter) UpdateAchis();
  if (mFriends.Get() != nullptr && mFriends->mTime > mFriendsTime) UpdateFirstPlaceMark();
  // Keeps the darken plane fitted to the clip area every frame.
  if (mDarkenPlane.IsValid() && mClip != nullptr && mDarkenPlane.GetNode() != nullptr)
    cGUIJYMovieNodeOwner::SetWorldBorder(mDarkenPlane.GetNode(), mClip->p0, mClip->p1, mClip->p2, mClip->p3,
                                         0);
  switch (mSelState) {
    case kWaiting:
      SetFlags(kFlagProcessing);
      // Counts down once per call; the transition fires when mDelay goes below 0, so delay 0
      // starts within the calling frame.
      --mDelay;
      if (mDelay < 0) {
        if (HasFlags(kFlagFocused))
          StartSelection();
        else
          StartDeselection();
      }
      break;
    case kSelecting:
      ProcessSelection();
      break;
    case kDeselecting:
      ProcessDeselection();
      break;
    default:
      ClearFlags(kFlagProcessing);
      // While idle and focused, the flash clip restarts every kFlashPeriod seconds; OnSelect sets
      // a full period first.
      if (HasFlags(kFlagFocused) && mFlashAnim.IsValid() && mFlashEnabled) {
        mFlashTimer -= dt;
        if (mFlashTimer < 0.0f) {
          if (cGameGUIJYAnim* flash = mFlashAnim.AsAnim()) WidgetAnim::Start(flash, 0);
          mFlashTimer = kFlashPeriod;
        }
      }
      break;
  }
}

// ---------------------------------------------------------------- input and focus

bool cCollectionIconComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  // Only a confirm press is consumed; other buttons and releases pass on.
  if (event.button != kConfirm || event.kind != GUI::sButtonEventData::kPressed) return false;
  GenerateEvent(GUI::kEventActivated);
  return true;
}

void cCollectionIconComponent::OnFocused() {
  // Both focus handlers report only real changes.
  if (HasFlags(kFlagFocused)) return;
  SetFlags(kFlagFocused);
  GenerateEvent(GUI::kEventFocused);
}

void cCollectionIconComponent::OnFocusLost() {
  if (!HasFlags(kFlagFocused)) return;
  ClearFlags(kFlagFocused);
  GenerateEvent(GUI::kEventFocusLost);
}

void cCollectionIconComponent::OnTouchEnter(std::int32_t touchId) {
  // Touch id -2 and touches on an already focused icon are ignored.
  if (touchId == -2 || HasFlags(kFlagFocused)) return;
  // Moves the layout's focus here; mTouchId remembers the touch so its own tap does not also
  // activate (see OnGesture).
  if (mLayout != nullptr) mLayout->SetFocused(&mNavNode);
  mTouchId = touchId;
  PlayFocusSound();
  // With instant enter configured, touching an icon activates it immediately.
  if (cQRTOnlineConfigBase::IsInstantEnterOnTouch()) GenerateEvent(GUI::kEventActivated);
}

void cCollectionIconComponent::OnTouchLeave(std::int32_t touchId) {
  // Forgets the touch only if it is the one that focused the icon.
  if (mTouchId == touchId) mTouchId = -1;
}

void cCollectionIconComponent::OnGesture(GUI::sGestureData& gesture) {
  // Only taps and drag ends not yet taken by another component are handled.
  if (gesture.IsTaken() || (gesture.type != kGestureTap && gesture.type != kGestureDragEnd)) return;
  // The touch that focused the icon does not also press it.
  if (mTouchId != -1 && gesture.touchId == mTouchId) {
    mTouchId = -1;
    return;
  }
  // Taken and reported only when the touch is over this icon.
  if (!mTouch.IsTouchOver(gesture.touchId)) return;
  gesture.SetTaken();
  GenerateEvent(GUI::kEventActivated);
}

bool cCollectionIconComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  // Needs a ray touch and an active component.
  if ((event.flags & GUI::sTouchEventData::kFlagRay) == 0 || !HasFlags(kFlagActive)) return false;
  const Jy::Point3_float origin(event.rayOrigin[0], event.rayOrigin[1], event.rayOrigin[2]);
  const Jy::Vector3_float along(event.rayDirection[0], event.rayDirection[1], event.rayDirection[2]);
  // Hit when the area's IntersectSegmentMin result for the ray is below 1.5.
  return mArea.IntersectSegmentMin(origin, along) < 1.5f;
}

void cCollectionIconComponent::OnGainKeyboardFocus() {
  // Particles return only for a non-empty single selection; flashing resumes only if focused.
  if (!IsEmpty() && mSelectionSize == 1) Particles(true);
  mFlashEnabled = HasFlags(kFlagFocused);
}

void cCollectionIconComponent::OnLoseKeyboardFocus() {
  // Non-empty icons keep their particles; flashing stops either way.
  if (IsEmpty()) Particles(false);
  mFlashEnabled = false;
}
