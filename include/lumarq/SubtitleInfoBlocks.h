// The subtitle information blocks a receiver's source filter fills
// (GetSubtitleInfo). Values are little-endian; the caller zeroes a block
// before it is filled.
//   kind 1 (teletext subtitles), 44 bytes: int32 count, then up to five
//     8-byte entries {language[3], type, magazine, page, 0, 0};
//   kind 2 (DVB subtitles), 84 bytes: five 16-byte entries {language[3],
//     type, u16 composition page at 4, u16 PID at 6, u16 ancillary page at
//     8}, then the int32 count at 80.
#pragma once

#include <cstddef>

inline constexpr int kSubtitleInfoTeletext = 1;
inline constexpr int kSubtitleInfoDvb = 2;
inline constexpr std::size_t kTeletextSubtitleBlockSize = 44;
inline constexpr std::size_t kDvbSubtitleBlockSize = 84;
inline constexpr std::size_t kSubtitleBlockEntries = 5;
inline constexpr std::size_t kTeletextSubtitleEntrySize = 8;
inline constexpr std::size_t kDvbSubtitleEntrySize = 16;
inline constexpr std::size_t kDvbSubtitleCountOffset = 80;
