// Components and their group: the life cycle with the processing bit,
// lookups and activation by id, the event path to the listener, movie
// re-binding and the touch node's flag gate.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/components/BasicGUIComponent.h"
#include "gui/components/GUIComponent.h"
#include "gui/input/GUITouchEvent.h"
#include "tests/gui/movie/MovieTestSupport.h"

namespace {

using Journal = std::vector<std::string>;

// Writes its calls into a shared journal as "id:Call"; keeps its
// processing bit for `outFrames` updates after Deactivate.
class Recorder : public GUI::cGUIComponent {
 public:
  // The base adds the component to the group in construction order; the lookup test relies on that
  // order for its indexes.
  Recorder(GUI::cGUIComponentGroup* group, std::int32_t id, Journal* journal)
      : cGUIComponent(group, id), mJournal(journal) {}

  void Initialize() override { note("Init"); }
  void PostInitialize() override { note("Post"); }
  // Notes the call and sets the active bit; whether it is called at all is up to the group, and
  // the journal shows that.
  void Activate() override {
    note("Activate");
    SetFlags(kFlagActive);
  }
  // Counts outFrames down and drops the processing bit at zero; with outFrames 2, the second
  // Update clears it.
  void Update(float) override {
    note("Update");
    if (outFrames > 0 && --outFrames == 0) ClearFlags(kFlagProcessing);
  }
  // While frames remain, processing stays set after active is cleared, standing for an outgoing
  // animation; with outFrames 0, it only clears active.
  void Deactivate() override {
    note("Deactivate");
    ClearFlags(kFlagActive);
    if (outFrames > 0) SetFlags(kFlagProcessing);
  }
  // The final notice; it clears both bits.
  void Deactivated() override {
    note("Deactivated");
    ClearFlags(kFlagActive | kFlagProcessing);
  }
  void note(const char* what) const { mJournal->push_back(std::to_string(mId) + ":" + what); }

  int outFrames = 0;

