/*
 * Checks cLOMMenuObject, a menu host that creates its layers from a config under cfg/ or takes
 * them through AddGUILayer. The host gives an owner to each layer that offers
 * cLOMGUILayerInterface, then drives all of them through initialize, upload and postInitialize in
 * list order. Each layer joins the GUI root right after its own post-initialisation. The root
 * orders layers by priority, and RenderFlaggedRenderables reaches only active layers that offer
 * the flagged interface. Test layers write every call into one shared journal. Further tests cover
 * hosts built by cConfigSerializer, display-target views, the default layers holder and the param
 * holder's layers leaving with the root.
 */
#include "menu/LOMMenuObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "jy/core/Config.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "menu/LOMDefaultLayersHolder.h"
#include "menu/LOMDisplayTargetInterfaces.h"
#include "menu/LOMGUIFlaggedRenderableLayerInterface.h"
#include "menu/LOMGUILayer.h"
#include "menu/LOMGUILayerInterface.h"
#include "menu/LOMGUIParamHolder.h"
#include "menu/LOMRenderFlags.h"
#include "tests/gui/GUITestParams.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

std::vector<std::string> journal;

std::string nameOf(const GUI::cGUILayer& layer) {
  return std::string(layer.GetLayerName().data, static_cast<std::size_t>(layer.GetLayerName().length));
}

// Writes the host's calls into the journal ("name:Call").
class JournalingLayer : public GUITest::PlainLayer {
 public:
  // Each entry starts with the layer's name, so one journal shows how calls from all layers
  // interleave.
  void note(const std::string& what) const { journal.push_back(nameOf(*this) + ":" + what); }
  void Initialize(Jy::LoadRepository&, cGraphicsLib*) override { note("Initialize"); }
  void Upload(Jy::UploadRepository&) override { note("Upload"); }
  // With the number of layers the GUI root held when it ran: each layer
  // joins the root right after its own post-initialisation.
  void PostInitialize() override { note("Post@" + std::to_string(GUI::gGUI.GetLayers().count)); }
  void Destroy() override { note("Destroy"); }
  // Tests clear mActive to make a layer report itself inactive.
  bool IsActive() const override { return mActive; }

  bool mActive = true;
};

// Offers both interfaces a host asks of its layers; draws in the passes
// whose flags hold every bit of "DrawsOn".
class HostedLayer : public JournalingLayer,
                    public cLOMGUILayerInterface,
                    public cLOMGUIFlaggedRenderableLayerInterface {
  RTI_DECLARE_LAYER_CLASS(HostedLayer)

 public:
  void SetOwner(cLOMMenuObject* owner) override {
    mOwner = owner;
    note("SetOwner");
  }
  void SetResolution() override { note("SetResolution"); }
  using GUI::cGUILayer::Render;
  void Render(std::int32_t flags) override {
    // With DrawsOn 0x84, pass 0x85 holds both bits and draws, while pass 0x81 lacks the 0x04 bit
    // and does not.
    if (LOMRenderFlags::Has(flags, mDrawsOn)) note("Draw");
  }

  cLOMMenuObject* mOwner = nullptr;
  std::int32_t mDrawsOn = 0;
};

RTI_DEFINE_LAYER_CLASS(HostedLayer)
void HostedLayer::InitClass(cClassRTIBase* rti, HostedLayer*) {
  RTI_ADD_PARENT(rti, GUI::cGUILayer);
  // Because DrawsOn is a registered property, a DrawsOn key in a layer's config entry sets
  // mDrawsOn.
  RTI_ADD_PROPERTY(rti, HostedLayer, "DrawsOn", mDrawsOn);
  // Registering both interfaces lets the host find them through class info. BareLayer registers
  // neither, so it never gets SetOwner and never draws in flagged passes.
  RTI_ADD_INTERFACE(rti, HostedLayer, cLOMGUILayerInterface);
  RTI_ADD_INTERFACE(rti, HostedLayer, cLOMGUIFlaggedRenderableLayerInterface);
}

// Offers neither.
class BareLayer : public JournalingLayer {
  RTI_DECLARE_LAYER_CLASS(BareLayer)
};

