/*
 * Drives a horizontal or vertical carousel of table icons on a linear dial. SetupNodes builds a
 * fixed pool of slots from the model children of the movie's "Icons" node. InitOptions lays out
 * evenly spaced options: leading fillers, any extra options, the listed tables, then trailing
 * fillers. The base dial calls SetupVisibleOption and UpdateVisibleOption to bind options to free
 * slots, place them, and select whichever option lies under the dial. Selection and focus changes
 * switch the slot clips, toggle particle emission and raise events. The strip variant wraps the
 * dial within one period and moves its icons through one animation. The dummy variant pins a
 * window of slots onto numbered spaces of the parent model.
 */
#include "menu/widgets/TableSwitch.h"

#include <cmath>

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/EffectElementParticleEmitter.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "jy/scene/ParticleEmitter.h"
#include "jy/scene/Space.h"
#include "menu/GUISFX.h"
#include "menu/widgets/AutoNavInterfaceOf.h"
#include "menu/widgets/WidgetAnim.h"
#include "online/AchievementHandler.h"

namespace {

// Hits counts a gesture as landing on an area when IntersectSegmentMin, fed the gesture's ray,
// returns less than this.
constexpr float kHitLimit = 1.5f;
// Button codes: the pad's down, right, left and up.
constexpr std::int32_t kDown = 4;
constexpr std::int32_t kRight = 5;
constexpr std::int32_t kLeft = 6;
constexpr std::int32_t kUp = 7;

// An invalid owner yields null, so the clip helpers below do nothing for an absent optional node.
cGameGUIJYAnim* AnimOf(const cGUIJYMovieNodeOwner& owner) {
  return owner.IsValid() ? owner.AsAnim() : nullptr;
}

// The clip held at its end, stopped.
void HoldEnd(const cGUIJYMovieNodeOwner& owner, std::int32_t clip) {
  WidgetAnim::Hold(AnimOf(owner), clip, 1.0f);
}

// From one clip into the other at the mirrored point.
void Switch(const cGUIJYMovieNodeOwner& owner, std::int32_t from, std::int32_t to) {
  cGameGUIJYAnim* anim = AnimOf(owner);
  // Clip indices are -1 when InitOptions did not find the clip by name, and this skips them.
  if (anim != nullptr && from >= 0 && to >= 0) anim->InvertClip(from, to);
}

// Only an effect-element particle emitter space yields an emitter. Any other node gives null,
// which makes SetEmission and ResetEmitter no-ops.
Jy::Fp::ParticleEmitter* EmitterOf(const cGUIJYMovieNodeOwner& owner) {
  Jy::Fp::Transformable* space = owner.IsValid() ? owner.AsSpace() : nullptr;
  if (space == nullptr || !space->isInstanceOf(Jy::Fp::EffectElement_ParticleEmitter::staticTypeInfo()))
    return nullptr;
  return static_cast<Jy::Fp::EffectElement_ParticleEmitter*>(space)->emitter();
}

void SetEmission(const cGUIJYMovieNodeOwner& owner, bool on) {
  Jy::Fp::ParticleEmitter* emitter = EmitterOf(owner);
  if (emitter == nullptr) return;
  // Emission is gated by the stop flag alone. Clearing it lets the emitter emit, and setting it
  // stops new particles.
  if (on)
    emitter->flags &= ~Jy::Fp::ParticleEmitter::flagEmissionStopped;
  else
    emitter->flags |= Jy::Fp::ParticleEmitter::flagEmissionStopped;
}

void ResetEmitter(const cGUIJYMovieNodeOwner& owner) {
  if (Jy::Fp::ParticleEmitter* emitter = EmitterOf(owner)) emitter->reset();
}

// Leaves the owner invalid when the child is absent, so optional parts can be tested with IsValid.
cGUIJYMovieNodeOwner Optional(const cGUIJYMovieNodeOwner& parent, const char* name) {
  cGUIJYMovieNodeOwner owner;
  if (cGUIJYMovieNode* node = parent.FindNodeByName(Jy::PureString(name))) owner.Set(parent.GetMovie(), node);
  return owner;
}

// Binds whatever GetNodeByName returns, for children the movie is expected to have.
cGUIJYMovieNodeOwner Required(const cGUIJYMovieNodeOwner& parent, const char* name) {
  cGUIJYMovieNodeOwner owner;
  owner.Set(parent.GetMovie(), parent.GetNodeByName(Jy::PureString(name)));
  return owner;
}

const Jy::Fp::Transformable* RectangleOf(const cGUIJYMovieNodeOwner& owner) {
  const cGUIJYRectangleAreaNode* area = owner.IsValid() ? owner.AsArea() : nullptr;
  return area != nullptr ? area->GetRectangle() : nullptr;
}

bool Hits(const cGUIJYMovieNodeOwner& area, const GUI::sGestureData& gesture) {
  if (!area.IsValid()) return false;
  return area.IntersectSegmentMin(
             Jy::Point3_float(gesture.rayOrigin[0], gesture.rayOrigin[1], gesture.rayOrigin[2]),
             Jy::Vector3_float(gesture.rayDirection[0], gesture.rayDirection[1], gesture.rayDirection[2])) <
         kHitLimit;
}

// A space of the model's own (not its parents').
Jy::Fp::Transformable* OwnSpace(const cGUIJYMovieNodeOwner& owner, const Jy::PureString& name) {
  // Searches only the spaces found by this model's findSpaceByName. The result is kept only if it
  // is a Transformable.
  const Jy::Fp::Model* model = owner.IsValid() ? owner.AsModel() : nullptr;
  Jy::Fp::Space* space = model != nullptr ? model->findSpaceByName(name) : nullptr;
  if (space == nullptr || !space->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) return nullptr;
  return static_cast<Jy::Fp::Transformable*>(space);
}

// "Name01", "Name02", ...: a two-digit number from 1.
Jy::EmbeddedString<48> Numbered(const char* base, std::int32_t n) {
  // For example, base "Trophy" with n 3 gives "Trophy03" and with n 12 gives "Trophy12". Numbers
  // from 100 up get no padding and are not cut.
  Jy::EmbeddedString<48> name;
  if (n < 10)
    name.format("%n0%n", base, n);
  else
    name.format("%n%n", base, n);
  return name;
}

}  // namespace