 private:
  Journal* mJournal;
};

// Collects the (code, id) pairs the group's event handler delivers.
struct Listener {
  void OnEvent(std::int32_t code, std::int32_t id) { events.emplace_back(code, id); }
  std::vector<std::pair<std::int32_t, std::int32_t>> events;
};

TEST(ComponentGroup, RunsTheLifeCycleInOrderAndActivatesOnce) {
  Journal journal;
  GUI::cGUIComponentGroup group;
  // Component 1 keeps auto-activate; component 2 drops it below and is skipped by the group's
  // Activate.
  new Recorder(&group, 1, &journal);
  auto* manual = new Recorder(&group, 2, &journal);
  manual->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  group.Initialize();
  group.PostInitialize();
  group.Activate();
  // A second group Activate adds nothing to the journal.
  group.Activate();
  EXPECT_EQ(journal, (Journal{"1:Init", "2:Init", "1:Post", "2:Post", "1:Activate"}));
  EXPECT_TRUE(group.IsActive());

  // A component that is not activated with its group is skipped by the
  // update until someone activates it, and told Deactivated all the same.
  journal.clear();
  group.Update(0.1f);
  EXPECT_EQ(journal, (Journal{"1:Update"}));
  // Activating component 2 twice journals a single Activate.
  group.ActivateComponent(2);
  group.ActivateComponent(2);
  group.Update(0.1f);
  // Deactivated reaches both components and leaves the group not processing.
  group.Deactivated();
  EXPECT_EQ(journal,
            (Journal{"1:Update", "2:Activate", "1:Update", "2:Update", "1:Deactivated", "2:Deactivated"}));
  EXPECT_FALSE(group.IsProcessing());
}

TEST(ComponentGroup, AComponentAnimatingOutKeepsTheGroupProcessing) {
  Journal journal;
  GUI::cGUIComponentGroup group;
  auto* slow = new Recorder(&group, 1, &journal);
  new Recorder(&group, 2, &journal);
  group.Activate();
  // Set after activation, so only the coming Deactivate keeps component 1 processing for two
  // updates.
  slow->outFrames = 2;
  group.Deactivate();
  EXPECT_FALSE(group.IsActive());
  // Still processing while component 1 holds the bit, though no longer active.
  EXPECT_TRUE(group.IsProcessing());
  journal.clear();
  group.Update(0.1f);
  EXPECT_TRUE(group.IsProcessing());
  group.Update(0.1f);
  EXPECT_FALSE(group.IsProcessing());
  // This third Update comes after the bit is gone and updates nothing.
  group.Update(0.1f);
  // Only the processing one is updated, and nothing once it is done.
  EXPECT_EQ(journal, (Journal{"1:Update", "1:Update"}));
}

TEST(ComponentGroup, LookupsTakeTheFirstOfRepeatedIdsAndAbsentIdsDoNothing) {
  Journal journal;
  GUI::cGUIComponentGroup group;
  auto* first = new Recorder(&group, 7, &journal);
  auto* second = new Recorder(&group, 7, &journal);
  // For id 7, index 0 is returned because the earlier-built match wins; the second is reachable
  // only by index.
  EXPECT_EQ(group.FindComponent(7), 0);
  EXPECT_EQ(group.GetComponent(7), first);
  EXPECT_EQ(group.GetComponentByIndex(1), second);
  // An unknown id gives -1 or null, and an out-of-range index, high or negative, gives null.
  EXPECT_EQ(group.FindComponent(3), -1);
  EXPECT_EQ(group.GetComponent(3), nullptr);
  EXPECT_EQ(group.GetComponentByIndex(2), nullptr);
  EXPECT_EQ(group.GetComponentByIndex(-1), nullptr);
  // Activating or deactivating by an unknown id or index journals nothing.
  group.ActivateComponent(3);
  group.ActivateComponentByIndex(5);
  group.DeactivateComponent(3, true);
  EXPECT_TRUE(journal.empty());
  // By index, the second id-7 component is activated while the first stays inactive.
  group.ActivateComponentByIndex(1);
  EXPECT_EQ(journal, (Journal{"7:Activate"}));
  EXPECT_TRUE(second->HasFlags(GUI::cGUIComponent::kFlagActive));
  EXPECT_FALSE(first->HasFlags(GUI::cGUIComponent::kFlagActive));
}

TEST(ComponentGroup, DeactivateComponentTouchesOnlyAnActiveOne) {
  Journal journal;
  GUI::cGUIComponentGroup group;
  new Recorder(&group, 1, &journal);
  // Not active yet, so nothing is journaled.
  group.DeactivateComponent(1, true);
  EXPECT_TRUE(journal.empty());
  group.ActivateComponent(1);
  // The bool chooses whether Deactivated follows: false gives only Deactivate, true gives both.
  group.DeactivateComponent(1, false);
  group.ActivateComponent(1);
  group.DeactivateComponent(1, true);
  EXPECT_EQ(journal, (Journal{"1:Activate", "1:Deactivate", "1:Activate", "1:Deactivate", "1:Deactivated"}));
}

TEST(ComponentGroup, EventsReachTheListenerWithTheComponentIdAndAreDroppedWithoutOne) {
  Journal journal;
  GUI::cGUIComponentGroup group;
  auto* button = new Recorder(&group, 42, &journal);
  // Sent before any handler is set, and absent from the list checked below.
  button->GenerateEvent(GUI::kEventActivated);  // nobody listens yet
  Listener listener;
  // The delegate binds the listener object to its member function.
  group.SetEventHandler(
      GUI::cGUIComponentGroup::EventHandler::create<Listener, &Listener::OnEvent>(listener));
  button->GenerateEvent(GUI::kEventActivated);
  button->GenerateEvent(GUI::kEventRowChosen);
  // kEventActivated arrives as code 0 and kEventRowChosen as 1001, both with id 42.
  EXPECT_EQ(listener.events, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 42}, {1001, 42}}));

  // A component in no group has nobody to tell: dropped, not a crash.
  Recorder loose(nullptr, 5, &journal);
  EXPECT_EQ(loose.GetGroup(), nullptr);
  loose.GenerateEvent(GUI::kEventActivated);
  EXPECT_EQ(listener.events.size(), 2u);
}

// ---------------------------------------------------------------- movie-bound components

const char* kTwoMovies[] = {
    "Root = { Class = cGUIJYGroupNode  Panel = { Class = cGUIJYGroupNode  Label = { Class = cGUIJYGroupNode "
    "} } }",
    "Root = { Class = cGUIJYGroupNode  Panel = { Class = cGUIJYGroupNode  Label = { Class = cGUIJYGroupNode "
    "} } }",
};

