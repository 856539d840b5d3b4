/*
 * Drives a five-option dial by lending models from a fixed pool. SetupNodes binds every pool slot
 * and hides it. SetupVisibleOption hands the first free model to an option that comes into view,
 * and UpdateVisibleOption places that model along the area each frame. Release hides the model and
 * returns it to the pool. mFree acts as the pool's free list and stays in step with each option's
 * object pointer.
 */
#include "menu/layers/DemoOptionDial.h"

#include <cstdio>
#include <string>

#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/GuideShapes.h"

cDemoOptionDial::cDemoOptionDial(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                                 const Jy::PureString& path, std::int32_t id)
    : cDialSwitchComponent(group, movie, path, id) {
  mAxis = kAxisHorizontal;
  mButtonSpeed = kButtonSpeed;
}

void cDemoOptionDial::SetupNodes() {
  cDialSwitchComponent::SetupNodes();
  for (std::int32_t i = 0; i < kOptions; ++i) {
    const std::string name = "Option" + std::to_string(i);
    mPool[i].Set(mOwner.GetMovie(), mOwner.FindNodeByName(Jy::PureString(name.c_str())));
    mFree[i] = true;
    mPool[i].Hide();
  }
}

void cDemoOptionDial::DeactivateVisibleOptions(bool) {
  for (std::int32_t i = 0; i < mVisible.count; ++i) Release(mVisible[i]);
}

// If no slot is free, option.object is left as it was, and UpdateVisibleOption then skips an
// option whose object is null.
void cDemoOptionDial::SetupVisibleOption(sVisibleOption& option, float) {
  for (std::int32_t i = 0; i < kOptions; ++i) {
    if (!mFree[i]) continue;
    mFree[i] = false;
    mPool[i].Show();
    option.object = &mPool[i];
    return;
  }
}

void cDemoOptionDial::UpdateVisibleOption(sVisibleOption& option, float relative, float) {
  auto* node = static_cast<cGUIJYMovieNodeOwner*>(option.object);
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  if (node == nullptr || area == nullptr || area->GetRectangle() == nullptr) return;
  // Along the area's own x axis, a little in front of it.
  Jy::Matrix_float m = area->GetRectangle()->worldMatrix();
  // Moves the translation along the rectangle's first basis column by relative. For example,
  // relative 1.5 adds 1.5 times that column, so the column's length also scales the spacing.
  for (int k = 0; k < 3; ++k) m.m[12 + k] += m.m[k] * relative;
  m.m[14] += 0.05f;
  node->SetWorldMatrix(m);
}

void cDemoOptionDial::OnScrollFinished() {
  std::fprintf(stderr, "gui list demo: dial rests on option %d at %.3f\n",
               static_cast<int>(NearestOptionIndex()), static_cast<double>(mPosition));
  std::fflush(stdout);
}

void cDemoOptionDial::Release(sVisibleOption& option) {
  auto* node = static_cast<cGUIJYMovieNodeOwner*>(option.object);
  if (node == nullptr) return;
  node->Hide();
  // The slot index comes from the pointer difference, so &mPool[3] gives 3. The object must
  // therefore point into mPool.
  mFree[node - mPool] = true;
  option.object = nullptr;
}