// A kind of hosted layer, for lookups by class.
class DerivedLayer : public HostedLayer {
  RTI_DECLARE_LAYER_CLASS(DerivedLayer)
};

RTI_DEFINE_LAYER_CLASS(DerivedLayer)
void DerivedLayer::InitClass(cClassRTIBase* rti, DerivedLayer*) { RTI_ADD_PARENT(rti, HostedLayer); }

RTI_DEFINE_LAYER_CLASS(BareLayer)
void BareLayer::InitClass(cClassRTIBase* rti, BareLayer*) { RTI_ADD_PARENT(rti, GUI::cGUILayer); }

// One of the game's simple layers: the host learns nothing of it but
// through the base's interface.
class SimpleLayer : public cLOMGUILayer {
  RTI_DECLARE_LAYER_CLASS(SimpleLayer)

 public:
  SimpleLayer() : cLOMGUILayer("Simple") {}
  void SetOwner(cLOMMenuObject* owner) override { mOwner = owner; }
  void SetResolution() override { ++resolutions; }
  void Destroy() override {}
  void Initialize(Jy::LoadRepository&, cGraphicsLib*) override {}
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override {}
  void Process(float) override {}
  // SimpleLayer only names cLOMGUILayer as its parent, yet the test expects it to get its owner
  // and resolution changes through that base.
  bool IsActive() const override { return false; }
  bool HandleInput() const override { return false; }
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t) override {}

  cLOMMenuObject* mOwner = nullptr;
  int resolutions = 0;
};

RTI_DEFINE_LAYER_CLASS(SimpleLayer)
void SimpleLayer::InitClass(cClassRTIBase* rti, SimpleLayer*) { RTI_ADD_PARENT(rti, cLOMGUILayer); }

// A registered host that takes its layers from its own config.
class ConfiguredHost : public cLOMMenuObject {
  // Registered through tLOMMenuObjectClassRTI; the config test below expects such a host to be
  // created by the serializer and to take the structures under its entry as layers.
  RTI_DECLARE_CLASS_KIND(ConfiguredHost, tLOMMenuObjectClassRTI<ConfiguredHost>)
};

RTI_DEFINE_CLASS_KIND(ConfiguredHost, tLOMMenuObjectClassRTI<ConfiguredHost>)
void ConfiguredHost::InitClass(cClassRTIBase* rti, ConfiguredHost*) { RTI_ADD_PARENT(rti, cLOMMenuObject); }

class LOMMenuObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Class info is set up and the host classes are linked before anything is created by name. The
    // file system is then swapped for memory files, and the GUI root gets fresh params.
    cClassRTIRegistry::GetInstance()->Initialize();
    EnsureMenuHostClassesLinked();
    saved = Jy::fileSystem;
    Jy::fileSystem = &files;
    journal.clear();
    params = new GUITest::TestParams;
    GUI::gGUI.Initialize(params);
  }
  void TearDown() override {
    GUI::gGUI.Destroy();
    Jy::fileSystem = saved;
  }

  // The host through its whole loading order.
  void load(cLOMMenuObject& host) {
    // addTo returns 0 on success. The four calls run in the order that the journal expectations
    // below record.
    EXPECT_EQ(host.addTo(params->loads), 0);
    host.initialize(params->uploads);
    host.upload();
    host.postInitialize();
  }
  std::vector<std::string> rootOrder() const {
    std::vector<std::string> names;
    for (const Jy::SharedPointer<GUI::cGUILayer>& layer : GUI::gGUI.GetLayers())
      names.push_back(nameOf(*layer));
    return names;
  }

  AppTest::MemoryFileSystem files;
  Jy::FileSystem* saved = nullptr;
  GUITest::TestParams* params = nullptr;  // owned by the GUI root
};

