/*
 * Drives a popup that shows a notification's picture and text over a darkening plane. SetupNodes
 * binds the movie nodes by path. StartActivation takes the presented box, fills the icon and the
 * text, and starts the "in" darkening. OnActivate and OnDeactivate report done only once the base
 * class and the window animation have finished. Deactivate starts the "out" darkening, and a tap
 * that ends outside the panel area closes the popup. The box, the picture texture and the node
 * owners are kept from StartActivation through these later calls.
 */
#include "menu/screens/TexturedInformScreen.h"

#include "content/PushNotificationManager.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/base/Fatal.h"
#include "menu/screens/EULAPopupScreens.h"
#include "shell/StringTable.h"

void EnsureTexturedInformScreenLinked() {}

RTI_DEFINE_CLASS(cTexturedInformScreen)
void cTexturedInformScreen::InitClass(cClassRTIBase* rti, cTexturedInformScreen*) {
  RTI_ADD_PARENT(rti, cPopupScreenBase);
}

void cTexturedInformScreen::OnInitialize(Jy::LoadRepository&) {
  mScreen->AutoRegisterTouchableComponents(true);
}

void cTexturedInformScreen::SetupNodes() {
  cPopupScreenBase::SetupNodes();
  // Without a screen there is no movie to bind, and the owners keep whatever they held.
  if (mScreen == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
  mPanel.Set(movie, "Root.Panel");
  mArea.Set(movie, "Root.Panel.Area");
  mIcon.Set(movie, "Root.Panel.Icon");
  mText.Set(movie, "Root.Panel.Text");
  mDarkenPlane.Set(movie, "Root.DarkenPlane.Anim");
}

void cTexturedInformScreen::PlayDarkening(const char* clip) const {
  cGameGUIJYAnim* anim = mDarkenPlane.AsAnim();
  // A darkening node that is not an animation plays nothing.
  if (anim == nullptr) return;
  anim->ActivateClip(anim->FindClip(Jy::PureString(clip)));
  anim->SetPlaying(true);
}

void cTexturedInformScreen::StartActivation() {
  cPopupScreenBase::StartActivation();
  // Any box other than a textured inform box stops the program here, so the rest of the popup
  // always has its picture name, kind and text key.
  auto* box = dynamic_cast<cTexturedInformMsgBoxInstance*>(TakePresentedBox(*this));
  if (box == nullptr) JY_FATAL("the textured inform popup was started for another kind of box");
  mBox = box;
  Jy::Texture* picture = PlatformLib::Singleton<cJXPushNotificationManager>::Get()->GetTextureForNotification(
      box->GetPictureName(), box->GetKind());
  // A null picture leaves the icon plane's current texture untouched. The plane is given the
  // address of mPicture, so that member must stay alive while the plane shows it.
  if (picture != nullptr) {
    if (cGUIJYPlaneNode* plane = mIcon.AsPlane()) {
      mPicture.CreateRef(picture);
      plane->SetTexture(&mPicture);
    }
  }
  if (cRenderableTextObject* text = mText.AsText()) {
    const auto* node = static_cast<const cGUIJYTextNode*>(mText.GetNode());
    // The text is scaled down to no smaller than kSmallestText, using the node's alignment and
    // font size. An empty key or a missing string table writes empty text with the fixed values 1,
    // 4 and 32.
    if (box->GetTextKey().length > 0 && StringTable::sInstance != nullptr) {
      text->SetScaleText(StringTable::sInstance->getData(box->GetTextKey()), node->mVAlign, node->mHAlign,
                         node->mFontSize, kSmallestText, 1.0f, true, 0.0f);
    } else {
      text->SetScaleText(Jy::PureUcs2(), 1, 4, 32.0f, kSmallestText, 1.0f, true, 0.0f);
    }
  }
  PlayDarkening("in");
}

namespace {

bool Stopped(const cGUIJYMovieNodeOwner& owner) {
  const cGameGUIJYAnim* anim = owner.AsAnim();
  // A missing animation counts as stopped, so a popup without one does not hold activation or
  // deactivation.
  return anim == nullptr || !anim->IsPlaying();
}

}  // namespace

bool cTexturedInformScreen::OnActivate(float dt) {
  return cPopupScreenBase::OnActivate(dt) && Stopped(GetWindowAnim());
}

void cTexturedInformScreen::Deactivate(std::int32_t flags) {
  cPopupScreenBase::Deactivate(flags);
  PlayDarkening("out");
}

bool cTexturedInformScreen::OnDeactivate(float dt) {
  // Deactivation also waits until the screen's components stop processing.
  return cPopupScreenBase::OnDeactivate(dt) && Stopped(GetWindowAnim()) &&
         (mComponents == nullptr || !mComponents->IsProcessing());
}

bool cTexturedInformScreen::OnTouchEvent(GUI::sTouchEventData& touch) {
  // Every other kind of touch event is left unhandled.
  if (touch.kind != GUI::sTouchEventData::kEnded) return false;
  const Jy::Point3_float origin(touch.rayOrigin[0], touch.rayOrigin[1], touch.rayOrigin[2]);
  const Jy::Vector3_float along(touch.rayDirection[0], touch.rayDirection[1], touch.rayDirection[2]);
  // If the area node exists and the ray meets it with a value under 1.5, the tap is on the panel
  // and is left unhandled. Otherwise the popup closes with 0 and the touch is consumed.
  if (mArea.IsValid() && mArea.IntersectSegmentMin(origin, along) < 1.5f) return false;
  Close(0);
  return true;
}
