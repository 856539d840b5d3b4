/*
 * Binds each component to one movie node through mOwner, either by a dotted path kept in mNodePath
 * or by a node object, and registers the run-time class records. SetMovie re-binds by the stored
 * path only while mHasPath holds, then calls SetupNodes in every case. For nav components the
 * class record resolves the touch-handler and navigation-node interfaces to members of the
 * component rather than to the component itself, so a lookup yields GetTouch() or GetNavNode().
 */
#include "gui/components/BasicGUIComponent.h"

#include "gui/GUI.h"
#include "gui/movie/GUIJYMovieNode.h"

RTI_DEFINE_ABSTRACT_CLASS(cBasicGUIComponent)

void cBasicGUIComponent::InitClass(cClassRTIBase* rti, cBasicGUIComponent*) {
  RTI_ADD_PARENT(rti, GUI::cGUIComponent);
}

// Only the path and default constructors set kFlagRebindByName, so only those components report
// AutoHandleMovieChange.
cBasicGUIComponent::cBasicGUIComponent(GUI::cGUIComponentGroup* group,
                                       const Jy::SharedPointer<cGUIJYMovie>& movie,
                                       const Jy::PureString& path, std::int32_t id)
    : cGUIComponent(group, id), mNodePath(path) {
  mOwner.Set(movie, path);
  SetFlags(kFlagRebindByName);
}

cBasicGUIComponent::cBasicGUIComponent(GUI::cGUIComponentGroup* group,
                                       const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node,
                                       std::int32_t id)
    : cGUIComponent(group, id), mHasPath(false) {
  mOwner.Set(movie, node);
}

// mHasPath keeps its default of true here, so a later SetMovie binds by the empty path.
cBasicGUIComponent::cBasicGUIComponent(GUI::cGUIComponentGroup* group, std::int32_t id)
    : cGUIComponent(group, id) {}

cBasicGUIComponent::cBasicGUIComponent() { SetFlags(kFlagRebindByName); }

void cBasicGUIComponent::HideNodeByConfig() const {
  mOwner.Hide();
  if (cGUIJYMovieNode* node = mOwner.GetNode()) node->SetFlag(cGUIJYMovieNode::kFlagHiddenByConfig, true);
}

void cBasicGUIComponent::SetMovie(const Jy::SharedPointer<cGUIJYMovie>& movie) {
  if (mHasPath) mOwner.Set(movie, mNodePath);
  SetupNodes();
}

void cBasicGUIComponent::SetNode(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node) {
  mOwner.Set(movie, node);
}

// Setting mHasPath moves a component first bound to a node object over to path binding;
// kFlagRebindByName is left as it was.
void cBasicGUIComponent::SetNode(const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path) {
  mNodePath = Jy::String(path);
  mHasPath = true;
  mOwner.Set(movie, path);
}

// With no param holder the result is a default PureUcs2; otherwise it is built from the data and
// length of the holder's empty text.
Jy::PureUcs2 cBasicGUIComponent::GetTooltip() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (holder == nullptr) return Jy::PureUcs2();
  const Jy::Ucs2& empty = holder->GetEmptyText();
  return Jy::PureUcs2(empty.data, empty.length);
}

RTI_DEFINE_ABSTRACT_CLASS(cBasicNavComponent)

namespace {

// The cast is unchecked, so these resolvers hold only for objects of cBasicNavComponent, the class
// they are registered on; a null object gives an empty cObjectPtr.
cObjectPtr TouchMemberOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  GUI::cGUITouchInputHandler* touch = &static_cast<cBasicNavComponent*>(object.mObject)->GetTouch();
  return cObjectPtr(touch, &GUI::cGUITouchInputHandler::s_ClassRTI);
}

cObjectPtr NavNodeOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  GUI::cGUINavigationNode* node = &static_cast<cBasicNavComponent*>(object.mObject)->GetNavNode();
  return cObjectPtr(node, &GUI::cGUINavigationNode::s_ClassRTI);
}

}  // namespace

void cBasicNavComponent::InitClass(cClassRTIBase* rti, cBasicNavComponent*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
  rti->AddInterface(new cInterfaceDefinitionBase(&GUI::cGUITouchInputHandler::s_ClassRTI, &TouchMemberOf),
                    false);
  rti->AddInterface(new cInterfaceDefinitionBase(&GUI::cGUINavigationNode::s_ClassRTI, &NavNodeOf), false);
}

// A null handler is ignored.
void cBasicNavComponent::AddTo(GUI::cGUITouchHandler* handler) {
  if (handler != nullptr) handler->AddEventHandler(&mTouch);
}