// ---------------------------------------------------------------- interface

RTI_DEFINE_ABSTRACT_CLASS(cTableSwitchInterface)
void cTableSwitchInterface::InitClass(cClassRTIBase*, cTableSwitchInterface*) {}

namespace {
// Maps a component to the interface object it holds, and a null object to an empty pointer. The
// cast relies on this lookup being registered only in cTableSwitchComponent::InitClass.
cObjectPtr TableSwitchInterfaceOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cTableSwitchInterface* seen =
      &static_cast<cTableSwitchComponent*>(object.mObject)->GetTableSwitchInterface();
  return cObjectPtr(seen, &cTableSwitchInterface::s_ClassRTI);
}
}  // namespace

// ---------------------------------------------------------------- carousel

RTI_DEFINE_CLASS(cTableSwitchComponent)
void cTableSwitchComponent::InitClass(cClassRTIBase* rti, cTableSwitchComponent*) {
  RTI_ADD_PARENT(rti, cLinearSwitchBaseComponent);
  rti->AddInterface(new cInterfaceDefinitionBase(&cTableSwitchInterface::s_ClassRTI, &TableSwitchInterfaceOf),
                    false);
  rti->AddInterface(AutoNavInterfaceDefinition<cTableSwitchComponent>(), false);
}

// The carousel starts horizontal, uses the button step speed and scroller limits, and has auto
// filter switching on.
cTableSwitchComponent::cTableSwitchComponent() : mInterface(this), mAutoNav(this) {
  mAxis = kAxisHorizontal;
  mButtonSpeed = kButtonSwitchSpeed;
  mScroller.maxSpeed = kScrollerMaxSpeed;
  mScroller.acceleration = kScrollerAcceleration;
  mScroller.deceleration = kScrollerDeceleration;
  SetFlags(kFlagAutoFilter);
}

cTableSwitchComponent::~cTableSwitchComponent() { ClearSlots(); }

// Each slot owns the texture made with new in SetupNodes, so it is deleted here before the pool is
// emptied.
void cTableSwitchComponent::ClearSlots() {
  for (sTableNode& slot : mSlots) {
    // The icon must not keep showing a texture about to go.
    if (cGUIJYPlaneNode* plane = slot.icon.IsValid() ? slot.icon.AsPlane() : nullptr)
      plane->SetTexture(nullptr);
    delete slot.texture;
    slot.texture = nullptr;
  }
  mSlots.removeAll();
}

void cTableSwitchComponent::SetAutoChangeFilter(bool on) {
  if (on)
    SetFlags(kFlagAutoFilter);
  else
    ClearFlags(kFlagAutoFilter);
}

void cTableSwitchComponent::SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) {
  cLinearSwitchBaseComponent::SetMovie(movie);
  // Nothing changes when no base filter is set (mFilterBase 0) or auto switching is off.
  if (mFilterBase == 0 || !IsAutoChangeFilter()) return;
  const std::int32_t orientation = GUI::gGUI.GetOrientation();
  // In orientations 1 and 3 the other axis becomes the filter. For example, a horizontal base
  // filter becomes vertical in orientation 1.
  const bool portrait = orientation == 1 || orientation == 3;
  const std::int32_t other = mFilterBase == kAxisHorizontal ? kAxisVertical : kAxisHorizontal;
  SetFilter(portrait ? other : mFilterBase);
}

void cTableSwitchComponent::SetupNodes() {
  cLinearSwitchBaseComponent::SetupNodes();
  // Slots from a previous movie are released, with their textures, before the new movie's nodes
  // are bound.
  ClearSlots();
  if (!mOwner.IsValid()) {
    mClipArea.Invalidate();
    return;
  }
  // Both bound the strip: a movie without them is broken.
  mOwner.GetNodeByName(Jy::PureString("Area"));
  mClipArea = Required(mOwner, "ClipArea");
  cGUIJYMovieNode* icons = mOwner.FindNodeByName(Jy::PureString("Icons"));
  // Without an "Icons" node the pool stays empty and no option is ever shown.
  if (icons == nullptr) return;
  for (std::int32_t i = 0; i < icons->GetChildCount(); ++i) {
    cGUIJYMovieNode* child = icons->GetChild(i);
    // Only model-node children become slots. Their count caps how many options can be shown at
    // once.
    if (cGUIJYModelNode::AsModelNode(child) == nullptr) continue;
    sTableNode& slot = mSlots.add();
    slot = sTableNode{};
    slot.node.Set(mOwner.GetMovie(), child);
    slot.icon = Required(slot.node, "Icon");
    slot.area = Required(slot.node, "Area");
    slot.anim = Required(slot.node, "Anim");
    slot.focusAnim = Optional(slot.node, "FocusAnim");
    slot.flashAnim = Optional(slot.node, "FlashAnim");
    slot.particle = Optional(slot.node, "Particle");
    slot.selection = Optional(slot.node, "Selection");
    slot.flash = Optional(slot.node, "Flash");
    // Trophies must be numbered consecutively from Trophy01. The first gap ends the search, so
    // trophyCount counts only the unbroken run, up to kMaxTrophies.
    for (std::int32_t t = 0; t < kMaxTrophies; ++t) {
      cGUIJYMovieNode* trophy = slot.node.FindNodeByName(Numbered("Trophy", t + 1).view());
      if (trophy == nullptr) break;
      slot.trophies[t].Set(mOwner.GetMovie(), trophy);
      slot.trophyCount = t + 1;
    }
    slot.texture = new cGUIJYTexture();
    // The carousel alone decides when a slot shows.
    child->SetFlag(cGUIJYMovieNode::kFlagHiddenByConfig, true);
    // A slot stays hidden until SetupTableNode binds it to an option.
    slot.node.Hide();
    slot.selected = false;
    slot.animState = kAnimSetUp;
  }
}

