#include "menu/layers/LayerMovies.h"

#include "gui/components/BasicGUIComponent.h"
#include "jy/base/Fatal.h"

namespace LayerMovies {

const Jy::SharedPointer<cGUIJYMovie>& ForOrientation(std::int32_t orientation,
                                                     const Jy::SharedPointer<cGUIJYMovie>& landscape,
                                                     const Jy::SharedPointer<cGUIJYMovie>& portrait) {
  if (orientation < 0 || orientation > 3) JY_FATAL("a layer's orientation is outside 0..3");
  return (orientation & 1) != 0 ? portrait : landscape;
}

void GiveToFollowers(GUI::cGUIComponentGroup& group, const Jy::SharedPointer<cGUIJYMovie>& movie) {
  for (std::int32_t i = 0; i < group.GetCount(); ++i) {
    // By the C++ type: a component whose run-time class is abstract (the
    // shortcut prompts) lists no ancestors there.
    auto* basic = dynamic_cast<cBasicGUIComponent*>(group.GetComponentByIndex(i));
    if (basic != nullptr && basic->AutoHandleMovieChange()) basic->SetMovie(movie);
  }
}

}  // namespace LayerMovies
