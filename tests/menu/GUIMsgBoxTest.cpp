// The message-box service: channels, priorities, pushing aside, closing and
// the presenter lookup through the GUI root.
#include "menu/GUIMsgBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/menu/MsgBoxTestPresenter.h"

DEFINE_MSGBOX_TEST_PRESENTER()

namespace {

using MsgBoxTest::ScopedPresenter;
using Box = PlatformLib::PPtr<cGUIDefaultMsgBoxInstance>;

Box MakeBox(std::int8_t priority, std::uint8_t keep = 0) {
  Box box(new cGUIDefaultMsgBoxInstance);
  box->priority = priority;
  box->keep = keep;
  return box;
}

class GUIMsgBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = cGUIMsgBoxHandler::Get();
    // The channels reach their working state in the next update.
    ScopedPresenter::Run(1);
  }
  cGUIMsgBoxHandler* service = nullptr;
  ScopedPresenter presenter;
};

// One scenario of two boxes on channel 1: the first is shown, the second
// opened over it; what the second does to the first, and what happens when
// the second is answered.
struct TwoBoxCase {
  const char* name;
  std::int8_t firstPriority;
  std::uint8_t firstKeep;
  bool firstClosing;  // the first already has its result when the second comes
  std::int8_t secondPriority;
  bool pushesAside;
};

TEST_F(GUIMsgBoxTest, AMoreOrEquallyUrgentBoxPushesTheShownOneAsideUnlessKeptOrClosing) {
  const TwoBoxCase cases[] = {
      {"equal priorities", 1, 0, false, 1, true}, {"question over a wait box", 100, 0, false, 1, true},
      {"kept box", 100, 1, false, 1, false},      {"less urgent newcomer", 1, 0, false, 2, false},
      {"closing box", 1, 0, true, 1, false},
  };
  for (const TwoBoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.layer->hidesAtOnce = !c.firstClosing;
    Box first = MakeBox(c.firstPriority, c.firstKeep);
    Box second = MakeBox(c.secondPriority);
    service->OpenMsgBox(first.Get(), 1);
    ASSERT_EQ(presenter.layer->current.Get(), first.Get());
    EXPECT_TRUE(first->IsShown());
    if (c.firstClosing) presenter.layer->Answer(0);
    service->OpenMsgBox(second.Get(), 1);
    EXPECT_TRUE(second->IsOpen());
    if (c.pushesAside) {
      EXPECT_EQ(first->GetResult(), cGUIMsgBoxInstance::resultPushedAside);
      EXPECT_TRUE(first->IsOpen());
      EXPECT_FALSE(first->IsCloseEventValid());
    } else {
      EXPECT_EQ(first->GetResult(), c.firstClosing ? 0 : cGUIMsgBoxInstance::noResult);
    }
    presenter.layer->FinishHiding();
    presenter.layer->hidesAtOnce = true;
    ScopedPresenter::Run(1);
    // The one still up is the first (not pushed, not closing) or the second.
    const bool firstStays = !c.pushesAside && !c.firstClosing;
    ASSERT_EQ(presenter.layer->current.Get(), firstStays ? first.Get() : second.Get());
    presenter.layer->Answer(0);
    ScopedPresenter::Run(1);
    if (c.firstClosing) {
      EXPECT_FALSE(first->IsOpen());
      EXPECT_EQ(first->GetResult(), 0);
      EXPECT_EQ(second->GetResult(), 0);
      EXPECT_FALSE(service->IsActive());
      continue;
    }
    // The other one is shown now, with no result yet.
    cGUIMsgBoxInstance* other = firstStays ? second.Get() : first.Get();
    ASSERT_EQ(presenter.layer->current.Get(), other);
    EXPECT_EQ(other->GetResult(), cGUIMsgBoxInstance::noResult);
    presenter.layer->Answer(1);
    ScopedPresenter::Run(1);
    EXPECT_FALSE(first->IsOpen());
    EXPECT_FALSE(second->IsOpen());
    EXPECT_EQ(other->GetResult(), 1);
    EXPECT_TRUE(first->IsCloseEventValid());
    EXPECT_FALSE(service->IsActive());
    presenter.layer->shownBoxes.clear();
  }
}

