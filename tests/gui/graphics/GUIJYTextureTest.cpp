// GUI texture handles on a headless GL context: paths, shared registry
// textures and their destruction order, copies, planes, texture objects
// and the managed-resource list.
#include "gui/GUIJYTexture.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "jy/core/TypeInfo.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Model.h"
#include "jy/scene/TransformableMesh.h"
#include "tests/gui/GUITestSupport.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TextureFixtures.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jyt/JytWriter.h"

namespace {

// A 2 × 2 plane texture of one opaque colour.
std::vector<std::uint8_t> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {r, g, b, 255});
}

// The GUI root on the headless context, its graphics folder "gfx/".
class GUIJYTextureTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    // Without a context from the base fixture, the GUI is not set up at all.
    if (HasFatalFailure()) return;
    Jy::TypeInfo::update();
    files.put("gfx/red.jyt", solid(255, 0, 0));
    files.put("gfx/green.jyt", solid(0, 255, 0));
    // Only the two files under "gfx/" can be reached by a bare name; blue lies outside that
    // folder.
    files.put("other/blue.jyt", solid(0, 0, 255));
    params = new GUITest::TestParams;
    params->context = context.get();
    GUI::gGUI.Initialize(params);
  }
  void TearDown() override {
    GUI::gGUI.Destroy();
    JyTest::GlFixture::TearDown();
  }

  // True only while the texture's index still points at that very texture in the bitmap registry;
  // a negative index, a freed slot or a slot reused by another texture gives false.
  static bool inRegistry(const Jy::Texture* texture) {
    return texture != nullptr && texture->index >= 0 && Jy::bitmapRepository.hasTexture(texture->index) &&
           Jy::bitmapRepository.texture(texture->index) == texture;
  }
  const cGUIManagedGraphicsResourceHandler& handler() {
    return GUI::gGUI.GetGraphicsLib().GetResourceHandler();
  }

  JyTest::FakeFileSystem files;
  GUITest::TestParams* params = nullptr;
};

TEST_F(GUIJYTextureTest, BareNamesLieInTheGraphicsFolderPathsAreTakenAsTheyAre) {
  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {{"red.jyt", "gfx/red.jyt"}, {"other/blue.jyt", "other/blue.jyt"}};
  for (const Case& c : cases) {
    cGUIJYTexture handle;
    // The second argument true loads the file now; false only declares the registry entry.
    ASSERT_TRUE(handle.Create(c.name, true)) << c.name;
    ASSERT_TRUE(handle.IsLoaded());
    EXPECT_EQ(handle.texture()->name, Jy::PureString(c.path));
    EXPECT_EQ(handle.repositoryIndex(), Jy::bitmapRepository.findTexture(c.path));
  }
  // Loaded later: only the registry's entry until an upload after the load.
  cGUIJYTexture later;
  ASSERT_TRUE(later.Create("green.jyt", false));
  EXPECT_FALSE(later.IsLoaded());
  EXPECT_GE(later.repositoryIndex(), 0);
  // Before the registry has loaded the file there is nothing to upload, so this first upload does
  // nothing.
  later.Upload();
  EXPECT_FALSE(later.isUploaded());
  Jy::bitmapRepository.loadTextures_(nullptr, false);
  later.Upload();
  EXPECT_TRUE(later.isUploaded());
  EXPECT_NE(JyTest::glNameOn(*context, *later.texture()), 0u);
  // A file that cannot be read binds nothing.
  cGUIJYTexture missing;
  // Create fails when the file is absent.
  EXPECT_FALSE(missing.Create("none.jyt", true));
  EXPECT_FALSE(missing.IsLoaded());
}

TEST_F(GUIJYTextureTest, APathLongerThanItsBufferIsRefusedNotCut) {
  // 252 + 4 characters, plus "gfx/", make 260, past the 256 the buffer holds; a file is stored
  // under the name that cutting it would give, so loading anything would show the path was cut.
  const std::string longName = std::string(252, 'x') + ".jyt";  // 256 with "gfx/"... and more
  files.put("gfx/" + longName.substr(0, 252), solid(1, 2, 3));
  // The refusal must leave at least one message in the GUI log.
  JyTest::LogCapture log(log_gui);
  cGUIJYTexture handle;
  EXPECT_FALSE(handle.Create(Jy::PureString(longName.c_str()), true));
  EXPECT_FALSE(handle.IsLoaded());
  EXPECT_EQ(handle.repositoryIndex(), -1);
  EXPECT_FALSE(log.messages.empty());
  // Exactly 256 fits.
  files.put("gfx/" + std::string(248, 'y') + ".jyt", solid(1, 2, 3));
  EXPECT_TRUE(handle.Create(Jy::PureString((std::string(248, 'y') + ".jyt").c_str()), true));
}

