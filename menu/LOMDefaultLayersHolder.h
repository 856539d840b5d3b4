#pragma once

#include "gui/ClassRTI.h"
#include "gui/GUILayer.h"
#include "jy/core/SharedPointer.h"

namespace Jy {
class LoadRepository;
class UploadRepository;
}  // namespace Jy

// The layers that stay loaded for the whole run once the first main menu has
// loaded them (the button layer, say), from "layers.cfg" of the GUI config
// folder. The GUI parameter holder embeds one; it follows a menu host's life
// cycle and stays in the GUI root while posted.
class cLOMDefaultLayersHolder {
 public:
  static constexpr const char* kConfigName = "layers.cfg";

  cLOMDefaultLayersHolder() = default;
  virtual ~cLOMDefaultLayersHolder() = default;
  cLOMDefaultLayersHolder(const cLOMDefaultLayersHolder&) = delete;
  cLOMDefaultLayersHolder& operator=(const cLOMDefaultLayersHolder&) = delete;

  // The layers of "layers.cfg" (a missing file leaves none), loaded with the
  // GUI root's graphics library. Loader thread.
  void addTo(Jy::LoadRepository& repository);
  void initialize(Jy::UploadRepository& repository);
  // Posted and added to the GUI root. Main thread.
  void postInitialize();
  // Out of the GUI root and destroyed; no longer posted.
  void destroy();

  // The first layer whose class is `cls` or derives from it; null when none.
  Jy::SharedPointer<GUI::cGUILayer> FindLayer(const cClassRTIBase* cls) const;
  template <class L>
  Jy::SharedPointer<L> FindLayer() const {
    return Jy::SharedPointer<L>(static_cast<L*>(FindLayer(&L::s_ClassRTI).get()));
  }

  bool IsPosted() const { return mPosted; }
  const GUI::tGUILayerList& GetLayers() const { return mLayers; }

 private:
  GUI::tGUILayerList mLayers;
  bool mPosted = false;
};