bool cTableSwitchComponent::IsNavigationActive() const {
  // Both this component's own navigation switch and the base's condition must hold.
  return mNavigation && cLinearSwitchBaseComponent::IsNavigationActive();
}

bool cTableSwitchComponent::MovieVisible() const {
  // Every visual change to a slot is gated on this. While the movie is hidden, only the
  // bookkeeping fields change.
  return mOwner.IsValid() && mOwner.GetMovie() && mOwner.GetMovie()->IsShown();
}

std::int32_t cTableSwitchComponent::GetFillerNum(float spacing) const {
  // A spacing that is zero, negative or NaN gives a single filler.
  if (!(spacing > 0.0f)) return 1;
  // One more than the number of spacings in half the dial length. For example, dial length 12 and
  // spacing 2 give 12 / 4 = 3, so 4 fillers.
  return static_cast<std::int32_t>(std::nearbyint(mDialLength / (2.0f * spacing))) + 1;
}

// Needs option from - 1 already placed. Each option sits one spacing after the previous one, and
// the first sits at half a spacing. mPeriod grows by one spacing per option laid out.
void cTableSwitchComponent::LayOut(std::int32_t from, float spacing) {
  for (std::int32_t i = from; i < mOptions.count; ++i) {
    sOption& option = mOptions[i];
    option.size = spacing;
    // With spacing 2 the positions run 1, 3, 5, ...
    option.position = i == 0 ? spacing / 2.0f : mOptions[i - 1].position + spacing;
    mPeriod += spacing;
  }
}

void cTableSwitchComponent::AddOption(std::int32_t tableId, Jy::Texture* texture) {
  sOption& option = mOptions.add();
  option = sOption{};
  option.tableId = tableId;
  option.texture = texture;
  // Matching the wanted table marks this option as the selection. Callers later discard matches
  // that land on fillers.
  if (tableId == mWantedTable) mSelected = mOptions.count - 1;
}

void cTableSwitchComponent::InitOptions() {
  mOptions.removeAll();
  const cGUIJYRectangleAreaNode* area = mArea.IsValid() ? mArea.AsArea() : nullptr;
  const float across =
      area == nullptr ? 0.0f : (mAxis == kAxisVertical ? area->GetWidth() : area->GetHeight());

  mSelectClip = mDefaultClip = mFocusOnClip = mFocusOffClip = -1;
  mIconScale = 1.0f;
  // Without slots nothing is shown, and nothing reads a first slot.
  if (mSlots.count > 0) {
    const sTableNode& first = mSlots[0];
    cGameGUIJYAnim* anim = AnimOf(first.anim);
    if (anim != nullptr) {
      mSelectClip = anim->FindClip(Jy::PureString("select"));
      mDefaultClip = anim->FindClip(Jy::PureString("default"));
    }
    // A separate FocusAnim node supplies the focus clips when present. Otherwise the main anim's
    // focus_on and focus_off clips are used.
    if (mNavigation) {
      if (cGameGUIJYAnim* focus = AnimOf(first.focusAnim)) {
        mFocusOnClip = focus->FindClip(Jy::PureString("select"));
        mFocusOffClip = focus->FindClip(Jy::PureString("default"));
      } else if (anim != nullptr) {
        mFocusOnClip = anim->FindClip(Jy::PureString("focus_on"));
        mFocusOffClip = anim->FindClip(Jy::PureString("focus_off"));
      }
    }
    const cGUIJYRectangleAreaNode* slotArea = first.area.IsValid() ? first.area.AsArea() : nullptr;
    const float width = slotArea != nullptr ? slotArea->GetWidth() : 0.0f;
    // Scales icons so the first slot's area width matches the extent across the strip. All slots
    // are assumed to share that width.
    if (width > 0.0f) mIconScale = across / width;
  }
  const float spacing = across + kSpacing;
  mPeriod = 0.0f;
  const std::int32_t fillers = GetFillerNum(spacing);
  mFillers = fillers;
  for (std::int32_t i = 0; i < fillers; ++i) AddOption(-1, nullptr);
  // A leading filler carries table -1, which would match a wanted table of -1, so the selection is
  // reset here.
  mSelected = -1;
  LayOut(0, spacing);

  if (mExtraOptions.object != nullptr) {
    const std::int32_t from = mOptions.count;
    mExtraOptions(mOptions);
    LayOut(from, spacing);
    for (std::int32_t i = from; i < mOptions.count; ++i)
      if (mOptions[i].tableId == mWantedTable && mOptions[i].tableId != -1) mSelected = i;
  }
  if (mListMode != kListNone) {
    const std::int32_t from = mOptions.count;
    for (std::int32_t i = 0; i < gTableInfoHolder.GetTableCount(); ++i) {
      const Jy::SharedPointer<cTableInfoBase> table = gTableInfoHolder.GetTableInfo(i);
      // Only visible, non-group tables with state of at least 3 are listed. In startable mode a
      // table must also be startable.
      if (!table || !table->IsVisible() || table->IsGroup() || table->state < 3) continue;
      if (mListMode == kListStartable && !table->IsStartable()) continue;
      // Skins, meaning tables with a parent, are left out. A hidden table is listed only if it can
      // be started.
      if (table->parent != nullptr) continue;
      if (!table->IsStartable() && table->IsHidden()) continue;
      AddOption(table->contextId, nullptr);
    }
    LayOut(from, spacing);
  }
  const std::int32_t real = mOptions.count - fillers;
  // The index and count fields are 8-bit, so values above 127 are capped.
  mRealOptions = static_cast<std::int8_t>(real > 127 ? 127 : real);
  mArrivalTolerance = spacing * 1000.0f;
  mMinIndex = static_cast<std::int8_t>(fillers > 127 ? 127 : fillers);
  mMaxIndex = static_cast<std::int8_t>(mOptions.count - 1 > 127 ? 127 : mOptions.count - 1);

  const std::int32_t from = mOptions.count;
  for (std::int32_t i = 0; i < fillers; ++i) AddOption(-1, nullptr);
  // A filler is never wanted.
  for (std::int32_t i = from; i < mOptions.count; ++i)
    if (mSelected == i) mSelected = -1;
  LayOut(from, spacing);

  // Falls back to the first real option. With no real options, index fillers is the first trailing
  // filler.
  if (mSelected < fillers || mSelected >= mOptions.count) mSelected = fillers;
  if (mSelected < mOptions.count) mPosition = mOptions[mSelected].position;
  mFirstSelection = true;

  const bool hasReal = real > 0;
  // The targets are the centres of the first and last real options, and the positions extend half
  // a spacing past them. For example, with 4 fillers and spacing 2, the first real option sits at
  // 9, so mMinTarget is 9 and mMinPosition is 8. With no real options all four values collapse to
  // one point.
  mMinTarget = fillers < mOptions.count ? mOptions[fillers].position : 0.0f;
  mMinPosition = hasReal ? mMinTarget - spacing / 2.0f : mMinTarget;
  mMaxTarget = hasReal ? mOptions[fillers + real - 1].position : mMinTarget;
  mMaxPosition = hasReal ? mMaxTarget + spacing / 2.0f : mMaxTarget;
  mFirstActivation = false;
}