TEST_F(LOMMenuObjectTest, LayersLoadInListOrderJoinTheRootAtOnceAndDrawByPriority) {
  // A has the highest priority, and C and D share one, so both the root's order and the draw order
  // are tested with a tie.
  files.files["cfg/menu.cfg"] =
      "A = { Class = HostedLayer  Priority = 30  DrawsOn = 0x84 }\n"
      "B = { Class = BareLayer  Priority = 10 }\n"
      "C = { Class = HostedLayer  Priority = 20  DrawsOn = 0x84 }\n"
      "D = { Class = HostedLayer  Priority = 20  DrawsOn = 0x84 }\n";
  cLOMMenuObject host;
  host.CreateFrom("menu.cfg");
  ASSERT_EQ(host.GetLayers().count, 4);
  load(host);
  EXPECT_EQ(journal, (std::vector<std::string>{
                         // every owner before the first layer loads; B has no owner interface
                         "A:SetOwner", "C:SetOwner", "D:SetOwner", "A:Initialize", "B:Initialize",
                         "C:Initialize", "D:Initialize", "A:Upload", "B:Upload", "C:Upload", "D:Upload",
                         "A:Post@0", "B:Post@1", "C:Post@2", "D:Post@3"}));
  // The host keeps list order while the root sorts by ascending priority: B at 10, C and D at 20,
  // A at 30.
  EXPECT_EQ(static_cast<HostedLayer*>(host.GetLayers()[0].get())->mOwner, &host);
  // Equal priorities keep the order they joined in.
  EXPECT_EQ(rootOrder(), (std::vector<std::string>{"B", "C", "D", "A"}));

  GUI::gGUI.Process(0.01f);
  journal.clear();
  // B is skipped because it offers no flagged interface. The rest draw in the root's priority
  // order, not the host's list order.
  host.RenderFlaggedRenderables(0x84);
  EXPECT_EQ(journal, (std::vector<std::string>{"C:Draw", "D:Draw", "A:Draw"}));

  journal.clear();
  // removeFrom takes the layers off the root. destroy then calls Destroy on each in list order and
  // empties the host's list.
  host.removeFrom();
  host.destroy();
  EXPECT_EQ(journal, (std::vector<std::string>{"A:Destroy", "B:Destroy", "C:Destroy", "D:Destroy"}));
  EXPECT_EQ(GUI::gGUI.GetLayers().count, 0);
  EXPECT_EQ(host.GetLayers().count, 0);
}

TEST_F(LOMMenuObjectTest, FlagWordsDecideWhichLayersDraw) {
  files.files["cfg/menu.cfg"] =
      "Screens = { Class = HostedLayer  Priority = 1  DrawsOn = 0x84 }\n"
      "Second = { Class = HostedLayer  Priority = 2  DrawsOn = 0x108 }\n"
      "Boxes = { Class = HostedLayer  Priority = 3  DrawsOn = 0x800 }\n"
      "Off = { Class = HostedLayer  Priority = 4  DrawsOn = 0 }\n"
      "Bare = { Class = BareLayer  Priority = 5 }\n";
  cLOMMenuObject host;
  host.CreateFrom("menu.cfg");
  load(host);
  // Index 3 is Off, which is made inactive and is expected to draw in none of the cases.
  static_cast<HostedLayer*>(host.GetLayers()[3].get())->mActive = false;
  GUI::gGUI.Process(0.01f);
  struct Case {
    std::int32_t flags;
    std::vector<std::string> drawn;
  };
  // Screens needs 0x84, Second needs 0x108 and Boxes needs 0x800. 0x18C holds both 0x84 and 0x108,
  // while 0x0C misses the 0x80 and 0x100 bits.
  const Case cases[] = {
      {0x85, {"Screens:Draw"}},
      {0x81, {}},  // the primary pass without menus covering the display
      {0x0C, {}},  // no pass at all
      {0x10C, {"Second:Draw"}},
      {0x800, {"Boxes:Draw"}},
      {0x18C, {"Screens:Draw", "Second:Draw"}},
      {0x2800, {"Boxes:Draw"}},
  };
  for (const Case& c : cases) {
    journal.clear();
    host.RenderFlaggedRenderables(c.flags);
    EXPECT_EQ(journal, c.drawn) << std::hex << c.flags;
  }
  host.destroy();
}

