// SPDX-License-Identifier: GPL-2.0-or-later
// DOS path resolution and wildcards on a small tree: input is a path, a
// NUL, a pattern, a NUL, a name. The path is resolved and searched for,
// the pattern matched against the name and searched in the tree.
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace hauler;
  const auto parts = fuzz::Parts(data, size, 3);
  // One tree for the whole run, removed at its end.
  static fuzz::TestWorld world;
  static fuzz::TestWorld* w = [] {
    world.tree.write("HAULER/NOCALL.KXM", "KX");
    world.tree.write("KX/Mixed Case.txt", "x");
    world.tree.write("KX/.hidden", "");
    world.tree.mkdir("KX/SUB/DEEP");
    return &world;
  }();
  const std::string& path = parts[0];
  (void)w->fs.ToHost(path);
  if (auto host = w->fs.ToHost(path)) (void)w->fs.ToDos(*host);
  (void)w->fs.Search(path, kAttrAny);
  (void)w->fs.Attributes(path);
  (void)DirExists(w->fs, path);
  (void)MatchDosPattern(parts[1], parts[2]);
  (void)w->fs.Search("C:\\KX\\" + parts[1], kAttrAny);
  return 0;
}
