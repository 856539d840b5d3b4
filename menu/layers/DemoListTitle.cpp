/*
 * Acts as a layout object for the list title. It measures to the width it is offered with the
 * fixed height kHeight. On layout it moves the reference rectangle's world matrix to the centre of
 * the placed box, converting hundredths to units and flipping y. It then pushes the title slightly
 * forward and records the position.
 */
#include "menu/layers/DemoListTitle.h"

#include "jy/scene/GuideShapes.h"

bool cDemoListTitle::OnMeasure(const GUI::sGUILayoutMeasureParam& spec) {
  mMeasuredSize = {spec.x.size, kHeight};
  return true;
}

bool cDemoListTitle::OnLayout(const GUI::sGUILayoutRefPosition& at, const GUI::sGUILayoutSize& size) {
  const auto* rectangle = static_cast<const Jy::Fp::Transformable_MaxRectangle*>(at.reference);
  // With no reference, layout fails and the title stays where it was.
  if (rectangle == nullptr) return false;
  Jy::Matrix_float m = rectangle->worldMatrix();
  // Example: at.x = 100 and width 400 give (100 + 200) / 100 = 3. at.y = 0 and height 60 give -(0
  // + 30) / 100 = -0.3.
  const float x = (static_cast<float>(at.x) + static_cast<float>(size.width) / 2.0f) / 100.0f;
  const float y = -(static_cast<float>(at.y) + static_cast<float>(mMeasuredSize.height) / 2.0f) / 100.0f;
  // The offset follows the rectangle's own x and y axes, so its rotation and scale carry over.
  for (int k = 0; k < 3; ++k) m.m[12 + k] += m.m[k] * x + m.m[4 + k] * y;
  // A little in front of the area.
  m.m[14] += 0.05f;
  mTitle.SetWorldMatrix(m);
  mPlacedAt = {at.x, at.y};
  return true;
}
