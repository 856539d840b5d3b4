/*
 * Builds a movie's node tree from a description file and drives it through its lifecycle. The path
 * is fixed once from the param holder's config folder plus the name. Initialize reads the file
 * with a cConfigSerializer, keeps the top-level "Root" node, destroys every other top-level object
 * and hands the root to the node-level Initialize, which takes ownership. Show, Hide, Process,
 * PostInitialize and Clone all go through Root(), which stops the program when no root is set. The
 * graphics library is told of each Show and Hide, and a linked-group root is tied to the host
 * movie at Show and skipped by Process.
 */
#include "gui/movie/GUIJYMovie.h"

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/GUIParamHolder.h"
#include "gui/graphics/GraphicsLib.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/base/Fatal.h"

// The node classes, registered here in this order.
RTI_DEFINE_ABSTRACT_CLASS(cGUIJYMovieNode)
RTI_DEFINE_CLASS_KIND(cGUIJYModelNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIModelInterfaceNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYAnimNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYSpaceOwnerNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYMaterialNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYPlaneNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIDummyLinkNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYGroupNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYLinkedGroupNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYRectangleAreaNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYClipAreaNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYDataNode, tGUIMovieDataNodeClassRTI)
RTI_DEFINE_ABSTRACT_CLASS(cGUIJYTextNode)
RTI_DEFINE_CLASS_KIND(cGUIJYDynamicTextNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYStaticTextNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYTextGroupNode, tGUIMovieNodeClassRTI)
RTI_DEFINE_CLASS_KIND(cGUIJYSubTextNode, tGUIMovieNodeClassRTI)

void cGUIJYMovieNode::InitClass(cClassRTIBase*, cGUIJYMovieNode*) {}

namespace {

// The fatal stop of a description the movie cannot use, naming the file.
// The text outlives the call.
[[noreturn]] void descriptionFailed(const Jy::PureString& path, const char* why) {
  thread_local Jy::EmbeddedString<512> text;
  text.format("movie description %n: %n", path, Jy::PureString(why));
  thread_local char terminated[513];
  // The formatted text is length-counted, so its characters are copied into a buffer one byte
  // larger than the 512 capacity, which leaves room for the terminator that JY_FATAL needs even
  // when the message fills all 512.
  for (std::int32_t i = 0; i < text.length; ++i) terminated[i] = text.data[i];
  terminated[text.length] = 0;
  JY_FATAL(terminated);
}

}  // namespace

// The path is derived here, so the GUI's param holder must already be in place when the movie is
// constructed.
cGUIJYMovie::cGUIJYMovie(const Jy::PureString& name) { SetPath(name); }

cGUIJYMovie::~cGUIJYMovie() {
  // Hide goes through Root(), which would stop the program on a missing root, so it is called only
  // when both hold.
  if (mShown && mRoot != nullptr) Hide();
  // The library is asked to forget the movie even when it was never shown.
  if (mLib != nullptr) mLib->RemoveShownMovie(*this);
  // Deleting the root deletes the whole tree through the node destructor, apart from grafted
  // children that release themselves.
  delete mRoot;
  mRoot = nullptr;
}

void cGUIJYMovie::SetPath(const Jy::PureString& name) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Without a param holder the folder is empty and the name is used alone.
  const Jy::String folder = holder != nullptr ? holder->GetConfigPath() : Jy::String();
  // A cut path could name another file.
  if (static_cast<std::int64_t>(folder.length) + name.length > kPathCapacity)
    descriptionFailed(name, "its path is longer than 128 characters");
  // With a 100-character folder, a 28-character name fits exactly at 128, while a 29-character
  // name stops the program; the sum is taken in 64 bits so two large lengths cannot wrap.
  mPath.format("%n%n", folder, name);
}

void cGUIJYMovie::Initialize(const Jy::PureString& name, Jy::LoadRepository& repository, cGraphicsLib* lib,
                             Jy::Fp::Scene* scene) {
  // The path is rebuilt from the new name before the description is read.
  SetPath(name);
  Initialize(repository, lib, scene);
}

