#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Matrix.h"
#include "jy/core/Tuple.h"
#include "menu/LOMAutoNavInterface.h"

namespace Jy {
class Texture;
}
namespace GUI {
class cGUINavigationLayout;
}

// Where a grid clips its icons; the icons here take none.
struct sTableCollectionClipArea;

// One table icon of the collection grids, on its own movie: the table's
// picture on "Root.Icon" (the plane's default picture for an empty cell),
// a highlight "Selection" shown while selected, the clips "default" and
// "select" of "Root.Anim", and "Root.Area" for touches and navigation.
// Reports 0 when pressed (confirm or a tap), 1 on focus and 2 when the
// focus leaves.
class cCollectionIconComponent : public cBasicNavComponent {
  RTI_DECLARE_CLASS(cCollectionIconComponent)

 public:
  static constexpr std::int32_t kConfirm = 0;

  cCollectionIconComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                           std::int32_t id);
  cCollectionIconComponent();
  ~cCollectionIconComponent() override;

  void Activate() override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnGesture(GUI::sGestureData& gesture) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  // The table shown (-1: an empty cell) and its picture (null: the
  // plane's default).
  void SetTableID(std::int32_t contextId, Jy::Texture* icon, sTableCollectionClipArea* clip);
  void OnSelect(std::int32_t position, std::int32_t count);
  void OnDeselect(std::int32_t position, std::int32_t count);

  std::int32_t GetTableID() const { return mTableId; }
  const cGUIJYTexture& GetIconTexture() const { return mIconTexture; }
  bool IsSelected() const { return mSelected; }
  void SetNavigationLayout(GUI::cGUINavigationLayout* layout) { mLayout = layout; }
  GUI::cGUINavigationLayout* GetNavigationLayout() const { return mLayout; }
  cLOMAutoNavInterfaceBase& GetAutoNav() { return mAutoNav; }
  Jy::Matrix_float GetAreaWorldMatrix() const;
  Jy::Point2_float GetAreaSize() const;

 private:
  static cObjectPtr AutoNavOf(cObjectPtr object);
  void PlayClip(const char* name) const;

  std::int32_t mTableId = 0;
  cGUIJYTexture mIconTexture;
  cGUIJYMovieNodeOwner mIcon;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mArea;
  cGUIJYMovieNodeOwner mSelection;
  GUI::cGUINavigationLayout* mLayout = nullptr;
  bool mSelected = false;
  tLOMAutoNavInterface<cCollectionIconComponent> mAutoNav{this};
};
