/*
 * Tests the GUI root cGUI and the cSQVM script wrapper. The root owns its param holder and its
 * layers, keeps the layers sorted by priority, and rebuilds its active list inside Process. Input
 * comes from gamepad 0, orientation changes run through the layers, and layers can be created from
 * an init config file. GUIRootTest gives each test a root over a fresh TestParams and
 * JournalLayers that all write into one journal, so a test checks the exact order of calls.
 * GUIInitConfigTest swaps in an in-memory file system to serve config text and puts the old one
 * back in TearDown.
 */
#include "gui/GUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gui/GUILog.h"
#include "gui/SQVM.h"
#include "jy/input/Gamepad.h"
#include "jy/io/FileSystem_General.h"
#include "tests/gui/GUITestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

using GUITest::JournalLayer;
using GUITest::TestParams;
using Journal = std::vector<std::string>;

// Runs f while fatal stops are turned into FatalStopped exceptions and returns the stop's reason.
// An empty string means f returned without stopping. The guard lives only inside the try block, so
// fatal stops act normally again once this returns.
template <class F>
std::string fatalReason(F&& f) {
  try {
    JyTest::ScopedFatalThrow guard;
    f();
  } catch (const JyTest::FatalStopped& stop) {
    return stop.reason;
  }
  return "";
}

// Copies each name from its data pointer and length into a std::string, so a layer list can be
// compared in order against a plain vector of strings.
std::vector<std::string> namesOf(const GUI::tGUILayerList& layers) {
  std::vector<std::string> names;
  for (const auto& layer : layers)
    names.emplace_back(layer->GetLayerName().data, layer->GetLayerName().length);
  return names;
}

// A root with a steerable holder and layers that write into one journal.
class GUIRootTest : public ::testing::Test {
 protected:
  // The registry and gamepad 0 are global, so both are reset before every test. Otherwise Process
  // would read buttons left over from an earlier test. The root takes params and deletes it later,
  // as the first test checks, so the fixture never frees it.
  void SetUp() override {
    cClassRTIRegistry::GetInstance()->Initialize();
    Jy::gamepads[0] = Jy::Gamepad();
    params = new TestParams;
    root.Initialize(params);
  }
  void TearDown() override { Jy::gamepads[0] = Jy::Gamepad(); }

  // The root takes ownership of the layer. The raw pointer returned here lets the test steer the
  // layer's answers afterwards.
  JournalLayer* add(const char* name, std::int16_t priority) {
    auto* layer = new JournalLayer(name, priority, &journal);
    root.AddGUILayer(layer);
    return layer;
  }

  GUI::cGUI root;
  TestParams* params = nullptr;
  Journal journal;
};

TEST_F(GUIRootTest, InitializeTakesTheHolderAndDestroyGivesItBack) {
  EXPECT_TRUE(root.IsInitialized());
  EXPECT_EQ(root.GetParamHolder(), params);
  int destroyed = 0;
  auto* second = new TestParams(&destroyed);
  second->orientation = 1;
  second->freesTextures = true;
  // Initialising again with another holder makes that holder the source of orientation and texture
  // settings. Orientation 1 reads as not landscape.
  root.Initialize(second);
  EXPECT_EQ(root.GetOrientation(), 1);
  EXPECT_FALSE(root.IsLandscape());
  EXPECT_TRUE(root.FreesTexturesFromMainMemory());
  root.Destroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(root.IsInitialized());
  EXPECT_EQ(root.GetParamHolder(), nullptr);
  // Nothing runs on an uninitialised root.
  root.Process(0.1f);
  EXPECT_FLOAT_EQ(root.GetFrameTime(), 0.0f);
  // A null holder stops the program instead of leaving the root uninitialised.
  EXPECT_FATAL(root.Initialize(nullptr));
}

TEST_F(GUIRootTest, LayersAreSortedByPriorityEqualOnesInTheOrderAdded) {
  add("b", 5);
  add("a", 1);
  add("c", 5);
  add("d", -3);
  add("e", 1);
  // Ascending priority, and equal priorities keep the order they were added in: b5 a1 c5 d-3 e1
  // becomes d a e b c.
  EXPECT_EQ(namesOf(root.GetLayers()), (std::vector<std::string>{"d", "a", "e", "b", "c"}));
  // Adding a null layer is ignored. Removing an unknown name below changes nothing.
  root.AddGUILayer(nullptr);
  EXPECT_EQ(root.GetLayers().count, 5);
  // The lookup is an exact, case-sensitive match on the whole name, and it returns the index in
  // the sorted list.
  EXPECT_EQ(root.FindGUILayer("e"), 2);
  EXPECT_EQ(root.FindGUILayer("E"), -1);
  EXPECT_EQ(root.FindGUILayer("ee"), -1);
  EXPECT_EQ(root.GetGUILayerByName("c")->GetPriority(), 5);
  EXPECT_EQ(root.GetGUILayerByName("x").get(), nullptr);
  root.RemoveGUILayer("x");
  EXPECT_EQ(root.GetLayers().count, 5);
}

