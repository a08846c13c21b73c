#pragma once
// Projects for the player's tests: pictures of one colour each, laid out as an unpacked
// screen saver in a private folder, and the player core's view of them.

#include "model/TScreenSaverFile.h"
#include "player/ShowInputs.h"
#include "system/UnitGlobe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void EnsureGuiApplication()
{
    // Settings and the log go into folders of the test's own, never into $HOME.
    static QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("TAVOLIN_TEST_HOME")) {
        qputenv("TAVOLIN_TEST_HOME", home.path().toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    }
    static int argc = 1;
    static char name[] = "tavolin_player_show_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);  // lives for the whole test program
}

// 0x00BBGGRR of a colour, as projects store them.
inline qint32 StoredColor(QRgb rgb)
{
    return static_cast<qint32>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

class TTestShowProject {
public:
    TTestShowProject()
    {
        Project.Title = QStringLiteral("Sea");
        Project.EffectCount = 0;
        Project.ImageInterval = 1;
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Adds a picture item of one colour, saved in the format of the name's extension.
    TItemRecord& AddPicture(const QString& name, int w, int h, QRgb color, const QString& caption = QString())
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(Path(name))) << name.toStdString();
        return AddFile(name, KindImage, w, h, caption);
    }
    TItemRecord& AddFile(const QString& name, quint8 kind, int w, int h, const QString& caption = QString())
    {
        TItemRecord& item = Project.MediaList().Add();
        item.Caption = caption.isEmpty() ? name.section(QLatin1Char('.'), 0, 0) : caption;
        item.FileName = Path(name);
        item.FileExt = ExtractFileExt(name);
        item.Kind = kind;
        item.Offset = OffsetLocalFile;
        item.Size = static_cast<qint32>(QFileInfo(Path(name)).size());
        item.Width = w;
        item.Height = h;
        return item;
    }

    // Writes Sea.ssp and a stand-in Sea.scr and reads them back as the player does.
    const player::TShowInputs& Inputs()
    {
        EXPECT_TRUE(Project.SaveAs(Path(QStringLiteral("Sea.ssp"))));
        QFile scr(Path(QStringLiteral("Sea.scr")));
        EXPECT_TRUE(scr.open(QIODevice::WriteOnly));
        scr.write("stand-in program");
        scr.close();
        std::string error;
        EXPECT_TRUE(player::LocateShowInputs(Path(QStringLiteral("Sea.scr")).toStdString(), m_inputs, error)) << error;
        return m_inputs;
    }

    TScreenSaverFile Project;

private:
    QTemporaryDir m_dir;
    player::TShowInputs m_inputs;
};
