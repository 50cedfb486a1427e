// The default window icon: a 32 x 32 clock face, RGBA with 8 bits a channel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace context {

inline constexpr int kIconSize = 32;
inline constexpr size_t kIconBytes = kIconSize * kIconSize * 4;  // 4,096

// Static data, drawn when the program is compiled; never freed.
const uint8_t* default_icon_rgba();

}  // namespace context