TEST_F(GUIRootTest, ALayerAddedDuringAFrameRunsFromTheNextRebuild) {
  // onProcess is a plain function pointer, so the callback cannot capture anything. The root and
  // journal reach it through these statics instead.
  static GUI::cGUI* current = nullptr;
  static Journal* log = nullptr;
  current = &root;
  log = &journal;
  JournalLayer* host = add("host", 0);
  host->onProcess = [](JournalLayer& self) {
    self.onProcess = nullptr;
    current->AddGUILayer(new JournalLayer("late", 9, log));
  };
  root.Process(0.01f);  // the first rebuild: host
  journal.clear();
  Jy::gamepads[0].buttons = 0x1;
  // Host adds "late" while it is being processed. Late is neither processed nor offered input in
  // this frame, because the active list is rebuilt only at the next Process.
  root.Process(0.01f);
  EXPECT_EQ(journal, (Journal{"host:Process", "host:Button"}))
      << "not processed, no input before the rebuild";
  journal.clear();
  // Bits 0 and 1 make two button events. Each event goes to late first and then to host.
  Jy::gamepads[0].buttons = 0x3;
  root.Process(0.01f);
  // The higher Priority is offered each event first.
  EXPECT_EQ(journal, (Journal{"host:Process", "late:Process", "late:Button", "host:Button", "late:Button",
                              "host:Button"}));
  EXPECT_EQ(namesOf(root.GetActiveLayers()), (std::vector<std::string>{"host", "late"}));
}

TEST_F(GUIRootTest, ALayerRemovedInsideProcessStillTakesThatFramesInput) {
  static GUI::cGUI* current = nullptr;
  current = &root;
  JournalLayer* doomed = add("doomed", 5);
  JournalLayer* other = add("doomed", 1);  // the same name, another layer
  root.Process(0.01f);
  ASSERT_EQ(root.GetActiveLayers().count, 2);
  journal.clear();
  Jy::Gamepad& pad = Jy::gamepads[0];
  pad.buttons = 0x1;
  // The layer is removed by pointer, so the other layer that shares its name is left alone.
  doomed->onProcess = [](JournalLayer& self) { current->RemoveGUILayer(&self); };
  root.Process(0.01f);
  // The removed layer was still active for this frame's input (highest
  // Priority first) and leaves with the rebuild; the other of its name stays.
  EXPECT_EQ(journal, (Journal{"doomed:Process", "doomed:Process", "doomed:Button", "doomed:Button"}));
  // The rebuild at the end of the frame drops the removed layer. Only the priority-1 layer stays,
  // in both lists.
  ASSERT_EQ(root.GetActiveLayers().count, 1);
  EXPECT_EQ(root.GetActiveLayers()[0].get(), other);
  EXPECT_EQ(root.GetLayers()[0].get(), other);
  // Outside Process both lists lose it at once.
  root.RemoveGUILayer("doomed");
  EXPECT_EQ(root.GetLayers().count, 0);
  EXPECT_EQ(root.GetActiveLayers().count, 0);
}

TEST_F(GUIRootTest, ResolutionReachesEveryLayerPreRenderOnlyActiveOnes) {
  add("on", 0);
  // The inactive layer gets no PreRender but still hears of the resolution change.
  add("off", 1)->active = false;
  root.Process(0.01f);
  journal.clear();
  root.PreRender();
  root.OnResolutionChanged();
  EXPECT_EQ(journal, (Journal{"on:PreRender", "on:Resolution", "off:Resolution"}));
  EXPECT_EQ(params->scaleUpdates, 1);
}

TEST_F(GUIRootTest, TheFrameTimeIsWhatTheFramesPassesProcessed) {
  // Frame time adds up across Process calls, 0.02 + 0.015 = 0.035, until PreRender starts it again
  // from zero.
  root.Process(0.02f);
  root.Process(0.015f);
  EXPECT_FLOAT_EQ(root.GetFrameTime(), 0.035f);
  root.PreRender();
  root.Process(0.01f);
  EXPECT_FLOAT_EQ(root.GetFrameTime(), 0.01f);
}

