/*
 * Tests LoadRepository, which collects Loadable objects, resolves each name against its search
 * paths through the file layer, and loads them in sorted passes; it also tests the interned names
 * of Loadable. A Recorder writes every load, destroy and add to a shared journal, and it can be
 * told to fail, to take its file as a stream, or to run code during its load. The tests compare
 * that journal with the order they expect. Each test that touches files first makes a
 * FakeFileSystem, whose calls, closed and openCount fields show which file operations the
 * repository used. load_ takes an optional LoadEvents listener and a flag that picks the
 * recoverable mode over the fatal one.
 */
#include "jy/load/LoadRepository.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "jy/render/LoadEvents.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jyz/JyzWriter.h"

namespace {

// Records its loads and destroys in a shared journal; its load reads the
// whole stream and can be told to fail or to run some code.
class Recorder : public Jy::Loadable {
 public:
  Recorder(std::vector<std::string>& journal, std::string label)
      : journal_(journal), label_(std::move(label)) {}

  // Its answer decides how the file reaches loadableLoad: the recoverable test sees an eopen call
  // when it is true and a read call when it is false.
  bool loadableCanHandleLoadError() const override { return handlesErrors; }
  bool loadableLoadUnnamed(Jy::LoadEvents*) override {
    journal_.push_back("load " + label_);
    if (during) during();
    return succeed;
  }
  bool loadableLoad(const Jy::PureString& path, Jy::InputStream& stream, Jy::LoadEvents*) override {
    journal_.push_back("load " + label_ + " from " +
                       std::string(path.data, static_cast<std::size_t>(path.length)));
    // The stream's size, when known and positive, sizes the buffer; the second resize trims it to
    // what read_ returned, so a short read leaves only the bytes delivered.
    std::int64_t size = 0;
    if (stream.getSize(size) && size > 0) {
      contents.resize(static_cast<std::size_t>(size));
      contents.resize(
          static_cast<std::size_t>(stream.read_(contents.data(), static_cast<std::int32_t>(size))));
    }
    // during runs after the stream is read, which lets a test add loadables or request a stop in
    // the middle of a pass.
    if (during) during();
    return succeed;
  }
  void loadableDestroy() override { journal_.push_back("destroy " + label_); }
  void addExternal() override { journal_.push_back("added " + label_); }

  bool succeed = true;
  bool handlesErrors = false;
  std::function<void()> during;
  std::string contents;

 private:
  std::vector<std::string>& journal_;
  std::string label_;
};

// Keeps only the journal lines that begin with "load ", dropping adds and destroys; rfind at
// position 0 works as a prefix test.
std::vector<std::string> loadsOnly(const std::vector<std::string>& journal) {
  std::vector<std::string> out;
  for (const std::string& line : journal) {
    if (line.rfind("load ", 0) == 0) out.push_back(line);
  }
  return out;
}

TEST(LoadRepository, SearchPathsAreTriedWithExistsAndTheLastIsTakenUntested) {
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> present;
    std::vector<std::string> expectedCalls;
  };
  // With no search paths the name is opened as it stands. Otherwise each path but the last is
  // checked with exists, stopping at the first hit, and the last is opened without a check. A path
  // ending in | joins with the name to form a package entry.
  const Case cases[] = {
      {{}, {"a.jym"}, {"open a.jym"}},
      // Only under the second of two: the first is asked, the second opened untested.
      {{"one/", "two/"}, {"two/a.jym"}, {"exists one/a.jym", "open two/a.jym"}},
      {{"one/", "two/"}, {"one/a.jym", "two/a.jym"}, {"exists one/a.jym", "open one/a.jym"}},
      // None of three holds it: the last one is opened anyway (the open's own path decides).
      {{"p/", "q/", "r/"}, {"r/a.jym"}, {"exists p/a.jym", "exists q/a.jym", "open r/a.jym"}},
      {{"pkg.jyp|", "q/"}, {"pkg.jyp|a.jym"}, {"exists pkg.jyp|a.jym", "open pkg.jyp|a.jym"}},
  };
  for (const Case& c : cases) {
    JyTest::FakeFileSystem files;
    for (const std::string& name : c.present) files.put(name, "x");
    Jy::LoadRepository repository;
    for (const std::string& path : c.paths) repository.addSearchPath(path.c_str());
    std::vector<std::string> journal;
    Recorder loadable(journal, "a");
    repository.add("a.jym", loadable);
    // Each case must close the one file it opened and leave the repository empty after a
    // successful load.
    EXPECT_TRUE(repository.load_(nullptr, false));
    EXPECT_EQ(files.calls, c.expectedCalls);
    EXPECT_EQ(files.closed, 1);
    EXPECT_EQ(repository.count(), 0);
  }
}

