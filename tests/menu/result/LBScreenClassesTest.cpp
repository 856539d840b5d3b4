// The leaderboard screen's classes as the configs know them: their
// registration in order, the data handlers' boolean settings and a
// component record's copies.
#include "menu/lb/LBScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/ClassRTI.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/core/Config.h"

namespace {

// Each name is looked up by a full scan of the registry, and a later match overwrites an earlier
// one, so a name registered twice counts at its last position. Other classes may sit between the
// nine; only their relative order is checked.
TEST(LBScreenClasses, TheNineClassesRegisterInTheirOrder) {
  cClassRTIRegistry* registry = cClassRTIRegistry::GetInstance();
  const char* names[] = {"cLBScreen",
                         "cBasicLeaderboardData",
                         "cOnlineHighscoreData",
                         "cSuperLeagueData",
                         "cLBScreenDialSwitch",
                         "cBasicLeaderboardDataRow",
                         "cBasicLeaderboardDataDefaultRow",
                         "cPSOnlineLBDataRow",
                         "cLBScreenExtraTableListEntry"};
  // Starting below zero lets the first class pass EXPECT_GT even when it sits at index 0.
  std::int32_t last = -1;
  for (const char* name : names) {
    std::int32_t at = -1;
    for (std::int32_t i = 0; i < registry->GetCount(); ++i)
      if (registry->GetClassAt(i)->GetName() == Jy::PureString(name)) at = i;
    // ASSERT rather than EXPECT, because a missing class would leave at at -1 and make every later
    // order check meaningless.
    ASSERT_GE(at, 0) << name;
    EXPECT_GT(at, last) << name;
    last = at;
  }
}

// Six texts are each tried under both keys. "0", "abc" and the empty text must read as false, and
// "1", "2" and "-7" as true, so any nonzero number counts and non-numeric text does not.
TEST(LBScreenClasses, ABooleanSettingIsANumberAndAnythingElseIsFalse) {
  // The registry is initialised before SerializeFrom looks up cOnlineHighscoreData's class
  // information.
  cClassRTIRegistry::GetInstance()->Initialize();
  struct Case {
    const char* text;
    bool value;
  };
  const Case cases[] = {{"0", false}, {"abc", false}, {"1", true}, {"2", true}, {"-7", true}, {"", false}};
  for (const Case& c : cases) {
    for (const char* key : {"Superscore", "Wizardscore"}) {
      cOnlineHighscoreData data;
      // Start from the other value, so that every case is a change.
      data.SetSuperscore(!c.value);
      data.SetWizardscore(!c.value);
      // For the key Superscore and the case "-7", this builds the line Superscore = "-7" followed
      // by a newline.
      const std::string text = std::string(key) + " = \"" + c.text + "\"\n";
      Jy::Config config;
      Jy::TextFileMessages messages;
      ASSERT_TRUE(config.load(Jy::ConstString(text.c_str()), messages)) << text;
      Jy::ConfigValue value;
      value.makeStruct();
      // Each top-level node of the loaded file is copied into one struct value, which is the form
      // SerializeFrom is given here.
      for (const Jy::ConfigNode& node : config.nodes) value.structure->addNode(node.name) = node.value;
      // Reading must report success even when the text turns the flag off.
      EXPECT_TRUE(cObjectPtr(&data, &cOnlineHighscoreData::s_ClassRTI).SerializeFrom(value, false, nullptr))
          << text;
      const bool read = std::string(key) == "Superscore" ? data.GetSuperscore() : data.GetWizardscore();
      EXPECT_EQ(read, c.value) << key << " = \"" << c.text << "\"";
    }
  }
}

TEST(LBScreenClasses, ACopiedComponentRecordKeepsItsReferencesAfterEitherRecordGoes) {
  Jy::SharedPointer<cGUIJYMovie> movie(new cGUIJYMovie("lb.cfg"));
  Jy::SharedPointer<cBasicLeaderboardData> source(new cSuperLeagueData);
  // These counts already include the test's own shared pointers, so later checks compare only
  // differences from them.
  const std::int32_t movieRefs = movie->referenceCount;
  const std::int32_t sourceRefs = source->referenceCount;
  for (const bool firstGoesFirst : {true, false}) {
    // The loop runs twice, once destroying the original first and once the copy first. Both
    // records are gone by the end of each pass.
    auto first = std::make_unique<cLBScreen::sLBComponent>();
    first->source = source;
    first->inUse = true;
    for (cGUIJYMovieNodeOwner* node : {&first->panel, &first->category, &first->filter, &first->overlay})
      node->Set(movie, Jy::PureString("Root"));
    auto second = std::make_unique<cLBScreen::sLBComponent>(*first);
    EXPECT_EQ(source->referenceCount, sourceRefs + 2);
    // Four node owners in each of two records give 4 × 2 = 8 references on the movie. The source
    // gains one reference per record, so 2.
    EXPECT_EQ(movie->referenceCount, movieRefs + 8);
    if (firstGoesFirst)
      first.reset();
    else
      second.reset();
    // This is whichever record was not reset.
    const cLBScreen::sLBComponent& kept = first ? *first : *second;
    EXPECT_EQ(kept.source.get(), source.get());
    EXPECT_TRUE(kept.inUse);
    EXPECT_EQ(source->referenceCount, sourceRefs + 1);
    EXPECT_EQ(movie->referenceCount, movieRefs + 4);
    for (const cGUIJYMovieNodeOwner* node : {&kept.panel, &kept.category, &kept.filter, &kept.overlay})
      EXPECT_EQ(node->GetMovie().get(), movie.get());
  }
  // When both records end with their passes, both objects must be back at their starting counts.
  EXPECT_EQ(source->referenceCount, sourceRefs);
  EXPECT_EQ(movie->referenceCount, movieRefs);
  // A default record holds no source, no list and no movie node.
  const cLBScreen::sLBComponent empty;
  EXPECT_FALSE(empty.source);
  EXPECT_FALSE(empty.inUse);
  EXPECT_EQ(empty.list, nullptr);
  for (const cGUIJYMovieNodeOwner* node : {&empty.panel, &empty.category, &empty.filter, &empty.overlay})
    EXPECT_FALSE(node->IsValid());
}

// A refused category or extra table must leave the screen's lists at their cap.
TEST(LBScreenClasses, TheScreenKeepsSixteenCategoriesAndFourExtraBoards) {
  cLBScreen screen;
  for (int i = 0; i < cLBScreen::kMaxSources; ++i)
    EXPECT_TRUE(screen.AddDataSource(Jy::SharedPointer<cBasicLeaderboardData>(new cSuperLeagueData))) << i;
  Jy::SharedPointer<cBasicLeaderboardData> late(new cSuperLeagueData);
  EXPECT_FALSE(screen.AddDataSource(late));
  EXPECT_EQ(screen.GetDataSources().size(), static_cast<std::size_t>(cLBScreen::kMaxSources));
  // A count of 1 is the test's own pointer, so the screen kept no reference to the refused
  // category.
  EXPECT_EQ(late->referenceCount, 1) << "a refused category is not kept";
  for (int i = 0; i < cLBScreen::kMaxExtraTables; ++i) {
    Jy::SharedPointer<cLBScreenExtraTableListEntry> entry(new cLBScreenExtraTableListEntry);
    // The IDs run -2, -3 and so on. With four tables, -5 is the last one accepted, which
    // FindExtraTable must find, while the refused -9 must not be found.
    entry->mID = -2 - i;
    EXPECT_TRUE(screen.AddExtraTable(entry)) << i;
  }
  Jy::SharedPointer<cLBScreenExtraTableListEntry> fifth(new cLBScreenExtraTableListEntry);
  fifth->mID = -9;
  EXPECT_FALSE(screen.AddExtraTable(fifth));
  EXPECT_EQ(screen.GetExtraTableCount(), cLBScreen::kMaxExtraTables);
  EXPECT_NE(screen.FindExtraTable(-5), nullptr);
  EXPECT_EQ(screen.FindExtraTable(-9), nullptr);
}

}  // namespace
