#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"

namespace Jy {
class Texture;
}

// A picture on a textured plane ("Plane") that swaps for another through an
// animation ("Anim", optional, with the clips "in" and "out"): the old
// picture leaves with "out", the plane stays blank with its default texture
// until the new texture has loaded, and the new picture arrives with "in".
// Only the last picture asked for is shown. Made in code only.
//
// States: 0 shown, 1 "out" playing, 2 waiting for the texture, 3 "in"
// playing.
class cAnimatedPlaneComponent : public cBasicGUIComponent {
 public:
  enum eState : std::int32_t { kShown = 0, kLeaving = 1, kWaiting = 2, kArriving = 3 };

  cAnimatedPlaneComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                          const Jy::PureString& path, std::int32_t id);
  ~cAnimatedPlaneComponent() override;

  void PostInitialize() override;
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;

  // Asks for a new picture; null asks for the plane's default texture. The
  // picture already in effect changes nothing.
  void ChangeTexture(Jy::Texture* texture);
  // Puts the next texture on the plane and starts its arrival.
  void ActivateTexture();

  std::int32_t GetState() const { return mState; }
  const cGUIJYTexture& GetShownTexture() const { return mShown; }
  const cGUIJYTexture& GetNextTexture() const { return mNext; }
  const cGUIJYMovieNodeOwner& GetPlane() const { return mPlane; }

 private:
  // The anim node's player, null without "Anim" (or while hidden).
  cGameGUIJYAnim* Anim() const;
  // Starts the clip of that name playing, when the animation has it.
  void Play(const char* clip) const;
  // Shows the next texture: a new reference, uploaded, on the plane.
  void PutNext();

  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mPlane;
  std::int32_t mState = kShown;
  cGUIJYTexture mShown;
  cGUIJYTexture mNext;
};
