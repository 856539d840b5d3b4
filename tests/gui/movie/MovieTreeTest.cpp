// The movie and its node tree: descriptions read through the config
// serializer, dotted paths, the tree operations, the run-time classes, the
// visibility and processing protocols, cloning and linked groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/GUILog.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/LogCapture.h"

namespace {

using MovieTest::MovieFixture;
using MovieTest::must;

// A group that counts its destruction and what the protocols ask of it.
class cCountingNode : public cGUIJYGroupNode {
  // Registers the class with the run-time class registry under the movie-node kind, so a
  // description can write "Class = cCountingNode"; the matching definition below names
  // cGUIJYMovieNode as its registry parent.
  RTI_DECLARE_CLASS_KIND(cCountingNode, tGUIMovieNodeClassRTI)

 public:
  // Each destruction adds one, so a test can compare the count with the nodes it expects gone and
  // catch both leaks and double deletes.
  ~cCountingNode() override { ++destroyed; }
  // Appends the name before forwarding, so the list shows the order in which the group walk
  // reaches each counting node; the name is copied by pointer and length.
  void Process(float dt) override {
    processed.push_back(std::string(GetName().view().data, static_cast<std::size_t>(GetName().length())));
    cGUIJYGroupNode::Process(dt);
  }
  // Sets kFlagVisible on this node before the group forwards the call to its children, so the
  // visibility test can read each counting node's own state through IsVisible.
  void SetVisibility(bool visible) override {
    SetFlag(kFlagVisible, visible);
    cGUIJYGroupNode::SetVisibility(visible);
  }
  // Both counters are class statics that outlive a single test, so MovieTreeTest::SetUp clears
  // them after the base fixture has loaded the kit.
  static inline int destroyed = 0;
  static inline std::vector<std::string> processed;
};

// A run-time class that is no node.
class cNotANode {
  // A root class with no parent in the registry: the registry can create it, but it is no movie
  // node, which is what the rejected "Root = { Class = cNotANode }" description needs.
  RTI_DECLARE_ROOT_CLASS(cNotANode)

 public:
  // Counted so the bad-root test can check that the object made for a rejected root is destroyed
  // once.
  virtual ~cNotANode() { ++destroyed; }
  static inline int destroyed = 0;
};

RTI_DEFINE_CLASS(cNotANode)
void cNotANode::InitClass(cClassRTIBase*, cNotANode*) {}

RTI_DEFINE_CLASS_KIND(cCountingNode, tGUIMovieNodeClassRTI)
void cCountingNode::InitClass(cClassRTIBase* rti, cCountingNode*) { RTI_ADD_PARENT(rti, cGUIJYMovieNode); }

// Resets the counters only after MovieFixture::SetUp has run, so each test starts from zero.
class MovieTreeTest : public MovieFixture {
 protected:
  void SetUp() override {
    MovieFixture::SetUp();
    cCountingNode::destroyed = 0;
    cNotANode::destroyed = 0;
    cCountingNode::processed.clear();
  }
};

// Data's entries Speed, List and Inner are kept as the node's data and do not become child nodes.
const char* kTree = R"(
Root = {
  Class = cGUIJYGroupNode
  A = { Class = cGUIJYGroupNode  B = { Class = cGUIJYGroupNode } }
  Data = { Class = cGUIJYDataNode  Speed = 3  List = [ 1 2 ]  Inner = { Key = x } }
}
)";

// Without a parent, the caller holds the only pointer to the new node, as handMadeTree does with
// its root.
cGUIJYMovieNode& group(const char* name, cGUIJYMovieNode* parent = nullptr) {
  auto* made = new cGUIJYGroupNode;
  made->SetName(Jy::PureString(name));
  if (parent != nullptr) parent->AddChild(made);
  return *made;
}

// Names a description cannot give (the configuration language keeps keys
// unique and reads a point as nesting): two children "Twin" and one
// "Dotted.Name".
cGUIJYMovieNode& handMadeTree() {
  cGUIJYMovieNode& root = group("Root");
  // The inner call runs first, so A is appended to the root as child 0 and then receives B.
  group("B", &group("A", &root));
  group("First", &group("Twin", &root));
  // Children of root in order: A (0), the first Twin (1), this second Twin (2) and Dotted.Name
  // (3); the second Twin gets Second before First.
  cGUIJYMovieNode& second = group("Twin", &root);
  group("Second", &second);
  group("First", &second);
  group("Dotted.Name", &root);
  return root;
}

