// Medium size codes from the chosen media dimensions of an input tray, and
// the sheet-level percentage of a tray.
#pragma once

#include <cstdint>

// Unit 4 (micrometres) with both dimensions >= 0: the first known medium whose
// edges lie within 2000 of the tray's edges sets *size to its code and
// *direction to 3 (fed along the long edge) or 2. Otherwise nothing changes.
void zil_media_dimension_to_medium_size(std::int32_t unit, std::int32_t feed, std::int32_t xfeed,
                                        std::int32_t* size, std::int32_t* direction);

// Unit 8 (sheets) only: *max_out = max_capacity, *percent = rounded fill level
// or -1 when the level or the capacity is unknown.
void zil_convert_medium_level(std::int32_t unit, std::int32_t max_capacity, std::int32_t level,
                              std::int32_t* max_out, std::int32_t* percent);

// (level * 100 + 50) / max_capacity, or -1 for a negative level or a capacity
// below 1.
std::int32_t zil_level_percent(std::int32_t max_capacity, std::int32_t level);
