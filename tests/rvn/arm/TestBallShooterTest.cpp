/*
 * Checks that a TestBallShooter declared on a small table with an arm loads the properties its
 * lines set, links to the arm, and stays inactive when its slots are called. It also checks that a
 * save and load restores those properties and the arm link, and that an arm reference naming an
 * object of another type is dropped to null.
 */
#include "rvn/arm/TestBallShooter.h"

#include <gtest/gtest.h>

#include "tests/rvn/MechanismsTable.h"

namespace {

using MechanismsTest::Table;
using MechanismsTest::TakeLog;

// The ball's radius, which is also its centre height when it rests on the playfield.
constexpr float kR = 0.0135f;

TEST(TestBallShooterTest, ADeclaredShooterLoadsConnectsAndDoesNothing) {
  std::vector<std::pair<std::string, std::string>> objects = {{"left", "Arm"},
                                                              {"shooter", "TestBallShooter"}};
  std::vector<std::string> lines = {"left.geometry = \"flipper_left\"",
                                    "shooter.arm = left",
                                    "shooter.ENABLED = True",
                                    "shooter.Pos_X = 12.5",
                                    "shooter.ball_idx = 0",
                                    "shooter.testRepeat = 7",
                                    "shooter.test_xbox36_key_sequence_ABXYUDLR = \"ABBA\"",
                                    "shooter.processEnabled = True"};
  // Routes the two signals into the log, so the empty log after the slot calls shows that neither
  // was raised.
  MechanismsTest::Watch("shooter", {{"testComplette", "v"}, {"Launch", "v"}}, objects, lines);
  Table t(objects, lines);
  ASSERT_TRUE(t.Ok()) << t.error;
  auto* shooter = t.Get<TestBallShooter>("shooter");
  EXPECT_EQ(shooter->arm, t.Get<VXArm>("left"));
  // No line sets mindelay or the dec key sequence, so these are the values the object has on its
  // own.
  EXPECT_EQ(shooter->mindelay, 30);
  EXPECT_EQ(StockTest::Text(shooter->dec_xbox36_key_sequence_ABXYUDLR), "1");
  t.StartGame();
  // Ball 0 rests at x = 0.1; it is still there three frames later, so none of the slot calls moved
  // it.
  t.Put(0, {0.1f, kR, 0.3f}, {0, 0, 0});
  for (const char* slot : {"test", "fullTest", "inc", "dec", "enableProcess"}) t.Call("shooter", slot);
  t.Frames(3);
  EXPECT_FALSE(shooter->IsActive());
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_NEAR(t.Ball().position.x, 0.1f, 1e-4f);

  // The properties go with the saved state.
  const auto saved = t.Save();
  // Changing three properties after the save lets the load prove that each one was part of the
  // saved state.
  shooter->testRepeat = 1;
  shooter->Pos_X = 0.0f;
  shooter->arm = nullptr;
  ASSERT_TRUE(t.Load(saved));
  EXPECT_EQ(shooter->testRepeat, 7);
  EXPECT_FLOAT_EQ(shooter->Pos_X, 12.5f);
  EXPECT_EQ(shooter->arm, t.Get<VXArm>("left"));
}

TEST(TestBallShooterTest, AnArmReferenceToAnotherTypeBecomesNone) {
  // Here "other" is a TestBallShooter, not an Arm, so the reference is not kept. The table is only
  // required to exist, not to be Ok.
  Table t({{"shooter", "TestBallShooter"}, {"other", "TestBallShooter"}}, {"shooter.arm = other"});
  ASSERT_NE(t.table, nullptr);
  EXPECT_EQ(t.Get<TestBallShooter>("shooter")->arm, nullptr);
}

}  // namespace
