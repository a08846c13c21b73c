/*
 * Defines the table of transition effects and two lookups over it. Rows run in display order: a
 * group row, marked by effect -1, then its leaves until the next group row. EffectNodeRow maps an
 * effect number to a row by a linear scan. EffectGroupCaption walks back from a leaf row to the
 * nearest group row above it to find the caption of its group.
 */
#include "effects/EffectNodes.h"

#include <cstddef>

// Row positions matter. The trailing comments give the index of each group row, and a leaf's group
// is found by position alone, so inserting a row moves every later row and can change which group
// a leaf falls under. Captions repeat across groups ("Left" appears several times), so lookups go
// by effect number, never by caption.
const std::array<TEffectNode, EffectNodeCount> EffectNodes = {{
    {"Slide Wiping", -1},  // 0
    {"Stretch Left", 1},
    {"Stretch Right", 2},
    {"Stretch Up", 18},
    {"Stretch Down", 19},
    {"Extend Left", 3},
    {"Extend Right", 4},
    {"Extend Up", 20},
    {"Extend Down", 21},
    {"Regular Wiping", -1},  // 9
    {"Left", 5},
    {"Right", 6},
    {"Up", 23},
    {"Down", 22},
    {"Stretch Left", 7},
    {"Stretch Right", 8},
    {"Stretch Up", 24},
    {"Stretch Down", 25},
    {"Scroll Left", 15},
    {"Scroll Right", 14},
    {"Scroll Up", 32},
    {"Scroll Down", 31},
    {"Expand Show", -1},  // 22
    {"LeftRight In", 12},
    {"LeftRight Out", 11},
    {"UpDown In", 29},
    {"UpDown Out", 28},
    {"Stretch LeftRight In", 9},
    {"Stretch LeftRight Out", 10},
    {"Stretch UpDown In", 26},
    {"Stretch UpDown Out", 27},
    {"LeftRight Cover In", 13},
    {"UpDown Cover In", 30},
    {"Stretch Four Sides In", 51},
    {"Stretch Four Sides Out", 52},
    {"Extend Four Sides In", 54},
    {"Extend Four Sides Out", 53},
    {"Corners Cross In", 55},
    {"Stretch Cross In", 56},
    {"Oblong Cross In", 57},
    {"Splash Show", -1},  // 40
    {"Left", 16},
    {"Right", 17},
    {"Up", 33},
    {"Down", 34},
    {"Corner Slide", -1},  // 45
    {"Stretch TopLeft", 35},
    {"Stretch BottomLeft", 36},
    {"Stretch BottomRight", 37},
    {"Stretch TopRight", 38},
    {"Extend TopLeft", 39},
    {"Extend BottomLeft", 40},
    {"Extend BottomRight", 41},
    {"Extend TopRight", 42},
    {"TopLeft", 43},
    {"BottomLeft", 44},
    {"BottomRight", 45},
    {"TopRight", 46},
    {"Shrink TopLeft", 47},
    {"Shrink BottomLeft", 48},
    {"Shrink BottomRight", 49},
    {"Shrink TopRight", 50},
    {"Blind Show", -1},  // 62
    {"Left Line", 60},
    {"Right Line", 61},
    {"Up Line", 71},
    {"Down Line", 72},
    {"Left Flex", 62},
    {"Right Flex", 63},
    {"Up Flex", 73},
    {"Down Flex", 74},
    {"LeftRight Cross", 64},
    {"UpDown Cross", 75},
    {"Arc Wiping", -1},  // 73
    {"Right", 58},
    {"Left", 59},
    {"Down", 69},
    {"Up", 70},
    {"BottomRight", 80},
    {"BottomLeft", 81},
    {"TopRight", 82},
    {"TopLeft", 83},
    {"Round Out", 84},
    {"Round In", 85},
    {"Random Wave", -1},  // 84
    {"Left", 65},
    {"Rigth", 66},
    {"Up", 76},
    {"Down", 77},
    {"LeftRigth Out", 67},
    {"LeftRight In", 68},
    {"UpDown In", 79},
    {"UpDown Out", 78},
    {"TopLeft", 100},
    {"BottomLeft", 101},
    {"TopRight", 102},
    {"BottomRight", 103},
    {"TopBottomLeft", 104},
    {"TopBottomRight", 105},
    {"LeftRightUp", 106},
    {"LeftRightDown", 107},
    {"Cross Out", 108},
    {"Rectangle In", 109},
    {"Box Line", -1},  // 103
    {"TopLeft", 86},
    {"BottomLeft", 87},
    {"TopRight", 88},
    {"BottomRight", 89},
    {"TopLeft Flex", 90},
    {"BottomLeft Flex", 91},
    {"TopRight Flex", 92},
    {"BottomRight Flex", 93},
    {"TopBottomLeft Flex", 94},
    {"TopBottomRight Flex", 95},
    {"LeftRightUp Flex", 96},
    {"LeftRightDown Flex", 97},
    {"Cross Flex", 98},
    {"Alternation", 99},
    {"Cross Wiping", -1},  // 118
    {"TopLeft", 110},
    {"TopRight", 111},
    {"BottomLeft", 112},
    {"BottomRight", 113},
    {"LeftRight", 114},
    {"UpDown", 115},
    {"WindMill", 116},
    {"Miscellaneous", -1},  // 126
    {"Triangle", 117},
    {"Flash", 118},
    {"Dissolve", 127},
    {"Swarm Show", -1},  // 130
    {"Left", 123},
    {"Right", 124},
    {"Up", 125},
    {"Down", 126},
}};

int EffectNodeRow(int effect)
{
    // Zero and negative numbers are rejected before the scan. Without this, -1 would match the
    // first group row and return row 0.
    if (effect <= 0)
        return -1;
    // Linear scan that returns the first row holding the number. For example, effect 18 ("Stretch
    // Up") is found at row 3.
    for (std::size_t row = 0; row < EffectNodes.size(); ++row)
        if (EffectNodes[row].Effect == effect)
            return static_cast<int>(row);
    // A positive number that no leaf carries, such as 200, ends here.
    return -1;
}

const char* EffectGroupCaption(int row)
{
    // A group row, or a row outside 0 to EffectNodeCount-1, has no group of its own, so the empty
    // caption is returned.
    if (row < 0 || row >= EffectNodeCount || EffectNodes[row].Effect == -1)
        return "";
    // Walks upward to the nearest group row. Row 3 stops at row 0 and gives "Slide Wiping"; row 10
    // stops at row 9 and gives "Regular Wiping".
    for (int r = row; r >= 0; --r)
        if (EffectNodes[r].Effect == -1)
            return EffectNodes[r].Caption;
    // Row 0 is a group row, so any valid leaf row finds a group before reaching this line.
    return "";
}
