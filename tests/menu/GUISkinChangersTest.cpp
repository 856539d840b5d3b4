// The skin changers on materials of the global registry: colours fading in
// time along a straight line, the three-texture cross-fade in fixed steps,
// and the configuration the service reads them from.
#include "menu/skin/GUISkinChangers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/TableInfoHolder.h"
#include "gui/ClassRTI.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/FileSystem_General.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Light.h"
#include "menu/layers/TabletKZSkinLayer.h"
#include "shell/Applet.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/MemoryFileSystem.h"
#include "tools/jyt/JytWriter.h"

namespace {

// Lists a folder the way the engine's file system does: the names below it.
class ListingFileSystem : public AppTest::MemoryFileSystem {
 public:
  // Adds each stored path that begins with the folder and is longer than it, minus the folder
  // prefix. The remainder can still hold slashes, so "t7/meta/skin2/" lists "sub/Panel.jyt". It
  // returns 0 when anything was listed and 1 when nothing was; the third argument is ignored.
  std::int32_t getFileList(Jy::PureString name, Jy::DynamicArray<Jy::String>& list, std::int32_t) override {
    const std::string folder(name.data, static_cast<std::size_t>(name.length));
    bool any = false;
    for (const auto& entry : files) {
      if (entry.first.compare(0, folder.size(), folder) != 0 || entry.first.size() == folder.size()) continue;
      const std::string rest = entry.first.substr(folder.size());
      list.add(Jy::PureString(rest.c_str()));
      any = true;
    }
    return any ? 0 : 1;
  }
};

// Builds a 2x2 opaque texture of one colour in the jyt format and returns its bytes as a string,
// ready to store in the memory file system.
std::string jyt(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::vector<std::uint8_t> bytes =
      JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {r, g, b, 255});
  return std::string(bytes.begin(), bytes.end());
}

// Only the name and type are set; the value, texture and node keep their defaults until a test
// fills them.
Jy::EffectMaterial::Parameter parameter(const char* name, std::int32_t type) {
  Jy::EffectMaterial::Parameter p;
  p.name = Jy::PureString(name);
  p.type = type;
  return p;
}

// The parameter's value is raw storage, so the three floats are copied in byte for byte; float3
// reads them back the same way.
void setFloat3(Jy::EffectMaterial::Parameter& p, float r, float g, float b) {
  const float v[3] = {r, g, b};
  std::memcpy(p.value, v, sizeof(v));
}

std::vector<float> float3(const Jy::EffectMaterial& m, std::int32_t index) {
  float v[3];
  std::memcpy(v, m.parameters[index].value, sizeof(v));
  return {v[0], v[1], v[2]};
}

class GUISkinChangersTest : public ::testing::Test {
 protected:
  // The class registry and type info are set up before the handler reads any configuration, and
  // the file system is swapped before Initialize, so the handler reads from the test's files.
  // Completing loads at once lets load() finish within its four Process steps.
  void SetUp() override {
    cClassRTIRegistry::GetInstance()->Initialize();
    Jy::TypeInfo::update();
    gApplet.mLimitedDevice = false;
    gTableInfoHolder.Destroy();
    saved = Jy::fileSystem;
    Jy::fileSystem = &files;
    handler.Initialize("skin_handlers.cfg");
    handler.SetCompleteLoadsAtOnce(true);
  }
  void TearDown() override {
    handler.Initialize("none.cfg");
    materials.clear();
    Jy::materialRepository.cleanup();
    Jy::bitmapRepository.cleanup();
    gTableInfoHolder.Destroy();
    Jy::fileSystem = saved;
  }

  // Marks the table record as installed with the given skin folder and two colours, and returns it
  // so a test can change it further.
  cTableInfoBase& table(std::int32_t id, const char* folder, float r1, float g1, float b1, float r2, float g2,
                        float b2) {
    cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(id);
    record.hasTableInfo = true;
    record.state = cTableInfoBase::kStateInstalled;
    record.tableInfo.skinPath = Jy::PureString(folder);
    const float c1[3] = {r1, g1, b1};
    const float c2[3] = {r2, g2, b2};
    std::memcpy(record.tableInfo.skinColor1, c1, sizeof(c1));
    std::memcpy(record.tableInfo.skinColor2, c2, sizeof(c2));
    return record;
  }

