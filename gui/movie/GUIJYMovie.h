#pragma once

#include <cstdint>

#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"

namespace Jy {
class LoadRepository;
namespace Fp {
class Scene;
}
}  // namespace Jy

class cGraphicsLib;
class cGUIJYMovieNode;

// A visual of the GUI (a screen, a popup, a HUD, an icon): the tree of typed
// nodes a movie description builds, shown in a scene. Held through
// Jy::SharedPointer; the last release deletes it (hiding it first).
//
//     Jy::SharedPointer<cGUIJYMovie> movie(new cGUIJYMovie("table_icon.cfg"));
//     movie->Initialize(repository, &library, &scene);   // builds the tree
//     movie->PostInitialize();
//     movie->Show();                                     // binds, draws
//     movie->Process(dt);                                // every frame
//     movie->GetRoot()->GetNode("Root.Icon.Anim");
//     movie->Hide();
//
// The description is the program's own data: one that cannot be read, or
// has no top-level "Root" node, stops the program naming the file. Its other
// top-level objects are destroyed once the root is taken. Main thread only.
class cGUIJYMovie : public Jy::SharedObject {
 public:
  static constexpr std::int32_t kPathCapacity = 128;

  cGUIJYMovie() = default;
  // The path is the param holder's config path followed by the name.
  explicit cGUIJYMovie(const Jy::PureString& name);
  ~cGUIJYMovie();
  cGUIJYMovie(const cGUIJYMovie&) = delete;
  cGUIJYMovie& operator=(const cGUIJYMovie&) = delete;

  // Builds the tree from the path; the repository is not used.
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* lib, Jy::Fp::Scene* scene);
  void Initialize(const Jy::PureString& name, Jy::LoadRepository& repository, cGraphicsLib* lib,
                  Jy::Fp::Scene* scene);
  // The same from a root the caller built (tests and tools); the movie owns
  // it from then on.
  void Initialize(cGUIJYMovieNode* root, cGraphicsLib* lib, Jy::Fp::Scene* scene);
  void PostInitialize();
  void Show();
  // A second Hide of a movie whose linked-group root is already detached does
  // nothing.
  void Hide();
  // The root's Process, then the tree validated; nothing for a linked-group
  // root, which its host movie processes.
  void Process(float dt);
  // A second, independent tree of the same description, not shown; the host
  // movie is not copied.
  cGUIJYMovie* Clone() const;
  // Takes effect at the next Show.
  void SetScene(Jy::Fp::Scene* scene) { mScene = scene; }
  void SetHostMovie(cGUIJYMovie* host);

  cGUIJYMovieNode* GetRoot() const { return mRoot; }
  bool IsShown() const { return mShown; }
  bool IsRootLinked() const { return mRootIsLinked; }
  const Jy::EmbeddedString<kPathCapacity>& GetPath() const { return mPath; }
  cGUIJYMovie* GetHostMovie() const { return mHost.get(); }
  Jy::Fp::Scene* GetScene() const { return mScene; }
  cGraphicsLib* GetGraphicsLib() const { return mLib; }

 private:
  void SetPath(const Jy::PureString& name);
  // Without a root every operation is a broken precondition.
  cGUIJYMovieNode& Root() const;

  cGUIJYMovieNode* mRoot = nullptr;
  cGraphicsLib* mLib = nullptr;
  Jy::Fp::Scene* mScene = nullptr;
  Jy::EmbeddedString<kPathCapacity> mPath;
  bool mShown = false;
  bool mRootIsLinked = false;
  Jy::SharedPointer<cGUIJYMovie> mHost;
};
