/*
 * Runs the shortcut-prompt row. "Buttons" data fills eight icon slots, a screen's cButtonSet picks
 * up to four of them with captions, and the layer lays them out as cGUIShortcutButton components
 * in a linear row inside an area node. Initialize builds the four buttons and the area component
 * once, and PostInitialize binds the movie nodes and the press handler. Activate, Deactivate and
 * ChangeButtons start transitions by setting mState. Process finishes each transition, showing,
 * rebuilding or hiding the row once the orientation change, the animation and the component group
 * allow. mSet is the screen's set, read at each rebuild and press; mShown is the layer's own copy
 * of what is on screen.
 */
#include "menu/layers/ButtonLayer.h"

#include <algorithm>
#include <cstring>

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/RTIProperty.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIInput.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/layout/GUILayout.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/core/Utf8Util.h"
#include "jy/scene/Scene.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/layers/LayerMovies.h"
#include "menu/widgets/ShortcutButton.h"

void EnsureButtonLayerLinked() {}

RTI_DEFINE_LAYER_CLASS(cButtonLayer)
void cButtonLayer::InitClass(cClassRTIBase* rti, cButtonLayer*) {
  RTI_ADD_PARENT(rti, cLOMGUILayer);
  RTI_ADD_PROPERTY(rti, cButtonLayer, "SupportOrientationChange", mSupportOrientationChange);
  RTI_ADD_PROPERTY(rti, cButtonLayer, "UseDynamicArea", mUseDynamicArea);
  RTI_ADD_PROPERTY(rti, cButtonLayer, "Padding", mPadding);
  RTI_ADD_SETTER_PROPERTY(rti, cButtonLayer, "LandscapeMovie", SetLandscapeMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cButtonLayer, "PortraitMovie", SetPortraitMovie);
  RTI_ADD_SETTER_PROPERTY(rti, cButtonLayer, "Movie", SetMovieName);
}

// ---------------------------------------------------------------- the set

std::int32_t cButtonLayer::cButtonSet::CutLength(const Jy::PureString& text, std::int32_t capacity) {
  // Short enough: kept whole, and a negative length gives 0. Otherwise whole UTF-8 sequences are
  // added while they fit. For example, capacity 64 with a 3-byte character at bytes 62 to 64 stops
  // at 62, since 62 + 3 = 65 passes 64.
  if (text.length <= capacity) return std::max(text.length, 0);
  std::int32_t length = 0;
  while (length < capacity) {
    const std::int32_t next =
        length + Jy::Utf8Util::sequenceLength(static_cast<unsigned char>(text.data[length]));
    if (next > capacity) break;
    length = next;
  }
  return length;
}

bool cButtonLayer::cButtonSet::Add(std::int32_t slot, const Jy::PureString& caption, bool touchable,
                                   bool noTexture) {
  // The slot later indexes mSlotTextures and mSlotSizes, so it is checked before anything is
  // stored.
  if (slot < 0 || slot >= kSlots) {
    JY_LOG(log_gui, Jy::logError, "a button row entry names slot %n, outside 0 to 7", slot);
    return false;
  }
  // At most four entries, one per row button; later entries are refused, never replacing earlier
  // ones.
  if (mCount >= kMaxEntries) {
    JY_LOG(log_gui, Jy::logWarning, "a button row holds %n entries: \"%n\" is dropped", kMaxEntries, caption);
    return false;
  }
  sEntry& entry = mEntries[mCount++];
  entry.slot = static_cast<std::int8_t>(slot);
  entry.touchable = touchable;
  entry.noTexture = noTexture;
  entry.captionLength = CutLength(caption, kCaptionCapacity);
  if (entry.captionLength < caption.length)
    JY_LOG(log_gui, Jy::logWarning, "a button caption is cut to %n bytes: \"%n\"", entry.captionLength,
           caption);
  if (entry.captionLength > 0) std::memcpy(entry.caption, caption.data, entry.captionLength);
  return true;
}

// ---------------------------------------------------------------- the layer

cButtonLayer::cButtonLayer() : cLOMGUILayer(Jy::PureString("ButtonLayer")) {}

cButtonLayer::~cButtonLayer() { DeleteSlots(); }

void cButtonLayer::DeleteSlots() {
  // Each slot is destroyed, deleted and nulled, so a second call (Destroy, then the destructor)
  // finds nothing left.
  for (cGUIJYTexture*& texture : mSlotTextures) {
    if (texture != nullptr) texture->Destroy();
    delete texture;
    texture = nullptr;
  }
}

