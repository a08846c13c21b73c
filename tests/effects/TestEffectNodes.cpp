/*
 * Checks the static table of effect nodes and the two lookups built on it. In the table, a row
 * whose Effect is -1 heads a group, and every other row is a leaf carrying an effect number.
 * EffectNodeRow maps an effect number to its row, and EffectGroupCaption maps a row to the caption
 * of its group.
 */
#include "effects/EffectNodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(EffectNodes, HasTwelveGroupsAtTheirRowsAnd123DistinctLeaves)
{
    const std::vector<int> groupRows = {0, 9, 22, 40, 45, 62, 73, 84, 103, 118, 126, 130};
    std::vector<int> found;
    std::set<int> numbers;
    for (int row = 0; row < EffectNodeCount; ++row) {
        if (EffectNodes[row].Effect == -1)
            found.push_back(row);
        else
            numbers.insert(EffectNodes[row].Effect);
    }
    EXPECT_EQ(found, groupRows);
    // With 123 distinct numbers whose least is 1 and greatest is 127, and 119 to 122 absent, the
    // leaves hold exactly every number from 1 to 127 except those four, since 127 - 4 = 123.
    EXPECT_EQ(numbers.size(), 123u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 127);
    for (int missing : {119, 120, 121, 122})
        EXPECT_EQ(numbers.count(missing), 0u) << missing;
}

TEST(EffectNodes, RowsCarryTheirCaptionsAndNumbers)
{
    struct Row {
        int Row;
        const char* Caption;
        int Effect;
    };
    const Row rows[] = {
        {0, "Slide Wiping", -1},     {1, "Stretch Left", 1},      {13, "Down", 22},
        {21, "Scroll Down", 31},     {39, "Oblong Cross In", 57}, {44, "Down", 34},
        {61, "Shrink TopRight", 50}, {72, "UpDown Cross", 75},    {83, "Round In", 85},
        {86, "Rigth", 66},           {89, "LeftRigth Out", 67},   {90, "LeftRight In", 68},
        {102, "Rectangle In", 109},  {117, "Alternation", 99},    {125, "WindMill", 116},
        {126, "Miscellaneous", -1},  {129, "Dissolve", 127},      {134, "Down", 126},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(EffectNodes[r.Row].Caption, r.Caption) << r.Row;
        EXPECT_EQ(EffectNodes[r.Row].Effect, r.Effect) << r.Row;
    }
}

TEST(EffectNodes, LeavesStartInTableOrder)
{
    std::vector<int> leaves;
    // Effect > 0 skips the -1 heading rows, and only the first twelve leaves met are kept.
    for (const TEffectNode& node : EffectNodes)
        if (node.Effect > 0 && leaves.size() < 12)
            leaves.push_back(node.Effect);
    EXPECT_EQ(leaves, (std::vector<int>{1, 2, 18, 19, 3, 4, 20, 21, 5, 6, 23, 22}));
}

TEST(EffectNodes, RowAndGroupLookups)
{
    EXPECT_EQ(EffectNodeRow(1), 1);
    EXPECT_EQ(EffectNodeRow(126), 134);
    EXPECT_EQ(EffectNodeRow(120), -1);
    EXPECT_EQ(EffectNodeRow(-1), -1);
    // Row 86 lies in the group headed at row 84 and row 134 in the one headed at row 130; row 0,
    // itself a heading, and row 135, past the last row, both give an empty string.
    EXPECT_STREQ(EffectGroupCaption(86), "Random Wave");
    EXPECT_STREQ(EffectGroupCaption(134), "Swarm Show");
    EXPECT_STREQ(EffectGroupCaption(0), "");
    EXPECT_STREQ(EffectGroupCaption(135), "");
}
