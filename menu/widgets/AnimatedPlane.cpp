/*
 * Runs the plane's picture swap. ChangeTexture keeps the wanted texture in mNext and, while
 * active, plays "out". Update moves through the states: once "out" ends it drops the shown
 * texture, waits for mNext to load, then ActivateTexture puts it up and plays "in". Activate skips
 * the animation and shows mNext at once if it has loaded. mShown is the texture on the plane and
 * mNext the pending one, so both are released on teardown.
 */
#include "menu/widgets/AnimatedPlane.h"

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/base/Fatal.h"

cAnimatedPlaneComponent::cAnimatedPlaneComponent(GUI::cGUIComponentGroup* group,
                                                 const Jy::SharedPointer<cGUIJYMovie>& movie,
                                                 const Jy::PureString& path, std::int32_t id)
    : cBasicGUIComponent(group, movie, path, id) {}

cAnimatedPlaneComponent::~cAnimatedPlaneComponent() {
  // The plane must not keep a texture this component gives back.
  if (cGUIJYPlaneNode* plane = mPlane.AsPlane()) plane->SetDefaultTexture(false);
  mShown.Destroy();
  mNext.Destroy();
}

void cAnimatedPlaneComponent::SetupNodes() {
  // Cleared first so that a movie without an "Anim" node leaves Anim() returning null, not an old
  // node.
  mAnim.Invalidate();
  if (cGUIJYMovieNode* anim = mOwner.FindNodeByName("Anim")) mAnim.Set(mOwner.GetMovie(), anim);
  mPlane.Set(mOwner.GetMovie(), mOwner.GetNodeByName("Plane"));
}

void cAnimatedPlaneComponent::PostInitialize() {
  mState = kShown;
  SetupNodes();
}

cGameGUIJYAnim* cAnimatedPlaneComponent::Anim() const { return mAnim.IsValid() ? mAnim.AsAnim() : nullptr; }

void cAnimatedPlaneComponent::Play(const char* clip) const {
  cGameGUIJYAnim* anim = Anim();
  if (anim == nullptr) return;
  // A missing clip is skipped without error, so a movie without "in" or "out" swaps textures with
  // no animation.
  const std::int32_t index = anim->FindClip(clip);
  if (index < 0) return;
  anim->ActivateClip(index);
  anim->SetPlaying(true);
}

void cAnimatedPlaneComponent::PutNext() {
  // The old shown texture is released before the new reference is made, so afterwards mShown and
  // mNext refer to the same texture.
  mShown.Destroy();
  // A reference is uploaded as it is made.
  mShown.CreateRef(mNext.texture());
  if (cGUIJYPlaneNode* plane = mPlane.AsPlane()) plane->SetTexture(&mShown);
}

void cAnimatedPlaneComponent::Activate() {
  SetFlags(kFlagActive);
  if (mNext.IsLoaded()) {
    PutNext();
  } else if (cGUIJYPlaneNode* plane = mPlane.AsPlane()) {
    plane->SetDefaultTexture(false);
  }
  mState = kShown;
  if (cGameGUIJYAnim* anim = Anim()) {
    // The picture stands fully shown.
    const std::int32_t in = anim->FindClip("in");
    if (in >= 0) {
      anim->ActivateClip(in);
      // Setting the time to the end of "in" without playing leaves the picture in its arrived
      // pose.
      anim->SetTime(anim->GetToTime());
      anim->SetPlaying(false);
    }
  }
}

void cAnimatedPlaneComponent::ChangeTexture(Jy::Texture* texture) {
  cGUIJYPlaneNode* plane = mPlane.AsPlane();
  const cGUIJYTexture* fallback = plane != nullptr ? plane->GetDefaultTexture() : nullptr;
  // A null picture is the plane's default one.
  const Jy::Texture* wanted =
      texture != nullptr ? texture : (fallback != nullptr ? fallback->texture() : nullptr);
  // While leaving or waiting, the picture in effect is the pending one. Example: in kWaiting with
  // mNext holding T, ChangeTexture(T) returns at once, and mNext is not rebuilt.
  const cGUIJYTexture& inEffect = (mState == kLeaving || mState == kWaiting) ? mNext : mShown;
  if (inEffect.texture() == wanted) return;
  mNext.Destroy();
  if (texture != nullptr) {
    mNext.CreateRef(texture);
  } else if (fallback != nullptr) {
    mNext.Create(*fallback);
  }
  // An inactive component only records the next texture; Activate shows it later if it has loaded.
  if (!HasFlags(kFlagActive)) return;
  // A change during "in" sends the state back to leaving. If the movie has no "out", the clip
  // already playing, if any, has to finish first.
  mState = kLeaving;
  Play("out");
}

void cAnimatedPlaneComponent::ActivateTexture() {
  PutNext();
  mState = kArriving;
  Play("in");
}

void cAnimatedPlaneComponent::Update(float dt) {
  (void)dt;
  const cGameGUIJYAnim* anim = Anim();
  switch (mState) {
    case kShown:
      break;
    case kLeaving:
      // Leaving ends once no clip is playing. Without an anim it ends on the first update.
      if (anim != nullptr && anim->IsPlaying()) break;
      if (cGUIJYPlaneNode* plane = mPlane.AsPlane()) plane->SetDefaultTexture(false);
      mShown.Destroy();
      mState = kWaiting;
      // Falls through so that a texture that has already loaded is shown in the same update.
      [[fallthrough]];
    case kWaiting:
      if (mNext.IsLoaded()) ActivateTexture();
      break;
    case kArriving:
      // Without an anim the arrival ends on the next update.
      if (anim == nullptr || !anim->IsPlaying()) mState = kShown;
      break;
    default:
      JY_FATAL("the animated plane is in an unknown state");
  }
}

void cAnimatedPlaneComponent::Deactivate() { ClearFlags(kFlagActive); }

// The plane gets its default texture back only while its movie is shown. Both textures are
// released in any case.
void cAnimatedPlaneComponent::Deactivated() {
  ClearFlags(kFlagActive);
  const Jy::SharedPointer<cGUIJYMovie>& movie = mPlane.GetMovie();
  if (movie.get() != nullptr && movie->IsShown()) {
    if (cGUIJYPlaneNode* plane = mPlane.AsPlane()) plane->SetDefaultTexture(false);
  }
  mShown.Destroy();
  mNext.Destroy();
}