// Each call replaces the movie and drops this layer's reference to the previous one.
void cButtonLayer::SetLandscapeMovie(const Jy::PureString& name) {
  mLandscape = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cButtonLayer::SetPortraitMovie(const Jy::PureString& name) {
  mPortrait = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

// A movie named by "Movie" becomes the current one in Initialize; without it the landscape movie
// does.
void cButtonLayer::SetMovieName(const Jy::PureString& name) {
  mMovie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie(name));
}

void cButtonLayer::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  // Only the "Buttons" node is handled here. It replaces all eight slots: old textures are
  // released and sizes reset before the list is read, so a slot the list leaves out has no texture
  // and size 0.
  if (node.name != Jy::PureString("Buttons")) return;
  DeleteSlots();
  std::fill(std::begin(mSlotSizes), std::end(mSlotSizes), 0.0f);
  const std::int32_t count = node.value.nElements();
  for (std::int32_t i = 0; i < count; ++i) {
    const Jy::ConfigValue& element = node.value[i];
    if (element.kind != Jy::ConfigValue::kindStruct) {
      RTIDataError(serializer, node.name, "an element of Buttons is not a structure");
      continue;
    }
    auto text = [&](const char* key) {
      const Jy::ConfigValue* value = element.structure->findConfigValue(key);
      return value != nullptr && value->kind == Jy::ConfigValue::kindText
                 ? Jy::PureString(value->textBytes, value->textLength)
                 : Jy::PureString();
    };
    const Jy::PureString slotText = text("Button");
    // The slot indexes the eight textures and sizes: anything else is
    // refused before it is used.
    if (!slotText.isS32() || slotText.asS32() < 0 || slotText.asS32() >= kSlots) {
      RTIDataError(serializer, node.name, "a Buttons element's Button is not a slot 0 to 7");
      continue;
    }
    const std::int32_t slot = slotText.asS32();
    const Jy::PureString sizeText = text("Size");
    // A missing or non-numeric Size leaves 0.
    mSlotSizes[slot] = sizeText.isFloat() ? sizeText.asFloat() : 0.0f;
    const Jy::PureString textureName = text("Texture");
    if (textureName.length > 0) {
      auto* texture = new cGUIJYTexture;
      // A texture that fails to load is reported; the size already stored for the slot stays.
      if (!texture->Create(textureName, true)) {
        delete texture;
        RTIDataError(serializer, node.name, "a Buttons element's Texture cannot be loaded");
        continue;
      }
      // When a slot appears twice, a later loaded texture replaces the earlier one, which is
      // destroyed and deleted; the size is always the later element's.
      if (mSlotTextures[slot] != nullptr) mSlotTextures[slot]->Destroy();
      delete mSlotTextures[slot];
      mSlotTextures[slot] = texture;
    }
  }
}

void cButtonLayer::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  cLOMGUIParamHolder* holder = cLOMGUIParamHolder::Current();
  if (holder == nullptr) JY_FATAL("the button layer is initialised without the game's GUI parameters");
  // Touch and gesture conversion later read this scene's current camera.
  mGUIScene = &holder->GetScene();
  // Both orientation movies are initialised whether or not orientation change is enabled.
  for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get()}) {
    if (movie != nullptr) movie->Initialize(repository, library, mGUIScene);
  }
  if (mMovie.get() != nullptr) {
    mMovie->Initialize(repository, library, mGUIScene);
  } else {
    // Without "Movie" the landscape movie is current, and it may be null; Activate then gives
    // kActiveWithoutMovie.
    mMovie = mLandscape;
  }
  mOrientationChange = false;
  for (std::int32_t i = 0; i < kButtons; ++i) {
    Jy::EmbeddedString<64> path;
    path.format("Root.ButtonSet.Button%n", i + 1);
    mRow[i] = new cGUIShortcutButton(&mButtons, mMovie, path.view(), i);
  }
  // A linear layout centred both ways, spaced by "Padding" and not stretched to its parent;
  // SetupButtons refills its children at each build.
  auto* row = new GUI::cGUILayoutLinear;
  auto* params = new GUI::cGUILayoutParam;
  params->mWeight = 1.0f;
  row->SetParams(params);
  row->mOrientation = 0;
  row->mVAlign = GUI::cGUILayoutLinear::kAlignCentre;
  row->mHAlign = GUI::cGUILayoutLinear::kAlignCentre;
  row->mPadding = mPadding;
  row->mFillParent = false;
  mAreaComponent =
      new cGUIAreaLayoutComponent(&mButtons, mMovie, Jy::PureString("Root.ButtonSet.Area"), kAreaId, row);
  // Auto-activation is off so the area joins in only when SetupButtons activates it after filling
  // the row.
  mAreaComponent->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  mButtons.Initialize();
  // Where the platform swaps confirm and cancel, the first two slots swap
  // their looks, so a set keeps meaning "confirm" and "cancel".
  if (holder->IsXOSwitch()) {
    // Swapped once, here, after loading, so the "Buttons" data always describes the unswapped
    // layout.
    std::swap(mSlotTextures[0], mSlotTextures[1]);
    std::swap(mSlotSizes[0], mSlotSizes[1]);
  }
}

