// SPDX-License-Identifier: GPL-2.0-or-later
// CRC-32 with the IEEE polynomial (reflected 0xEDB88320, initial and final
// value 0xFFFFFFFF), the checksum of zip files and of zlib's crc32().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hauler {

std::uint32_t Crc32(std::string_view bytes);

// The checksum as 8 upper-case hexadecimal digits.
std::string Crc32Text(std::string_view bytes);

}  // namespace hauler
