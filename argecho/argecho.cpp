// SPDX-License-Identifier: GPL-2.0-or-later
// ARGECHO: writes its arguments, joined by single blanks, as one line.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The arguments as a DOS command line splits them: blanks and tabs
// separate, runs of them count as one, and there is no quoting. The shell
// has split already; an argument that still holds blanks or tabs (it was
// quoted) splits further, and an empty one is no argument.
std::vector<std::string> DosArguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::size_t pos = 0;
    while (pos < arg.size()) {
      while (pos < arg.size() && (arg[pos] == ' ' || arg[pos] == '\t')) ++pos;
      std::size_t end = pos;
      while (end < arg.size() && arg[end] != ' ' && arg[end] != '\t') ++end;
      if (end > pos) out.emplace_back(arg.substr(pos, end - pos));
      pos = end;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string text;
  for (const std::string& arg : DosArguments(argc, argv)) {
    text += arg;
    text += ' ';
    if (text.size() > 255) text.resize(255);
  }
  if (!text.empty()) text.pop_back();
  text += "\r\n";
  // A write error ends the program with the I/O error code (write fault).
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
      std::fflush(stdout) != 0) {
    return 101;
  }
  return 0;
}
