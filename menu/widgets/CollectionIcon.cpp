#include "menu/widgets/CollectionIcon.h"

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/GuideShapes.h"
#include "menu/widgets/WidgetAnim.h"

RTI_DEFINE_CLASS(cCollectionIconComponent)

void cCollectionIconComponent::InitClass(cClassRTIBase* rti, cCollectionIconComponent*) {
  RTI_ADD_PARENT(rti, cBasicNavComponent);
  rti->AddInterface(new cInterfaceDefinitionBase(&cLOMAutoNavInterfaceBase::s_ClassRTI, &AutoNavOf), false);
}

cObjectPtr cCollectionIconComponent::AutoNavOf(cObjectPtr object) {
  if (object.mObject == nullptr) return cObjectPtr();
  cLOMAutoNavInterfaceBase* nav = &static_cast<cCollectionIconComponent*>(object.mObject)->mAutoNav;
  return cObjectPtr(nav, &cLOMAutoNavInterfaceBase::s_ClassRTI);
}

cCollectionIconComponent::cCollectionIconComponent(GUI::cGUIComponentGroup* group,
                                                   const Jy::SharedPointer<cGUIJYMovie>& movie,
                                                   std::int32_t id)
    : cBasicNavComponent(group, movie, Jy::PureString("Root"), id) {
  // Placed by its grid: the binding stays when a screen changes movies.
  ClearFlags(kFlagRebindByName);
}

cCollectionIconComponent::cCollectionIconComponent() = default;

cCollectionIconComponent::~cCollectionIconComponent() {
  if (cGUIJYPlaneNode* plane = mIcon.AsPlane()) plane->SetDefaultTexture(false);
  mIconTexture.Destroy();
}

void cCollectionIconComponent::SetupNodes() {
  if (!mOwner.IsValid()) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  mIcon.Set(movie, "Root.Icon");
  mAnim.Set(movie, "Root.Anim");
  mArea.Set(movie, "Root.Area");
  mSelection.Invalidate();
  if (cGUIJYMovieNode* selection = mOwner.FindNodeByName("Selection")) mSelection.Set(movie, selection);
  mSelection.Hide();
  // Shown by the grid, column by column.
  HideNodeByConfig();
}

Jy::Matrix_float cCollectionIconComponent::GetAreaWorldMatrix() const {
  if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(mOwner.GetNode())) node->ValidateWorldMatrix();
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  return area != nullptr && area->GetRectangle() != nullptr ? area->GetRectangle()->worldMatrix()
                                                            : Jy::Matrix_float::identity;
}

Jy::Point2_float cCollectionIconComponent::GetAreaSize() const {
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  return area != nullptr ? Jy::Point2_float(area->GetWidth(), area->GetHeight()) : Jy::Point2_float(0, 0);
}

void cCollectionIconComponent::PlayClip(const char* name) const {
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  if (anim != nullptr) WidgetAnim::Start(anim, anim->FindClip(name));
}

void cCollectionIconComponent::Activate() {
  SetFlags(kFlagActive);
  mTouch.Activate();
  mOwner.Show();
  // The frame shows only while selected.
  if (!mSelected) mSelection.Hide();
}

void cCollectionIconComponent::Deactivate() {
  ClearFlags(kFlagActive);
  mTouch.Deactivate();
}

void cCollectionIconComponent::Deactivated() {
  ClearFlags(kFlagActive | kFlagFocused | kFlagProcessing);
  mTouch.Deactivate();
  mSelected = false;
  mSelection.Hide();
  mOwner.Hide();
}

void cCollectionIconComponent::SetTableID(std::int32_t contextId, Jy::Texture* icon,
                                          sTableCollectionClipArea*) {
  mTableId = contextId;
  cGUIJYPlaneNode* plane = mIcon.AsPlane();
  if (plane != nullptr) plane->SetDefaultTexture(false);
  mIconTexture.Destroy();
  if (icon == nullptr) return;
  mIconTexture.CreateRef(icon);
  if (plane != nullptr) plane->SetTexture(&mIconTexture);
}

void cCollectionIconComponent::OnSelect(std::int32_t, std::int32_t) {
  SetFlags(kFlagFocused);
  mSelected = true;
  mSelection.Show();
  PlayClip("select");
}

void cCollectionIconComponent::OnDeselect(std::int32_t, std::int32_t) {
  ClearFlags(kFlagFocused);
  mSelected = false;
  mSelection.Hide();
  PlayClip("default");
}

bool cCollectionIconComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.button != kConfirm || event.IsHeld()) return false;
  GenerateEvent(GUI::kEventActivated);
  return true;
}

void cCollectionIconComponent::OnFocused() {
  if (HasFlags(kFlagFocused) && mSelected) return;
  SetFlags(kFlagFocused);
  GenerateEvent(GUI::kEventFocused);
}

void cCollectionIconComponent::OnFocusLost() {
  ClearFlags(kFlagFocused);
  GenerateEvent(GUI::kEventFocusLost);
}

void cCollectionIconComponent::OnGesture(GUI::sGestureData& gesture) {
  if (gesture.IsTaken() || gesture.type != GUI::sGestureData::kTap || !mTouch.IsTouchOver(gesture.touchId))
    return;
  gesture.SetTaken();
  GenerateEvent(GUI::kEventActivated);
}

bool cCollectionIconComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  if ((event.flags & GUI::sTouchEventData::kFlagRay) == 0 || !HasFlags(kFlagActive)) return false;
  const Jy::Point3_float origin(event.rayOrigin[0], event.rayOrigin[1], event.rayOrigin[2]);
  const Jy::Vector3_float along(event.rayDirection[0], event.rayDirection[1], event.rayDirection[2]);
  return mArea.IntersectSegmentMin(origin, along) < 1.5f;
}