cDialSwitchBaseComponent::sOptionInfo cTableSwitchComponent::GetOptionInfo(std::int32_t index) const {
  // An out-of-range index gives a default option info.
  if (index < 0 || index >= mOptions.count) return {};
  return {mOptions[index].position, mOptions[index].size};
}

std::int32_t cTableSwitchComponent::GetSelectedTable() const {
  // Gives -1 when nothing is selected or when the selection is a filler.
  return mSelected >= 0 && mSelected < mOptions.count ? mOptions[mSelected].tableId : -1;
}

void cTableSwitchComponent::RefreshList() {
  // Remembers the current table so the rebuilt list selects it again.
  mWantedTable = GetSelectedTable();
  InitOptions();
  if (!HasFlags(kFlagActive)) return;
  // The slots still show the old list: show the new one where the dial
  // now stands (the first selection reports the table once).
  DeactivateVisibleOptions(false);
  mVisible.removeAll();
  OnDialPositionChanged();
}

cTableSwitchComponent::sTableNode* cTableSwitchComponent::SlotOf(std::int32_t optionIndex) {
  // A linear search over in-use slots only. A slot released by the dial no longer answers for its
  // option.
  if (optionIndex < 0) return nullptr;
  for (sTableNode& slot : mSlots)
    if (slot.inUse && slot.optionIndex == optionIndex) return &slot;
  return nullptr;
}

// ---- showing options

void cTableSwitchComponent::SetupVisibleOption(sVisibleOption& visible, float bandOffset) {
  if (visible.index < 0 || visible.index >= mOptions.count) return;
  // Adds the band offset to the option's stored position.
  visible.position = mOptions[visible.index].position + bandOffset;
  visible.size = mOptions[visible.index].size;
  SetupTableNode(visible.index);
}

void cTableSwitchComponent::SetupTableNode(std::int32_t optionIndex) {
  if (optionIndex < 0 || optionIndex >= mOptions.count) return;
  sTableNode* slot = SlotOf(optionIndex);
  if (slot == nullptr) {
    // Reuses the slot already showing this option, or takes the first free one. When the pool is
    // exhausted, the option is not shown.
    for (sTableNode& free : mSlots) {
      if (!free.inUse) {
        slot = &free;
        break;
      }
    }
  }
  if (slot == nullptr) return;
  const sOption& option = mOptions[optionIndex];
  slot->node.Show();
  slot->optionIndex = optionIndex;
  slot->tableId = option.tableId;
  slot->inUse = true;
  // Trophies from any previous table are hidden first. Then one trophy is shown for each unlocked
  // achievement, up to the slot's trophy count.
  for (std::int32_t t = 0; t < slot->trophyCount; ++t) slot->trophies[t].Hide();
  const Jy::SharedPointer<cTableInfoBase> table =
      option.tableId != -1 ? gTableInfoHolder.FindTableInfoPtrByContextID(option.tableId)
                           : Jy::SharedPointer<cTableInfoBase>();
  if (mTrophies && table) {
    for (std::int32_t j = 0; j < table->GetAchivementNum() && j < slot->trophyCount; ++j) {
      if (cZaruvidAchievementHandler::Get()->IsAchivementUnlocked(table->GetAchivementId(j)))
        slot->trophies[j].Show();
    }
  }
  SetNodeDeselected(*slot, false);
  ResetAnimState(*slot);
  cGUIJYPlaneNode* plane = slot->icon.AsPlane();
  if (plane == nullptr) return;
  Jy::Texture* texture = option.texture;
  // The option's own texture is preferred, then the table's icon. With neither, the plane falls
  // back to its default texture.
  if (texture == nullptr && table) texture = table->GetIconTexture(false);
  // The slot texture only references the source texture, so the old reference is dropped before a
  // new one is made.
  slot->texture->Destroy();
  if (texture != nullptr) {
    slot->texture->CreateRef(texture);
    plane->SetTexture(slot->texture);
  } else {
    plane->SetDefaultTexture(false);
  }
}