TEST(LoadRepository, ASearchPathAddedTwiceIsKeptOnce) {
  Jy::LoadRepository repository;
  repository.addSearchPath("data/");
  repository.addSearchPath("table.jyp|");
  repository.addSearchPath("data/");
  // The repeated data/ is dropped and the first-seen order stays: data/, then table.jyp|.
  ASSERT_EQ(repository.searchPaths().count, 2);
  EXPECT_EQ(repository.searchPaths()[0], "data/");
  EXPECT_EQ(repository.searchPaths()[1], "table.jyp|");
  // Emptying the set keeps the search paths.
  repository.removeAll();
  EXPECT_EQ(repository.searchPaths().count, 2);
}

TEST(LoadRepository, LoadsInDirectoryExtensionNameOrderAndEmptiesTheSet) {
  JyTest::FakeFileSystem files;
  // The expected order sorts by directory, then by extension, then by name: under a/, the .jya
  // files b and y come before the .jym file x.
  const std::vector<std::string> names = {"b/z.jym", "a/y.jya", "a/x.jym", "a/b.jya", "b/a.jym"};
  for (const std::string& name : names) files.put(name, name);
  std::vector<std::string> journal;
  std::vector<std::unique_ptr<Recorder>> loadables;
  Jy::LoadRepository repository;
  for (const std::string& name : names) {
    loadables.push_back(std::make_unique<Recorder>(journal, name));
    repository.add(name.c_str(), *loadables.back());
  }
  // An unnamed loadable makes itself; it sorts with the null name first.
  Recorder unnamed(journal, "self");
  repository.add(unnamed);
  // add calls addExternal on the loadable at once, so the journal starts with the first add,
  // before any load.
  EXPECT_EQ(journal.front(), "added b/z.jym");
  EXPECT_TRUE(repository.load_(nullptr, false));
  const std::vector<std::string> expected = {"load self",
                                             "load a/b.jya from a/b.jya",
                                             "load a/y.jya from a/y.jya",
                                             "load a/x.jym from a/x.jym",
                                             "load b/a.jym from b/a.jym",
                                             "load b/z.jym from b/z.jym"};
  EXPECT_EQ(loadsOnly(journal), expected);
  // Each file holds its own name as content, so the first Recorder read the whole of b/z.jym.
  EXPECT_EQ(loadables[0]->contents, "b/z.jym");
  EXPECT_EQ(repository.count(), 0);
  // An openCount of zero shows that every stream opened during the pass was closed again.
  EXPECT_EQ(files.openCount(), 0u);
}

TEST(LoadRepository, AStopAfterTheThirdOfTenLeavesTheRestUnloaded) {
  JyTest::FakeFileSystem files;
  Jy::LoadEvents events;
  std::vector<std::string> journal;
  std::vector<std::unique_ptr<Recorder>> loadables;
  Jy::LoadRepository repository;
  for (int i = 0; i < 10; ++i) {
    std::string name = "f";
    name += std::to_string(i);
    name += ".jym";
    files.put(name, "x");
    loadables.push_back(std::make_unique<Recorder>(journal, name));
    repository.add(name.c_str(), *loadables.back());
  }
  // f2 is third in name order and requests the stop while it loads. The pass ends after it, yet
  // count is still zero, so the seven unloaded entries are dropped rather than kept.
  loadables[2]->during = [&events] { events.setStopRequest(true); };
  EXPECT_TRUE(repository.load_(&events, false));
  EXPECT_EQ(loadsOnly(journal).size(), 3u);
  EXPECT_EQ(repository.count(), 0);
  // Without a listener the same set loads whole.
  events.setStopRequest(false);
  for (auto& loadable : loadables) repository.add(*loadable);
  journal.clear();
  // With the stop flag cleared and no listener passed, all ten load.
  EXPECT_TRUE(repository.load_(nullptr, false));
  EXPECT_EQ(loadsOnly(journal).size(), 10u);
}

