#include "device/medium_size.h"

#include <cstddef>

namespace {

struct SMedium {
    std::int32_t short_edge;
    std::int32_t long_edge;
    std::int32_t code;
};

// Searched in order; the first match wins (10017 shadows code 5 on purpose).
constexpr SMedium kMedia[] = {
    {215900, 279400, 1},      {215900, 355600, 2},      {254000, 330200, 3},
    {228600, 304800, 4},      {104800, 241300, 10017},  {104775, 241300, 5},
    {177800, 228600, 6},      {228600, 279400, 7},      {254000, 355600, 8},
    {152400, 228600, 10},     {254000, 381000, 11},     {98400, 190500, 12},
    {431800, 558800, 15},     {558800, 863600, 16},     {863600, 1117600, 17},
    {841000, 1189000, 21},    {594000, 841000, 22},     {420000, 594000, 23},
    {297000, 420000, 24},     {210000, 297000, 25},     {148000, 210000, 26},
    {105000, 148000, 27},     {74000, 105000, 28},      {52000, 74000, 29},
    {37000, 52000, 30},       {26000, 37000, 31},       {1000000, 1414000, 41},
    {707000, 1000000, 42},    {500000, 707000, 43},     {353000, 500000, 44},
    {250000, 353000, 45},     {176000, 250000, 46},     {125000, 176000, 47},
    {88000, 125000, 48},      {62000, 88000, 49},       {44000, 62000, 50},
    {31000, 44000, 51},       {917000, 1297000, 61},    {648000, 917000, 62},
    {458000, 648000, 63},     {324000, 458000, 64},     {229000, 324000, 65},
    {162000, 229000, 66},     {114000, 162000, 67},     {81000, 114000, 68},
    {57000, 81000, 69},       {110000, 220000, 70},     {1030000, 1456000, 81},
    {728000, 1030000, 82},    {515000, 728000, 83},     {364000, 515000, 84},
    {257000, 364000, 85},     {182000, 257000, 86},     {128000, 182000, 87},
    {91000, 128000, 88},      {64000, 91000, 89},       {45000, 64000, 90},
    {32000, 45000, 91},       {279400, 431800, 10001},  {215900, 330200, 10002},
    {100000, 148000, 10003},  {267000, 388000, 10005},  {194000, 267000, 10006},
    {140000, 215900, 10007},  {203200, 254000, 10008},  {304800, 457200, 10009},
    {304800, 482600, 10010},  {320000, 457200, 10011},  {320000, 450000, 10012},
    {120000, 235000, 10013},  {184200, 266700, 10014},  {270000, 390000, 10015},
    {195000, 270000, 10016},  {223000, 297000, 10018},  {226000, 310000, 10019},
    {328000, 453000, 10020},  {148000, 200000, 10021},  {320000, 487700, 10022},
    {330200, 457200, 10023},  {330200, 482600, 10024},  {215000, 351000, 10025},
};
static_assert(sizeof(kMedia) / sizeof(kMedia[0]) == 81);

constexpr std::int32_t kTolerance = 2000;
constexpr std::int32_t kUnitMicrometre = 4;
constexpr std::int32_t kUnitSheets = 8;

bool near(std::int64_t edge, std::int64_t measured) {
    return edge >= measured - kTolerance && edge <= measured + kTolerance;
}

}  // namespace

void zil_media_dimension_to_medium_size(std::int32_t unit, std::int32_t feed, std::int32_t xfeed,
                                        std::int32_t* size, std::int32_t* direction) {
    if (unit != kUnitMicrometre || feed < 0 || xfeed < 0) return;
    const std::int32_t s = feed < xfeed ? feed : xfeed;
    const std::int32_t l = feed < xfeed ? xfeed : feed;
    for (const SMedium& m : kMedia) {
        if (near(m.short_edge, s) && near(m.long_edge, l)) {
            if (size != nullptr) *size = m.code;
            if (direction != nullptr) *direction = feed >= xfeed ? 3 : 2;
            return;
        }
    }
}

std::int32_t zil_level_percent(std::int32_t max_capacity, std::int32_t level) {
    if (level < 0 || max_capacity < 1) return -1;
    // 64-bit so that a huge level does not overflow the product.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(level) * 100 + 50) / max_capacity);
}

void zil_convert_medium_level(std::int32_t unit, std::int32_t max_capacity, std::int32_t level,
                              std::int32_t* max_out, std::int32_t* percent) {
    if (unit != kUnitSheets) return;
    if (max_out != nullptr) *max_out = max_capacity;
    if (percent != nullptr) *percent = zil_level_percent(max_capacity, level);
}