TEST_F(GUIMsgBoxTest, EqualPrioritiesWaitInOpeningOrder) {
  Box shown = MakeBox(0);
  service->OpenMsgBox(shown.Get(), 1);
  Box a = MakeBox(5), b = MakeBox(3), c = MakeBox(5), d = MakeBox(3);
  for (const Box& box : {a, b, c, d}) service->OpenMsgBox(box.Get(), 1);
  cGUIMsgBoxHandlerInstance* channel = service->GetChannel(1);
  ASSERT_EQ(channel->GetQueueCount(), 4);
  EXPECT_EQ(channel->GetQueued(0), b.Get());
  EXPECT_EQ(channel->GetQueued(1), d.Get());
  EXPECT_EQ(channel->GetQueued(2), a.Get());
  EXPECT_EQ(channel->GetQueued(3), c.Get());
}

TEST_F(GUIMsgBoxTest, AQueuedBoxThatIsClosedEndsWithoutEverBeingShown) {
  Box shown = MakeBox(1), queued = MakeBox(2);
  service->OpenMsgBox(shown.Get(), 1);
  service->OpenMsgBox(queued.Get(), 1);
  queued->Close();
  EXPECT_FALSE(queued->IsOpen());
  EXPECT_EQ(queued->GetResult(), cGUIMsgBoxInstance::resultClosed);
  EXPECT_EQ(service->GetChannel(1)->GetQueueCount(), 0);
  presenter.layer->Answer(0);
  ScopedPresenter::Run(2);
  EXPECT_FALSE(queued->WasShown());
  EXPECT_EQ(presenter.layer->shownBoxes.size(), 1u);
}

TEST_F(GUIMsgBoxTest, IsActiveLastsUntilThePresenterHasFinishedHiding) {
  presenter.layer->hidesAtOnce = false;
  Box box = MakeBox(1);
  box->Open();
  EXPECT_TRUE(service->IsActive());
  service->CloseMsgBox(box.Get());
  EXPECT_FALSE(box->IsOpen());
  EXPECT_EQ(box->GetResult(), cGUIMsgBoxInstance::resultClosed);
  EXPECT_TRUE(presenter.layer->hiding);
  ScopedPresenter::Run(3);
  EXPECT_TRUE(service->IsActive());
  EXPECT_TRUE(box->IsShown());
  presenter.layer->FinishHiding();
  ScopedPresenter::Run(1);
  EXPECT_FALSE(service->IsActive());
  EXPECT_FALSE(box->IsShown());
}

TEST_F(GUIMsgBoxTest, ABoxWithoutAPresenterWaitsUntilALayerOffersOne) {
  GUI::gGUI.RemoveGUILayer(presenter.layer);
  Box box = MakeBox(1);
  service->OpenMsgBox(box.Get(), 1);
  ScopedPresenter::Run(3);
  EXPECT_TRUE(box->IsOpen());
  EXPECT_FALSE(box->WasShown());
  // Nothing can be drawn: nothing may wait behind the box.
  EXPECT_FALSE(service->IsActive());
  presenter.Post();
  ScopedPresenter::Run(1);
  EXPECT_EQ(presenter.layer->current.Get(), box.Get());
  EXPECT_TRUE(service->IsActive());
  EXPECT_EQ(presenter.layer->shownBoxes.size(), 1u);
}