TEST_F(GUIRootTest, TheControllerIsATouchDeviceAndOnlyIndexZeroIsChosen) {
  EXPECT_EQ(root.GetControllerDeviceTypeName(), Jy::PureString("Touch"));
  EXPECT_EQ(root.GetInput().GetControllerDeviceIndex(), -1);
  root.SetControllerDeviceIndex(0);
  EXPECT_EQ(root.GetInput().GetControllerDeviceIndex(), 0);
  // Any index other than 0 falls back to -1.
  root.SetControllerDeviceIndex(3);
  EXPECT_EQ(root.GetInput().GetControllerDeviceIndex(), -1);
  // Gamepad 0 is read all the same.
  JournalLayer* layer = add("l", 0);
  root.Process(0.01f);
  // Bit 1 of buttons arrives as button 1 on device 0, even though the chosen controller index is
  // -1.
  Jy::gamepads[0].buttons = 0x2;
  root.Process(0.01f);
  ASSERT_EQ(layer->events.size(), 1u);
  EXPECT_EQ(layer->events[0].button, 1);
  EXPECT_EQ(layer->events[0].device, 0);
}

// ---------------------------------------------------------------- orientation

void recordOrientation(std::int32_t orientation);
// The orientation hook takes a plain function pointer, so the hook writes into the test's journal
// through this global.
Journal* orientationJournal = nullptr;
void recordOrientation(std::int32_t orientation) {
  orientationJournal->push_back("event" + std::to_string(orientation));
}

TEST_F(GUIRootTest, ASystemRotationCompletesInTheFrameItIsSeen) {
  orientationJournal = &journal;
  root.SetOrientationChangedHook(&recordOrientation);
  JournalLayer* slow = add("slow", 0);
  add("quick", 1);
  root.Process(0.01f);
  journal.clear();
  // Slow is not ready when the holder reports orientation 1. Traced: both layers prepare and
  // process, then slow is forced ready in the same frame. After that the hook fires and both
  // layers change.
  slow->ready = false;
  params->orientation = 1;
  root.Process(0.01f);
  EXPECT_EQ(journal, (Journal{"slow:Prepare", "quick:Prepare", "slow:Process", "quick:Process",
                              "slow:BeReadyNow", "event1", "slow:Change1", "quick:Change1"}));
  EXPECT_EQ(root.GetOrientation(), 1);
  EXPECT_FALSE(root.IsChangingOrientation());
  EXPECT_EQ(params->scaleUpdates, 1);
}

TEST_F(GUIRootTest, WithoutSystemRotationAChangeWaitsForItsLayersAtMostASecond) {
  struct Case {
    bool everReady;
    std::int32_t completesIn;
  };
  // With frames of 0.25 s, a layer that never becomes ready holds the change for 4 frames, one
  // second in all, before it is forced through. A ready layer lets the change finish at the first
  // frame.
  for (const Case c : {Case{false, 4}, Case{true, 1}}) {
    // Each case starts with a new holder, which replaces and frees the previous one.
    root.Initialize(params = new TestParams);
    params->osRotates = false;
    journal.clear();
    JournalLayer* layer = add("l", 0);
    root.Process(0.25f);
    layer->ready = c.everReady;
    params->orientation = 2;
    std::int32_t frame = 0;
    while (root.GetOrientation() != 2 && frame < 10) {
      root.Process(0.25f);
      ++frame;
      if (root.GetOrientation() != 2) {
        EXPECT_TRUE(root.IsChangingOrientation());
      }
    }
    EXPECT_EQ(frame, c.completesIn) << c.everReady;
    EXPECT_FALSE(root.IsChangingOrientation());
    // Only BeReadyForOrientationChangeNow sets ready back to true, so in the never-ready case this
    // shows the root forced the layer ready.
    EXPECT_EQ(layer->ready, true);
  }
}

TEST_F(GUIRootTest, WithNoActiveLayersAPendingChangeCompletesAtTheNextProcess) {
  params->osRotates = false;
  params->orientation = 3;
  // No layer exists to wait for, so the first Process applies orientation 3.
  root.Process(0.01f);
  EXPECT_EQ(root.GetOrientation(), 3);
}

// ---------------------------------------------------------------- init config

class GUIInitConfigTest : public ::testing::Test {
 protected:
  // Config reads go through the global Jy::fileSystem, so it is pointed at the in-memory files and
  // the old one is saved.
  void SetUp() override {
    cClassRTIRegistry::GetInstance()->Initialize();
    previous = Jy::fileSystem;
    Jy::fileSystem = &files;
  }
  void TearDown() override {
    // The root is destroyed while the in-memory files are still installed, and only then is the
    // old file system restored.
    root.Destroy();
    Jy::fileSystem = previous;
  }
  // Serves text as the init config that the holder names, then initialises the root with that
  // holder.
  void initialize(const char* text) {
    files.files["cfg/preinit.cfg"] = text;
    params = new TestParams;
    params->initConfig = "cfg/preinit.cfg";
    root.Initialize(params);
  }