void cButtonLayer::Upload(Jy::UploadRepository& repository) {
  for (cGUIJYTexture* texture : mSlotTextures) {
    if (texture != nullptr) texture->Upload(repository);
  }
}

void cButtonLayer::PostInitialize() {
  mState = kOff;
  for (cGUIJYTexture* texture : mSlotTextures) {
    if (texture != nullptr) texture->Upload();
  }
  // Without a parameter holder the orientation stays as it was.
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder())
    mOrientation = static_cast<std::uint8_t>(holder->GetOrientation());
  // With orientation change both movies are prepared, so Activate can swap either in; without it
  // only the current movie is.
  if (mSupportOrientationChange) {
    for (cGUIJYMovie* movie : {mLandscape.get(), mPortrait.get()}) {
      if (movie != nullptr) movie->PostInitialize();
    }
  } else if (mMovie.get() != nullptr) {
    mMovie->PostInitialize();
  }
  mButtons.PostInitialize();
  // Any set handed over before this point is forgotten; the screen must call ChangeButtons
  // afterwards.
  mSet = nullptr;
  mButtons.SetEventHandler(
      GUI::cGUIComponentGroup::EventHandler::create<cButtonLayer, &cButtonLayer::OnButtonsEvent>(*this));
  SetupNodes();
}

void cButtonLayer::SetupNodes() {
  // Binds the animation, frame and area nodes by path in the current movie; rerun each time the
  // current movie changes.
  mAnim.Set(mMovie, Jy::PureString("Root.Anim"));
  mBackground.Set(mMovie, Jy::PureString("Root.ButtonBackground"));
  mArea.Set(mMovie, Jy::PureString("Root.ButtonSet.Area"));
  if (mAreaComponent != nullptr) mAreaComponent->SetArea(mArea);
}

void cButtonLayer::OnOrientationChanged() {
  SetupNodes();
  // The row's own components, rebound by their paths.
  for (cGUIShortcutButton* button : mRow) {
    if (button != nullptr) button->SetMovie(mMovie);
  }
  if (mAreaComponent != nullptr) {
    mAreaComponent->SetMovie(mMovie);
    mAreaComponent->SetArea(mArea);
  }
}

void cButtonLayer::Destroy() {
  // The layer's state is left as it is, and the landscape and portrait movies stay held.
  HideMovie();
  mMovie = Jy::SharedPointer<cGUIJYMovie>();
  mSet = nullptr;
  DeleteSlots();
}

cGUIShortcutButton* cButtonLayer::GetButton(std::int32_t index) const {
  return index >= 0 && index < kButtons ? mRow[index] : nullptr;
}

// ---------------------------------------------------------------- activation

void cButtonLayer::ChangeButtons(cButtonSet* set, const cGUIJYMovieNodeOwner* area) {
  // The set is always stored, even when no rebuild follows, so later presses go to this set's
  // delegate.
  mSet = set;
  // With dynamic areas a null or unbound area falls back to "Root.ButtonSet.Area".
  if (mUseDynamicArea && mAreaComponent != nullptr) {
    if (area != nullptr && area->IsValid()) {
      mAreaComponent->SetArea(*area);
    } else {
      mAreaComponent->SetArea(mArea);
    }
  }
  // Not on screen: the stored set is laid out at the next show.
  if (mState != kShowing && mState != kShown) return;
  // Same slots and captions in the same order as shown: no rebuild. The touchable and noTexture
  // flags are not compared.
  if (set != nullptr && !ShownSetDiffers(*set)) return;
  if (set == nullptr && mShown.GetCount() == 0) return;
  // The buttons go out; Process rebuilds once the group stops processing.
  mButtons.Deactivate();
  mState = kRebuilding;
}

