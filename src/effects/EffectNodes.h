#pragma once
// The table of transition effects offered to the user: 12 group rows, each followed by
// the leaf rows that belong to it. Leaves carry the effect number the renderer plays.

#include <array>
#include <cstdint>

struct TEffectNode {
    const char* Caption;
    std::int32_t Effect;  // effect number of a leaf; -1 marks a group row
};

inline constexpr int EffectNodeCount = 135;
inline constexpr int EffectGroupCount = 12;
inline constexpr int EffectLeafCount = 123;

extern const std::array<TEffectNode, EffectNodeCount> EffectNodes;

// Row of the table that holds the leaf with this effect number; -1 when there is none.
int EffectNodeRow(int effect);
// Caption of the group a leaf row belongs to (empty for a group row or a bad row).
const char* EffectGroupCaption(int row);
