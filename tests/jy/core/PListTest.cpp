/*
 * Tests an intrusive list whose elements derive from Jy::PListElement: add puts each new element
 * at the front, deleting an element on its own unlinks it, and destroying the list deletes the
 * elements still in it. Each Font appends its name to a shared log when destroyed, so the log
 * shows which elements died and in what order.
 */
#include "jy/core/PList.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct Font : Jy::PListElement {
  Font(std::string n, std::string* log) : name(std::move(n)), log_(log) {}
  ~Font() override { *log_ += name + ";"; }
  std::string name;
  std::string* log_;
};

TEST(PList, DestroysTheRemainingElements) {
  std::string log;
  {
    Jy::PList<Font> list;
    list.add(new Font("a", &log));
    list.add(new Font("b", &log));
    list.add(new Font("c", &log));
    EXPECT_EQ(list.head()->name, "c");
    EXPECT_EQ(Jy::PList<Font>::next(list.head())->name, "b");
  }
  // The list deletes from the head down, the reverse of insertion order.
  EXPECT_EQ(log, "c;b;a;");
}

TEST(PList, AnElementDeletedByItselfLeavesTheList) {
  std::string log;
  Jy::PList<Font> list;
  list.add(new Font("a", &log));
  Font* middle = new Font("b", &log);
  list.add(middle);
  list.add(new Font("c", &log));
  delete middle;
  EXPECT_EQ(list.head()->name, "c");
  EXPECT_EQ(Jy::PList<Font>::next(list.head())->name, "a");
  EXPECT_EQ(Jy::PList<Font>::next(Jy::PList<Font>::next(list.head())), nullptr);
  delete list.head();
  EXPECT_EQ(list.head()->name, "a");
}

TEST(PList, EmptyListDoesNothing) {
  Jy::PList<Font> list;
  EXPECT_EQ(list.first, nullptr);
}

}  // namespace