  AppTest::MemoryFileSystem files;
  Jy::FileSystem* previous = nullptr;
  GUI::cGUI root;
  TestParams* params = nullptr;
};

TEST_F(GUIInitConfigTest, LayersAreNamedByTheirGroupUnlessTheySetLayerName) {
  initialize(
      "Layers = {\n"
      "  Menu = { Class = JournalLayer  Priority = 4 }\n"
      "  Hud = { Class = JournalLayer  LayerName = \"InGameGUI\"  Extra = 1 }\n"
      "  Back = { Class = JournalLayer  Priority = -2 }\n"
      "}\n");
  // In creation order, not sorted; active from the first Process on.
  EXPECT_EQ(namesOf(root.GetLayers()), (std::vector<std::string>{"Menu", "InGameGUI", "Back"}));
  EXPECT_EQ(root.GetLayers()[0]->GetPriority(), 4);
  EXPECT_EQ(root.GetLayers()[2]->GetPriority(), -2);
  auto* hud = static_cast<JournalLayer*>(root.GetLayers()[1].get());
  EXPECT_NE(std::find(hud->customKeys.begin(), hud->customKeys.end(), "Extra"), hud->customKeys.end());
  // The active list stays empty until the first Process rebuilds it.
  EXPECT_EQ(root.GetActiveLayers().count, 0);
  root.Process(0.01f);
  EXPECT_EQ(root.GetActiveLayers().count, 3);
}

TEST_F(GUIInitConfigTest, InitLayersAreInitialisedAndUploadedThenPostInitialised) {
  Journal journal;
  // Layers made from config use the default constructor, which takes sDefaultJournal as its
  // journal. So it is set before creation and cleared afterwards, so that no later layer writes
  // into this local journal.
  JournalLayer::sDefaultJournal = &journal;
  initialize("Layers = { A = { Class = JournalLayer }  B = { Class = JournalLayer } }\n");
  JournalLayer::sDefaultJournal = nullptr;
  // Each layer is initialised and uploaded in turn. PostInitialize runs only after all of them, in
  // a second pass.
  EXPECT_EQ(journal, (Journal{"A:Initialize", "A:Upload", "B:Initialize", "B:Upload", "A:PostInitialize",
                              "B:PostInitialize"}));
}

TEST_F(GUIInitConfigTest, CreateLayersFromAppendsAFilesLayersInCreationOrder) {
  files.files["cfg/layers.cfg"] =
      "Templates = { Top = { Class = JournalLayer  Priority = 30 } }\n"
      "Popups = { Template = Top }\n"
      "Base = { Class = JournalLayer  Priority = -1 }\n";
  GUI::tGUILayerList layers;
  layers.add(Jy::SharedPointer<GUI::cGUILayer>(new JournalLayer("kept", 0, nullptr)));
  // New layers are appended after the ones already in the list. Popups takes its class and
  // priority 30 from the Top template.
  GUI::cGUILayer::CreateLayersFrom("cfg/layers.cfg", layers);
  EXPECT_EQ(namesOf(layers), (std::vector<std::string>{"kept", "Popups", "Base"}));
  EXPECT_EQ(layers[1]->GetPriority(), 30);
  // The program's own file: one that cannot be read stops.
  EXPECT_FATAL(GUI::cGUILayer::CreateLayersFrom("cfg/none.cfg", layers));
  files.files["cfg/other.cfg"] = "A = { Class = cGUIOrientedLayer }\n";
  EXPECT_FATAL(GUI::cGUILayer::CreateLayersFrom("cfg/other.cfg", layers));
  // The two failed calls leave the list as it was.
  EXPECT_EQ(layers.count, 3);
}

TEST_F(GUIInitConfigTest, AMissingInitConfigIsReportedAndTheGUIStartsEmpty) {
  JyTest::LogCapture log(log_gui);
  params = new TestParams;
  params->initConfig = "cfg/none.cfg";
  // A missing init config is logged, not fatal, and the root starts with no layers.
  root.Initialize(params);
  EXPECT_TRUE(root.IsInitialized());
  EXPECT_EQ(root.GetLayers().count, 0);
  EXPECT_TRUE(log.Saw("cfg/none.cfg")) << (log.messages.empty() ? "" : log.messages[0]);
}