void cGUIJYMovie::Initialize(Jy::LoadRepository& repository, cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  (void)repository;
  // The serializer is local, but the objects it creates are not destroyed with it: the root is
  // kept and the loop below deletes the rest.
  cConfigSerializer serializer;
  // The program's own data: a file that cannot be read stops here.
  serializer.Create(mPath.view());
  const cObjectPtr root = serializer.GetObject("Root");
  cGUIJYMovieNode* node = nullptr;
  // An object named "Root" that is not of the node class family is rejected here, even when
  // present.
  if (root.mObject != nullptr && root.IsInstanceOf(&cGUIJYMovieNode::s_ClassRTI))
    node = static_cast<cGUIJYMovieNode*>(root.mObject);
  // The other top-level objects are not the movie's: nobody else has them.
  for (cObjectPtr object : serializer.GetRootObjects()) {
    // Comparing pointers skips the root, which is either kept or deleted just below.
    if (object.mObject != nullptr && object.mObject != root.mObject) object.Delete();
  }
  if (node == nullptr) {
    // A "Root" of the wrong class is still deleted before the fatal stop.
    if (root.mObject != nullptr) {
      cObjectPtr other = root;
      other.Delete();
    }
    descriptionFailed(mPath.view(), "no top-level \"Root\" node");
  }
  // From here the movie owns the node and deletes it in its destructor or at the next Initialize.
  Initialize(node, lib, scene);
}

void cGUIJYMovie::Initialize(cGUIJYMovieNode* root, cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  // A shown movie always has a root, since Show calls Root() first, so the old tree can be hidden
  // safely before it is deleted.
  if (mShown) Hide();
  delete mRoot;
  mRoot = root;
  mLib = lib;
  mScene = scene;
  // The linked flag is fixed here and decides how Show, Hide and Process treat the root.
  mRootIsLinked = root != nullptr && root->GetClass()->IsInstanceOf(&cGUIJYLinkedGroupNode::s_ClassRTI);
  // A null parent marks the top of the tree; a null root is accepted but leaves every later
  // operation stopping in Root().
  if (root != nullptr) root->Initialize(nullptr, lib);
}

cGUIJYMovieNode& cGUIJYMovie::Root() const {
  if (mRoot == nullptr) JY_FATAL("a movie without a root node was used");
  return *mRoot;
}

void cGUIJYMovie::PostInitialize() { Root().PostInitialize(); }

void cGUIJYMovie::Show() {
  cGUIJYMovieNode& root = Root();
  mShown = true;
  // The shown bit and the library registration come before the tree binds its engine objects.
  if (mLib != nullptr) mLib->AddShownMovie(*this);
  // The root receives the host set through SetHostMovie, which may be null, before it shows.
  if (mRootIsLinked) static_cast<cGUIJYLinkedGroupNode&>(root).SetLinkMovie(mHost.get());
  root.Show(mLib, mScene);
}

void cGUIJYMovie::Hide() {
  cGUIJYMovieNode& root = Root();
  mShown = false;
  // The library forgets the movie before the tree is unbound, whether or not the root is still
  // attached.
  if (mLib != nullptr) mLib->RemoveShownMovie(*this);
  // A grafted root already detached (its host hid it) is left alone.
  if (mRootIsLinked && !root.IsShown()) return;
  root.Hide(mLib, mScene);
}

void cGUIJYMovie::Process(float dt) {
  // Root() is called before the linked check, so an empty movie stops here too.
  cGUIJYMovieNode& root = Root();
  if (mRootIsLinked) return;
  root.Process(dt);
  // Validation follows all Process calls, so everything moved during them is re-placed in one
  // pass.
  root.ValidateWorldMatrix();
}

cGUIJYMovie* cGUIJYMovie::Clone() const {
  // The copy shares the library and scene pointers and the path, and gets its own deep copy of the
  // tree with no parent; it keeps mShown false.
  auto* copy = new cGUIJYMovie;
  copy->mLib = mLib;
  copy->mScene = mScene;
  copy->mPath = mPath;
  copy->mRoot = Root().Clone(nullptr);
  return copy;
}

// The host is held by a shared reference, so it lives at least as long as this movie holds it.
void cGUIJYMovie::SetHostMovie(cGUIJYMovie* host) { mHost = host; }