TEST_F(MovieTreeTest, DottedPathsMatchSegmentsDepthFirstAndTheFirstMatchWins) {
  cGUIJYMovie movie;
  cGUIJYMovieNode& root = handMadeTree();
  movie.Initialize(&root, &lib(), &scene);
  ASSERT_EQ(root.GetChildCount(), 4);
  cGUIJYMovieNode& firstTwin = must(root.GetChild(1));
  cGUIJYMovieNode& secondTwin = must(root.GetChild(2));
  struct Case {
    const char* path;
    cGUIJYMovieNode* want;
  };
  // Root.Twin.First stops in the first Twin even though the second also has a First;
  // Root.Twin.Second finds nothing in the first Twin and goes on to the second; A.B fails because
  // every path starts with the root's own name.
  const Case cases[] = {
      {"Root", &root},
      {"Root.", nullptr},
      {"RootX", nullptr},
      {"Roo", nullptr},
      {"", nullptr},
      {"Root..A", nullptr},
      {"Root.A.B", must(root.GetChild(0)).GetChild(0)},
      {"Root.A.B.", nullptr},
      {"Root.Twin", &firstTwin},
      // The first twin is searched completely before the second.
      {"Root.Twin.First", firstTwin.GetChild(0)},
      {"Root.Twin.Second", secondTwin.GetChild(0)},
      // A name with a point matches two segments at once.
      {"Root.Dotted.Name", root.GetChild(3)},
      {"Root.Dotted", nullptr},
      {"A.B", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(root.GetNode(Jy::PureString(c.path)), c.want) << c.path;
}

TEST_F(MovieTreeTest, RemoveNodeTakesTheFirstOccurrenceAndKeepsTheOrder) {
  cGUIJYMovie movie;
  cGUIJYMovieNode& root = handMadeTree();
  movie.Initialize(&root, &lib(), &scene);
  cGUIJYMovieNode* a = root.GetChild(0);
  cGUIJYMovieNode* twin = root.GetChild(1);
  // twin is the first Twin, child 1, so the second Twin moves up to index 1, and its child 0
  // "Second" identifies it.
  root.RemoveNode(twin);
  ASSERT_EQ(root.GetChildCount(), 3);
  EXPECT_EQ(root.GetChild(0), a);
  EXPECT_EQ(must(must(root.GetChild(1)).GetChild(0)).GetName(), Jy::PureString("Second"));
  // The pointer is no longer a child, so the second call leaves the count at 3.
  root.RemoveNode(twin);
  EXPECT_EQ(root.GetChildCount(), 3);
  // The test deletes the detached node itself, because the tree no longer holds it.
  delete twin;
}

TEST_F(MovieTreeTest, NodesKeepTheirKindsFlagsAndPropertiesFromTheDescription) {
  cGUIJYMovie& movie = load(R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Abstract = 1
  Link = { Class = cGUIDummyLinkNode  DummyName = Dummy01 }
  Anim = { Class = cGUIJYAnimNode  File = gui_button.jya  TimeCorrection = 0.5  AutoLoop = 1  ClipIndex = 0x3 }
  Owner = { Class = cGUIJYSpaceOwnerNode  SpaceName = quad  RenderPriority = 7  Hidden = 1 }
  Face = { Class = cGUIJYMaterialNode  Material = panel  Color = 0x336699  Saturation = 0.25 }
  Plane = { Class = cGUIJYPlaneNode  Plane = quad  Hidden = 1 }
  Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
  Clip = { Class = cGUIJYClipAreaNode  Rectangle = Area  TopLeftFromX = -0.25 }
  Group = { Class = cGUIJYGroupNode }
  Data = { Class = cGUIJYDataNode }
}
)");
  struct Case {
    const char* path;
    std::uint16_t kind;
    std::uint16_t flags;
  };
  // Each path is paired with the kind number and the flag word the node reports once loaded and
  // post-initialised.
  const Case cases[] = {{"Root", 1, 5},       {"Root.Link", 0, 4},  {"Root.Anim", 2, 5}, {"Root.Owner", 3, 8},
                        {"Root.Face", 4, 4},  {"Root.Plane", 5, 1}, {"Root.Area", 9, 4}, {"Root.Clip", 10, 4},
                        {"Root.Group", 8, 5}, {"Root.Data", 11, 4}};
  for (const Case& c : cases) {
    cGUIJYMovieNode& found = node(movie, c.path);
    EXPECT_EQ(found.GetKind(), c.kind) << c.path;
    // After post-initialisation: hidden space owners and planes start invisible.
    EXPECT_EQ(found.GetFlags(), c.flags) << c.path;
  }
  auto& root = node<cGUIJYModelNode>(movie, "Root");
  EXPECT_TRUE(root.IsAbstract());
  // The model index is the library's index for gui_panel.jym, so File is resolved through the
  // library.
  EXPECT_EQ(root.GetModelIndex(), lib().FindModelNode("gui_panel.jym"));
  auto& anim = node<cGUIJYAnimNode>(movie, "Root.Anim");
  EXPECT_FLOAT_EQ(anim.mTimeCorrection, 0.5f);
  EXPECT_TRUE(anim.mAutoLoop);
  // An 8-bit property reads its number base-0, as every number.
  EXPECT_EQ(anim.mClipIndex, 3);
  EXPECT_EQ(anim.GetAnimIndex(), lib().FindAnimNode("gui_button.jya"));
  EXPECT_EQ(node<cGUIJYSpaceOwnerNode>(movie, "Root.Owner").mRenderPriority, 7);
  auto& face = node<cGUIJYMaterialNode>(movie, "Root.Face");
  EXPECT_EQ(face.mColor, 0x336699);
  EXPECT_FLOAT_EQ(face.mSaturation, 0.25f);
  EXPECT_FLOAT_EQ(node<cGUIJYClipAreaNode>(movie, "Root.Clip").mTopLeftFromX, -0.25f);
  // The description never sets mBottomRightToY, so 1.05 is the value the node starts with.
  EXPECT_FLOAT_EQ(node<cGUIJYClipAreaNode>(movie, "Root.Clip").mBottomRightToY, 1.05f);
}

TEST_F(MovieTreeTest, ADataNodeKeepsADeepCopyOfItsGroupAfterTheFileIsGone) {
  cGUIJYMovie& movie = load(kTree);
  auto& data = node<cGUIJYDataNode>(movie, "Root.Data");
  // Its entries are data, not children.
  EXPECT_EQ(data.GetChildCount(), 0);
  // The description is removed from the fake file system before any read, so every value below
  // must come from the node's own copy.
  files.files.erase("cfg/movie.cfg");
  const Jy::ConfigValue& value = data.GetData();
  ASSERT_TRUE(value.isStruct());
  const Jy::Config& group = must(value.structure);
  EXPECT_EQ(must(group.findConfigValue("Speed")).text(), Jy::PureString("3"));
  EXPECT_EQ(must(group.findConfigValue("List")).nElements(), 2);
  EXPECT_EQ(must(group.findConfigValue("Inner.Key")).text(), Jy::PureString("x"));
  // Clone(nullptr) hands back a new node that the unique_ptr deletes at the end of the test.
  std::unique_ptr<cGUIJYMovieNode> copy(data.Clone(nullptr));
  const auto& copied = static_cast<const cGUIJYDataNode&>(must(copy.get()));
  EXPECT_TRUE(copied.GetData() == value);
  // Equal contents behind a different structure pointer: the clone has its own deep copy.
  EXPECT_NE(copied.GetData().structure, value.structure);
}

TEST_F(MovieTreeTest, OtherTopLevelObjectsAreDestroyedOnceTheRootIsTaken) {
  cGUIJYMovie& movie = load(R"(
Before = { Class = cCountingNode  Inner = { Class = cCountingNode } }
Root = { Class = cCountingNode  Child = { Class = cCountingNode } }
After = { Class = cCountingNode }
)");
  // The two outside the root and the one inside "Before": nothing leaks.
  EXPECT_EQ(cCountingNode::destroyed, 3);
  EXPECT_EQ(must(movie.GetRoot()).GetChildCount(), 1);
  movies.clear();
  // Clearing the fixture's list releases the movie, destroying Root and Child: 3 + 2 = 5.
  EXPECT_EQ(cCountingNode::destroyed, 5);
}

TEST_F(MovieTreeTest, ADescriptionWithoutAUsableRootStopsNamingTheFile) {
  const char* cases[] = {
      "Other = { Class = cCountingNode }\n",
      // A root that is no node.
      "Root = { Class = cNotANode }\n",
      "Root = 3\n",
  };
  for (const char* description : cases) {
    files.put("cfg/bad.cfg", std::string(description));
    cGUIJYMovie movie(Jy::PureString("bad.cfg"));
    try {
      // Turns a fatal stop into a JyTest::FatalStopped exception, so the loop can check the reason
      // and go on to the next case.
      JyTest::ScopedFatalThrow guard;
      movie.Initialize(params->loads, &lib(), &scene);
      ADD_FAILURE() << description;
    } catch (const JyTest::FatalStopped& stop) {
      EXPECT_NE(stop.reason.find("cfg/bad.cfg"), std::string::npos) << stop.reason;
    }
    EXPECT_EQ(movie.GetRoot(), nullptr);
  }
  // Nothing of them is left behind.
  EXPECT_EQ(cCountingNode::destroyed, 1);
  EXPECT_EQ(cNotANode::destroyed, 1);
  // A file that is missing is fatal as well.
  EXPECT_FATAL(cGUIJYMovie(Jy::PureString("missing.cfg")).Initialize(params->loads, &lib(), &scene));
}

TEST_F(MovieTreeTest, TheNodeClassesAreRegisteredInOrderWithTheirParents) {
  cClassRTIRegistry* registry = cClassRTIRegistry::GetInstance();
  const char* names[] = {"cGUIJYMovieNode",       "cGUIJYModelNode",         "cGUIModelInterfaceNode",
                         "cGUIJYAnimNode",        "cGUIJYSpaceOwnerNode",    "cGUIJYMaterialNode",
                         "cGUIJYPlaneNode",       "cGUIDummyLinkNode",       "cGUIJYGroupNode",
                         "cGUIJYLinkedGroupNode", "cGUIJYRectangleAreaNode", "cGUIJYClipAreaNode",
                         "cGUIJYDataNode"};
  std::int16_t last = -1;
  for (const char* name : names) {
    cClassRTIBase& cls = must(registry->GetClass(Jy::PureString(name)));
    // Class indices must rise in the listed order, so each is checked against the one before it.
    EXPECT_GT(cls.GetClassIndex(), last) << name;
    last = cls.GetClassIndex();
    EXPECT_TRUE(cls.IsInstanceOf(&cGUIJYMovieNode::s_ClassRTI)) << name;
  }
  EXPECT_TRUE(must(registry->GetClass("cGUIJYMovieNode")).IsAbstract());
  cClassRTIBase& linked = must(registry->GetClass("cGUIJYLinkedGroupNode"));
  // The linked group counts as a model node in the registry and has both File and the ParentNode
  // that names its host node.
  EXPECT_TRUE(linked.IsInstanceOf(&cGUIJYModelNode::s_ClassRTI));
  EXPECT_NE(linked.GetProperty("File"), nullptr);
  EXPECT_NE(linked.GetProperty("ParentNode"), nullptr);
  cClassRTIBase& external = must(registry->GetClass("cGUIModelInterfaceNode"));
  // The interface node is no model node and has no properties of its own.
  EXPECT_FALSE(external.IsInstanceOf(&cGUIJYModelNode::s_ClassRTI));
  EXPECT_EQ(external.GetPropertyCount(), 0);
  EXPECT_EQ(must(registry->GetClass("cGUIJYMovieNode")).GetPropertyCount(), 0);
  EXPECT_NE(dynamic_cast<tGUIMovieDataNodeClassRTI*>(registry->GetClass("cGUIJYDataNode")), nullptr);
  EXPECT_NE(dynamic_cast<tGUIMovieNodeClassRTI*>(registry->GetClass("cGUIJYPlaneNode")), nullptr);
}

TEST_F(MovieTreeTest, VisibilitySkipsConfigHiddenChildrenAndProcessingFollowsTheProcessedBit) {
  cGUIJYMovie& movie = load(R"(
Root = {
  Class = cCountingNode
  One = { Class = cCountingNode }
  Two = { Class = cCountingNode }
  Three = { Class = cCountingNode }
}
)");
  cGUIJYMovieNode& root = must(movie.GetRoot());
  cGUIJYMovieNode& two = node(movie, "Root.Two");
  cGUIJYMovieNode& three = node(movie, "Root.Three");
  // Two is marked as hidden by configuration and Three loses its processed bit before any
  // visibility change.
  two.SetFlag(cGUIJYMovieNode::kFlagHiddenByConfig, true);
  three.SetFlag(cGUIJYMovieNode::kFlagProcessed, false);
  root.SetVisibility(false);
  EXPECT_FALSE(node(movie, "Root.One").IsVisible());
  // The hide from the root skips the configuration-hidden Two, so Two stays visible, while Three,
  // though no longer processed, is still hidden.
  EXPECT_TRUE(two.IsVisible());
  EXPECT_FALSE(three.IsVisible());
  // Only a direct call changes the configuration-hidden child.
  two.SetVisibility(false);
  root.SetVisibility(true);
  EXPECT_FALSE(two.IsVisible());
  movie.Show();
  movie.Process(0.1f);
  // Two is processed although it was hidden, and Three is left out: processing follows the
  // processed bit, not visibility.
  EXPECT_EQ(cCountingNode::processed, (std::vector<std::string>{"Root", "One", "Two"}));
}

TEST_F(MovieTreeTest, ACloneIsAnIndependentHiddenTreeOfTheSameDescription) {
  cGUIJYMovie& movie = load(R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Button = {
    Class = cGUIJYModelNode
    File = gui_button.jym
    PosDummy = Dummy01
    Anim = { Class = cGUIJYAnimNode  File = gui_button.jya  TimeCorrection = 2  AutoLoop = 1 }
  }
  Group = { Class = cGUIJYGroupNode  Plane = { Class = cGUIJYPlaneNode  Plane = quad } }
}
)");
  movie.Show();
  Jy::SharedPointer<cGUIJYMovie> copy(movie.Clone());
  EXPECT_FALSE(copy->IsShown());
  EXPECT_NE(copy->GetRoot(), movie.GetRoot());
  EXPECT_EQ(copy->GetGraphicsLib(), &lib());
  auto& anim = node<cGUIJYAnimNode>(*copy, "Root.Button.Anim");
  // The copy reads 1.0 while the original keeps 2.0, so below the copy's player advances 0.5 s for
  // 0.5 s processed and the original's 1.0 s.
  EXPECT_FLOAT_EQ(anim.mTimeCorrection, 1.0f);
  EXPECT_TRUE(anim.mAutoLoop);
  EXPECT_FLOAT_EQ(node<cGUIJYAnimNode>(movie, "Root.Button.Anim").mTimeCorrection, 2.0f);
  auto& button = node<cGUIJYModelNode>(*copy, "Root.Button");
  // The copied button's parent model is the copy's root, not the original's.
  EXPECT_EQ(button.GetParentModel(), copy->GetRoot());
  EXPECT_EQ(button.GetPositionDummyName(), Jy::PureString("Dummy01"));
  EXPECT_EQ(anim.GetParent(), &button);
  // The group's children see the group's parent.
  EXPECT_EQ(node(*copy, "Root.Group").GetParent(), copy->GetRoot());
  // Shown beside the original, on models of its own, at its own pace.
  copy->Show();
  EXPECT_NE(button.GetModel(), node<cGUIJYModelNode>(movie, "Root.Button").GetModel());
  copy->Process(0.5f);
  EXPECT_NEAR(anim.GetPlayer().GetTime(), 0.5f, 1e-5f);
  movie.Process(0.5f);
  EXPECT_NEAR(node<cGUIJYAnimNode>(movie, "Root.Button.Anim").GetPlayer().GetTime(), 1.0f, 1e-5f);
  copy->Hide();
  movie.Hide();
}