TEST_F(GUIInitConfigTest, BrokenInitConfigsStopNamingFileAndKey) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Layers = { A = { Class = JournalLayer }\n", "cfg/preinit.cfg"},
      {"Layers = { A = { Class = NoSuchLayer } }\n", "NoSuchLayer"},
      {"Layers = { A = { Class = cGUILayer } }\n", "cannot be created"},
      {"Layers = { "
       "AVeryLongLayerNameThatGoesOnAndOnPastTheSixtyFourCharactersALayerKeeps = { Class = JournalLayer } "
       "}\n",
       "does not fit"},
      {"Models = [ { File = a.jym  CopyFlags = 1  CopyMaterial = 0 } ]\n", "Models[0]:NoReload: missing"},
      {"Models = [ { File = a.jym  CopyFlags = x  CopyMaterial = 0  NoReload = 0 } ]\n", "CopyFlags"},
      {"MaterialLib = [ { File = a.jym } ]\n", "MaterialLib[0]:TextMaterial: missing"},
      {"MaterialLib = [ x ]\n", "MaterialLib[0]"},
      {"Animations = [ { Name = a.jya } ]\n", "Animations[0]:File: missing"},
      {"Fonts = [ { Type = TTF  File = a.fnt } ]\n", "Fonts[0]:Type"},
      {"Fonts = [ { Type = Embedded  Name = e } ]\n", "Fonts[0]:Default: missing"},
      {"Textures = [ missing.jyt ]\n", "Textures[0]"},
  };
  // The root is destroyed before each case, so that every config starts from an uninitialised
  // root. Each stop must name both the offending key path and the file.
  for (const Case& c : cases) {
    root.Destroy();
    const std::string reason = fatalReason([&] { initialize(c.text); });
    EXPECT_NE(reason.find(c.expected), std::string::npos) << c.text << " -> " << reason;
    EXPECT_NE(reason.find("preinit.cfg"), std::string::npos) << c.text << " -> " << reason;
  }
}

TEST_F(GUIInitConfigTest, AnObjectThatIsNoLayerStops) {
  const std::string reason =
      fatalReason([&] { initialize("Layers = { A = { Class = cGUIOrientedLayer } }\n"); });
  EXPECT_NE(reason.find("cannot be created"), std::string::npos) << reason;
}

TEST(SQVMTest, InitOpensTheVMWithRootTableAndHandlers) {
  cSQVM vm;
  EXPECT_FALSE(vm.IsOpen());
  vm.Init();
  ASSERT_TRUE(vm.IsOpen());
  HSQUIRRELVM v = vm.GetVM();
  EXPECT_EQ(vm.GetRootTable()._type, OT_TABLE);
  // Init leaves the root table pushed, so the stack top is 1.
  EXPECT_EQ(sq_gettop(v), 1) << "the root table stays on the stack";
  EXPECT_EQ(sq_getprintfunc(v), &cSQVM::PrintFunc);
  EXPECT_EQ(sq_geterrorfunc(v), &cSQVM::ErrorFunc);

  // A second Init keeps the VM.
  vm.Init();
  EXPECT_EQ(vm.GetVM(), v);

  // The script's print goes through PrintFunc, which keeps the text for GetLastPrint: 6 * 7 gives
  // "hello 42".
  const char script[] = "print(\"hello \" + (6 * 7));";
  ASSERT_TRUE(
      SQ_SUCCEEDED(sq_compilebuffer(v, script, static_cast<SQInteger>(std::strlen(script)), "t", SQTrue)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  sq_pop(v, 1);
  EXPECT_STREQ(cSQVM::GetLastPrint(), "hello 42");

  vm.Shutdown();
  EXPECT_FALSE(vm.IsOpen());
  // A second Shutdown on a closed VM is called to check that it is harmless.
  vm.Shutdown();
}

TEST(SQVMTest, HandlersKeepLongMessagesInsideTheirBuffers) {
  std::string longText(5000, 'x');
  // The 5000 characters are cut to fit the buffer, leaving room for the terminator. The handlers
  // are called here with no VM at all.
  cSQVM::PrintFunc(nullptr, "%s", longText.c_str());
  EXPECT_EQ(std::strlen(cSQVM::GetLastPrint()), static_cast<std::size_t>(cSQVM::messageBufferSize - 1));
  cSQVM::ErrorFunc(nullptr, "%s %d", "bad", 3);
  EXPECT_STREQ(cSQVM::GetLastError(), "bad 3");
}

TEST(SQVMTest, GlobalVMOpens) {
  gSQVM.Init();
  EXPECT_TRUE(gSQVM.IsOpen());
  gSQVM.Shutdown();
}

}  // namespace
