// The request filter of a Flash view: the page may read its stage page, the Flash player
// files and the one item file; links, "..", look-alike folders, other files and every
// network address are refused.

#include "platform/flashmodule/TFlashPage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a temporary tree. It has the player folder Bin/ruffle with a sub folder, and a look-alike
// Bin/ruffle2 whose name starts the same way. Item and secret files sit at the root, and two links
// lead from inside the player folder to outside it.
class FlashRequestFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The resolved path of the temporary folder, so the URLs built from it hold no links
        // except the two made here.
        root = QFileInfo(m_dir.path()).canonicalFilePath();
        player = root + QStringLiteral("/Bin/ruffle");
        ASSERT_TRUE(QDir().mkpath(player + QStringLiteral("/sub")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Bin/ruffle2")));
        for (const QString& name :
             {QStringLiteral("/Bin/ruffle/tavolin-stage.html"), QStringLiteral("/Bin/ruffle/ruffle.js"),
              QStringLiteral("/Bin/ruffle/sub/core.js"), QStringLiteral("/Bin/ruffle2/ruffle.js"),
              QStringLiteral("/secret.txt"), QStringLiteral("/item.swf"), QStringLiteral("/other.swf")}) {
            QFile file(root + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Each file gets one byte, so every path the tests name exists, apart from missing.js
            // and the folder itself.
            file.write("x");
        }
        // evil.js points at a file outside the player folder, and up points at the whole tree.
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/secret.txt"), player + QStringLiteral("/evil.js")));
        ASSERT_TRUE(QFile::link(root, player + QStringLiteral("/up")));
        // The filter gets the stage page and the player folder; no item file is allowed until
        // AllowFile is called.
        filter = std::make_unique<TFlashRequestFilter>(player + QStringLiteral("/tavolin-stage.html"), player, nullptr);
    }

    bool Allows(const QString& url) const { return filter->Allows(QUrl(url)); }
    QString File(const QString& relative) const { return QUrl::fromLocalFile(root + relative).toString(); }

    QTemporaryDir m_dir;
    QString root;
    QString player;
    std::unique_ptr<TFlashRequestFilter> filter;
};

TEST_F(FlashRequestFilter, LetsThroughThePageAndThePlayerFiles)
{
    EXPECT_TRUE(Allows(File(QStringLiteral("/Bin/ruffle/tavolin-stage.html"))));
    EXPECT_TRUE(Allows(File(QStringLiteral("/Bin/ruffle/ruffle.js"))));
    EXPECT_TRUE(Allows(File(QStringLiteral("/Bin/ruffle/sub/core.js"))));
    EXPECT_TRUE(Allows(QStringLiteral("data:text/plain,x")));
    EXPECT_TRUE(Allows(QStringLiteral("blob:file:///0c5e7d3c-5d1f-4c8e-9c66-0d1b1f1c2a3b")));
}

TEST_F(FlashRequestFilter, RefusesEverythingElse)
{
    const QStringList refused{
        File(QStringLiteral("/Bin/ruffle")),                   // the folder itself
        File(QStringLiteral("/Bin/ruffle/missing.js")),        // nothing there
        File(QStringLiteral("/Bin/ruffle/evil.js")),           // a link to a file outside
        File(QStringLiteral("/Bin/ruffle/up/secret.txt")),     // a link to a folder outside
        File(QStringLiteral("/Bin/ruffle/../../secret.txt")),  // climbing out
        File(QStringLiteral("/Bin/ruffle2/ruffle.js")),        // a look-alike folder
        File(QStringLiteral("/secret.txt")),                   // any other file
        File(QStringLiteral("/item.swf")),                     // an item not shown
        QStringLiteral("file://localhost") + root + QStringLiteral("/Bin/ruffle/ruffle.js"),
        QStringLiteral("http://127.0.0.1/item.swf"),
        QStringLiteral("https://example.com/Bin/ruffle/ruffle.js"),
        QStringLiteral("ftp://127.0.0.1/item.swf"),
        QStringLiteral("ws://127.0.0.1/"),
        QStringLiteral("qrc:/ruffle.js"),
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("chrome://version"),
    };
    // Each address is checked on its own, so a failure prints the address that got through.
    for (const QString& url : refused)
        EXPECT_FALSE(Allows(url)) << url.toStdString();
}

TEST_F(FlashRequestFilter, LetsThroughTheItemShownOnly)
{
    filter->AllowFile(root + QStringLiteral("/item.swf"));
    EXPECT_TRUE(Allows(File(QStringLiteral("/item.swf"))));
    EXPECT_FALSE(Allows(File(QStringLiteral("/other.swf"))));
    EXPECT_FALSE(Allows(File(QStringLiteral("/secret.txt"))));
    // A second AllowFile replaces the first, so only one item file is allowed at a time.
    filter->AllowFile(root + QStringLiteral("/other.swf"));
    EXPECT_FALSE(Allows(File(QStringLiteral("/item.swf"))));
    EXPECT_TRUE(Allows(File(QStringLiteral("/other.swf"))));
    // ClearItem drops the item file and leaves the player files alone.
    filter->ClearItem();
    EXPECT_FALSE(Allows(File(QStringLiteral("/other.swf"))));
    // The player files stay allowed throughout.
    EXPECT_TRUE(Allows(File(QStringLiteral("/Bin/ruffle/ruffle.js"))));
}

}  // namespace