bool cButtonLayer::ShownSetDiffers(const cButtonSet& set) const {
  if (set.GetCount() != mShown.GetCount()) return true;
  for (std::int32_t i = 0; i < set.GetCount(); ++i) {
    const cButtonSet::sEntry& a = set.GetEntry(i);
    const cButtonSet::sEntry& b = mShown.GetEntry(i);
    // Captions compare byte for byte over a's length, which equals b's after the length check.
    if (a.slot != b.slot || a.captionLength != b.captionLength ||
        std::memcmp(a.caption, b.caption, static_cast<std::size_t>(a.captionLength)) != 0)
      return true;
  }
  return false;
}

void cButtonLayer::Activate(std::int32_t) {
  // Only from kOff; calls while showing or hiding are ignored.
  if (mState != kOff) return;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  mOrientation = static_cast<std::uint8_t>(holder != nullptr ? holder->GetOrientation() : mOrientation);
  if (mSupportOrientationChange) {
    const Jy::SharedPointer<cGUIJYMovie>& wanted =
        LayerMovies::ForOrientation(mOrientation, mLandscape, mPortrait);
    // A different movie for the new orientation: the old one is hidden and nodes and components
    // are rebound to the new one.
    if (wanted.get() != mMovie.get()) {
      HideMovie();
      mMovie = wanted;
      OnOrientationChanged();
    }
  }
  // The show itself waits in Process. With no movie the layer stays active with nothing to draw
  // until Deactivate.
  mState = mMovie.get() != nullptr ? kWaitingForOrientation : kActiveWithoutMovie;
}

void cButtonLayer::Deactivate(std::int32_t) {
  // A second Deactivate during the out animation changes nothing.
  if (mState == kOff || mState == kHiding) return;
  // Nothing on screen: no animation plays, and Process moves to kOff at its next step.
  if (mState == kActiveWithoutMovie || mMovie.get() == nullptr || !mMovie->IsShown()) {
    mState = kHidden;
    return;
  }
  mButtons.Deactivate();
  PlayAnim("out");
  mState = kHiding;
}

void cButtonLayer::PlayAnim(const char* clip) {
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  // No Root.Anim node: nothing plays and AnimStopped reports true, so showing and hiding finish at
  // the next Process.
  if (anim == nullptr) return;
  anim->ActivateClip(anim->FindClip(Jy::PureString(clip)));
  anim->SetPlaying(true);
}

bool cButtonLayer::AnimStopped() const {
  const cGameGUIJYAnim* anim = mAnim.AsAnim();
  return anim == nullptr || !anim->IsPlaying();
}

void cButtonLayer::FinishButtons() { mButtons.Deactivated(); }

void cButtonLayer::HideMovie() {
  if (mMovie.get() != nullptr && mMovie->IsShown()) mMovie->Hide();
}

void cButtonLayer::Process(float dt) {
  // The movie and the buttons advance only while the movie is shown.
  if (mMovie.get() != nullptr && mMovie->IsShown()) {
    mMovie->Process(dt);
    mButtons.Update(dt);
  }
  switch (mState) {
    case kWaitingForOrientation:
      // Waits out an orientation change in progress before showing.
      if (GUI::gGUI.IsChangingOrientation()) return;
      mState = kShowing;
      mMovie->Show();
      FinishButtons();
      SetupButtons();
      PlayAnim("in");
      // Invalidating the root's world matrix and processing with dt 0 computes the new layout's
      // node positions before the frame draws.
      if (cGUIJYMovieNode* root = mMovie->GetRoot()) {
        cGUIJYMovieNodeOwner::InvalidateWorldMatrix(root);
        mMovie->Process(0.0f);
      }
      mButtons.Activate();
      return;
    case kShowing:
      if (AnimStopped()) mState = kShown;
      return;
    case kRebuilding:
      // Waits until the buttons have finished going out.
      if (mButtons.IsProcessing()) return;
      FinishButtons();
      SetupButtons();
      mButtons.Activate();
      mState = kShown;
      return;
    case kHiding:
      if (!AnimStopped()) return;
      // Out animation done: buttons finished and movie hidden, then the same end as kHidden.
      FinishButtons();
      HideMovie();
      [[fallthrough]];
    case kHidden:
      mState = kOff;
      // Out for a turn, the set comes back in the new orientation.
      if (!mOrientationChange) mSet = nullptr;
      return;
    // kOff, kShown and kActiveWithoutMovie wait for a call.
    default:
      return;
  }
}