TEST_F(GUIMsgBoxTest, BoxesTheServiceCannotTakeAreRefusedOrIgnored) {
  // A channel outside 0 to 4.
  Box outside = MakeBox(1);
  service->OpenMsgBox(outside.Get(), 5);
  EXPECT_FALSE(outside->IsOpen());
  EXPECT_EQ(outside->GetResult(), cGUIMsgBoxInstance::resultClosed);
  // A null box, and a box opened twice: shown once, never queued again.
  service->OpenMsgBox(nullptr, 1);
  Box box = MakeBox(1);
  service->OpenMsgBox(box.Get(), 1);
  service->OpenMsgBox(box.Get(), 1);
  service->OpenMsgBox(box.Get(), 2);
  EXPECT_EQ(service->GetChannel(1)->GetQueueCount(), 0);
  EXPECT_EQ(service->GetChannel(2)->GetCurrent(), nullptr);
  EXPECT_EQ(presenter.layer->shownBoxes.size(), 1u);
  // A channel that no longer works: its box ends without a choice and its
  // owner is not left waiting; a box opened there is refused.
  service->GetChannel(1)->Stop();
  ScopedPresenter::Run(2);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_EQ(box->GetResult(), cGUIMsgBoxInstance::resultClosed);
  Box late = MakeBox(1);
  service->OpenMsgBox(late.Get(), 1);
  EXPECT_FALSE(late->IsOpen());
  EXPECT_EQ(late->GetResult(), cGUIMsgBoxInstance::resultClosed);
}

TEST_F(GUIMsgBoxTest, TheServiceIsMadeAgainAfterDestroyAndEndsItsBoxes) {
  Box shown = MakeBox(1), queued = MakeBox(2);
  service->OpenMsgBox(shown.Get(), 1);
  service->OpenMsgBox(queued.Get(), 1);
  cGUIMsgBoxHandler::Destroy();
  EXPECT_EQ(cGUIMsgBoxHandler::Peek(), nullptr);
  EXPECT_FALSE(cGUIMsgBoxHandler::IsAnyActive());
  for (const Box& box : {shown, queued}) {
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->GetResult(), cGUIMsgBoxInstance::resultClosed);
  }
  EXPECT_NE(cGUIMsgBoxHandler::Get(), nullptr);
}

// A presenter layer besides the fixture's, held only by the test, that hides
// a box only when told.
MsgBoxTest::PresenterLayer* PostSecondLayer(Jy::SharedPointer<GUI::cGUILayer>& held) {
  auto* layer = new MsgBoxTest::PresenterLayer;
  held = layer;
  layer->hidesAtOnce = false;
  GUI::gGUI.AddGUILayer(layer);
  return layer;
}
// Out of the GUI root and destroyed.
void DestroyLayer(Jy::SharedPointer<GUI::cGUILayer>& held) {
  GUI::gGUI.RemoveGUILayer(held.get());
  held = nullptr;
}

// A layer that shows a box may be destroyed first (the GUI goes at the end of
// the program while an owner still holds its box): the box ends with it, and
// whatever then closes the box or stops its channel never reaches the layer.
TEST_F(GUIMsgBoxTest, ABoxOutlivesTheLayerThatShowedIt) {
  struct Case {
    const char* name;
    std::function<void(cGUIMsgBoxHandler*, cGUIMsgBoxInstance*)> afterwards;
  };
  const Case cases[] = {
      {"closed by its owner", [](cGUIMsgBoxHandler* s, cGUIMsgBoxInstance* b) { s->CloseMsgBox(b); }},
      {"channel cancelled",
       [](cGUIMsgBoxHandler* s, cGUIMsgBoxInstance*) {
         s->GetChannel(1)->Cancel();
         ScopedPresenter::Run(2);
       }},
      {"service destroyed", [](cGUIMsgBoxHandler*, cGUIMsgBoxInstance*) { cGUIMsgBoxHandler::Destroy(); }},
  };
  GUI::gGUI.RemoveGUILayer(presenter.layer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cGUIMsgBoxHandler* current = cGUIMsgBoxHandler::Get();
    ScopedPresenter::Run(1);
    Jy::SharedPointer<GUI::cGUILayer> held;
    MsgBoxTest::PresenterLayer* doomed = PostSecondLayer(held);
    Box shown = MakeBox(1), waiting = MakeBox(2);
    current->OpenMsgBox(shown.Get(), 1);
    current->OpenMsgBox(waiting.Get(), 1);
    ASSERT_EQ(doomed->current.Get(), shown.Get());
    DestroyLayer(held);
    EXPECT_FALSE(shown->IsOpen());
    EXPECT_FALSE(shown->IsShown());
    EXPECT_EQ(shown->GetResult(), cGUIMsgBoxInstance::resultClosed);
    EXPECT_EQ(current->GetChannel(1)->GetPresenter(), nullptr);
    EXPECT_FALSE(current->IsActive());
    c.afterwards(current, shown.Get());
    EXPECT_EQ(shown->GetResult(), cGUIMsgBoxInstance::resultClosed);
    if (cGUIMsgBoxHandler::Peek() != nullptr &&
        cGUIMsgBoxHandler::Peek()->GetChannel(1)->GetState() == PlatformLib::eProcessState::Work) {
      // The channel still works: the next layer shows the waiting box.
      presenter.Post();
      ScopedPresenter::Run(1);
      EXPECT_EQ(presenter.layer->current.Get(), waiting.Get());
      EXPECT_TRUE(MsgBoxTest::End(waiting.Get(), 0));
      GUI::gGUI.RemoveGUILayer(presenter.layer);
    }
    cGUIMsgBoxHandler::Destroy();
    ScopedPresenter::Settle();
  }
}

