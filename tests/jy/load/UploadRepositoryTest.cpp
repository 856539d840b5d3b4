/*
 * Tests UploadRepository, which pairs each added GraphicsResource with each added context and,
 * over repeated calls, uploads or removes those pairs within a time budget. Costly journals every
 * call, tagged with the context's display width, and advances the virtual clock by 0x100 per
 * upload, so budgets can be checked exactly. upload and removeFrom answer true once nothing
 * remains, and a negative budget does all the work in one call.
 */
#include "jy/load/UploadRepository.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "jy/render/Display.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/GraphicsResource.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlTestSupport.h"

namespace {

// Records each call with the context's position, and costs a little virtual
// time per upload.
class Costly : public Jy::GraphicsResource {
 public:
  Costly(std::vector<std::string>& journal, std::string label, Jy::VirtualClock* clock)
      : journal_(journal), label_(std::move(label)), clock_(clock) {}
  void upload(Jy::GraphicsContext& context, bool flag) override {
    // The upload's bool argument shows as a trailing +.
    journal_.push_back("up " + label_ + "@" + name(context) + (flag ? "+" : ""));
    if (clock_ != nullptr) clock_->advance(Jy::BigTime(0x100));
  }
  void removeFrom(Jy::GraphicsContext& context) override {
    journal_.push_back("rm " + label_ + "@" + name(context));
  }

  // The two test contexts sit on displays 1 and 2 wide, so the width identifies the context in the
  // journal.
  static std::string name(Jy::GraphicsContext& context) { return std::to_string(context.display().width()); }