void cTableSwitchComponent::UpdateVisibleOption(sVisibleOption& visible, float relativePosition,
                                                float dialPosition) {
  sTableNode* slot = SlotOf(visible.index);
  if (slot == nullptr) return;
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  // The icon scale goes on the diagonal. The dial offset goes into the translation entry of the
  // axis: index 13 for vertical, 12 for horizontal.
  m.setScale(mIconScale, mIconScale, mIconScale);
  if (mAxis == kAxisVertical)
    m.m[13] = relativePosition;
  else
    m.m[12] = relativePosition;
  // When the slot model has its own "dummy_table_icon" space, that space is placed in world terms,
  // relative to the area's world matrix. Otherwise the whole node gets the matrix as its offset.
  if (Jy::Fp::Transformable* dummy = OwnSpace(slot->node, Jy::PureString("dummy_table_icon"))) {
    const Jy::Fp::Transformable* area = RectangleOf(mArea);
    Jy::Matrix_float world = m;
    if (area != nullptr) Jy::multiply(&world, &m, &area->worldMatrix());
    dummy->setWorldMatrix(world);
  } else if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(slot->node.GetNode())) {
    node->SetOffsetMatrix(m);
    node->InvalidateWorldMatrix();
    node->ValidateWorldMatrix();
  }
  // Both border indices of the node and its icon are clipped to the clip area, so icons scrolled
  // past the strip are cut off.
  slot->node.SetWorldBorder(mClipArea, 0);
  slot->node.SetWorldBorder(mClipArea, 1);
  slot->icon.SetWorldBorder(mClipArea, 0);
  slot->icon.SetWorldBorder(mClipArea, 1);
  float d = std::fabs(dialPosition - visible.position);
  // One period is taken off so a wrapped strip measures across its seam.
  if (d >= mPeriod && mPeriod > 0.0f) d -= mPeriod;
  // The option under the dial is selected. For example, with size 2, an option at 9 and the dial
  // at 9.5, d is 0.5, which is less than 1.
  if (d < visible.size / 2.0f) UpdateSelection(visible.index);
}

void cTableSwitchComponent::OnDialPositionChanged() {
  // After the base rebinds the visible options, slots it released but that still carry an option
  // index get their animation reset. This way a reused slot starts from rest.
  DefaultOnDialPositionChanged();
  for (sTableNode& slot : mSlots) {
    if (slot.inUse || slot.optionIndex == -1) continue;
    ResetAnimState(slot);
    slot.optionIndex = -1;
    slot.selected = false;
  }
}

// With reset false, slots are only hidden and keep their table and option tags.
void cTableSwitchComponent::DeactivateVisibleOptions(bool reset) {
  for (sTableNode& slot : mSlots) {
    HideNode(slot);
    if (!reset) continue;
    slot.tableId = -1;
    slot.optionIndex = -1;
    slot.selected = false;
    ResetAnimState(slot);
  }
  // A non-final deactivation keeps the next selection treated as the first one.
  mFirstSelection = !reset;
}

void cTableSwitchComponent::DeactivateVisibleOption(std::int32_t visibleIndex) {
  // visibleIndex indexes mVisible, not mOptions.
  if (visibleIndex < 0 || visibleIndex >= mVisible.count) return;
  sTableNode* slot = SlotOf(mVisible[visibleIndex].index);
  if (slot == nullptr) return;
  HideNode(*slot);
  ResetAnimState(*slot);
}

void cTableSwitchComponent::HideNode(sTableNode& slot) {
  // The slot is freed even while the movie is hidden. Only the texture and visibility changes wait
  // for it to be shown.
  slot.inUse = false;
  if (!MovieVisible()) return;
  if (cGUIJYPlaneNode* plane = slot.icon.AsPlane()) plane->SetDefaultTexture(false);
  if (slot.texture != nullptr) slot.texture->Destroy();
  slot.node.Hide();
}

void cTableSwitchComponent::ResetAnimState(sTableNode& slot) {
  slot.animState = kAnimRest;
  if (!MovieVisible()) return;
  HoldEnd(slot.anim, mDefaultClip);
  // Every present part returns to rest: the main clip held at default, focus off, the flash at its
  // start, and particles cleared and stopped.
  if (slot.focusAnim.IsValid()) HoldEnd(slot.focusAnim, mFocusOffClip);
  if (slot.flashAnim.IsValid()) WidgetAnim::HoldAt(AnimOf(slot.flashAnim), 0.0f);
  ResetEmitter(slot.particle);
  SetEmission(slot.particle, false);
}

// ---- selection

bool cTableSwitchComponent::UnfocusedLook(const sTableNode& slot) const {
  // Applies when unfocused, focus clips were found, and the slot has no FocusAnim of its own. In
  // that case the main anim's focus-off clip stands in for the selected look.
  return !IsFocused() && mFocusOnClip >= 0 && mFocusOffClip >= 0 && !slot.focusAnim.IsValid();
}

void cTableSwitchComponent::UpdateSelection(std::int32_t optionIndex) {
  // The first time the dial rests on the already-selected option, its selected look is held
  // without animation and reported once.
  if (optionIndex == mSelected && mFirstSelection) {
    mFirstSelection = false;
    if (optionIndex != -1)
      if (sTableNode* slot = SlotOf(optionIndex)) SetNodeSelected(*slot, false);
    GenerateEvent(GUI::kEventValueSet);
    return;
  }
  // Ignores a repeat of the current option, any change during a tap-started scroll, out-of-range
  // indices and fillers.
  if (optionIndex == mSelected || mTapSelect || optionIndex < 0 || optionIndex >= mOptions.count ||
      mOptions[optionIndex].tableId == -1)
    return;
  // The old slot animates out before the new one animates in. A slot no longer bound is simply
  // skipped.
  if (sTableNode* previous = SlotOf(mSelected)) SetNodeDeselected(*previous, true);
  mSelected = optionIndex;
  if (sTableNode* slot = SlotOf(optionIndex)) SetNodeSelected(*slot, true);
  GenerateEvent(GUI::kEventValueSet);
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotStep));
}

// An animated selection starts each clip from the mirrored point of its opposite, so an
// interrupted change does not jump. Without animation the end pose is held.
void cTableSwitchComponent::SetNodeSelected(sTableNode& slot, bool animated) {
  if (!ShowsTable(slot) || !MovieVisible()) return;
  if (IsFocused()) SetEmission(slot.particle, true);
  slot.selected = true;
  const bool unfocused = UnfocusedLook(slot);
  const bool focusAnim = IsFocused() && slot.focusAnim.IsValid();
  if (animated) {
    if (unfocused) {
      HoldEnd(slot.anim, mFocusOffClip);
    } else {
      Switch(slot.anim, mDefaultClip, mSelectClip);
      if (focusAnim) Switch(slot.focusAnim, mFocusOffClip, mFocusOnClip);
    }
    if (slot.flashAnim.IsValid()) WidgetAnim::Start(AnimOf(slot.flashAnim), 0);
    slot.animState = kAnimSelecting;
  } else {
    HoldEnd(slot.anim, unfocused ? mFocusOffClip : mSelectClip);
    if (focusAnim) HoldEnd(slot.focusAnim, mFocusOnClip);
    if (slot.flashAnim.IsValid()) WidgetAnim::HoldAt(AnimOf(slot.flashAnim), 0.0f);
    slot.animState = kAnimSelected;
  }
}