// A box pushed aside while its layer hides it waits for the next layer.
TEST_F(GUIMsgBoxTest, ABoxPushedAsideWhenItsLayerGoesComesBackOnTheNextLayer) {
  GUI::gGUI.RemoveGUILayer(presenter.layer);
  Jy::SharedPointer<GUI::cGUILayer> held;
  MsgBoxTest::PresenterLayer* doomed = PostSecondLayer(held);
  Box first = MakeBox(2), urgent = MakeBox(1);
  service->OpenMsgBox(first.Get(), 1);
  service->OpenMsgBox(urgent.Get(), 1);
  ASSERT_TRUE(doomed->hiding);
  DestroyLayer(held);
  EXPECT_TRUE(first->IsOpen());
  EXPECT_TRUE(urgent->IsOpen());
  presenter.Post();
  ScopedPresenter::Run(1);
  EXPECT_TRUE(MsgBoxTest::End(urgent.Get(), 0));
  ScopedPresenter::Run(1);
  EXPECT_EQ(presenter.layer->current.Get(), first.Get());
  EXPECT_TRUE(MsgBoxTest::End(first.Get(), 1));
  EXPECT_EQ(first->GetResult(), 1);
}

TEST(GUIMsgBoxRecord, ButtonsDefaultsAndResultValidity) {
  Box box(new cGUIDefaultMsgBoxInstance);
  EXPECT_EQ(box->channel, 1);
  EXPECT_EQ(box->GetResult(), cGUIMsgBoxInstance::noResult);
  EXPECT_EQ(box->GetPresenterClass(), &cGUIDefaultMsgBoxHandlerInterface::s_ClassRTI);
  EXPECT_FALSE(box->IsCloseEventValid());
  box->SetResult(cGUIMsgBoxInstance::resultPushedAside);
  EXPECT_FALSE(box->IsCloseEventValid());
  box->SetResult(cGUIMsgBoxInstance::resultBack);
  EXPECT_TRUE(box->IsCloseEventValid());
  EXPECT_TRUE(box->AddButton(0, "MBOK", "WAIT_SECONDS", 3.0f));
  cGUIDefaultMsgBoxInstance::sButton plain;
  plain.id = 1;
  EXPECT_TRUE(box->AddButton(plain));
  EXPECT_FALSE(box->AddButton(plain));
  ASSERT_EQ(box->GetButtonCount(), 2);
  EXPECT_EQ(box->GetButton(0).style, cGUIDefaultMsgBoxInstance::styleCountdown);
  EXPECT_EQ(box->GetButton(0).countdownKey, Jy::PureString("WAIT_SECONDS"));
  EXPECT_FLOAT_EQ(box->GetButton(0).countdownSeconds, 3.0f);
  EXPECT_EQ(box->GetButton(1).style, 0);
  Box urgent = MakeBox(-3), calm = MakeBox(7);
  EXPECT_EQ(cGUIMsgBoxInstance::ByPriority::compare(urgent.Get(), calm.Get()), -1);
  EXPECT_EQ(cGUIMsgBoxInstance::ByPriority::compare(calm.Get(), urgent.Get()), 1);
  EXPECT_EQ(cGUIMsgBoxInstance::ByPriority::compare(calm.Get(), calm.Get()), 0);
}

}  // namespace
