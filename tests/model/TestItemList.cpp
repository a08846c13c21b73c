/*
 * Tests MediaKindOf, which maps a file name to a kind number, and the bounds handling of
 * TItemList. The cases show that a partial extension such as ".mp" still finds a kind, that case
 * is ignored, and that 0 means no kind. The list tests check that out-of-range indexes change
 * nothing, that Put keeps its own copy, and that the kind queries also count web-address items.
 */
#include "model/TItemList.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaKindOf, SubstringRuleOverTheKindLists)
{
    struct Case {
        const char* name;
        int kind;
    };
    // "/dir.jpg/file" gives 0, so a dot in a folder name does not count as an extension.
    const Case cases[] = {
        {"C:\\x\\Photo.JPG", 1},
        {"clip.ram", 4},
        {"song.WMA", 5},
        {"picture.png", 0},
        {"nodot", 0},
        {"a.tif", 1},
        {"a.jpe", 1},
        {"a.mp", 3},
        {"a.ra", 4},
        {"a.mi", 5},
        {"anim.swf", 2},
        {"m.MOV", 3},
        {"x.rm", 4},
        {"a.gif", 1},
        {"a.psd", 1},
        {"t.mid", 5},
        {"/dir.jpg/file", 0},
        {"a.", 1},  // "." alone is inside the first list
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaKindOf(QString::fromUtf8(c.name)), c.kind) << c.name;
}

// Builds a record with only caption, kind and offset set; the offset defaults to -1.
TItemRecord Item(const char* caption, quint8 kind, qint32 offset = -1)
{
    TItemRecord r;
    r.Caption = caption;
    r.Kind = kind;
    r.Offset = offset;
    return r;
}

TEST(TItemList, GetOutOfRangeLeavesTheRecordUntouched)
{
    TItemList list;
    list.Add() = Item("a", 1);
    TItemRecord record = Item("mine", 5, 42);
    const TItemRecord before = record;
    // Both -1 and Count() are out of range; Get must leave the caller's record exactly as it was.
    list.Get(-1, record);
    EXPECT_EQ(record, before);
    list.Get(list.Count(), record);
    EXPECT_EQ(record, before);
    list.Get(0, record);
    EXPECT_EQ(record.Caption, "a");
}

TEST(TItemList, DeleteAndExchangeRanges)
{
    TItemList list;
    EXPECT_FALSE(list.Delete(0));
    list.Add() = Item("a", 1);
    list.Add() = Item("b", 2);
    EXPECT_FALSE(list.Delete(list.Count()));
    EXPECT_FALSE(list.Exchange(0, list.Count()));
    // Exchanging an item with itself is allowed and changes nothing.
    EXPECT_TRUE(list.Exchange(1, 1));
    EXPECT_EQ(list.At(1).Caption, "b");
    EXPECT_TRUE(list.Exchange(0, 1));
    EXPECT_EQ(list.At(0).Caption, "b");
    EXPECT_TRUE(list.Delete(0));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).Caption, "a");
    // Put with an index past the end neither stores the record nor grows the list.
    list.Put(5, Item("ignored", 1));
    EXPECT_EQ(list.Count(), 1);
}

TEST(TItemList, PutStoresAnIndependentCopy)
{
    TItemList list;
    list.Add() = Item("a", 1);
    TItemRecord record;
    list.Get(0, record);
    record.Caption = "changed";
    // Changing the record after Put must not reach the stored copy.
    list.Put(0, record);
    record.Caption = "later";
    EXPECT_EQ(list.At(0).Caption, "changed");
}

TEST(TItemList, KindQueries)
{
    TItemList list;
    EXPECT_FALSE(list.HasImage());
    EXPECT_FALSE(list.HasFlash());
    EXPECT_FALSE(list.HasMovie());
    // An item with the web-address offset still counts for the kind queries.
    list.Add() = Item("real channel", KindReal, OffsetWebAddress);
    EXPECT_TRUE(list.HasMovie());
    EXPECT_FALSE(list.HasImage());
    list.Add() = Item("image address", KindImage, OffsetWebAddress);
    EXPECT_TRUE(list.HasImage());
    list.Add() = Item("flash", KindFlash);
    EXPECT_TRUE(list.HasFlash());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
