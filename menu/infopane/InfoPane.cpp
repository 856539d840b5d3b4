/*
 * Holds the machinery shared by info panes: the table icon component, the model target moved by
 * the pane animation, the InfoPaneParts helpers, and cInfoPane's component setup and activation
 * states. OnInitialize creates optional components from RTI class names or from movie nodes that
 * exist, and SetupNodes binds the clip areas. ActivatePane sets the state to dial-driven or
 * settled, while OnActivate is polled with dt until the pane can call Activated.
 * TouchActivationFinished ends a dial-driven showing. DeActivatePane marks the pane as leaving,
 * and OnDeactivate waits for the animation and then deactivates the components. The header, panel
 * name, scroll bar and clip areas fall back to the layer's when the pane lacks its own.
 */
#include "menu/infopane/InfoPane.h"

#include <string>

#include "content/TableInfoHolder.h"
#include "gui/ClassRTI.h"
#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/RTIProperty.h"
#include "gui/components/Labels.h"
#include "gui/graphics/GraphicsLib.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/base/Fatal.h"
#include "menu/infopane/InfoPaneLayer.h"
#include "menu/widgets/IndicatorHandler.h"

// ---------------------------------------------------------------- table icon

cTableIconComponent::cTableIconComponent(GUI::cGUIComponentGroup* group,
                                         const Jy::SharedPointer<cGUIJYMovie>& movie,
                                         const Jy::PureString& path, std::int32_t id)
    : cAnimatedPlaneComponent(group, movie, path, id) {
  // The handler refreshes the icon on table list changes. The destructor unregisters it before the
  // component goes away.
  mDataStamp.Register(
      gTableInfoHolder.tablesChanged,
      Jy::Delegate<void()>::create<cTableIconComponent, &cTableIconComponent::OnTIHDataStampEvent>(*this));
}

cTableIconComponent::~cTableIconComponent() {
  mDataStamp.Unregister();
  ReleaseTexture();
}

void cTableIconComponent::ReleaseTexture() { mTexture = Jy::SharedPointer<Jy::Texture>(); }

void cTableIconComponent::Activate() {
  Refresh();
  cAnimatedPlaneComponent::Activate();
}

void cTableIconComponent::SetTableID(std::int32_t contextId) {
  ReleaseTexture();
  // The explicit texture is dropped even when the id is unchanged. Only a new id triggers a
  // refresh.
  if (contextId == mContextId) return;
  mContextId = contextId;
  if (HasFlags(kFlagActive)) Refresh();
}

void cTableIconComponent::SetTexture(Jy::Texture* texture) {
  // The call is skipped when this explicit texture is already the one in use.
  if (mContextId == -1 && texture == mTexture.get()) return;
  mContextId = -1;
  mTexture = Jy::SharedPointer<Jy::Texture>(texture);
  if (HasFlags(kFlagActive)) Refresh();
}

void cTableIconComponent::Refresh() {
  // Id -1 shows the held texture. A missing record shows null, a group its unlocked icon, and a
  // table its icon.
  if (mContextId == -1) {
    ChangeTexture(mTexture.get());
    return;
  }
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
  if (record.get() == nullptr) {
    ChangeTexture(nullptr);
  } else if (record->IsGroup()) {
    ChangeTexture(record->GetIconTextureUnlocked(false));
  } else {
    ChangeTexture(record->GetIconTexture(false));
  }
}

void cTableIconComponent::OnTIHDataStampEvent() {
  // Only icons driven by a table id depend on the table list.
  if (HasFlags(kFlagActive) && mContextId != -1) Refresh();
}

// ---------------------------------------------------------------- model target

void cInfoPaneModelTarget::SetOffsetMatrix(const Jy::Matrix_float& offset) {
  if (mNode != nullptr) mNode->SetOffsetMatrix(offset);
}

void cInfoPaneModelTarget::ValidateWorldMatrix() {
  if (mNode != nullptr) mNode->ValidateWorldMatrix();
}

// ---------------------------------------------------------------- pane base

RTI_DEFINE_ABSTRACT_CLASS(cInfoPane)
void cInfoPane::InitClass(cClassRTIBase* rti, cInfoPane*) {
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
  RTI_ADD_PROPERTY(rti, cInfoPane, "Indicator", mIndicatorClass);
  RTI_ADD_PROPERTY(rti, cInfoPane, "ScrollBar", mScrollBarClass);
  RTI_ADD_PROPERTY(rti, cInfoPane, "UseJYA", mUseJYA);
  RTI_ADD_PROPERTY(rti, cInfoPane, "ContentRoot", mContentRoot);
}