 private:
  std::vector<std::string>& journal_;
  std::string label_;
  Jy::VirtualClock* clock_;
};

// A headless window holds the contexts' GL context.
struct Window {
  std::unique_ptr<Host::HeadlessSurface> surface = HostTest::makeCurrentHeadless(4, 4);
  HostTest::InstalledWindow installed{surface.get()};
};

// Members are built in order, so the window's GL context is current before either GraphicsContext
// is made, and it is torn down after them.
struct Contexts {
  Window window;
  Jy::Display d1{Jy::DisplayConfig{1, 1}};
  Jy::Display d2{Jy::DisplayConfig{2, 2}};
  Jy::GraphicsContext c1{d1};
  Jy::GraphicsContext c2{d2};
};

TEST(UploadRepository, ABudgetOfZeroUploadsOnePairPerCallANegativeOneEverything) {
  Jy::ScopedVirtualClock clock;
  Contexts contexts;
  std::vector<std::string> journal;
  Costly a(journal, "a", &clock);
  Costly b(journal, "b", &clock);
  Jy::UploadRepository repository;
  repository.addContext(contexts.c1);
  repository.addContext(contexts.c2);
  repository.add(a);
  repository.add(b);
  int calls = 0;
  // A zero budget still lets one upload through per call; each false answer means work remains,
  // and the journal grows by one.
  while (!repository.upload(Jy::SmallTime(0), true)) {
    ++calls;
    EXPECT_EQ(journal.size(), static_cast<std::size_t>(calls));
    ASSERT_LT(calls, 10);
  }
  // Four pairs, one a call; the call after the last one finds nothing to do.
  EXPECT_EQ(calls, 4);
  // Pairs go resource by resource, each across the contexts in the order they were added.
  const std::vector<std::string> order = {"up a@1+", "up a@2+", "up b@1+", "up b@2+"};
  EXPECT_EQ(journal, order);
  EXPECT_TRUE(repository.isUploaded(1, 1));

  journal.clear();
  // Removal walks the same order; the pairs it clears are no longer marked uploaded, so a second
  // removal calls nothing.
  EXPECT_TRUE(repository.removeFrom(Jy::SmallTime(-1)));
  const std::vector<std::string> removed = {"rm a@1", "rm a@2", "rm b@1", "rm b@2"};
  EXPECT_EQ(journal, removed);
  // Nothing is uploaded any more: a second removal calls nothing.
  journal.clear();
  EXPECT_TRUE(repository.removeFrom(Jy::SmallTime(-1)));
  EXPECT_TRUE(journal.empty());

  // With false, no + flag is passed, and the negative budget does all four pairs in one call.
  EXPECT_TRUE(repository.upload(Jy::SmallTime(-1), false));
  EXPECT_EQ(journal.size(), 4u);
  EXPECT_EQ(journal.back(), "up b@2");
}

TEST(UploadRepository, TheBudgetIsCheckedAfterEachUpload) {
  // Each upload costs 0x100 units: a budget of 0x250 lets three through
  // (0x300 has passed after the third).
  struct Case {
    std::int32_t budget;
    std::vector<std::size_t> perCall;
  };
  // Worked example: a budget of 0x100 goes on after the first upload, at exactly 0x100, and stops
  // after the second, at 0x200, giving 2, 2, 2, 1. Budgets of 0x10000 or -1 upload all seven in
  // one call.
  const Case cases[] = {{0x250, {3, 3, 1}}, {0x100, {2, 2, 2, 1}}, {0x10000, {7}}, {-1, {7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    Jy::ScopedVirtualClock clock;
    Contexts contexts;
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<Costly>> resources;
    Jy::UploadRepository repository;
    repository.addContext(contexts.c1);
    for (int i = 0; i < 7; ++i) {
      resources.push_back(std::make_unique<Costly>(journal, std::to_string(i), &clock));
      repository.add(*resources.back());
    }
    std::vector<std::size_t> perCall;
    bool done = false;
    while (!done) {
      const std::size_t before = journal.size();
      done = repository.upload(Jy::SmallTime(c.budget), true);
      // Only calls that uploaded something are noted, so a last call that just answers true adds
      // nothing.
      if (journal.size() != before) perCall.push_back(journal.size() - before);
      ASSERT_LT(perCall.size(), 20u);
    }
    EXPECT_EQ(perCall, c.perCall);
  }
}

TEST(UploadRepository, NothingToDoIsDoneAtOnce) {
  Contexts contexts;
  std::vector<std::string> journal;
  Costly a(journal, "a", nullptr);
  Jy::UploadRepository noContexts;
  noContexts.add(a);
  // With no contexts, or no resources, there are no pairs: both calls answer true at once and
  // Costly is never called.
  EXPECT_TRUE(noContexts.upload(Jy::SmallTime(0), true));
  EXPECT_TRUE(noContexts.removeFrom(Jy::SmallTime(0)));
  Jy::UploadRepository noResources;
  noResources.addContext(contexts.c1);
  EXPECT_TRUE(noResources.upload(Jy::SmallTime(0), true));
  EXPECT_TRUE(journal.empty());
}

TEST(UploadRepository, TheSameResourceAddedTwiceIsUploadedTwiceAndSwapExchangesEverything) {
  Contexts contexts;
  std::vector<std::string> journal;
  Costly a(journal, "a", nullptr);
  Costly b(journal, "b", nullptr);
  Jy::UploadRepository first;
  first.addContext(contexts.c1);
  first.add(a);
  // Adding a twice makes two entries, and each is uploaded on its own.
  first.add(a);
  EXPECT_TRUE(first.upload(Jy::SmallTime(-1), true));
  EXPECT_EQ(journal.size(), 2u);

  Jy::UploadRepository second;
  second.addContext(contexts.c1);
  second.addContext(contexts.c2);
  second.add(b);
  // swap trades contexts, resources and uploaded state: second now holds a twice with its pair 0,0
  // uploaded, and first holds b, not yet uploaded.
  first.swap(second);
  EXPECT_EQ(first.contextCount, 2);
  EXPECT_EQ(first.resourceCount(), 1);
  EXPECT_EQ(first.resources[0], &b);
  EXPECT_EQ(second.contextCount, 1);
  EXPECT_EQ(second.resourceCount(), 2);
  EXPECT_TRUE(second.isUploaded(0, 0));
  EXPECT_FALSE(first.isUploaded(0, 0));
  // removeAllResources drops the resources but keeps the contexts.
  second.removeAllResources();
  EXPECT_EQ(second.resourceCount(), 0);
  EXPECT_EQ(second.contextCount, 1);
}

TEST(UploadRepository, MoreThanEightContextsStop) {
  Window window;
  Jy::Display display(Jy::DisplayConfig{1, 1});
  Jy::GraphicsContext context(display);
  Jy::UploadRepository repository;
  // The same context may be added up to kMaxContexts times; one more add is fatal.
  for (int i = 0; i < Jy::UploadRepository::kMaxContexts; ++i) repository.addContext(context);
  EXPECT_FATAL(repository.addContext(context));
}

}  // namespace
