/*
 * Tests TFileList, a list of recent project files kept in settings under RegistryKey, using a
 * temporary settings store and a temporary folder for the files. The fixture's Project creates an
 * empty file and returns its path, because loading drops entries whose files are missing or are
 * not files. The tests check front insertion, the cap of eight, case-sensitive names, and how
 * stored values are read back and rewritten.
 */
#include "TestSupport.h"
#include "model/TFileList.h"
#include "system/UnitGlobe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FileListTest : public ::testing::Test {
protected:
    // Creates the file empty so that the entry points at something that exists.
    QString Project(const QString& name)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    QStringList Names(const TFileList& list)
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.Entry(i).ShortName;
        return names;
    }
    TTempSettings m_settings;
    QTemporaryDir m_files;
};

TEST_F(FileListTest, EmptyStoreGivesAnEmptyList)
{
    TFileList list(QString::fromLatin1(RegistryKey));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(FileListTest, MoveToFrontOrders)
{
    TFileList list(QString::fromLatin1(RegistryKey));
    // Each name goes to the front, so inserting e to a leaves a first.
    for (const char* n : {"e", "d", "c", "b", "a"})
        list.MoveToFront(Project(QString(n) + ".ssp"));
    EXPECT_EQ(Names(list), QStringList({"a.ssp", "b.ssp", "c.ssp", "d.ssp", "e.ssp"}));
    list.MoveToFront(list.Entry(0).FullName);  // already first: no change
    EXPECT_EQ(Names(list), QStringList({"a.ssp", "b.ssp", "c.ssp", "d.ssp", "e.ssp"}));
    list.MoveToFront(list.Entry(3).FullName);  // entry 3 to the front, 0..2 move down
    EXPECT_EQ(Names(list), QStringList({"d.ssp", "a.ssp", "b.ssp", "c.ssp", "e.ssp"}));
    EXPECT_EQ(list.IndexOf(m_files.filePath("c.ssp")), 3);
    EXPECT_EQ(list.IndexOf(m_files.filePath("C.SSP")), -1);  // case matters
}

TEST_F(FileListTest, NinthProjectDropsTheOldest)
{
    TFileList list(QString::fromLatin1(RegistryKey));
    // Inserting p8 down to p1 leaves p1 first and p8 last.
    for (int i = 8; i >= 1; --i)
        list.MoveToFront(Project(QString("p%1.ssp").arg(i)));
    ASSERT_EQ(list.Count(), 8);
    // The ninth name pushes out the last entry, p8.
    list.MoveToFront(Project("new.ssp"));
    EXPECT_EQ(list.Count(), 8);
    EXPECT_EQ(Names(list),
              QStringList({"new.ssp", "p1.ssp", "p2.ssp", "p3.ssp", "p4.ssp", "p5.ssp", "p6.ssp", "p7.ssp"}));
    list.MoveToFront(m_files.filePath("P1.SSP"));  // another entry by case
    EXPECT_EQ(list.Entry(0).ShortName, "P1.SSP");
    // The original p1 has moved down to index 2, and p7 is now the last entry.
    EXPECT_EQ(list.Entry(2).ShortName, "p1.ssp");
}

TEST_F(FileListTest, LoadSkipsDeletedFilesAndSaveWritesTheSurvivors)
{
    {
        auto key = OpenRegistryKey();
        // Stored layout: a FileCount value, then one value per entry under the keys "0", "1" and
        // so on.
        key->setValue("FileCount", 3);
        key->setValue("0", Project("a.ssp"));
        key->setValue("1", m_files.filePath("b.ssp"));  // deleted
        key->setValue("2", Project("c.ssp"));
    }
    {
        TFileList list(QString::fromLatin1(RegistryKey));
        EXPECT_EQ(Names(list), QStringList({"a.ssp", "c.ssp"}));
    }
    auto key = OpenRegistryKey();
    // After the list goes out of scope only the survivors remain, renumbered: c.ssp moves from key
    // 2 to key 1.
    EXPECT_EQ(key->value("FileCount").toInt(), 2);
    EXPECT_EQ(key->value("1").toString(), m_files.filePath("c.ssp"));
}

TEST_F(FileListTest, OddStoredValues)
{
    {
        auto key = OpenRegistryKey();
        // A count that is not a number yields an empty list, even though key 0 names a real file.
        key->setValue("FileCount", "not a number");
        key->setValue("0", Project("a.ssp"));
    }
    {
        TFileList list(QString::fromLatin1(RegistryKey));
        EXPECT_EQ(list.Count(), 0);
    }
    {
        auto key = OpenRegistryKey();
        key->setValue("FileCount", 12);
        for (int i = 0; i < 12; ++i)
            key->setValue(QString::number(i), Project(QString("f%1.ssp").arg(i)));
        // Skipping the folder leaves f0, f2 … f11; the cap keeps the first eight, so entry 1 is f2
        // and entry 7 is f8.
        key->setValue("1", m_files.path());  // a folder does not count
    }
    TFileList list(QString::fromLatin1(RegistryKey));
    EXPECT_EQ(list.Count(), 8);
    EXPECT_EQ(list.Entry(1).ShortName, "f2.ssp");
    EXPECT_EQ(list.Entry(7).ShortName, "f8.ssp");
}

}  // namespace