cInfoPane::cInfoPane() = default;

cInfoPane::~cInfoPane() = default;

cObjectPtr InfoPaneParts::MakeComponent(const Jy::PureString& className, GUI::cGUIComponentGroup& group,
                                        const Jy::SharedPointer<cGUIJYMovie>& movie, const char* path,
                                        std::int32_t id, const cClassRTIBase* required) {
  // An empty class name means the component is optional and is left out.
  if (className.length <= 0) return cObjectPtr();
  cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(className);
  const cObjectPtr object = cls != nullptr ? cls->CreateObject() : cObjectPtr();
  // When the class is unknown the object is null, so cls is never dereferenced.
  if (object.mObject == nullptr || !cls->IsInstanceOf(required)) {
    const std::string reason = "info pane: the component class \"" +
                               std::string(className.data, static_cast<std::size_t>(className.length)) +
                               "\" for " + path + " cannot be made";
    JY_FATAL(reason.c_str());
  }
  auto* component = static_cast<cBasicGUIComponent*>(object.mObject);
  component->SetNode(movie, Jy::PureString(path));
  component->SetId(id);
  group.AddComponent(component);
  return object;
}

std::string InfoPaneParts::ContentPath(const Jy::PureString& root, const char* tail) {
  // Example: an empty root with "Description" gives "Root.Description", and root "Root.Box" gives
  // "Root.Box.Description".
  const std::string base =
      root.length > 0 ? std::string(root.data, static_cast<std::size_t>(root.length)) : "Root";
  return base + "." + tail;
}

Jy::Ucs2 InfoPaneParts::StringTableText(const Jy::PureString& key) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Without a parameter holder there is no string table, so the text is empty.
  if (holder == nullptr) return Jy::Ucs2();
  return Jy::Ucs2(key.length > 0 ? holder->GetText(key) : holder->GetEmptyText());
}

Jy::Texture* InfoPaneParts::PreloadedTexture(const Jy::PureString& name) {
  if (name.length <= 0) return nullptr;
  cGraphicsLib& library = GUI::gGUI.GetGraphicsLib();
  Jy::String path;
  path.format("%n%n", library.GetGraphicsPath(), name);
  cGUIJYTexture* texture = library.GetPreloadedTextureByName(path);
  return texture != nullptr ? texture->texture() : nullptr;
}

void InfoPaneParts::AddNavNode(GUI::cGUIComponent* component, tLOMAutoNavList& list) {
  // Null or inactive components are offered nothing. A component without the auto-nav interface
  // adds nothing either.
  if (component == nullptr || !component->HasFlags(GUI::cGUIComponent::kFlagActive)) return;
  const cObjectPtr nav =
      cObjectPtr(component, component->GetClass()).GetInterface(&cLOMAutoNavInterfaceBase::s_ClassRTI);
  if (nav.mObject != nullptr) static_cast<cLOMAutoNavInterfaceBase*>(nav.mObject)->AddTo(list);
}

bool InfoPaneParts::NodeExists(const Jy::SharedPointer<cGUIJYMovie>& movie, const char* path) {
  cGUIJYMovieNodeOwner probe;
  probe.Set(movie, Jy::PureString(path));
  // Binds a throwaway owner only to test whether the path resolves.
  return probe.IsValid();
}

void cInfoPane::OnInitialize(Jy::LoadRepository&) {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  GUI::cGUIComponentGroup& group = *mComponents;
  const cObjectPtr indicator = InfoPaneParts::MakeComponent(mIndicatorClass, group, movie, "Root.Indicator",
                                                            kIndicatorId, &cBasicGUIComponent::s_ClassRTI);
  if (indicator.mObject != nullptr) {
    mIndicator =
        static_cast<cIndicatorInterface*>(indicator.GetInterface(&cIndicatorInterface::s_ClassRTI).mObject);
    // An indicator class that lacks the interface is a fatal configuration error, just like a
    // class that cannot be made.
    if (mIndicator == nullptr) JY_FATAL("info pane: the \"Indicator\" class offers no indicator interface");
  }
  const cObjectPtr bar = InfoPaneParts::MakeComponent(mScrollBarClass, group, movie, "Root.ScrollBar",
                                                      kScrollBarId, &cGUIScrollBar::s_ClassRTI);
  if (bar.mObject != nullptr) {
    mScrollBar = static_cast<cGUIScrollBar*>(bar.mObject);
    // The scroll bar joins the pane's touch list, and it plays no animation when deactivated.
    mScrollBar->SetPlayAnimOnDeactivate(false);
    mScrollBar->AddTo(mTouch);
  }
  if (InfoPaneParts::NodeExists(movie, "Root.TableIcon"))
    mTableIcon = new cTableIconComponent(&group, movie, Jy::PureString("Root.TableIcon"), kTableIconId);
  if (InfoPaneParts::NodeExists(movie, "Root.Header"))
    mHeader = new cSimpleLabelComponent(&group, movie, Jy::PureString("Root.Header"), kHeaderId, true);
  if (InfoPaneParts::NodeExists(movie, "Root.PaneBox.PanelName"))
    mPanelNameLabel = new cSimpleLabelComponent(&group, movie, Jy::PureString("Root.PaneBox.PanelName"),
                                                kPanelNameId, true);
}

