# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the checks of this folder: the C++ sources of a folder. Expects
# $root, the top of the source tree.

# The C++ files of a folder: those git knows (new ones too) in a checkout,
# else every one found.
sources() { # dir
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard -- \
      "$1/*.h" "$1/*.hpp" "$1/*.cpp"
  else
    find "$1" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0
  fi
}