void cButtonLayer::SetupButtons() {
  // Everything from the last row is cleared first, so a null set or a missing area component
  // leaves an empty, unframed row with no touch targets.
  mTouch.RemoveAll();
  mShown.Clear();
  mRowHalfWidth = 0.0f;
  mRowHalfHeight = 0.0f;
  if (mBackground.IsValid()) mBackground.Hide();
  if (mSet == nullptr || mAreaComponent == nullptr) return;
  GUI::cGUILayoutContainer* row = mAreaComponent->GetLayout();
  row->RemoveAllChildren();
  for (std::int32_t i = 0; i < mSet->GetCount(); ++i) {
    const cButtonSet::sEntry& entry = mSet->GetEntry(i);
    mShown.Add(entry.slot, entry.Caption(), entry.touchable, entry.noTexture);
    // Entry i always goes to button i. Sets hold at most kMaxEntries, which equals kButtons, so i
    // stays in range.
    cGUIShortcutButton* button = mRow[i];
    // noTexture shows the caption without the slot's icon.
    button->Setup(entry.noTexture ? nullptr : mSlotTextures[entry.slot], entry.Caption(),
                  mSlotSizes[entry.slot], entry.touchable);
    row->AddChild(&button->GetLayoutObject());
    mButtons.ActivateComponentByIndex(i);
    if (entry.touchable) button->GetTouch().AddTo(&mTouch);
  }
  mAreaComponent->Activate();
  // An empty row has nothing to frame: no frame stands alone on the screen.
  if (mBackground.IsValid() && mSet->GetCount() > 0) {
    // Half of the measured size over 100. For example, a row measured 300 by 80 gives w 1.5 and h
    // 0.4. The border then spans (-1.8, -0.5) to (1.8, 0.5), with its inner edge at the row and
    // margins of 0.3 sideways and 0.1 up and down.
    const float w = static_cast<float>(row->GetMeasuredSize().width) / 200.0f;
    const float h = static_cast<float>(row->GetMeasuredSize().height) / 200.0f;
    mRowHalfWidth = w;
    mRowHalfHeight = h;
    mBackground.Show();
    cGUIJYMovieNodeOwner::SetBorder(mBackground.GetNode(), {-0.3f - w, -0.1f - h}, {-w, -h}, {w, h},
                                    {w + 0.3f, h + 0.1f}, 0);
  }
}

void cButtonLayer::OnButtonsEvent(std::int32_t code, std::int32_t index) {
  // The component index picks the entry, and the delegate gets the entry's slot, not the index.
  // For example, pressing the second button of a set {slot 0, slot 3} calls the delegate with 3.
  if (mSet == nullptr || index < 0 || index >= mSet->GetCount()) return;
  // An unset delegate does nothing.
  mSet->GetDelegate()(code, mSet->GetEntry(index).slot);
}

// ---------------------------------------------------------------- input

bool cButtonLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  // Converted with the GUI scene's current camera and the display size; without either the touch
  // is left unhandled. Only kShown hands it on to the registered touch targets.
  const Jy::Fp::Camera* camera = mGUIScene != nullptr ? mGUIScene->currentCamera() : nullptr;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (camera == nullptr || holder == nullptr) return false;
  GUI::cGUIInput::ConvertTouchTo(event, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  return mState == kShown && mTouch.OnTouch(event);
}

void cButtonLayer::OnGestureEvent(GUI::sGestureData& gesture) {
  const Jy::Fp::Camera* camera = mGUIScene != nullptr ? mGUIScene->currentCamera() : nullptr;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (camera == nullptr || holder == nullptr) return;
  GUI::cGUIInput::ConvertTouchTo(gesture, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  // Gestures get the same conversion and reach the targets only in kShown.
  if (mState == kShown) mTouch.OnGesture(gesture);
}

// ---------------------------------------------------------------- orientation

void cButtonLayer::PrepareForOrientationChange() {
  // Off or fixed to one orientation: nothing to do. Otherwise the normal out animation runs and
  // the set is kept; IsReadyForOrientationChange holds once Process reaches kOff.
  if (mState == kOff || !mSupportOrientationChange) return;
  mOrientationChange = true;
  Deactivate(0);
}

void cButtonLayer::BeReadyForOrientationChangeNow() {
  if (!mSupportOrientationChange) return;
  // Skips the animation: buttons are finished and the movie hidden at once. With mMovie dropped,
  // the next Activate takes the new orientation's movie and rebinds to it.
  FinishButtons();
  HideMovie();
  mMovie = Jy::SharedPointer<cGUIJYMovie>();
  mState = kOff;
}

void cButtonLayer::ChangeOrientation(std::int32_t) {
  mOrientationChange = false;
  // Shows again only when a set is still held.
  if (mSupportOrientationChange && mSet != nullptr) Activate(0);
}