void cInfoPane::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  // These owners may stay unbound. The getters below then fall back to the layer's areas.
  mContentClip.Set(movie, Jy::PureString("Root.ContentClipArea"));
  mHeaderClip.Set(movie, Jy::PureString("Root.HeaderClipArea"));
  mListBoxClip.Set(movie, Jy::PureString("Root.ListBoxClipArea"));
}

std::int32_t cInfoPane::GetOrientation() const {
  // A pane on a layer follows the layer's orientation.
  return mLayer != nullptr ? mLayer->GetLayerOrientation() : cOrientedScreenHandler::GetOrientation();
}

void cInfoPane::ShowMovie() {
  cGUIJYMovie* movie = mScreen->GetMovie().get();
  if (movie != nullptr && movie->GetRoot() != nullptr && !movie->IsShown()) movie->Show();
}

void cInfoPane::PlaceOnMainSpace() {
  cGUIJYMovie* movie = mScreen->GetMovie().get();
  cGUIJYModelNode* root = movie != nullptr ? cGUIJYModelNode::AsModelNode(movie->GetRoot()) : nullptr;
  // The target is rebound even to null. With no root, the animation's offset calls then do
  // nothing.
  mTarget.Bind(root);
  mPaneAnimation.SetTarget(&mTarget);
  if (root == nullptr) return;
  if (mLayer != nullptr) root->SetPositionSpace(mLayer->GetDummySpaceMain());
  // Invalidating and then validating recomputes the world matrix at once, on the new space.
  root->InvalidateWorldMatrix();
  root->ValidateWorldMatrix();
}

void cInfoPane::ActivatePane(std::uint32_t mode) {
  mActivationState = kSettling;
  mShown = true;
  ShowMovie();
  if (mIndicator != nullptr && mLayer != nullptr) {
    // The indicator shows the layer's pane count with this pane's index selected.
    mIndicator->SetSize(mLayer->GetPanes().count);
    mIndicator->SetSelected(mIndex);
  }
  mComponents->Activate();
  if (mHeader != nullptr) mHeader->SetText(GetHeaderText());
  if (!mUseJYA) PlaceOnMainSpace();
  // A dial-driven pane gets no seek and stays kDialDriven until TouchActivationFinished.
  if (mode == kModeDial) {
    mActivationState = kDialDriven;
    return;
  }
  if (!mUseJYA) mPaneAnimation.Seek(kRestPosition);
  // The pane is settled at once, so the next OnActivate calls Activated. The kSettling branch
  // there is reached only through TouchActivationFinished.
  mActivationState = kSettled;
}

bool cInfoPane::OnActivate(float dt) {
  if (!mUseJYA && mActivationState == kSettling) {
    // Steps of 0.01 s or less don't advance the animation. The pane settles only once it stops
    // playing.
    if (dt > 0.01f) mPaneAnimation.Update(dt);
    if (mPaneAnimation.IsPlaying()) return false;
    mActivationState = kSettled;
    Activated();
    return true;
  }
  // This returns true once Activated has run. A dial-driven pane keeps returning false.
  if (mActivationState == kSettled && mShown) {
    Activated();
    return true;
  }
  // A dial-driven pane stays in activation until the dial rests on it.
  return false;
}

void cInfoPane::TouchActivationFinished() {
  // JYA panes have no pane animation, so they settle and activate right away.
  if (mUseJYA) {
    mActivationState = kSettled;
    Activated();
    return;
  }
  // Otherwise the animation stops and jumps to the rest point. OnActivate then finishes the
  // settling once nothing plays.
  mActivationState = kSettling;
  mPaneAnimation.Stop();
  mPaneAnimation.Seek(kRestPosition);
}

void cInfoPane::DeActivatePane(std::uint32_t) {
  mActivationState = kDeactivating;
  mShown = false;
}