  // A registered material; the test and the registry hold it.
  Jy::EffectMaterial& material(const char* name, std::vector<Jy::EffectMaterial::Parameter> parameters) {
    auto* m = new Jy::EffectMaterial;
    m->name = Jy::PureString(name);
    m->parameters.allocate(static_cast<std::int32_t>(parameters.size()));
    for (std::size_t i = 0; i < parameters.size(); ++i)
      m->parameters[static_cast<std::int32_t>(i)] = parameters[i];
    materials.emplace_back(m);
    Jy::materialRepository.add(*m, false);
    return *m;
  }

  // Steps until the skin is loaded (the step that finishes also blends).
  void load(std::int32_t skin, float dt = 0.0f) {
    handler.SetGuiSkin(skin);
    // At most four steps are taken; if the skin is still not prepared after them, the assertion
    // fails the test.
    for (int i = 0; i < 4 && !handler.IsGuiSkinChangePrepared(); ++i) handler.Process(dt);
    ASSERT_TRUE(handler.IsGuiSkinChangePrepared());
  }

  ListingFileSystem files;
  Jy::FileSystem* saved = nullptr;
  cGUISkinHandler handler;
  std::vector<Jy::SharedPointer<Jy::EffectMaterial>> materials;
};

// ---------------------------------------------------------------- colours

class ColorChangerTest : public GUISkinChangersTest {
 protected:
  // Default colours 0x000000 and 0xFF0000 read as black and red, (0,0,0) and (1,0,0). Table 5
  // gives (1, 0.5, 0) and (0, 0, 1) as the targets.
  void SetUp() override {
    GUISkinChangersTest::SetUp();
    auto made = std::make_shared<cGUISkinColorChanger>();
    made->mDefaultColor1 = 0x000000;
    made->mDefaultColor2 = 0xFF0000;
    colors = made.get();
    handler.AddChanger(made);
    table(5, "", 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f);
  }
  cGUISkinColorChanger* colors = nullptr;
};

TEST_F(ColorChangerTest, ColoursMoveAlongAStraightLineAndAFullComponentTakesOneSecond) {
  Jy::EffectMaterial& panel =
      material("gui_panel", {parameter("skinColor1", Jy::EffectMaterial::typeFloat3),
                             parameter("skinColor2", Jy::EffectMaterial::typeFloat3)});
  Jy::EffectMaterial& back =
      material("gui_table_icon_back", {parameter("skinColor1", Jy::EffectMaterial::typeFloat3)});
  setFloat3(back.parameters[0], 0.2f, 0.3f, 0.4f);
  material("gui_plain", {parameter("diffuse", Jy::EffectMaterial::typeFloat3)});
  Jy::Fp::DirectionalLight lamp;
  Jy::EffectMaterial::Parameter lightColour = parameter("lampColour", Jy::EffectMaterial::typeLightColour);
  lightColour.node = &lamp;
  material("gui_skin_lamp_top", {lightColour});
  // Only gui_panel is counted as a material node: the icon back is left out even though it has
  // skinColor1, and gui_plain has no skin parameter. The lamp's light colour parameter becomes the
  // one light node.
  handler.UpdateMaterials(nullptr, true);
  ASSERT_EQ(colors->GetMaterialNodes().size(), 1u);
  ASSERT_EQ(colors->GetLightNodes().size(), 1u);

  load(5);
  struct Step {
    float dt;
    std::vector<float> color1;
    std::vector<float> color2;
  };
  // From black to (1, 0.5, 0) and from red to blue.
  const Step steps[] = {
      {0.25f, {0.25f, 0.125f, 0.0f}, {0.75f, 0.0f, 0.25f}},
      {0.25f, {0.5f, 0.25f, 0.0f}, {0.5f, 0.0f, 0.5f}},
      {0.49f, {0.99f, 0.495f, 0.0f}, {0.01f, 0.0f, 0.99f}},
      {0.5f, {1.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}},
  };
  // The largest component difference takes one second and the others scale to it. For colour 1,
  // red goes from 0 to 1 and green from 0 to 0.5, so after 0.25 s they read 0.25 and 0.125. After
  // 1.49 s they read 0.99 and 0.495, and the last 0.5 s stops at the target instead of passing it.
  // The lamp follows colour 2.
  for (const Step& step : steps) {
    handler.Process(step.dt);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(float3(panel, 0)[i], step.color1[i], 1e-4f) << step.dt << " " << i;
      EXPECT_NEAR(float3(panel, 1)[i], step.color2[i], 1e-4f) << step.dt << " " << i;
      EXPECT_NEAR(lamp.colour[i], step.color2[i], 1e-4f);
    }
  }
  // The icon's back keeps its own colours.
  EXPECT_EQ(float3(back, 0), (std::vector<float>{0.2f, 0.3f, 0.4f}));
}