TEST(LoadRepository, LoadablesAddedDuringALoadFormASecondPassSortedAmongThemselves) {
  JyTest::FakeFileSystem files;
  for (const char* name : {"m.jym", "z.jym", "c.jym", "a.jym"}) files.put(name, "x");
  std::vector<std::string> journal;
  Jy::LoadRepository repository;
  Recorder m(journal, "m");
  Recorder z(journal, "z");
  Recorder c(journal, "c");
  Recorder a(journal, "a");
  // m, loading, adds c and a: they come after z, a before c.
  m.during = [&] {
    repository.add("c.jym", c);
    repository.add("a.jym", a);
  };
  repository.add("z.jym", z);
  repository.add("m.jym", m);
  EXPECT_TRUE(repository.load_(nullptr, false));
  const std::vector<std::string> expected = {"load m from m.jym", "load z from z.jym", "load a from a.jym",
                                             "load c from c.jym"};
  EXPECT_EQ(loadsOnly(journal), expected);
  EXPECT_EQ(repository.count(), 0);
}

TEST(LoadRepository, InTheFatalModeAFailedLoadOrAMissingFileStops) {
  {
    JyTest::FakeFileSystem files;
    files.put("a.jym", "x");
    std::vector<std::string> journal;
    Recorder loadable(journal, "a");
    loadable.succeed = false;
    Jy::LoadRepository repository;
    repository.add("a.jym", loadable);
    // In the fatal mode (second argument false), a loadable that reports failure ends the program,
    // which EXPECT_FATAL catches.
    EXPECT_FATAL(repository.load_(nullptr, false));
  }
  {
    JyTest::FakeFileSystem files;
    std::vector<std::string> journal;
    Recorder loadable(journal, "a");
    Jy::LoadRepository repository;
    // No file exists under this name at all.
    repository.add("missing.jym", loadable);
    EXPECT_FATAL(repository.load_(nullptr, false));
  }
  {
    // A loadable that relies on the default loads.
    struct Bare : Jy::Loadable {
      void loadableDestroy() override {}
    };
    JyTest::FakeFileSystem files;
    files.put("a.jym", "x");
    Bare named;
    Bare unnamed;
    Jy::LoadRepository repository;
    repository.add("a.jym", named);
    EXPECT_FATAL(repository.load_(nullptr, false));
    // removeAll empties the set, so the unnamed loadable is tried on its own.
    repository.removeAll();
    repository.add(unnamed);
    EXPECT_FATAL(repository.load_(nullptr, false));
  }
}

TEST(LoadRepository, TheRecoverableModeUndoesTheCallAndAnswersFalse) {
  struct Case {
    const char* what;
    bool missing;  // the second file is missing, else its load fails
    bool handlesErrors;
  };
  for (const Case& c :
       {Case{"missing, read whole", true, false}, Case{"missing, streamed", true, true},
        Case{"load fails, read whole", false, false}, Case{"load fails, streamed", false, true}}) {
    SCOPED_TRACE(c.what);
    JyTest::FakeFileSystem files;
    files.put("a.jym", "aa");
    if (!c.missing) files.put("b.jym", "bb");
    files.put("c.jym", "cc");
    std::vector<std::string> journal;
    Recorder a(journal, "a");
    Recorder b(journal, "b");
    Recorder cc(journal, "c");
    // b always fails; the cases vary whether its file exists and whether it handles its own
    // errors.
    b.succeed = false;
    b.handlesErrors = c.handlesErrors;
    Jy::LoadRepository repository;
    // Added in reverse order, but name order still loads a first; then b fails and c is never
    // reached.
    repository.add("c.jym", cc);
    repository.add("b.jym", b);
    repository.add("a.jym", a);
    // In the recoverable mode the failure rolls back the whole call. The repository empties, and
    // the loadables that were reached are destroyed newest first: b, then a.
    EXPECT_FALSE(repository.load_(nullptr, true));
    EXPECT_EQ(repository.count(), 0);
    // a was loaded and is destroyed; b (whatever it got to) too; c never loaded.
    std::vector<std::string> destroyed;
    for (const std::string& line : journal) {
      if (line.rfind("destroy", 0) == 0) destroyed.push_back(line);
    }
    const std::vector<std::string> expected = {"destroy b", "destroy a"};
    EXPECT_EQ(destroyed, expected);
    for (const std::string& line : journal) EXPECT_EQ(line.find("load c"), std::string::npos);
    EXPECT_EQ(files.openCount(), 0u);
    // How each file was read.
    const std::string wanted = c.handlesErrors ? "eopen b.jym" : "read b.jym";
    EXPECT_NE(std::find(files.calls.begin(), files.calls.end(), wanted), files.calls.end());
    EXPECT_NE(std::find(files.calls.begin(), files.calls.end(), "read a.jym"), files.calls.end());
  }
}