TEST_F(LOMMenuObjectTest, AddedLayersAndAMissingConfig) {
  cLOMMenuObject host;
  host.CreateFrom("missing.cfg");
  EXPECT_EQ(host.GetLayers().count, 0);
  // A null layer is ignored rather than stored.
  host.AddGUILayer(nullptr);
  EXPECT_EQ(host.GetLayers().count, 0);
  HostedLayer* layer = new HostedLayer;
  layer->SetLayerName("Meta");
  host.AddGUILayer(layer);
  // A layer added by hand gets its owner, loads and joins the root just as a layer from config
  // does.
  load(host);
  EXPECT_EQ(layer->mOwner, &host);
  EXPECT_EQ(rootOrder(), (std::vector<std::string>{"Meta"}));
  host.destroy();
  EXPECT_EQ(GUI::gGUI.GetLayers().count, 0);
}

TEST_F(LOMMenuObjectTest, TheGamesSimpleLayersLearnTheirHostAndTheResolution) {
  files.files["cfg/menu.cfg"] = "Simple = { Class = SimpleLayer }\n";
  cLOMMenuObject host;
  host.CreateFrom("menu.cfg");
  ASSERT_EQ(host.GetLayers().count, 1);
  auto* layer = static_cast<SimpleLayer*>(host.GetLayers()[0].get());
  EXPECT_EQ(nameOf(*layer), "Simple");
  load(host);
  EXPECT_EQ(layer->mOwner, &host);
  // OnResolutionChanged reaches the layer as one SetResolution call.
  host.OnResolutionChanged();
  EXPECT_EQ(layer->resolutions, 1);
  host.destroy();
}

TEST_F(LOMMenuObjectTest, AHostBuiltFromConfigTakesItsStructuresAsLayers) {
  Jy::Config config;
  Jy::TextFileMessages messages;
  // Inside the host's entry, each sub-structure with a known class becomes a layer. The unknown
  // class and the plain value Plain = 5 add nothing.
  ASSERT_TRUE(config.load(Jy::ConstString("Host = { Class = ConfiguredHost\n"
                                          "  One = { Class = HostedLayer  Priority = 2 }\n"
                                          "  Unknown = { Class = NoSuchLayerClass }\n"
                                          "  Two = { Class = BareLayer  Priority = 1 }\n"
                                          "  Plain = 5\n"
                                          "}\n"),
                          messages));
  cConfigSerializer serializer;
  serializer.SetOutsideData(true);
  serializer.Create(config, "host.cfg");
  ASSERT_EQ(serializer.GetRootObjects().count, 1);
  cObjectPtr object = serializer.GetRootObjects()[0];
  ASSERT_TRUE(object.IsInstanceOf(&cLOMMenuObject::s_ClassRTI));
  auto* host = static_cast<ConfiguredHost*>(object.mObject);
  ASSERT_EQ(host->GetLayers().count, 2) << "the unknown class adds nothing";
  EXPECT_EQ(nameOf(*host->GetLayers()[0]), "One");
  EXPECT_EQ(nameOf(*host->GetLayers()[1]), "Two");
  load(*host);
  // The host keeps config order, One then Two, while the root orders by priority, so Two (1) comes
  // before One (2).
  EXPECT_EQ(rootOrder(), (std::vector<std::string>{"Two", "One"}));
  host->destroy();
  // The serializer made the object, so it is freed through the class's DestroyObject after its
  // layers are destroyed.
  ConfiguredHost::DestroyObject(object);
}

TEST_F(LOMMenuObjectTest, TheBaseHostHasNoCameraSpace) {
  cLOMMenuObject host;
  // With the guard in place, the fatal stop arrives as a JyTest::FatalStopped exception, which the
  // test can expect.
  JyTest::ScopedFatalThrow guard;
  EXPECT_THROW(host.Get3DCameraSpace(), JyTest::FatalStopped);
}