void cTableSwitchComponent::SetNodeDeselected(sTableNode& slot, bool animated) {
  if (!MovieVisible()) return;
  slot.selected = false;
  SetEmission(slot.particle, false);
  const bool focusAnim = IsFocused() && slot.focusAnim.IsValid();
  // An empty slot, or an unanimated change, snaps straight to rest.
  if (!animated || slot.tableId == -1) {
    HoldEnd(slot.anim, mDefaultClip);
    if (focusAnim) HoldEnd(slot.focusAnim, mFocusOffClip);
    slot.animState = kAnimRest;
    return;
  }
  if (UnfocusedLook(slot)) {
    HoldEnd(slot.anim, mDefaultClip);
  } else {
    Switch(slot.anim, mSelectClip, mDefaultClip);
    if (focusAnim) Switch(slot.focusAnim, mFocusOnClip, mFocusOffClip);
  }
  slot.animState = kAnimDeselecting;
}

// Replays the select look on the current slot, restarts its flash, and restarts its particles when
// focused.
void cTableSwitchComponent::RefreshSelection() {
  sTableNode* slot = SlotOf(mSelected);
  if (slot == nullptr || !ShowsTable(*slot) || !MovieVisible()) return;
  if (UnfocusedLook(*slot))
    HoldEnd(slot->anim, mFocusOffClip);
  else
    Switch(slot->anim, mDefaultClip, mSelectClip);
  if (slot->flashAnim.IsValid()) WidgetAnim::Start(AnimOf(slot->flashAnim), 0);
  if (IsFocused()) {
    ResetEmitter(slot->particle);
    SetEmission(slot->particle, true);
  }
}

// ---- focus and input

void cTableSwitchComponent::OnFocused() {
  // A repeat focus is ignored, so the focus-on clip is not restarted.
  if (IsFocused()) return;
  SetFlags(kFlagFocused);
  if (sTableNode* slot = SlotOf(mSelected); slot != nullptr && ShowsTable(*slot)) {
    SetEmission(slot->particle, true);
    if (mFocusOnClip >= 0)
      WidgetAnim::Start(AnimOf(slot->focusAnim.IsValid() ? slot->focusAnim : slot->anim), mFocusOnClip);
    slot->animState = kAnimFocusOn;
  }
  GenerateEvent(GUI::kEventFocused);
}

void cTableSwitchComponent::OnFocusLost() {
  if (!IsFocused()) return;
  ClearFlags(kFlagFocused);
  // Every in-use slot stops emitting, not just the selected one.
  for (sTableNode& slot : mSlots)
    if (slot.inUse) SetEmission(slot.particle, false);
  if (sTableNode* slot = SlotOf(mSelected); slot != nullptr && ShowsTable(*slot)) {
    if (mFocusOffClip >= 0)
      WidgetAnim::Start(AnimOf(slot->focusAnim.IsValid() ? slot->focusAnim : slot->anim), mFocusOffClip);
    slot->animState = kAnimFocusOff;
  }
  GenerateEvent(GUI::kEventFocusLost);
}

bool cTableSwitchComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  // Input is taken only when idle or mid button step, with real options, and never on held
  // repeats.
  if ((mState != kIdle && mState != kButtonStep) || mRealOptions <= 0 || event.IsHeld()) return false;
  const bool vertical = mAxis == kAxisVertical;
  // On a vertical dial, up steps forward and down steps back. On a horizontal dial, right steps
  // forward and left steps back. Other buttons return false and stay available to navigation.
  const std::int32_t next = vertical ? kUp : kRight;
  const std::int32_t prev = vertical ? kDown : kLeft;
  if (event.button == next) {
    Next();
    return true;
  }
  if (event.button == prev) {
    Prev();
    return true;
  }
  return false;
}

void cTableSwitchComponent::Next() {
  if (mRealOptions > 0) cLinearSwitchBaseComponent::Next();
}

void cTableSwitchComponent::Prev() {
  if (mRealOptions > 0) cLinearSwitchBaseComponent::Prev();
}

void cTableSwitchComponent::OnGesture(GUI::sGestureData& gesture) {
  if (gesture.IsTaken() || mRealOptions <= 0) return;
  const bool tap = gesture.type == GUI::sGestureData::kTap || gesture.type == GUI::sGestureData::kDragEnd;
  // A tap or drag end while idle is hit-tested against shown slots. This branch returns whether or
  // not a slot is hit, so such gestures never reach the base.
  if (tap && mState == kIdle) {
    for (sTableNode& slot : mSlots) {
      if (!ShowsTable(slot) || !Hits(slot.area, gesture)) continue;
      gesture.SetTaken();
      if (!IsFocused()) {
        // Through the screen's layout when there is one, so that the node
        // it had focused loses the focus.
        if (GetNavNode().GetLayout() != nullptr)
          GetNavNode().SetFocused();
        else
          OnFocused();
      }
      const std::int32_t index = slot.optionIndex;
      // Tapping the selected option only takes focus.
      if (index == mSelected) return;
      UpdateSelection(index);
      // Set after UpdateSelection, so the options passed while settling cannot steal the
      // selection.
      mTapSelect = true;
      mSwitchPending = true;
      mScroller.position = mPosition;
      mScroller.target = mOptions[index].position;
      mScroller.velocity = 0.0f;
      mButtonStep = true;
      // Settles the scroller from the current position to the tapped option's centre, starting
      // with zero velocity.
      mState = kSettling;
      return;
    }
    return;
  }
  // Flicks across the dial's axis are dropped. The rest go to the base scroller.
  if (gesture.type == GUI::sGestureData::kFlickEndHorizontal && mAxis == kAxisVertical) return;
  if (gesture.type == GUI::sGestureData::kFlickEndVertical && mAxis == kAxisHorizontal) return;
  cLinearSwitchBaseComponent::OnGesture(gesture);
}