// A minimal movie-bound component: SetupNodes counts its calls and looks up Label under its owner
// node, or clears it when unbound.
class Labelled : public cBasicGUIComponent {
 public:
  using cBasicGUIComponent::cBasicGUIComponent;
  void Activate() override { SetFlags(kFlagActive); }
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override {}
  void SetupNodes() override {
    ++setups;
    label = mOwner.IsValid() ? mOwner.FindNodeByName("Label") : nullptr;
  }
  int setups = 0;
  cGUIJYMovieNode* label = nullptr;
};

class BasicComponentTest : public MovieTest::MovieFixture {
 protected:
  // Each load appends to movies, so back() is the movie just loaded; both texts are the same, so
  // both movies have the same node paths.
  Jy::SharedPointer<cGUIJYMovie> movie(int index) {
    load(kTwoMovies[index], "movie" + std::to_string(index) + ".cfg");
    return movies.back();
  }
};

TEST_F(BasicComponentTest, SetMovieRebindsByPathKeepsAnObjectBindingAndLooksUpChildrenAgain) {
  const Jy::SharedPointer<cGUIJYMovie> first = movie(0);
  const Jy::SharedPointer<cGUIJYMovie> second = movie(1);
  GUI::cGUIComponentGroup group;
  // Three bindings: by path, by node object, and none.
  auto* byPath = new Labelled(&group, first, "Root.Panel", 1);
  cGUIJYMovieNode* firstPanel = &node(*first, "Root.Panel");
  auto* byObject = new Labelled(&group, first, firstPanel, 2);
  auto* unbound = new Labelled(&group, 3);
  // Only the path binding handles a movie change by itself.
  EXPECT_TRUE(byPath->AutoHandleMovieChange());
  EXPECT_FALSE(byObject->AutoHandleMovieChange());
  EXPECT_FALSE(unbound->AutoHandleMovieChange());
  // PostInitialize runs SetupNodes, so both bound components find Label in the first movie.
  group.PostInitialize();
  EXPECT_EQ(byPath->label, &node(*first, "Root.Panel.Label"));
  EXPECT_EQ(byObject->label, &node(*first, "Root.Panel.Label"));

  // The path binding moves to the same path in the second movie; the object binding keeps its
  // first-movie node and movie.
  for (auto* component : {byPath, byObject, unbound}) component->SetMovie(second);
  EXPECT_EQ(byPath->GetOwner().GetNode(), &node(*second, "Root.Panel"));
  EXPECT_EQ(byPath->label, &node(*second, "Root.Panel.Label"));
  EXPECT_EQ(byObject->GetOwner().GetNode(), firstPanel);
  EXPECT_EQ(byObject->GetOwner().GetMovie().get(), first.get());
  // An empty path binds nothing in the new movie, but the movie is taken.
  EXPECT_FALSE(unbound->GetOwner().IsValid());
  EXPECT_EQ(unbound->GetOwner().GetMovie().get(), second.get());
  // Each count is 2: one SetupNodes from PostInitialize and one from SetMovie.
  EXPECT_EQ(byPath->setups, 2);
  EXPECT_EQ(unbound->setups, 2);

  // SetNode binds without looking up the children.
  byObject->SetNode(second, "Root.Panel");
  EXPECT_EQ(byObject->GetOwner().GetNode(), &node(*second, "Root.Panel"));
  // Still 2: the byObject count came from PostInitialize and SetMovie, and SetNode adds none.
  EXPECT_EQ(byObject->setups, 2);
  // The stored path is the one SetNode was given.
  EXPECT_EQ(std::string(byObject->GetNodePath().data, byObject->GetNodePath().length), "Root.Panel");
  // No clip or tooltip was set, so both are empty.
  EXPECT_TRUE(byObject->GetDMDClip().length == 0);
  EXPECT_EQ(byObject->GetTooltip().length, 0);
}

// ---------------------------------------------------------------- the touch node

class NavButton : public cBasicNavComponent {
  RTI_DECLARE_CLASS(NavButton)