TEST(LoadRepository, TheRecoverableModeDecodesCompressedEntriesAndRefusesBrokenOnes) {
  std::string plain;
  // The plain text is 3000 bytes cycling through seven letters; each case stores an encoding of
  // it, or a broken one, under a package entry.
  for (int i = 0; i < 3000; ++i) plain += static_cast<char>('a' + i % 7);
  const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
  const std::vector<std::uint8_t> stored = JyTool::JyzWriter::encode(3, bytes.data(), bytes.size());
  const std::uint32_t flags = JyTool::JyzWriter::entryFlags(3, true);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t flags;
    std::int32_t unpackedSize;
    bool loads;
  };
  // cut keeps only the first half of the encoded bytes.
  std::vector<std::uint8_t> cut(stored.begin(),
                                stored.begin() + static_cast<std::ptrdiff_t>(stored.size() / 2));
  const std::vector<std::uint8_t> guardedStored =
      JyTool::JyzWriter::encode(3, bytes.data(), bytes.size(), {.guarded = true});
  // Bits flipped in the middle byte of the guarded encoding must be caught; the damaged case pairs
  // it with the flags built with true.
  std::vector<std::uint8_t> flipped = guardedStored;
  flipped[flipped.size() / 2] ^= 0x5A;
  const Case cases[] = {
      {"compressed", stored, JyTool::JyzWriter::entryFlags(3, false), static_cast<std::int32_t>(bytes.size()),
       true},
      {"cut short", cut, JyTool::JyzWriter::entryFlags(3, false), static_cast<std::int32_t>(bytes.size()),
       false},
      {"damaged", flipped, flags, static_cast<std::int32_t>(bytes.size()), false},
      {"unknown method", stored, 5u, static_cast<std::int32_t>(bytes.size()), false},
      {"negative size", stored, JyTool::JyzWriter::entryFlags(3, false), -5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JyTest::FakeFileSystem files;
    // The entry goes straight into files with its stored bytes, its flags and its unpacked size.
    files.files["pkg.jyp|e.bin"] = {c.bytes, c.flags, c.unpackedSize};
    std::vector<std::string> journal;
    Recorder loadable(journal, "e");
    Jy::LoadRepository repository;
    repository.add("pkg.jyp|e.bin", loadable);
    // Each broken form must make the recoverable load answer false and leave the Recorder's
    // contents empty.
    EXPECT_EQ(repository.load_(nullptr, true), c.loads);
    if (c.loads) {
      EXPECT_EQ(loadable.contents, plain);
    } else {
      EXPECT_TRUE(loadable.contents.empty());
    }
  }
}

TEST(Loadable, SettingTheSameNameKeepsTheInternedEntryAlive) {
  std::vector<std::string> journal;
  Recorder loadable(journal, "x");
  // The object's address makes the name unique, so nothing else shares the interned entry and its
  // reference count starts at exactly one.
  const std::string unique =
      "models/only-here-" + std::to_string(reinterpret_cast<std::uintptr_t>(&loadable));
  loadable.setName(unique.c_str());
  const char* entry = loadable.name().chars;
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Jy::istringRepository.referenceCount(entry), 1);
  // Setting the name to a view of its own interned text must keep the same entry at a count of
  // one; the text lives in that entry, so the entry has to stay alive while the new name is taken.
  loadable.setName(loadable.name().view());
  EXPECT_EQ(loadable.name().chars, entry);
  EXPECT_EQ(Jy::istringRepository.referenceCount(entry), 1);
  EXPECT_EQ(loadable.name(), unique.c_str());
  // A null PureString clears the name.
  loadable.setName(Jy::PureString());
  EXPECT_TRUE(loadable.name().isNull());
}

}  // namespace
