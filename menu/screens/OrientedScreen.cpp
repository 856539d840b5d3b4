/*
 * Drives a menu screen that owns two movies, the landscape one (its own movie) and a portrait one.
 * Initialize first places both inside the screen layer's host movies when the collection offers
 * that layer, then initializes the movies, the handler and the component group, and makes the
 * screen's own movie current. Activate picks the movie that matches the handler's orientation
 * before the base activation runs. cLOMGUIScreen does the same hosting for a single movie, using
 * the layer's background movie.
 */
#include "menu/screens/OrientedScreen.h"

#include "jy/base/Fatal.h"
#include "menu/LOMScreenLayerInterface.h"
#include "menu/OrientedScreenHandler.h"

namespace {

// The collection's screen-layer view, or null.
cLOMScreenLayerInterface* LayerViewOf(GUI::cGUIScreenCollection* collection) {
  // The collection is looked up as an object of its own class, so its RTI decides whether it
  // offers the screen-layer interface.
  if (collection == nullptr) return nullptr;
  const cObjectPtr found =
      cObjectPtr(collection, collection->GetClass()).GetInterface(&cLOMScreenLayerInterface::s_ClassRTI);
  return static_cast<cLOMScreenLayerInterface*>(found.mObject);
}

}  // namespace

cOrientedScreen::cOrientedScreen(GUI::cGUIScreenHandler* handler, const Jy::PureString& name,
                                 const Jy::PureString& landscape, const Jy::PureString& portrait,
                                 GUI::cGUIScreenCollection* collection)
    : GUI::cGUIScreen(handler, name, landscape, collection),
      mLandscape(GetMovie()),
      mPortrait(new cGUIJYMovie(portrait)) {}

cOrientedScreen::~cOrientedScreen() = default;

void cOrientedScreen::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library,
                                 Jy::Fp::Scene* scene) {
  if (cLOMScreenLayerInterface* view = LayerViewOf(GetCollection())) {
    // Host movies have to be set before the movies initialize below.
    mLandscape->SetHostMovie(view->GetLandscapeMovie().get());
    mPortrait->SetHostMovie(view->GetPortraitMovie().get());
  }
  mLandscape->Initialize(repository, library, scene);
  mPortrait->Initialize(repository, library, scene);
  GetHandler()->OnInitialize(repository);
  GetComponentGroup().Initialize();
  // The screen starts on its own movie, which is the landscape one.
  Set(GetMovie(), GetMovie()->GetRoot());
}

void cOrientedScreen::PostInitialize() {
  mLandscape->PostInitialize();
  mPortrait->PostInitialize();
  GetHandler()->OnPostInitialize();
  GetComponentGroup().PostInitialize();
}

void cOrientedScreen::Activate(std::uint32_t flags) {
  auto* handler = dynamic_cast<cOrientedScreenHandler*>(GetHandler());
  const std::int32_t orientation = handler != nullptr ? handler->GetOrientation() : 0;
  // Orientations outside 0 to 3 stop the program.
  if (orientation < 0 || orientation > 3) JY_FATAL("an interface orientation outside 0 to 3");
  // The low bit chooses the movie: 3 & 1 = 1 gives portrait, and 2 & 1 = 0 gives landscape.
  const Jy::SharedPointer<cGUIJYMovie>& chosen = (orientation & 1) != 0 ? mPortrait : mLandscape;
  // The handler hears of an orientation change only when the movie actually switches, so
  // activating again in the same orientation does not notify it.
  if (chosen.get() != GetMovie().get()) {
    Set(chosen, chosen->GetRoot());
    if (handler != nullptr) handler->OnOrientationChanged(orientation);
  }
  GUI::cGUIScreen::Activate(flags);
}

void cOrientedScreen::Update(float dt) {
  // Updates run only while the screen is active.
  if (IsActive()) GUI::cGUIScreen::Update(dt);
}

void cLOMGUIScreen::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library, Jy::Fp::Scene* scene) {
  // The single movie is placed in the layer's background movie before the base initialization.
  if (cLOMScreenLayerInterface* view = LayerViewOf(GetCollection()))
    GetMovie()->SetHostMovie(view->GetBackgroundMovie().get());
  GUI::cGUIScreen::Initialize(repository, library, scene);
}