TEST_F(GUIJYTextureTest, HandlesOfOneFileShareItAndTheLastTakesItOutOfTheRegistry) {
  cGUIJYTexture first;
  cGUIJYTexture second;
  ASSERT_TRUE(first.Create("red.jyt", true));
  ASSERT_TRUE(second.Create("red.jyt", true));
  Jy::Texture* shared = first.texture();
  EXPECT_EQ(second.texture(), shared);
  first.Upload();
  second.Upload();
  // After both uploads the shared texture counts three references.
  EXPECT_EQ(shared->referenceCount, 3);
  first.Destroy();
  EXPECT_TRUE(inRegistry(shared));
  EXPECT_NE(JyTest::glNameOn(*context, *shared), 0u) << "still uploaded for the second";
  // The index is read while the second handle still holds the texture, since its last Destroy may
  // free it.
  const std::int32_t index = shared->index;
  second.Destroy();
  EXPECT_FALSE(Jy::bitmapRepository.hasTexture(index));
  // Destroying an empty handle does nothing; it can be made again.
  second.Destroy();
  EXPECT_TRUE(second.Create("red.jyt", true));
  EXPECT_TRUE(second.IsLoaded());
}

TEST_F(GUIJYTextureTest, TheLastHandleOfTheMissingTextureLeavesItInTheRegistry) {
  // A table without its icon shows the missing texture; letting go of it
  // must neither stop the program nor empty the reserved entry.
  Jy::Texture* missing = Jy::bitmapRepository.missingTexture;
  cGUIJYTexture handle;
  // The registry's reserved missing texture sits at entry 0, as the check after Destroy reads.
  handle.CreateRef(missing);
  handle.Destroy();
  EXPECT_EQ(Jy::bitmapRepository.texture(0), missing);
}

TEST_F(GUIJYTextureTest, ACopyOfAnUploadedHandleUploadsAndRegistersOnItsOwn) {
  cGUIJYTexture original;
  ASSERT_TRUE(original.Create("red.jyt", true));
  original.Upload();
  ASSERT_TRUE(original.isRegistered());
  // The copy constructor shares the texture and also uploads and registers the copy with the
  // managed-resource list, so the list holds two entries.
  cGUIJYTexture copy(original);
  EXPECT_EQ(copy.texture(), original.texture());
  EXPECT_EQ(copy.repositoryIndex(), original.repositoryIndex());
  EXPECT_TRUE(copy.isUploaded());
  EXPECT_TRUE(copy.isRegistered());
  EXPECT_EQ(handler().GetCount(), 2);
  // Sharing through Create: no upload, no registration.
  cGUIJYTexture shared;
  shared.Create(original);
  EXPECT_EQ(shared.texture(), original.texture());
  EXPECT_FALSE(shared.isUploaded());
  EXPECT_FALSE(shared.isRegistered());
  // The original's Destroy takes only its own list entry; the texture stays uploaded for the copy.
  original.Destroy();
  EXPECT_EQ(handler().GetCount(), 1);
  EXPECT_NE(JyTest::glNameOn(*context, *copy.texture()), 0u);
}

TEST_F(GUIJYTextureTest, AContextLossThroughTheListTakesTexturesDownAndUpAgain) {
  cGUIJYTexture handle;
  ASSERT_TRUE(handle.Create("red.jyt", true));
  handle.Upload();
  Jy::Texture* texture = handle.texture();
  // handler() returns a const reference, so the cast is needed to call the list's removal and
  // upload.
  cGUIManagedGraphicsResourceHandler& list = const_cast<cGUIManagedGraphicsResourceHandler&>(handler());
  // Removing everything from the context stands for a context loss: the texture's GL name becomes
  // 0.
  list.RemoveFrom(*context);
  EXPECT_FALSE(handle.isUploaded());
  EXPECT_EQ(JyTest::glNameOn(*context, *texture), 0u);
  list.Upload(*context);
  EXPECT_TRUE(handle.isUploaded());
  EXPECT_NE(JyTest::glNameOn(*context, *texture), 0u);
}

TEST_F(GUIJYTextureTest, BeforeTheRootIsInitialisedAnUploadRegistersOnly) {
  // The root is destroyed first so that the upload finds no library to work with.
  GUI::gGUI.Destroy();
  cGUIJYTexture handle;
  ASSERT_TRUE(handle.Create("other/blue.jyt", true));
  handle.Upload();
  EXPECT_FALSE(handle.isUploaded());
  EXPECT_TRUE(handle.isRegistered());
  EXPECT_TRUE(handle.resource().IsUploaded()) << "the list skips it until a removal";
  params = new GUITest::TestParams;
  params->context = context.get();
  GUI::gGUI.Initialize(params);
  // The root's new library does not list it yet; the next upload does both.
  EXPECT_FALSE(handle.isRegistered());
  handle.Upload();
  EXPECT_TRUE(handle.isUploaded());
  EXPECT_TRUE(handle.isRegistered());
  EXPECT_NE(JyTest::glNameOn(*context, *handle.texture()), 0u);
  handle.Destroy();
  EXPECT_FALSE(handle.isRegistered());
}