TEST_F(ColorChangerTest, FixedColoursHoldAgainstLaterSkinsAndUnknownSkinsTakeTheDefaults) {
  // Skin 99 has no table record, so the targets fall back to the defaults; colour 2's 0xFF0000
  // reads (1, 0, 0).
  load(99);
  EXPECT_EQ(std::vector<float>(colors->GetTargetColor(1), colors->GetTargetColor(1) + 3),
            (std::vector<float>{1.0f, 0.0f, 0.0f}));
  // Once the colours are fixed, loading table 5 still targets green for colour 1 rather than the
  // table's (1, 0.5, 0).
  colors->SetSkinColors(0x00FF00, 0x0000FF);
  load(5);
  EXPECT_EQ(std::vector<float>(colors->GetTargetColor(0), colors->GetTargetColor(0) + 3),
            (std::vector<float>{0.0f, 1.0f, 0.0f}));
  // After the forced refresh, target 2 reads (0, 0, 1), which is both the fixed 0x0000FF and table
  // 5's own second colour.
  handler.RefreshGUISkin(5, true);
  EXPECT_EQ(std::vector<float>(colors->GetTargetColor(1), colors->GetTargetColor(1) + 3),
            (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

// ---------------------------------------------------------------- textures

class TextureChangerTest : public GUISkinChangersTest {
 protected:
  void SetUp() override {
    GUISkinChangersTest::SetUp();
    // Only t5 holds a file with the same name as the material's texture, panel.jyt. t6 holds a
    // file with another name, and t7 holds one in a subfolder with a capital P, which the next
    // test still picks up.
    files.files["t5/meta/skin2/panel.jyt"] = jyt(255, 0, 0);
    files.files["t6/meta/skin2/other.jyt"] = jyt(0, 255, 0);
    files.files["t7/meta/skin2/sub/Panel.jyt"] = jyt(0, 0, 255);
    table(5, "t5/meta/skin2/", 1, 1, 1, 1, 1, 1);
    table(6, "t6/meta/skin2/", 1, 1, 1, 1, 1, 1);
    table(7, "t7/meta/skin2/", 1, 1, 1, 1, 1, 1);
    own = new Jy::PlaneTexture;
    own->name = Jy::PureString("gui.jyp|panel.jyt");
    std::vector<Jy::EffectMaterial::Parameter> ps;
    // This makes eight parameters: two floats, the textures "second", "third" and "first" at
    // indexes 2 to 4, and the weights tw1 to tw3. Index 4 ("first") holds the material's own
    // texture, and at the start slots 2 and 3 show the same texture.
    for (const char* name : {"a", "b"}) ps.push_back(parameter(name, Jy::EffectMaterial::typeFloat));
    for (const char* name : {"second", "third", "first"})
      ps.push_back(parameter(name, Jy::EffectMaterial::typeTexture));
    for (const char* name : {"tw1", "tw2", "tw3"})
      ps.push_back(parameter(name, Jy::EffectMaterial::typeFloat));
    ps[4].texture = own;
    ps[4].textureResolved = true;
    panel = &material("gui_panel", ps);
    // Seven parameters: too few to blend.
    ps.pop_back();
    // With the last weight removed this material has seven parameters, so the changer keeps only
    // the gui_panel entry.
    material("gui_short", ps);
    auto made = std::make_shared<cGUISkinTextureChanger>();
    textures = made.get();
    handler.AddChanger(made);
    handler.UpdateMaterials(nullptr, true);
  }
  void TearDown() override {
    own = nullptr;
    GUISkinChangersTest::TearDown();
  }

  std::vector<float> weights() const {
    return {textures->GetWeight(0, 0), textures->GetWeight(0, 1), textures->GetWeight(0, 2)};
  }
  // Steps until the entry settles; the number of blend steps it took.
  int settle() {
    int steps = 1;  // the loading step blends once
    // A done value of 7 means the entry has settled; the limit of 100 steps stops the loop if it
    // never does.
    while (textures->GetEntries()[0].done != 7 && steps < 100) {
      handler.Process(0.0f);
      ++steps;
    }
    return steps;
  }
  Jy::Texture* slotTexture(std::int32_t parameterIndex) const {
    return panel->parameters[parameterIndex].texture.get();
  }

  Jy::SharedPointer<Jy::PlaneTexture> own;
  Jy::EffectMaterial* panel = nullptr;
  cGUISkinTextureChanger* textures = nullptr;
};

TEST_F(TextureChangerTest, ATextureOfTheSkinFolderCrossFadesInThirtyFourStepsAndBackWithoutIt) {
  ASSERT_EQ(textures->GetEntries().size(), 1u);
  EXPECT_EQ(weights(), (std::vector<float>{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(slotTexture(2), own.get());
  EXPECT_EQ(slotTexture(3), own.get());

  load(5);
  EXPECT_EQ(textures->GetSkinFolder(), Jy::PureString("t5/meta/skin2/"));
  Jy::Texture* red = slotTexture(2);
  ASSERT_NE(red, own.get());
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(textures->GetEntries()[0].target, 1);
  // Each step moves the weight by 0.03: 33 steps reach 0.99, and the 34th stops at 1, which is why
  // settle() counts 34. Slot 3 keeps the material's own texture.
  EXPECT_NEAR(textures->GetWeight(0, 1), 0.03f, 1e-6f);
  EXPECT_EQ(settle(), 34);
  EXPECT_EQ(weights(), (std::vector<float>{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(slotTexture(2), red);
  EXPECT_EQ(slotTexture(3), own.get());

  // A skin without the texture blends back to the material's own.
  load(6);
  // Skin 6 has no matching file, so the target goes back to slot 0, and once settled slot 2 drops
  // the red texture.
  EXPECT_EQ(textures->GetEntries()[0].target, 0);
  EXPECT_EQ(settle(), 34);
  EXPECT_EQ(weights(), (std::vector<float>{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(slotTexture(2), own.get());
  EXPECT_EQ(slotTexture(3), own.get());
}

TEST_F(TextureChangerTest, AThirdSkinWhileOnTheSecondSlotTakesTheThirdAndFadesTheSecondOut) {
  load(5);
  settle();
  Jy::Texture* red = slotTexture(2);
  // While slot 1 is shown, the new texture goes into the third slot; red stays in slot 2 until the
  // fade ends and is then reset to the material's own texture.
  load(7);
  Jy::Texture* blue = slotTexture(3);
  ASSERT_NE(blue, own.get());
  EXPECT_NE(blue, red);
  EXPECT_EQ(textures->GetEntries()[0].target, 2);
  EXPECT_EQ(slotTexture(2), red);  // still fading out
  EXPECT_EQ(settle(), 34);
  EXPECT_EQ(weights(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(slotTexture(2), own.get());
  EXPECT_EQ(slotTexture(3), blue);
}

TEST_F(TextureChangerTest, AMenuSkinFolderOverTheLimitIsRefusedNotCut) {
  // The first folder is capacity minus one characters plus the slash, which fills the capacity
  // exactly. The second is one character longer, so it reads as length 0, like an unknown table
  // id, and loading it leaves the folder empty.
  const std::string fits = std::string(GUISkin::kSkinFolderCapacity - 1, 'f') + "/";
  const std::string over = std::string(GUISkin::kSkinFolderCapacity, 'o') + "/";
  table(8, fits.c_str(), 1, 1, 1, 1, 1, 1);
  table(9, over.c_str(), 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(GUISkin::SkinFolderOf(8).length, GUISkin::kSkinFolderCapacity);
  EXPECT_EQ(GUISkin::SkinFolderOf(9).length, 0);
  EXPECT_EQ(GUISkin::SkinFolderOf(12345).length, 0);
  load(9);
  EXPECT_EQ(textures->GetSkinFolder().length, 0);
  EXPECT_EQ(slotTexture(2), own.get());
}

// ---------------------------------------------------------------- configuration

TEST_F(GUISkinChangersTest, TheConfigurationNamesTheChangersInOrderAndGetHandlerFindsThem) {
  // DefaultColor1 255 is 0x0000FF, which reads blue (0, 0, 1); DefaultColor2 65280 is 0x00FF00,
  // which reads green. The changers keep the order of the file, so looking up the base interface's
  // class returns the first changer. No model changer is configured, so that lookup gives null.
  files.files["gui/skin_handlers.cfg"] =
      "Colors = { Class = cGUISkinColorChanger  DefaultColor1 = 255  DefaultColor2 = 65280 }\n"
      "Textures = { Class = cGUISkinTextureChanger  FirstTexture = 1 }\n";
  handler.Initialize("gui/skin_handlers.cfg");
  ASSERT_EQ(handler.GetChangerCount(), 2);
  const auto colors = handler.GetHandler<cGUISkinColorChanger>();
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(colors->GetOwner(), &handler);
  EXPECT_EQ(std::vector<float>(colors->GetCurrentColor(0), colors->GetCurrentColor(0) + 3),
            (std::vector<float>{0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(std::vector<float>(colors->GetCurrentColor(1), colors->GetCurrentColor(1) + 3),
            (std::vector<float>{0.0f, 1.0f, 0.0f}));
  ASSERT_NE(handler.GetHandler<cGUISkinTextureChanger>(), nullptr);
  EXPECT_EQ(handler.GetHandler<cGUISkinTextureChanger>()->mFirstTexture, 1);
  EXPECT_EQ(handler.GetHandler(&cGUISkinChangerInterface::s_ClassRTI), handler.GetChangers()[0]);
  EXPECT_EQ(handler.GetHandler<cGUISkinModelChanger>(), nullptr);
}

TEST_F(GUISkinChangersTest, AnEntryThatIsNoChangerOrAHolderThatNamesNoClassStops) {
  files.files["gui/bad.cfg"] = "Button = { Class = cPressableGUIButton }\n";
  // A configured class that is no skin changer stops the program.
  EXPECT_FATAL(handler.Initialize("gui/bad.cfg"));
  files.files["gui/holder.cfg"] = "Models = { Class = cGUISkinModelChanger  Holder = \"cNoSuchHolder\" }\n";
  try {
    // The guard turns the fatal stop into a FatalStopped exception, so the test can check that the
    // reason names both the configuration file and the missing holder class.
    JyTest::ScopedFatalThrow guard;
    handler.Initialize("gui/holder.cfg");
    ADD_FAILURE() << "no stop";
  } catch (const JyTest::FatalStopped& stop) {
    EXPECT_NE(stop.reason.find("gui/holder.cfg"), std::string::npos) << stop.reason;
    EXPECT_NE(stop.reason.find("cNoSuchHolder"), std::string::npos) << stop.reason;
  }
  // Without a holder the model changer does nothing.
  files.files["gui/models.cfg"] = "Models = { Class = cGUISkinModelChanger }\n";
  // A model changer with no holder still loads a skin; its holder stays null.
  handler.Initialize("gui/models.cfg");
  table(5, "t5/", 1, 1, 1, 1, 1, 1);
  load(5);
  EXPECT_EQ(handler.GetHandler<cGUISkinModelChanger>()->GetHolder(), nullptr);
}

// ---------------------------------------------------------------- tablet textures

TEST_F(GUISkinChangersTest, TheTabletChangerLoadsOneTexturePerDefinitionAndTheFirstDefinitionWins) {
  // Two definitions name "button" and one names "frame" with a file that does not exist. All three
  // definitions are kept. Only the two configured materials become entries, and the button takes
  // definition 0, so the first definition for a material wins; "other" is not configured.
  files.files["gui/kz.cfg"] =
      "Tablet = { Class = cTabletKZTextureChanger  Materials = [\n"
      "  { Material = \"button\"  Texture = \"a.jyt\" }\n"
      "  { Material = \"button\"  Texture = \"b.jyt\" }\n"
      "  { Material = \"frame\"  Texture = \"missing.jyt\" }\n"
      "] }\n";
  files.files["t5/meta/skin2/a.jyt"] = jyt(255, 0, 0);
  files.files["t5/meta/skin2/b.jyt"] = jyt(0, 255, 0);
  table(5, "t5/meta/skin2/", 1, 1, 1, 1, 1, 1);
  table(6, "", 1, 1, 1, 1, 1, 1);
  Jy::SharedPointer<Jy::PlaneTexture> own(new Jy::PlaneTexture);
  Jy::EffectMaterial::Parameter sampler = parameter("textureSampler", Jy::EffectMaterial::typeTexture);
  sampler.texture = own;
  sampler.textureResolved = true;
  Jy::EffectMaterial& button = material("button", {sampler});
  Jy::EffectMaterial& frame = material("frame", {sampler});
  material("other", {sampler});
  handler.Initialize("gui/kz.cfg");
  const auto changer = handler.GetHandler<cTabletKZTextureChanger>();
  ASSERT_NE(changer, nullptr);
  ASSERT_EQ(changer->GetMaterialDefs().size(), 3u);
  handler.UpdateMaterials(nullptr, true);
  ASSERT_EQ(changer->GetEntries().size(), 2u);
  for (const cTabletKZTextureChanger::sMaterialNode& entry : changer->GetEntries()) {
    EXPECT_EQ(entry.definition, entry.material.get() == &button ? 0 : 2);
  }
  EXPECT_EQ(button.parameters[0].texture.get(), own.get());

  load(5);
  const std::shared_ptr<cTabletKZSkinTextureSet> set = changer->GetLoadedSet();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetEntries().size(), 2u);                   // the missing file is left out
  // Loading builds the set but does not apply it. The definition whose file is missing is left out
  // of the set, and the button keeps its own texture until Apply.
  EXPECT_EQ(button.parameters[0].texture.get(), own.get());  // loaded, not shown
  set->Apply();
  EXPECT_TRUE(set->IsApplied());
  Jy::Texture* red = set->TextureFor(0);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(button.parameters[0].texture.get(), red);
  EXPECT_EQ(frame.parameters[0].texture.get(), own.get());
  // The same set again changes nothing.
  button.instanceHashDirty = false;
  // The flag is cleared before applying the same set again; it stays false, which shows that
  // nothing on the material was touched.
  changer->ApplyTextureSet(set);
  EXPECT_FALSE(button.instanceHashDirty);
  EXPECT_EQ(button.parameters[0].texture.get(), red);

  // Going back to the defaults un-applies the set, clears the applied set and puts the material's
  // own texture back.
  changer->SetDefaultTextures();
  EXPECT_FALSE(set->IsApplied());
  EXPECT_EQ(changer->GetAppliedSet(), nullptr);
  EXPECT_EQ(button.parameters[0].texture.get(), own.get());
  // A skin without a folder makes no set.
  load(6);
  // Table 6 has an empty skin folder, so loading it builds no texture set.
  EXPECT_EQ(changer->GetLoadedSet(), nullptr);
  handler.Initialize("none.cfg");
}

}  // namespace