bool cInfoPane::OnDeactivate(float dt) {
  // Only a pane that went through DeActivatePane finishes deactivating here.
  if (mActivationState != kDeactivating) return false;
  if (!mUseJYA) {
    mPaneAnimation.Update(dt);
    if (mPaneAnimation.IsPlaying()) return false;
  }
  mActivationState = kSettled;
  // The components stay active until the animation ends, so they remain visible while the pane
  // moves out.
  mComponents->Deactivate();
  return true;
}

void cInfoPane::Deactivated() {
  mShown = false;
  mActivationState = kSettled;
}

void cInfoPane::Activated() {
  if (mLayer != nullptr) mLayer->HideScrollbar();
}

void cInfoPane::OnFocused() {
  // A pane with its own header label handles it itself. Otherwise the layer's header gets the
  // text.
  if (mHeader == nullptr && mLayer != nullptr) mLayer->SetHeaderText(GetHeaderText(), false);
}

void cInfoPane::SetHeaderText(const Jy::PureUcs2& text) {
  if (mHeader == nullptr) {
    if (mLayer != nullptr) mLayer->SetHeaderText(text, false);
    return;
  }
  // The own label shows GetHeaderText(), not the passed text, which reaches only the layer's
  // header.
  if (mHeader->HasFlags(GUI::cGUIComponent::kFlagActive)) mHeader->SetText(GetHeaderText());
}

void cInfoPane::SetPanelNameText(const Jy::PureUcs2& text) {
  // The text is stored so that GetPanelNameText answers it even while the label is inactive.
  mPanelName = text;
  if (mPanelNameLabel == nullptr) {
    if (mLayer != nullptr) mLayer->SetPanelNameText(text, false);
    return;
  }
  if (mPanelNameLabel->HasFlags(GUI::cGUIComponent::kFlagActive)) mPanelNameLabel->SetText(text);
}

void cInfoPane::SetScrollbarTarget(cGUIScrollBar::cScrollableInterface* target) {
  // The pane's own scroll bar is preferred over the layer's.
  cGUIScrollBar* bar =
      mScrollBar != nullptr ? mScrollBar : (mLayer != nullptr ? mLayer->GetScrollBar() : nullptr);
  if (bar != nullptr) bar->SetTarget(target);
}

void cInfoPane::SetTableIcon(std::int32_t contextId) {
  if (mTableIcon != nullptr) mTableIcon->SetTableID(contextId);
}

void cInfoPane::SetTableIcon(Jy::Texture* texture) {
  if (mTableIcon != nullptr) mTableIcon->SetTexture(texture);
}

const cGUIJYMovieNodeOwner& cInfoPane::GetContentClipArea() const {
  // The own node is used when bound or when there is no layer. Otherwise the layer's area is used.
  if (mContentClip.IsValid() || mLayer == nullptr) return mContentClip;
  return mLayer->GetContentClipArea();
}

const cGUIJYMovieNodeOwner& cInfoPane::GetHeaderClipArea() const {
  if (mHeaderClip.IsValid() || mLayer == nullptr) return mHeaderClip;
  return mLayer->GetHeaderClipArea();
}

std::int32_t InfoPaneParts::BindRows(const cGUIJYMovieNodeOwner& owner, const char* const* parts,
                                     std::int32_t partCount, std::vector<cGUIJYMovieNodeOwner>& out) {
  // An unbound owner yields no rows. Rows are appended to out without clearing it.
  if (!owner.IsValid()) return 0;
  std::int32_t rows = 0;
  // Example: with Row1 and Row2 present, Row3 missing and parts {"A","B"}, four owners are
  // appended and 2 is returned. Part i of row r sits at r*partCount+i.
  for (std::int32_t n = 1;; ++n) {
    Jy::EmbeddedString<16> name;
    name.format(Jy::PureString("Row%n"), n);
    cGUIJYMovieNode* row = owner.FindNodeByName(name.view());
    if (row == nullptr) break;
    cGUIJYMovieNodeOwner rowOwner;
    rowOwner.Set(owner.GetMovie(), row);
    for (std::int32_t i = 0; i < partCount; ++i) {
      cGUIJYMovieNodeOwner part;
      if (cGUIJYMovieNode* found = rowOwner.FindNodeByName(Jy::PureString(parts[i])))
        part.Set(owner.GetMovie(), found);
      // A missing part is still appended, unbound, so that every row keeps partCount entries.
      out.push_back(part);
    }
    ++rows;
  }
  return rows;
}
