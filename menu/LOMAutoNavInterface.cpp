#include "menu/LOMAutoNavInterface.h"

#include <cmath>

RTI_DEFINE_ABSTRACT_CLASS(cLOMAutoNavInterfaceBase)
void cLOMAutoNavInterfaceBase::InitClass(cClassRTIBase*, cLOMAutoNavInterfaceBase*) {}

GUI::cGUINavigationNode* cLOMAutoNavInterfaceBase::DoNavigation(const tLOMAutoNavList& candidates,
                                                                const Jy::Point2_float& direction) {
  return DoNavigation(candidates, direction, GetCentre());
}

GUI::cGUINavigationNode* cLOMAutoNavInterfaceBase::DoNavigation(const tLOMAutoNavList& candidates,
                                                                const Jy::Point2_float& direction,
                                                                const Jy::Point3_float& from) {
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  if (length <= 0.0f) return nullptr;
  const float dx = direction.x / length, dy = direction.y / length;
  GUI::cGUINavigationNode* best = nullptr;
  float bestScore = 0.0f;
  for (cLOMAutoNavInterfaceBase* candidate : candidates) {
    if (candidate == nullptr || candidate == this) continue;
    const Jy::Point3_float at = candidate->GetCentre();
    const float x = at.x - from.x, y = at.y - from.y;
    const float along = x * dx + y * dy;
    if (along <= 1e-4f) continue;
    // Off-axis distance weighs double, so the neighbour straight ahead wins
    // over a nearer one to the side.
    const float across = std::fabs(x * dy - y * dx);
    const float score = along + 2.0f * across;
    if (best == nullptr || score < bestScore) {
      best = candidate->GetNavNode();
      bestScore = score;
    }
  }
  return best;
}