TEST_F(LOMMenuObjectTest, DisplayTargetViewsDrawTheirLayerPlainly) {
  struct Drawn : GUITest::PlainLayer {
    int renders = 0;
    void Render() override { ++renders; }
  };
  // Each of the four view classes is created by name through the registry and used as a
  // cLOMLayerTargetView.
  const char* const names[] = {
      "cLOMMenuRenderableLayerInterface", "cLOMCTRUpperScreenRenderableLayerInterface",
      "cLOMDRCOnlyRenderableLayerInterface", "cLOMGUIDRCOnlyRenderableLayerInterface"};
  for (const char* name : names) {
    cClassRTIBase* cls = cClassRTIRegistry::GetInstance()->GetClass(name);
    ASSERT_NE(cls, nullptr) << name;
    cObjectPtr view = cls->CreateObject();
    ASSERT_NE(view.mObject, nullptr) << name;
    Jy::SharedPointer<Drawn> layer(new Drawn);
    auto* target = static_cast<cLOMLayerTargetView*>(view.mObject);
    target->Render();  // no layer: nothing
    target->SetLayer(layer.get());
    // With a layer set, the view's Render reaches the layer's plain Render exactly once.
    target->Render();
    EXPECT_EQ(layer->renders, 1) << name;
    cls->DestroyObject(view);
  }
}

TEST_F(LOMMenuObjectTest, TheDefaultLayersComeFromLayersCfgAndAreFoundByClass) {
  {
    cLOMDefaultLayersHolder none;
    none.addTo(params->loads);
    EXPECT_EQ(none.GetLayers().count, 0) << "no layers.cfg: no layers, no error";
  }
  files.files["cfg/layers.cfg"] =
      "Plain = { Class = BareLayer  Priority = 5 }\n"
      "Derived = { Class = DerivedLayer  Priority = 1 }\n"
      "Hosted = { Class = HostedLayer  Priority = 3 }\n";
  // Layers come from cfg/layers.cfg. postInitialize adds them to the root and sets IsPosted, and
  // destroy clears it again.
  cLOMDefaultLayersHolder holder;
  holder.addTo(params->loads);
  holder.initialize(params->uploads);
  EXPECT_FALSE(holder.IsPosted());
  holder.postInitialize();
  EXPECT_TRUE(holder.IsPosted());
  // The root orders by priority: Derived at 1, Hosted at 3, Plain at 5.
  EXPECT_EQ(rootOrder(), (std::vector<std::string>{"Derived", "Hosted", "Plain"}));

  // A class lookup also matches subclasses, so Derived, a kind of HostedLayer, is found before
  // Hosted itself.
  EXPECT_EQ(nameOf(*holder.FindLayer(&HostedLayer::s_ClassRTI)), "Derived")
      << "the first of the class or a kind of it";
  EXPECT_EQ(nameOf(*holder.FindLayer<BareLayer>()), "Plain");
  // A class that no layer has gives a null pointer.
  EXPECT_EQ(holder.FindLayer(&ConfiguredHost::s_ClassRTI).get(), nullptr);

  journal.clear();
  holder.destroy();
  EXPECT_FALSE(holder.IsPosted());
  // Destroy follows the holder's list order, which is the file's order, not the root's priority
  // order.
  EXPECT_EQ(journal, (std::vector<std::string>{"Plain:Destroy", "Derived:Destroy", "Hosted:Destroy"}));
  EXPECT_EQ(GUI::gGUI.GetLayers().count, 0);
}

TEST_F(LOMMenuObjectTest, TheGameHoldersDefaultLayersLeaveWithTheGUI) {
  // The fixture's root is destroyed so that it can be initialised with a real param holder, whose
  // default layers come from gui_cfg.jyp|layers.cfg.
  GUI::gGUI.Destroy();
  files.files["gui_cfg.jyp|layers.cfg"] = "Kept = { Class = BareLayer }\n";
  auto* holder = new cLOMGUIParamHolder;
  GUI::gGUI.Initialize(holder);
  cLOMMenuObject host;
  EXPECT_EQ(host.GetScene(), &holder->GetScene()) << "hosts draw the holder's GUI scene";
  holder->GetDefaultLayers().addTo(holder->GetLoadRepository());
  holder->GetDefaultLayers().postInitialize();
  EXPECT_EQ(rootOrder(), (std::vector<std::string>{"Kept"}));
  journal.clear();
  // Destroying the root also destroys the holder's default layers, without any destroy call on the
  // holder.
  GUI::gGUI.Destroy();
  EXPECT_EQ(journal, (std::vector<std::string>{"Kept:Destroy"}));
  // The fixture's tear-down destroys a root again: give it one.
  params = new GUITest::TestParams;
  GUI::gGUI.Initialize(params);
}

}  // namespace
