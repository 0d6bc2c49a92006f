// SPDX-License-Identifier: GPL-2.0-or-later
// The program's version: the one place it is written. The scheduler file's
// comments, --version, the about texts and the Debian package take it from
// here.
#pragma once

namespace hauler {

inline constexpr char kVersion[] = "3.00";

}  // namespace hauler
