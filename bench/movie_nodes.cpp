// A node of a movie by its dotted path, as components bind theirs: the
// tree's GetNode (a depth-first walk comparing the path in place, nothing
// allocated) beside a std::unordered_map from every node's full path to the
// node, measured in one run on the same tree of 500 nodes (a root, 9
// screens of 7 widgets of 6 parts, 5 more widgets). One operation looks up
// the 64 paths of a fixed sample once each.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "gui/movie/GUIJYGroupNodes.h"
#include "gui/movie/GUIJYMovieNode.h"

namespace {

const char* const kParts[6] = {"Anim", "Area", "Plane", "Text", "Icon", "Focus"};

struct Tree {
  cGUIJYGroupNode root;
  std::unordered_map<std::string, cGUIJYMovieNode*> byPath;
  std::vector<std::string> sample;

  cGUIJYMovieNode& add(cGUIJYMovieNode& parent, const std::string& parentPath, const std::string& name) {
    auto* node = new cGUIJYGroupNode;
    node->SetName(Jy::PureString(name.data(), static_cast<std::int32_t>(name.size())));
    parent.AddChild(node);
    byPath[parentPath + "." + name] = node;
    return *node;
  }

  Tree() {
    root.SetName("Root");
    byPath["Root"] = &root;
    for (int s = 0; s < 9; ++s) {
      const std::string screen = "Screen" + std::to_string(s);
      cGUIJYMovieNode& screenNode = add(root, "Root", screen);
      for (int w = 0; w < 7; ++w) {
        const std::string widget = "Button" + std::to_string(w);
        const std::string widgetPath = "Root." + screen;
        cGUIJYMovieNode& widgetNode = add(screenNode, widgetPath, widget);
        for (const char* part : kParts) add(widgetNode, widgetPath + "." + widget, part);
      }
    }
    for (int w = 0; w < 5; ++w) add(root, "Root", "Chrome" + std::to_string(w));
    // Paths of every depth, the deep ones most, spread over the tree.
    std::uint32_t seed = 12345;
    std::vector<std::string> paths;
    for (const auto& entry : byPath) paths.push_back(entry.first);
    std::sort(paths.begin(), paths.end());
    for (int i = 0; i < 64; ++i) {
      seed = seed * 1664525u + 1013904223u;
      sample.push_back(paths[seed % paths.size()]);
    }
  }
};

Tree& tree() {
  static Tree made;
  return made;
}

void BM_GetNode(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) {
    for (const std::string& path : t.sample) {
      benchmark::DoNotOptimize(
          t.root.GetNode(Jy::PureString(path.data(), static_cast<std::int32_t>(path.size()))));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.sample.size()));
}

void BM_UnorderedMapOfPaths(benchmark::State& state) {
  Tree& t = tree();
  std::unordered_map<std::string_view, cGUIJYMovieNode*> map;
  for (const auto& entry : t.byPath) map.emplace(entry.first, entry.second);
  for (auto _ : state) {
    for (const std::string& path : t.sample) benchmark::DoNotOptimize(map.find(path));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.sample.size()));
}

}  // namespace

BENCHMARK(BM_GetNode);
BENCHMARK(BM_UnorderedMapOfPaths);
