/*
 * Tests the cross-promotion banner manager and the game banner class: loading banner lists from
 * configuration text into a bounded list, finding banner images in the package or the texture
 * registry, choosing a banner by random bits or by the server's banner parameter, and one banner's
 * events, store link, ping address and caption. The fixture swaps the global file system for an
 * in-memory one and restores it in TearDown, empties the shared manager at both ends, and feeds
 * the manager's random bits from the bits vector while counting each draw in bitsDrawn.
 * cScriptedPromotion is registered as a run-time class so configuration text can name it and tests
 * can set its availability.
 */
#include "app/promo/CrossPromotion.h"

#include <gtest/gtest.h>

#include "tests/support/TextureFixtures.h"

#include <string>
#include <vector>

#include "content/OnlineConfig.h"
#include "jy/io/FileSystem_General.h"
#include "jy/render/BitmapRepository.h"
#include "platformlib/system/System.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

// A 1 x 1 RGBA engine texture file: header, code 22, size, one level, the texel.
const std::string kImage = std::string("JY\x1A\xCD\x10\0\0\0\x16\0\0\0", 12) +
                           std::string("\x01\0\0\0\x01\0\0\0\x01\0\0\0", 12) +
                           std::string("\xFF\x00\x00\xFF", 4);

std::string str(const Jy::PureString& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// A banner whose availability the test sets; it counts its activations.
class cScriptedPromotion final : public cCrossPromotionBase {
  RTI_DECLARE_CLASS(cScriptedPromotion)

 public:
  // Read through IsAvailable each time the manager chooses; tests set it per case.
  bool available = true;
  int activations = 0;
  int clicks = 0;
  bool IsAvailable() override { return available; }
  void OnActivated() override { ++activations; }
  void OnClick() override { ++clicks; }
};

RTI_DEFINE_CLASS(cScriptedPromotion)
void cScriptedPromotion::InitClass(cClassRTIBase* rti, cScriptedPromotion*) {
  RTI_ADD_PARENT(rti, cCrossPromotionBase);
}

class CrossPromotionTest : public ::testing::Test {
 protected:
  AppTest::FakePlatformServices services;
  AppTest::MemoryFileSystem files;
  Jy::FileSystem* previousFileSystem = nullptr;
  // One manager serves every test, hence the Clear in both SetUp and TearDown.
  cCrossPromotionManager& manager = *cCrossPromotionManager::Get();
  std::vector<bool> bits;
  int bitsDrawn = 0;

  void SetUp() override {
    previousFileSystem = Jy::fileSystem;
    Jy::fileSystem = &files;
    gApplet.mLimitedDevice = false;
    gApplet.mGameDataPath = "";
    manager.Clear();
    // Returns the next scripted bit, or false once the vector is used up, and counts every draw,
    // even past the end, so tests can check how many bits a choice used.
    manager.SetRandomBit([this] {
      const bool bit = bitsDrawn < static_cast<int>(bits.size()) && bits[static_cast<std::size_t>(bitsDrawn)];
      ++bitsDrawn;
      return bit;
    });
    // The run-time class registry is filled before any configuration text is parsed.
    cClassRTIRegistry::GetInstance()->Initialize();
  }
  void TearDown() override {
    manager.Clear();
    manager.SetRandomBit(nullptr);
    // Textures the banners registered go with them.
    Jy::bitmapRepository.cleanup();
    Jy::fileSystem = previousFileSystem;
    gApplet.mGameDataPath = "";
  }

  cScriptedPromotion& scripted(std::int32_t index) {
    // The cast holds only for banners that loadScripted loaded.
    return static_cast<cScriptedPromotion&>(*manager.GetPromotion(index).get());
  }

  // Writes count scripted banners with IDs p0, p1 and so on under CrossPromotions and loads them;
  // the assertion stops the test if any entry was lost.
  void loadScripted(int count) {
    std::string text = "Manager = {\n CrossPromotions = [\n";
    for (int i = 0; i < count; ++i)
      text += "  { Class = cScriptedPromotion ID = \"p" + std::to_string(i) + "\" }\n";
    text += " ]\n}\n";
    files.files["promo.cfg"] = text;
    manager.LoadFrom("promo.cfg", &files);
    ASSERT_EQ(manager.GetCount(), count);
  }
};

TEST_F(CrossPromotionTest, LoadsBannersOfBothListsWithTheirProperties) {
  files.files["promo.cfg"] =
      "CrossPromotion = {\n"
      "  Class = cCrossPromotionManager\n"
      "  CrossPromotions = [\n"
      "    { Class = cGameCrossPromotion ID = \"space\" Texture = \"space.png\" TextKey = \"PROMO_SPACE\"\n"
      "      StoreURL = \"https://store.example/space\" PingURL = \"https://t.example/?u=%n&k=%n\" Extra = 1 "
      "}\n"
      "    { Class = cNoSuchBanner ID = \"lost\" }\n"
      "    plain text\n"
      "    { Type = cGameCrossPromotion ID = \"typed\" Texture = \"typed.png\" }\n"
      "  ]\n"
      "  Promotions = [ { ID = \"old\" Texture = \"old.png\" } ]\n"
      "  Ignored = [ { Class = cGameCrossPromotion ID = \"ignored\" } ]\n"
      "}\n";
  // space.png exists only under the package prefix and typed.png only without it, so each banner's
  // image is found in a different place.
  files.files["VODData.pxp|space.png"] = kImage;
  files.files["typed.png"] = kImage;
  manager.LoadFrom("promo.cfg", &files);
  // Three banners remain: space, typed (an entry may use Type = in place of Class =), and old from
  // the Promotions list; the unknown class, the plain text line and the Ignored list add none.
  ASSERT_EQ(manager.GetCount(), 3);
  auto* space = static_cast<cGameCrossPromotion*>(manager.GetPromotion(0).get());
  EXPECT_EQ(space->GetClass(), &cGameCrossPromotion::s_ClassRTI);
  EXPECT_EQ(str(space->mID), "space");
  EXPECT_EQ(str(space->mTextKey), "PROMO_SPACE");
  EXPECT_EQ(str(space->mStoreURL), "https://store.example/space");
  EXPECT_EQ(str(space->mPingURL), "https://t.example/?u=%n&k=%n");
  // The image in the package, the one in the game data, and a missing one.
  EXPECT_TRUE(space->HasTexture());
  EXPECT_EQ(str(space->GetTextureFile()), "VODData.pxp|space.png");
  EXPECT_EQ(str(manager.GetPromotion(1)->mID), "typed");
  EXPECT_TRUE(manager.GetPromotion(1)->HasTexture());
  EXPECT_EQ(str(manager.GetPromotion(1)->GetTextureFile()), "typed.png");
  EXPECT_EQ(str(manager.GetPromotion(2)->mID), "old");
  EXPECT_FALSE(manager.GetPromotion(2)->HasTexture());
}

TEST_F(CrossPromotionTest, AFileThatFailsOrReportsProblemsKeepsTheOldBanners) {
  loadScripted(2);
  const char* bad[] = {"missing.cfg", "broken.cfg"};
  files.files["broken.cfg"] = "Manager = { CrossPromotions = [ { Class = cScriptedPromotion ";
  // A missing file and a file cut off mid-entry both leave the two loaded banners in place.
  for (const char* path : bad) {
    manager.LoadFrom(path, &files);
    EXPECT_EQ(manager.GetCount(), 2) << path;
  }
  // A good file replaces them.
  files.files["one.cfg"] = "Manager = { Promotions = [ { ID = \"x\" } ] }\n";
  manager.LoadFrom("one.cfg", &files);
  // A good load replaces the list rather than adding to it, so two banners become one.
  EXPECT_EQ(manager.GetCount(), 1);
}

TEST_F(CrossPromotionTest, ALimitedDeviceLoadsNothing) {
  gApplet.mLimitedDevice = true;
  files.files["promo.cfg"] = "Manager = { Promotions = [ { ID = \"x\" } ] }\n";
  manager.LoadFrom("promo.cfg", &files);
  // Cleared again before the checks so the flag cannot reach later tests.
  gApplet.mLimitedDevice = false;
  EXPECT_EQ(manager.GetCount(), 0);
  // With nothing loaded there is no banner to choose.
  EXPECT_FALSE(manager.FindActivePromotion());
}

TEST_F(CrossPromotionTest, TheListIsBounded) {
  loadScripted(cCrossPromotionManager::kMaxPromotions);
  std::string text = "Manager = { Promotions = [";
  // Five entries more than the limit; the load keeps exactly kMaxPromotions.
  for (int i = 0; i < cCrossPromotionManager::kMaxPromotions + 5; ++i) text += " { ID = \"x\" }";
  text += " ] }\n";
  files.files["many.cfg"] = text;
  manager.LoadFrom("many.cfg", &files);
  EXPECT_EQ(manager.GetCount(), cCrossPromotionManager::kMaxPromotions);
  // Indexes outside 0 to count minus 1 are fatal, and on an empty list 0 is too.
  EXPECT_FATAL(manager.GetPromotion(cCrossPromotionManager::kMaxPromotions));
  EXPECT_FATAL(manager.GetPromotion(-1));
  manager.Clear();
  EXPECT_FATAL(manager.GetPromotion(0));
}

TEST_F(CrossPromotionTest, UnsafeImageNamesAreNeverLookedUp) {
  files.files["promo.cfg"] =
      "Manager = { Promotions = [ { ID = a Texture = \"../secret.png\" } { ID = b Texture = \"/etc/passwd\" "
      "}\n"
      "  { ID = c Texture = \"other.jyp|x.png\" } { ID = d Texture = \"dir/ok.png\" } ] }\n";
  files.files["VODData.pxp|../secret.png"] = kImage;
  files.files["VODData.pxp|/etc/passwd"] = kImage;
  files.files["VODData.pxp|other.jyp|x.png"] = kImage;
  files.files["VODData.pxp|dir/ok.png"] = kImage;
  manager.LoadFrom("promo.cfg", &files);
  // All four banners load; only dir/ok.png gets a texture, while a parent step, an absolute path
  // and a name with the package separator leave their banners without one even though the package
  // holds files under those names.
  ASSERT_EQ(manager.GetCount(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(manager.GetPromotion(i)->HasTexture()) << i;
  EXPECT_TRUE(manager.GetPromotion(3)->HasTexture());
}

TEST_F(CrossPromotionTest, ImagesComeFromTheRegistryOrAreReadAndRegistered) {
  // A texture registered already is taken as it is.
  Jy::SharedPointer<Jy::PlaneTexture> ready(new Jy::PlaneTexture);
  const std::uint8_t pixel[4] = {1, 2, 3, 4};
  ASSERT_TRUE(JyTest::fillPixels(*ready, 1, 1, Jy::PixelFormat::R8G8B8A8, pixel));
  JyTest::addNamed("ready.tex", *ready);
  files.files["promo.cfg"] =
      "Manager = { Promotions = [ { ID = a Texture = \"ready.tex\" } { ID = b Texture = \"new.tex\" }\n"
      "  { ID = c Texture = \"broken.tex\" } { ID = d Texture = \"\" } ] }\n";
  files.files["VODData.pxp|new.tex"] = kImage;
  // kImage cut after 14 bytes, so it cannot be read as a whole image.
  files.files["VODData.pxp|broken.tex"] = kImage.substr(0, 14);
  manager.LoadFrom("promo.cfg", &files);
  ASSERT_EQ(manager.GetCount(), 4);
  EXPECT_EQ(manager.GetPromotion(0)->GetTexture(), ready.get());
  // A texture taken from the registry records no file name.
  EXPECT_EQ(str(manager.GetPromotion(0)->GetTextureFile()), "");
  // Read from the package and registered under its name.
  ASSERT_TRUE(manager.GetPromotion(1)->HasTexture());
  EXPECT_EQ(static_cast<Jy::PlaneTexture*>(manager.GetPromotion(1)->GetTexture())->width, 1);
  const std::int32_t index = Jy::bitmapRepository.findTexture("new.tex");
  ASSERT_GE(index, 0);
  EXPECT_EQ(Jy::bitmapRepository.texture(index), manager.GetPromotion(1)->GetTexture());
  // A damaged image and no image leave their banners without one.
  EXPECT_FALSE(manager.GetPromotion(2)->HasTexture());
  // A failed read registers nothing under its name.
  EXPECT_EQ(Jy::bitmapRepository.findTexture("broken.tex"), -1);
  EXPECT_FALSE(manager.GetPromotion(3)->HasTexture());
  EXPECT_EQ(files.opened, 0);
}

TEST_F(CrossPromotionTest, ChoiceAmongAvailableBannersByRandomBits) {
  struct Case {
    const char* name;
    std::vector<bool> available;
    std::vector<bool> bits;
    int expected;  // index, -1 for none
    int drawn;
  };
  // One bit is drawn for each available banner after the first, and a 1 makes that banner the
  // choice, so the last available banner whose bit is 1 wins and the first available one wins when
  // none is 1; for example three available banners with bits 1 then 0 give index 1 after two
  // draws.
  const Case cases[] = {
      {"first when the bit for the second is 0", {true, true}, {false}, 0, 1},
      {"second when it is 1", {true, true}, {true}, 1, 1},
      {"a later 1 wins", {true, true, true}, {true, false}, 1, 2},
      {"the last 1 wins", {true, true, true}, {false, true}, 2, 2},
      {"unavailable banners draw no bit", {false, true, false, true}, {true}, 3, 1},
      {"a single available one without a bit", {false, true}, {}, 1, 0},
      {"none available", {false, false}, {}, -1, 0},
  };
  for (const Case& c : cases) {
    manager.Clear();
    loadScripted(static_cast<int>(c.available.size()));
    for (std::size_t i = 0; i < c.available.size(); ++i)
      scripted(static_cast<std::int32_t>(i)).available = c.available[i];
    bits = c.bits;
    bitsDrawn = 0;
    const Jy::SharedPointer<cCrossPromotionBase> chosen = manager.FindActivePromotion();
    if (c.expected < 0) {
      EXPECT_FALSE(chosen) << c.name;
    } else {
      ASSERT_TRUE(chosen) << c.name;
      EXPECT_EQ(chosen.get(), manager.GetPromotion(c.expected).get()) << c.name;
    }
    EXPECT_EQ(bitsDrawn, c.drawn) << c.name;
  }
}

// The banner parameters back at their defaults.
void ResetBannerParameters() {
  PlatformLib::GameServerTelemetryParameters::ParameterBannerEnabled().Set(false);
  PlatformLib::GameServerTelemetryParameters::ParameterBannerID().Set(Jy::String());
}

TEST_F(CrossPromotionTest, AGameBannerNeedsItsImageAndTheServersConsent) {
  ResetBannerParameters();
  cGameCrossPromotion banner;
  struct Case {
    bool image;
    bool enabled;
    bool available;
  };
  // Only an image that is found together with the server's enabled flag makes the banner
  // available.
  for (const Case& c : {Case{false, false, false}, Case{false, true, false}, Case{true, false, false},
                        Case{true, true, true}}) {
    banner.mTexture = c.image ? "space.png" : "missing.png";
    files.files["VODData.pxp|space.png"] = kImage;
    // PostSerialize is run again each case so the banner looks up the image for its new name.
    banner.PostSerialize(&files);
    PlatformLib::GameServerTelemetryParameters::ParameterBannerEnabled().Set(c.enabled);
    EXPECT_EQ(banner.IsAvailable(), c.available) << c.image << c.enabled;
  }
  ResetBannerParameters();
}

TEST_F(CrossPromotionTest, TheServersBannerWinsWhenAvailable) {
  loadScripted(3);
  struct Case {
    const char* forced;
    std::vector<bool> available;
    int expected;
    int drawn;
  };
  // With bits 1, 1 and banners p0 to p2, a named available banner is chosen as soon as the draw
  // reaches it, so p0 needs no bit and p2 one; a name that matches no available banner leaves the
  // usual draw, as when p2 is unavailable and p1 is chosen after one bit.
  const Case cases[] = {
      {"p2", {true, true, true}, 2, 1},  // bits are drawn only until the named one comes
      {"p0", {true, true, true}, 0, 0},
      {"p1", {true, false, true}, 2, 1},  // named but unavailable: ignored
      {"nobody", {true, true, false}, 1, 1},
      {"", {true, true, false}, 1, 1},
  };
  for (const Case& c : cases) {
    PlatformLib::GameServerTelemetryParameters::ParameterBannerID().Set(Jy::String(c.forced));
    for (std::size_t i = 0; i < c.available.size(); ++i)
      scripted(static_cast<std::int32_t>(i)).available = c.available[i];
    bits = {true, true};
    bitsDrawn = 0;
    const Jy::SharedPointer<cCrossPromotionBase> chosen = manager.FindActivePromotion();
    ASSERT_TRUE(chosen) << c.forced;
    EXPECT_EQ(chosen.get(), manager.GetPromotion(c.expected).get()) << c.forced;
    EXPECT_EQ(bitsDrawn, c.drawn) << c.forced;
  }
  ResetBannerParameters();
}

// Records the banner events raised while it lives.
class BannerEvents {
 public:
  // Binds OnShown and OnClicked to the emitters of the two banner event classes, so only events
  // raised while this object exists are recorded.
  BannerEvents()
      : shown_(cBannerShowedUpEvent::s_ClassRTI.mEvent,
               Jy::Delegate<void(cObjectPtr)>::create<BannerEvents, &BannerEvents::OnShown>(*this)),
        clicked_(cBannerClickedEvent::s_ClassRTI.mEvent,
                 Jy::Delegate<void(cObjectPtr)>::create<BannerEvents, &BannerEvents::OnClicked>(*this)) {}
  std::vector<std::string> events;

 private:
  void OnShown(cObjectPtr handle) {
    // Lines read "shown <id>" and "clicked <id> <url>", so one vector checks both kinds and their
    // order.
    events.push_back("shown " + str(static_cast<cBannerShowedUpEvent*>(handle.mObject)->GetBannerID()));
  }
  void OnClicked(cObjectPtr handle) {
    auto* event = static_cast<cBannerClickedEvent*>(handle.mObject);
    events.push_back("clicked " + str(event->GetBannerID()) + " " + str(event->GetURL()));
  }
  tEventEmitterRTIClass::HandlerType shown_;
  tEventEmitterRTIClass::HandlerType clicked_;
};

TEST_F(CrossPromotionTest, ShowingAndClickingRaiseTheirEvents) {
  BannerEvents events;
  cGameCrossPromotion banner;
  banner.mID = "space";
  banner.mStoreURL = "https://store.example/space";
  banner.OnActivated();
  // Activation raises the shown event and a click the clicked event carrying the store URL, in
  // call order.
  banner.OnClick();
  EXPECT_EQ(events.events,
            (std::vector<std::string>{"shown space", "clicked space https://store.example/space"}));
}

TEST_F(CrossPromotionTest, PingAddressCarriesTheDevicesNumber) {
  // A stored device identifier in the fake secret store makes GetDeviceID give a non-zero number
  // to expect in the addresses.
  services.secrets["local.pinball.device/user"] = "01234567-89AB-CDEF-0123-456789ABCDEF";
  const unsigned long long device = PlatformLib::System::Get()->GetDeviceID();
  ASSERT_NE(device, 0u);
  const std::string number = std::to_string(device);
  struct Case {
    const char* pattern;
    std::string expected;
  };
  // %n takes the device number on its first use and the word device on its next; %1 and %2 name
  // them by position; %% gives a literal percent; text without a pattern is kept as it is.
  const Case cases[] = {
      {"https://t.example/?u=%n&k=%n", "https://t.example/?u=" + number + "&k=device"},
      {"https://t.example/%2/%1", "https://t.example/device/" + number},
      {"https://t.example/static", "https://t.example/static"},
      {"100%% %n", "100% " + number},
  };
  for (const Case& c : cases) {
    cGameCrossPromotion banner;
    banner.mPingURL = c.pattern;
    EXPECT_EQ(str(banner.BuildPingAddress()), c.expected) << c.pattern;
  }
  // Cut at 512 characters.
  cGameCrossPromotion longBanner;
  longBanner.mPingURL = Jy::String(std::string(600, 'a').c_str());
  EXPECT_EQ(longBanner.BuildPingAddress().length, cGameCrossPromotion::kMaxPingAddressLength);
}

TEST_F(CrossPromotionTest, AClickOpensTheStorePage) {
  cGameCrossPromotion banner;
  banner.mStoreURL = "https://store.example/space";
  banner.OnClick();
  EXPECT_EQ(services.opened, std::vector<std::string>{"https://store.example/space"});
  cGameCrossPromotion noStore;
  // Without a store URL a click opens nothing, so the list keeps one entry.
  noStore.OnClick();
  EXPECT_EQ(services.opened.size(), 1u);
}

TEST_F(CrossPromotionTest, CaptionComesFromTheStringTable) {
  StringTable table;
  const std::uint16_t text[] = {'P', 'l', 'a', 'y'};
  table.addData("PROMO", Jy::PureUcs2(text, 4));
  table.sort();
  StringTable* previous = StringTable::sInstance;
  cGameCrossPromotion banner;
  StringTable::sInstance = nullptr;
  // With no string table the caption is empty.
  EXPECT_EQ(banner.GetText().length, 0);
  StringTable::sInstance = &table;
  // With a table but no key the caption is the table's own empty-text object, compared by address;
  // an unknown key gives its missing-text object.
  EXPECT_EQ(&banner.GetText(), &table.getEmptyText());
  banner.mTextKey = "PROMO";
  // PROMO maps to the four characters of Play.
  EXPECT_EQ(banner.GetText().length, 4);
  banner.mTextKey = "NOT_THERE";
  EXPECT_EQ(&banner.GetText(), &table.getMissingText());
  // The previous global table is put back for later tests.
  StringTable::sInstance = previous;
}

}  // namespace