TEST_F(GUIJYTextureTest, ATextureObjectsTextureArrivesLaterAndGoesAfterItsLastHolder) {
  // An object without a texture yet: the handle is not loaded and its upload does nothing.
  Jy::SharedPointer<TextureObject> avatar(new TextureObject);
  cGUIJYTexture handle;
  handle.Set(avatar);
  EXPECT_FALSE(handle.IsLoaded());
  handle.Upload();
  EXPECT_FALSE(handle.isUploaded());
  // The producer delivers the picture and uploads it.
  auto* picture = new Jy::PlaneTexture;
  const std::uint32_t pixel = 0xFF00FFFFu;
  ASSERT_TRUE(JyTest::fillPixels(*picture, 1, 1, Jy::PixelFormat::R8G8B8A8, &pixel));
  // The producer's steps: register the picture, give it to the object, upload it, and mark the
  // object uploaded; the handle then follows the object.
  Jy::bitmapRepository.add(*picture, true);
  avatar->SetTexture(picture);
  picture->upload(*context, false);
  avatar->SetUploaded(*context);
  EXPECT_TRUE(handle.IsLoaded());
  EXPECT_EQ(handle.texture(), picture);
  EXPECT_TRUE(handle.isUploaded());
  // A context loss lets go of the texture; the next upload takes it again.
  handle.RemoveFrom();
  EXPECT_EQ(handle.texture(), nullptr);
  handle.Upload();
  EXPECT_EQ(handle.texture(), picture);
  // The object goes first, the handle still shows the picture.
  const std::int32_t index = picture->index;
  avatar = nullptr;
  EXPECT_EQ(handle.texture(), picture);
  // The object is taken back from the handle so it lives on until the handle is destroyed, then
  // released last.
  avatar = handle.textureObject();
  handle.Destroy();
  avatar = nullptr;
  EXPECT_FALSE(Jy::bitmapRepository.hasTexture(index));
}

TEST_F(GUIJYTextureTest, AHandleFollowingAnObjectThatGoesFirstKeepsItsTexture) {
  auto* picture = new Jy::PlaneTexture;
  const std::uint32_t pixel = 0xFFFFFFFFu;
  ASSERT_TRUE(JyTest::fillPixels(*picture, 1, 1, Jy::PixelFormat::R8G8B8A8, &pixel));
  Jy::bitmapRepository.add(*picture, true);
  cGUIJYTexture copy;
  {
    // The object and its handle go out of scope at the closing brace; only the copy survives.
    Jy::SharedPointer<TextureObject> avatar(new TextureObject);
    avatar->SetTexture(picture);
    cGUIJYTexture handle;
    handle.Set(avatar);
    copy.Create(handle);
  }
  // The object destroyed its texture's registry entry, not the texture.
  EXPECT_EQ(copy.texture(), picture);
  // The copy's reference is the only one left.
  EXPECT_EQ(picture->referenceCount, 1);
  copy.Destroy();
}

TEST_F(GUIJYTextureTest, SetPlaneThenCreateRefGivesTheSameTexture) {
  // A panel model whose plane names no texture file, so the test sets one in code.
  files.put("gfx/panel.jym", JyTool::writeModel(JyTool::guiPanelModel(2.0f, 2.0f, "")));
  Jy::Fp::Model model;
  Jy::LoadRepository loads;
  loads.add("gfx/panel.jym", model);
  loads.load_(nullptr, false);
  Jy::Fp::Space* quad = model.findSpaceByName("quad");
  // Slot 0 of the "quad" space is a plane; slot 1 of it and the model root are not.
  ASSERT_TRUE(cGUIJYTexture::IsPlane(quad, 0));
  EXPECT_FALSE(cGUIJYTexture::IsPlane(quad, 1));
  EXPECT_FALSE(cGUIJYTexture::IsPlane(model.root, 0));
  cGUIJYTexture red;
  ASSERT_TRUE(red.Create("red.jyt", true));
  red.SetPlane(quad, 0);
  cGUIJYTexture seen;
  // Reading the plane back gives the texture set on it, but does not upload it.
  seen.CreateRef(quad, 0);
  EXPECT_EQ(seen.texture(), red.texture());
  EXPECT_FALSE(seen.isUploaded());
  // A texture made in code, counted and uploaded.
  cGUIJYTexture made;
  // A reference to a texture pointer counts it and uploads it.
  made.CreateRef(red.texture());
  EXPECT_TRUE(made.isUploaded());
  // An upload repository gets the registry's texture.
  cGUIJYTexture pending;
  pending.Create("green.jyt", false);
  Jy::bitmapRepository.loadTextures_(nullptr, false);
  Jy::UploadRepository repository;
  // Given an upload repository, the handle queues the registry's texture there instead of
  // uploading it.
  pending.Upload(repository);
  ASSERT_EQ(repository.resourceCount(), 1);
  EXPECT_EQ(repository.resources[0], pending.texture());
  EXPECT_FALSE(pending.isUploaded());
  red.Destroy();
  seen.Destroy();
  made.Destroy();
  model.destroy();
}

}  // namespace
