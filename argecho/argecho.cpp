// ARGECHO: writes its arguments, joined by single blanks, as one line.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    text += argv[i];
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