void cTableSwitchComponent::OnScrollStarted() {
  mTapSelect = false;
  // A scroll started by a tap turns on the first selection. When the dial reaches the tapped
  // option, which is already mSelected, UpdateSelection holds its look and reports it again.
  if (mSwitchPending) mFirstSelection = true;
  mSwitchPending = false;
}

void cTableSwitchComponent::OnScrollFinished() {
  mTapSelect = false;
  mFirstSelection = false;
  mSwitchPending = false;
  // Ends any tap, settle or pending switch and returns to idle.
  mState = kIdle;
}

Jy::Matrix_float cTableSwitchComponent::GetAreaWorldMatrix() const {
  // The owner's world matrix is validated first, so the area's world matrix is current. Without a
  // rectangle, the identity is returned.
  if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(mOwner.GetNode())) node->ValidateWorldMatrix();
  const Jy::Fp::Transformable* rectangle = RectangleOf(mArea);
  return rectangle != nullptr ? rectangle->worldMatrix() : Jy::Matrix_float::identity;
}

Jy::Point2_float cTableSwitchComponent::GetAreaSize() const {
  const cGUIJYRectangleAreaNode* area = mArea.IsValid() ? mArea.AsArea() : nullptr;
  return area != nullptr ? Jy::Point2_float(area->GetWidth(), area->GetHeight())
                         : Jy::Point2_float(0.0f, 0.0f);
}

// ---------------------------------------------------------------- strip variant

RTI_DEFINE_CLASS(cJX2TableSwitchComponent)
void cJX2TableSwitchComponent::InitClass(cClassRTIBase* rti, cJX2TableSwitchComponent*) {
  RTI_ADD_PARENT(rti, cTableSwitchComponent);
  RTI_ADD_PARENT(rti, cLinearSwitchBaseComponent);
}

void cJX2TableSwitchComponent::SetupNodes() {
  cTableSwitchComponent::SetupNodes();
  // The variant drives its whole strip with the owner's "Anim" node.
  mStripAnim = mOwner.IsValid() ? Required(mOwner, "Anim") : cGUIJYMovieNodeOwner();
  // Forces the next dial change to rebuild the visible list for the new slots.
  mAllVisible = false;
}

void cJX2TableSwitchComponent::Disable() {
  // Turning navigation and touch forwarding off, and deactivating touch, keeps the strip from
  // reacting until Enable.
  ClearFlags(kFlagNavigable | kFlagTouchForwarding);
  mTouch.Deactivate();
}

void cJX2TableSwitchComponent::Enable() {
  SetFlags(kFlagNavigable | kFlagTouchForwarding);
  mTouch.Activate();
}

// Depends only on the slot count. For example, 7 slots give 4.
std::int32_t cJX2TableSwitchComponent::GetFillerNum(float) const { return mSlots.count / 2 + 1; }

void cJX2TableSwitchComponent::InitOptions() {
  mOptions.removeAll();
  mSelectClip = mDefaultClip = mFocusOnClip = mFocusOffClip = -1;
  if (mSlots.count > 0) {
    if (cGameGUIJYAnim* anim = AnimOf(mSlots[0].anim)) {
      // The "focus" clip plays the selected look here. No focus clips are looked up, so
      // UnfocusedLook is false.
      mSelectClip = anim->FindClip(Jy::PureString("focus"));
      mDefaultClip = anim->FindClip(Jy::PureString("default"));
    }
  }
  mSelected = -1;
  for (std::int32_t i = 0; i < gTableInfoHolder.GetTableCount(); ++i) {
    const Jy::SharedPointer<cTableInfoBase> table = gTableInfoHolder.GetTableInfo(i);
    // Lists the visible top-level tables of one group only, with no fillers at either end.
    if (!table || !table->IsVisible() || table->parent != nullptr || table->groupId != mGroupFilter) continue;
    AddOption(table->contextId, nullptr);
  }
  const std::int32_t n = mOptions.count;
  // Half the dial length is shared among the options. For example, dial length 12 with 3 tables
  // gives size 2, positions 1, 3, 5 and a period of 6.
  const float size = n > 0 ? mDialLength / static_cast<float>(n) / 2.0f : 0.0f;
  mPeriod = 0.0f;
  LayOut(0, size);
  mFillers = 0;
  mRealOptions = static_cast<std::int8_t>(n > 127 ? 127 : n);
  // Without a wanted table the first option is selected.
  if (mSelected < 0 && n > 0) mSelected = 0;
  if (mSelected >= 0) mPosition = mOptions[mSelected].position;
  mFirstSelection = true;
  mMinTarget = mMinPosition = n > 0 ? mOptions[0].position : 0.0f;
  mMaxTarget = mMaxPosition = n > 0 ? mOptions[n - 1].position : 0.0f;
  // The limits reach half a size past the end centres, 0 to 6 in the example.
  mMinPosition -= size / 2.0f;
  mMaxPosition += size / 2.0f;
  mMinIndex = 0;
  // An empty list keeps mMaxIndex at 0.
  mMaxIndex = static_cast<std::int8_t>(n - 1 > 127 ? 127 : (n > 0 ? n - 1 : 0));
  mFirstActivation = false;
  mAllVisible = false;
}

// Icons are placed by the strip animation, so this only clips parts to the clip area and picks the
// option under the dial.
void cJX2TableSwitchComponent::UpdateVisibleOption(sVisibleOption& visible, float, float dialPosition) {
  sTableNode* slot = SlotOf(visible.index);
  if (slot == nullptr) return;
  slot->node.SetWorldBorder(mClipArea, 0);
  if (slot->particle.IsValid()) slot->particle.SetWorldBorder(mClipArea, 0);
  if (slot->selection.IsValid()) slot->selection.SetWorldBorder(mClipArea, 0);
  float d = std::fabs(dialPosition - visible.position);
  if (d >= mPeriod && mPeriod > 0.0f) d -= mPeriod;
  if (d < visible.size / 2.0f) UpdateSelection(visible.index);
}

