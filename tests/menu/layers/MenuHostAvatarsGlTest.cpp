// A menu host's upload brings the avatars whose pictures have arrived to
// the GUI's graphics context, and its removal takes them back.
#include <gtest/gtest.h>

#include "jy/render/BitmapManager.h"
#include "gui/GUIJYTexture.h"
#include "jy/render/GraphicsContext.h"
#include "menu/GUIMainMenuObject.h"
#include "online/PlatformLeaderboards.h"
#include "online/TextureManager.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Texture = Jy::SharedPointer<TextureObject>;

class MenuHostAvatarsGl : public MenuTest::PackageGlFixture {
 protected:
  MenuHostAvatarsGl() : MenuTest::PackageGlFixture(16) {}
  void TearDown() override {
    if (PlatformLib::PPtr<TextureManager> avatars = TextureManager::Find(); !avatars.IsNull()) {
      avatars->Shutdown_AtExit();
      avatars->Unregister();
    }
    MenuTest::PackageGlFixture::TearDown();
  }
  // How many holders the picture has on the GUI's context (0: none).
  std::int32_t uploads(const Texture& avatar) const {
    const Jy::PlaneTexture* picture = avatar->GetTexture();
    if (picture == nullptr || picture->index < 0) return 0;
    return holder->context->bitmapManager().slot(picture->index).uploadCount;
  }
};

TEST_F(MenuHostAvatarsGl, TheUploadBringsArrivedAvatarsToTheContextAndTheRemovalTakesThemBack) {
  // Without a cache the host does not make one.
  {
    cGUIMainMenuObject host(false);
    host.upload();
    host.removeFrom();
    EXPECT_EQ(TextureManager::Find(), nullptr);
  }
  TextureManager* cache = TextureManager::Get();
  const Texture waiting = cache->GetAvatarIconTexture(PlatformLib::OnlineID(7), 1);
  const Texture arrived = cache->GetAvatarIconTexture(PlatformLib::OnlineID(8), 1);
  arrived->SetTexture(cAppleAvatarTextureProcess::DrawPhoto(8));
  cGUIMainMenuObject host(false);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first upload" : "after a removal");
    host.upload();
    EXPECT_TRUE(arrived->IsUploaded());
    EXPECT_EQ(uploads(arrived), 1);
    EXPECT_FALSE(waiting->IsUploaded());
    // A second upload step does not count the picture twice.
    host.upload();
    EXPECT_EQ(uploads(arrived), 1);
    host.removeFrom();
    EXPECT_FALSE(arrived->IsUploaded());
    EXPECT_EQ(uploads(arrived), 0);
    ASSERT_NE(arrived->GetTexture(), nullptr) << "the picture stays for the next upload";
  }
  // An uploaded picture that goes leaves the context with it.
  host.upload();
  ASSERT_EQ(uploads(arrived), 1);
  const std::int32_t index = arrived->GetTexture()->index;
  arrived->DestroyTexture();
  EXPECT_EQ(holder->context->bitmapManager().slot(index).uploadCount, 0);
}

// A pane that shows an avatar whose picture came in while its state runs
// uploads it at once: no host upload has happened since.
TEST_F(MenuHostAvatarsGl, AHandleShowsAPictureThatCameBeforeAnyHostUpload) {
  const Texture avatar = TextureManager::Get()->GetAvatarIconTexture(PlatformLib::OnlineID(9), 1);
  avatar->SetTexture(cAppleAvatarTextureProcess::DrawPhoto(9));
  cGUIJYTexture handle;
  {
    JyTest::ScopedFatalThrow guard;
    EXPECT_NO_THROW(handle.Set(avatar));
  }
  EXPECT_EQ(handle.texture(), avatar->GetTexture());
  EXPECT_EQ(uploads(avatar), 1);
  handle.Destroy();
  EXPECT_EQ(uploads(avatar), 0);
}

}  // namespace
