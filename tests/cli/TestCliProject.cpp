// tavolin-cli show / convert driven as a user would, through the program itself.

#include "model/TScreenSaverFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Result {
    int code = -1;
    QByteArray out, err;
};

Result Cli(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVOLIN_CLI), args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper on failure; the calling test goes on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(CliProject, JsonToProjectAndBackGivesTheSameJson)
{
    QTemporaryDir dir;
    const QString json = dir.filePath("in.json");
    // Offset -5 and Width -1 are values outside the usual ones, taken through both conversions
    // unchanged.
    WriteAll(json, R"({"Title": "Sea", "Effects": [1, 2, 18], "ImageTile": true,
        "MediaList": [{"Caption": "web", "FileName": "http://x/y.jpg", "Kind": 1, "Offset": -5, "Width": -1}]})");
    const QString ssp = dir.filePath("a.ssp");
    Result r = Cli({"convert", json, ssp});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    r = Cli({"show", ssp});
    ASSERT_EQ(r.code, 0) << r.err.constData();
    const QJsonObject shown = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(shown.value("Title").toString(), "Sea");
    // show of the JSON itself gives the same object as show of the project made from it.
    const Result direct = Cli({"show", json});
    // Comparing whole objects checks that convert adds, drops and changes nothing that show prints
    // for the JSON directly.
    EXPECT_EQ(QJsonDocument::fromJson(direct.out).object(), shown);

    // .ssp -> .json -> .ssp is byte for byte.
    const QString back = dir.filePath("b.json");
    const QString again = dir.filePath("c.ssp");
    ASSERT_EQ(Cli({"convert", ssp, back}).code, 0);
    ASSERT_EQ(Cli({"convert", back, again}).code, 0);
    // The second project must match the first byte for byte, so a trip through JSON loses nothing
    // the project format stores.
    EXPECT_EQ(ReadAll(ssp), ReadAll(again));
}

TEST(CliProject, ErrorsNameTheFileAndLeaveNoOutput)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("text.ssp");
    WriteAll(text, "not a project at all");
    TScreenSaverFile p;
    p.Title = "x";
    const QString good = dir.filePath("good.ssp");
    ASSERT_TRUE(p.SaveAs(good));
    p.Close();
    const QByteArray whole = ReadAll(good);
    const QString cut = dir.filePath("cut.ssp");
    // This is a valid project cut short by its last 6 bytes, which must be reported as damaged.
    WriteAll(cut, whole.left(whole.size() - 6));
    const QString badJson = dir.filePath("bad.json");
    // This JSON is well formed but its Title has the wrong type, and the error must name the
    // field.
    WriteAll(badJson, R"({"Title": 5})");

    struct Case {
        QString input;
        const char* reason;
    };
    const Case cases[] = {
        {dir.filePath("missing.ssp"), "no such file"},
        {text, "is not a Tavolin project file"},
        {cut, "damaged"},
        {badJson, "Title"},
    };
    for (const Case& c : cases) {
        const QString out = dir.filePath("out.json");
        const Result r = Cli({"convert", c.input, out});
        EXPECT_EQ(r.code, 1) << c.input.toStdString();
        EXPECT_TRUE(r.err.contains(QFileInfo(c.input).fileName().toUtf8())) << r.err.constData();
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.constData();
        // Exactly one newline: the error is a single line naming the input file and the reason.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
        // out is the same path in every case, so this also catches a file left behind by an
        // earlier case.
        EXPECT_FALSE(QFile::exists(out));
        const Result s = Cli({"show", c.input});
        EXPECT_EQ(s.code, 1);
        // A failing show prints nothing on standard output.
        EXPECT_TRUE(s.out.isEmpty());
    }
}

}  // namespace
