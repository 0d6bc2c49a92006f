// SPDX-License-Identifier: GPL-2.0-or-later
// kxsim's readers of outside input: a station's settings (WORLD/CALL.INI
// and its profile), a mailbox's message file, and the frames of the link.
// The first byte is the largest piece the frame reader gets at a time;
// the rest is cut at NUL bytes into the settings, the profile, a message
// file and the byte stream. Every answer and frame must keep to the
// link's bounds.
#include <cstdlib>
#include <string_view>

#include "standin/frame.h"
#include "standin/remote.h"
#include "support/temp_tree.h"

namespace {

std::vector<std::string> Parts(std::string_view s, std::size_t n) {
  std::vector<std::string> out;
  while (out.size() + 1 < n) {
    std::size_t cut = s.find('\0');
    if (cut == std::string_view::npos) break;
    out.emplace_back(s.substr(0, cut));
    s.remove_prefix(cut + 1);
  }
  out.emplace_back(s);
  out.resize(n);
  return out;
}

void Bounded(const kxsim::Answer& a) {
  if (a.text.size() > kxsim::kMaxFileBytes) std::abort();
  if (a.files.size() > static_cast<std::size_t>(kxsim::kMaxFilesPerAnswer))
    std::abort();
  for (const kxsim::Delivery& d : a.files)
    if (d.bytes.size() > kxsim::kMaxFileBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kxsim;
  static hauler::testing::TempTree tree;  // one tree for the whole run
  static hauler::DosFs fs({{'C', tree.root().string()}});
  static const std::string world = tree.host("world");
  const std::size_t piece = size ? 1 + data[0] : 1;
  auto parts = Parts(
      std::string_view(reinterpret_cast<const char*>(data), size).substr(
          size ? 1 : 0),
      4);
  tree.write("world/QZ1.INI", parts[0]);
  tree.write("HAULER/QZ1.KXM", parts[1]);
  tree.write("world/QZ1.MAI/00001.MSG", parts[2]);
  tree.mkdir("world/QZ1");

  StationSettings s = LoadStationSettings(fs, world, "C:\\HAULER\\", "QZ1");
  if (s.call != "QZ1") std::abort();
  s.program = Program::kQzbox;  // so that the mailbox is read
  Remote r(fs, world, s);
  Bounded(r.Connect("PA3XYZ"));
  for (const char* line : {"L", "LL 2", "L< PA3XYZ", "R 1", "RM", "D", "NEW"})
    Bounded(r.Line(line));

  // The frames: answers until the stream ends or breaks a bound.
  std::size_t at = 0;
  const std::string& bytes = parts[3];
  ReadSome read = [&](char* p, std::size_t n, SteadyClock::time_point) {
    std::size_t k = std::min({n, piece, bytes.size() - at});
    if (n > kChunk) std::abort();
    bytes.copy(p, k, at);
    at += k;
    return static_cast<long>(k);
  };
  auto never = [] { return SteadyClock::time_point::max(); };
  for (int i = 0; i < 64; ++i) {
    Answer a;
    std::string why;
    if (ReadAnswer(read, never, a, why) != FrameError::kNone) break;
    Bounded(a);
    if (a.problems.size() > static_cast<std::size_t>(kMaxProblemsPerAnswer))
      std::abort();
  }
  return 0;
}