void cJX2TableSwitchComponent::UpdateDialAnim(const Jy::Point2_float& point) {
  // The drag maps to a quarter of the dial length per unit along the axis, against the drag
  // direction. For example, reference 3, point 0.5 and dial length 12 give 1.5, clamped to the
  // limits.
  float position = mReferencePosition - AlongAxis(point) * mDialLength * 0.25f;
  if (position < mMinPosition) position = mMinPosition;
  if (position > mMaxPosition) position = mMaxPosition;
  mPosition = position;
  OnDialPositionChanged();
}

void cJX2TableSwitchComponent::OnDialPositionChanged() {
  if (mOptions.count == 0 || !(mPeriod > 0.0f)) return;
  // The strip turns round: the dial stays within one period.
  while (mPosition < 0.0f) {
    mPosition += mPeriod;
    // The reference moves with the position so a drag in progress continues smoothly across the
    // wrap. For example, with period 6, a position of 6.5 becomes 0.5.
    mReferencePosition += mPeriod;
  }
  while (mPosition >= mPeriod) {
    mPosition -= mPeriod;
    mReferencePosition -= mPeriod;
  }
  // Every option is made visible once, because the strip shows the whole list.
  if (!mAllVisible) {
    mAllVisible = true;
    mVisible.removeAll();
    for (std::int32_t i = 0; i < mOptions.count; ++i) AddVisibleOptionTo(mVisible, i, 0);
  }
  for (std::int32_t i = 0; i < mVisible.count; ++i)
    UpdateVisibleOption(mVisible[i], mVisible[i].position - mPosition, mPosition);
  if (cGameGUIJYAnim* anim = AnimOf(mStripAnim)) {
    // The fraction of the period past the first option's edge runs the strip clip backwards. For
    // example, size 2, period 6 and position 3 give f = 1/3, so the clip is held at two thirds of
    // its length.
    float f = (mPosition - mOptions[0].size / 2.0f) / mPeriod;
    f -= std::floor(f);
    WidgetAnim::HoldAt(anim, (1.0f - f) * WidgetAnim::Length(*anim));
  }
  mOwner.InvalidateWorldMatrix();
}

// ---------------------------------------------------------------- dummy variant

RTI_DEFINE_CLASS(cWIIUTableSwitchComponent)
void cWIIUTableSwitchComponent::InitClass(cClassRTIBase* rti, cWIIUTableSwitchComponent*) {
  RTI_ADD_PARENT(rti, cTableSwitchComponent);
  RTI_ADD_PARENT(rti, cLinearSwitchBaseComponent);
}

void cWIIUTableSwitchComponent::SetupNodes() {
  cTableSwitchComponent::SetupNodes();
  mStripAnim = mOwner.IsValid() ? Required(mOwner, "Anim") : cGUIJYMovieNodeOwner();
}

std::int32_t cWIIUTableSwitchComponent::GetFillerNum(float) const { return mSlots.count / 2 + 1; }

void cWIIUTableSwitchComponent::Activate() {
  mDummies.removeAll();
  // Spaces dummy_table_icon01, 02, ... of the parent model are collected up to the first gap. They
  // are gathered before the base activation runs.
  cGUIJYModelNode* node = mOwner.IsValid() ? cGUIJYModelNode::AsModelNode(mOwner.GetNode()) : nullptr;
  cGUIJYModelNode* parent = node != nullptr ? node->GetParentModel() : nullptr;
  for (std::int32_t n = 1; parent != nullptr; ++n) {
    Jy::Fp::Transformable* space = parent->FindSpaceByName(Numbered("dummy_table_icon", n).view());
    if (space == nullptr) break;
    mDummies.add(space);
  }
  mCurrent = -1;
  cTableSwitchComponent::Activate();
}

void cWIIUTableSwitchComponent::OnDialPositionChanged() {
  const std::int32_t n = mOptions.count;
  if (n == 0) return;
  std::int32_t current = -1;
  for (std::int32_t i = 0; i < n; ++i) {
    // The first option whose half-size covers the dial becomes current. With none, nothing
    // changes.
    if (std::fabs(mOptions[i].position - mPosition) <= mOptions[i].size / 2.0f) {
      current = i;
      break;
    }
  }
  if (current < 0) return;
  mCurrent = current;
  if (cGameGUIJYAnim* anim = AnimOf(mStripAnim)) {
    const float size = mOptions[current].size;
    // The strip clip follows the dial within the current option. The option's start maps to the
    // clip's start and its centre to half the clip.
    const float offset = size > 0.0f ? (mPosition - mOptions[current].position) / size + 0.5f : 0.5f;
    WidgetAnim::HoldAt(anim, offset * WidgetAnim::Length(*anim));
  }
  // A window of as many options as there are slots, centred on the current
  // one and kept inside the list.
  const std::int32_t window = mSlots.count < n ? mSlots.count : n;
  // For example, with 5 slots and 12 options, current 11 gives first 9. That overruns the list, so
  // first becomes 7. Current 1 gives -1, which becomes 0.
  std::int32_t first = current - window / 2;
  if (first + window > n) first = n - window;
  if (first < 0) first = 0;
  DeactivateVisibleOptions(false);
  mVisible.removeAll();
  for (std::int32_t k = 0; k < window; ++k) {
    AddVisibleOptionTo(mVisible, first + k, 0);
    sTableNode* slot = SlotOf(first + k);
    cGUIJYModelNode* node = slot != nullptr ? cGUIJYModelNode::AsModelNode(slot->node.GetNode()) : nullptr;
    if (node == nullptr) continue;
    // The k-th window member is pinned to the k-th dummy space. Members beyond the dummies are
    // hidden.
    if (k < mDummies.count) {
      node->SetPositionSpace(mDummies[k]);
      node->ValidateWorldMatrix();
    } else {
      slot->node.Hide();
    }
  }
  UpdateSelection(current);
}