const char* kHost = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Mine = { Class = cCountingNode }
}
)";

// ParentNode names the node in the host movie ("Root" of kHost) that this movie's root is grafted
// under once a host is set.
const char* kLinked = R"(
Root = {
  Class = cGUIJYLinkedGroupNode
  ParentNode = Root
  Button = {
    Class = cGUIJYModelNode
    File = gui_button.jym
    PosDummy = Dummy01
    Anim = { Class = cGUIJYAnimNode  File = gui_button.jya  AutoLoop = 1 }
  }
}
)";

TEST_F(MovieTreeTest, ALinkedGroupGraftsIntoItsHostAndLivesByItsFrames) {
  cGUIJYMovie& host = load(kHost, "host.cfg");
  cGUIJYMovie& first = load(kLinked, "first.cfg");
  cGUIJYMovie& second = load(kLinked, "second.cfg");
  EXPECT_TRUE(first.IsRootLinked());
  first.SetHostMovie(&host);
  second.SetHostMovie(&host);
  host.Show();
  first.Show();
  second.Show();
  auto& hostRoot = node<cGUIJYModelNode>(host, "Root");
  // Mine, then the first and second linked roots, appended in the order the linked movies were
  // shown.
  ASSERT_EQ(hostRoot.GetChildCount(), 3);
  EXPECT_EQ(hostRoot.GetChild(1), first.GetRoot());
  EXPECT_EQ(hostRoot.GetChild(2), second.GetRoot());
  // The grafted button sits on the host's dummy.
  auto& button = node<cGUIJYModelNode>(first, "Root.Button");
  const Jy::Point3_float at = worldPosition(must(must(button.GetModel()).root));
  EXPECT_FLOAT_EQ(at.x, GuiPack::kPanelDummies[0][0]);
  EXPECT_FLOAT_EQ(at.y, GuiPack::kPanelDummies[0][1]);
  auto& firstRoot = node<cGUIJYLinkedGroupNode>(first, "Root");
  EXPECT_EQ(button.GetParentModel(), &firstRoot);
  // The linked root owns no model; it reports the host root's model, which is how the button finds
  // Dummy01 on the panel.
  EXPECT_EQ(firstRoot.GetModel(), hostRoot.GetModel());
  // Its own movie does not process it; the host's does.
  auto& anim = node<cGUIJYAnimNode>(first, "Root.Button.Anim");
  first.Process(0.25f);
  // The first movie's own Process leaves the player at 0: a linked root advances only when the
  // host processes it.
  EXPECT_FLOAT_EQ(anim.GetPlayer().GetTime(), 0.0f);
  host.Process(0.25f);
  EXPECT_NEAR(anim.GetPlayer().GetTime(), 0.25f, 1e-5f);
  // Hiding the host hides and detaches both, also the one after the first
  // that left meanwhile.
  host.Hide();
  // Both grafted roots are removed, leaving only Mine.
  EXPECT_EQ(hostRoot.GetChildCount(), 1);
  EXPECT_FALSE(firstRoot.IsShown());
  EXPECT_FALSE(node(second, "Root").IsShown());
  EXPECT_EQ(button.GetModel(), nullptr);
  EXPECT_EQ(node<cGUIJYLinkedGroupNode>(second, "Root").GetHostNode(), nullptr);
  // A second Hide of a linked movie does nothing.
  first.Hide();
  first.Hide();
  EXPECT_FALSE(first.IsShown());
  EXPECT_EQ(hostRoot.GetChildCount(), 1);
}

TEST_F(MovieTreeTest, DestroyingAShownMovieHidesItFirst) {
  cGUIJYMovie& host = load(kHost, "host.cfg");
  // The movie is held both by the fixture's list and by linked; popping the list's entry and then
  // clearing linked releases both holds.
  Jy::SharedPointer<cGUIJYMovie> linked(&load(kLinked, "linked.cfg"));
  linked->SetHostMovie(&host);
  host.Show();
  linked->Show();
  const std::int32_t index = lib().FindModelNode("gui_button.jym");
  const std::int32_t free = lib().GetModelNode(index).pool.count;
  movies.pop_back();
  linked = nullptr;
  // Detached from the host and its model back in the pool.
  EXPECT_EQ(node(host, "Root").GetChildCount(), 1);
  // The destroyed movie was hidden first: its root left the host and its button model went back to
  // the library's pool, one more than before.
  EXPECT_EQ(lib().GetModelNode(index).pool.count, free + 1);
}

}  // namespace