 public:
  using cBasicNavComponent::cBasicNavComponent;
  NavButton() = default;
  // Activating the button activates its touch member as well.
  void Activate() override {
    SetFlags(kFlagActive);
    mTouch.Activate();
  }
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override {}
  void SetupNodes() override {}
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  bool OnTouchEvent(GUI::sTouchEventData&) override {
    ++touches;
    return true;
  }
  void OnGesture(GUI::sGestureData&) override { ++gestures; }
  // checks is mutable so this const method can count its calls.
  bool CheckTouch(const GUI::sTouchEventData&) const override {
    ++checks;
    return true;
  }
  int touches = 0;
  int gestures = 0;
  mutable int checks = 0;
};

RTI_DEFINE_CLASS(NavButton)

void NavButton::InitClass(cClassRTIBase* rti, NavButton*) { RTI_ADD_PARENT(rti, cBasicNavComponent); }

TEST(BasicNavComponent, TheTouchNodeForwardsOnlyWhileNavigableAndForwardingButAlwaysAsksCheckTouch) {
  struct Case {
    std::uint32_t cleared;
    bool forwards;
  };
  // cleared is the flag removed after activation: none, navigable, or touch forwarding; only the
  // first case forwards.
  for (const Case c : {Case{0, true}, Case{GUI::cGUIComponent::kFlagNavigable, false},
                       Case{GUI::cGUIComponent::kFlagTouchForwarding, false}}) {
    GUI::cGUIComponentGroup group;
    auto* button = new NavButton(&group, 1);
    group.Activate();
    button->ClearFlags(c.cleared);
    GUI::cGUITouchInputHandler& touch = button->GetTouch();
    GUI::sTouchEventData event;
    // Returns the button's true only when forwarded, and false otherwise.
    EXPECT_EQ(touch.OnTouchEvent(event), c.forwards) << c.cleared;
    touch.OnTouchEnter(0);
    // Touch enter focuses the button only when forwarding; leave unfocuses it in every case.
    EXPECT_EQ(button->IsFocused(), c.forwards);
    touch.OnTouchLeave(0);
    EXPECT_FALSE(button->IsFocused());
    GUI::sGestureData gesture;
    touch.OnGesture(gesture);
    EXPECT_EQ(button->touches, c.forwards ? 1 : 0);
    EXPECT_EQ(button->gestures, c.forwards ? 1 : 0);
    // CheckTouch reaches the button whatever flag was cleared.
    const int checks = button->checks;
    EXPECT_TRUE(touch.CheckTouch(event));
    EXPECT_EQ(button->checks, checks + 1);
  }
}

TEST(BasicNavComponent, IsNavigationActiveNeedsActiveAndNavigableAndRegistersItsTouchNodeThroughItsClass) {
  cClassRTIRegistry::GetInstance()->Initialize();
  GUI::cGUIComponentGroup group;
  auto* button = new NavButton(&group, 1);
  // Before its group activates, the button is not navigation-active.
  EXPECT_FALSE(button->IsNavigationActive());
  group.Activate();
  EXPECT_TRUE(button->IsNavigationActive());
  button->ClearFlags(GUI::cGUIComponent::kFlagNavigable);
  EXPECT_FALSE(button->IsNavigationActive());

  // Found through the class's interface, as a screen registers it.
  const cObjectPtr object(button, button->GetClass());
  EXPECT_TRUE(button->GetClass()->IsInstanceOf(&cBasicGUIComponent::s_ClassRTI));
  EXPECT_TRUE(button->GetClass()->IsInstanceOf(&GUI::cGUIComponent::s_ClassRTI));
  const cObjectPtr touch = object.GetInterface(&GUI::cGUITouchInputHandler::s_ClassRTI);
  // The found interface is the button's touch member, compared after the same cast.
  ASSERT_EQ(touch.mObject, static_cast<GUI::cGUITouchInputHandler*>(&button->GetTouch()));
  const cObjectPtr node = object.GetInterface(&GUI::cGUINavigationNode::s_ClassRTI);
  EXPECT_EQ(node.mObject, static_cast<GUI::cGUINavigationNode*>(&button->GetNavNode()));
  GUI::cGUITouchHandler dispatcher;
  // Adding the found handler gives the dispatcher one entry.
  static_cast<GUI::cGUITouchInputHandler*>(touch.mObject)->AddTo(&dispatcher);
  EXPECT_EQ(dispatcher.GetCount(), 1);
}

}  // namespace
