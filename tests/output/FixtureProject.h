/*
 * Builds a ready-made project for the build tests. MakeFixtureProject names each file under the
 * sandbox's Media folder and writes it: solid pictures from FixturePicture, copied GIF and SWF
 * fixtures, and patterned byte files. It then points the project's banner, preview and background
 * at three of those files and adds the rest to the media and music lists. The returned
 * TFixtureProject keeps each path it set, so tests can compare the built outputs against the
 * source bytes.
 */
#pragma once
// The fixture project of the build tests: pictures in several formats, a Flash file, a
// web item, movies just above and at the split threshold, a RealMedia clip, two music
// files, banner, preview and background pictures.

#include "BuildTestSupport.h"

#include "output/BuildCopy.h"

#include <QImage>

struct TFixtureProject {
    QString Banner, Preview, Background;
    QString Bmp, Jpg, Gif, Tif, Swf, BigMovie, SmallMovie, Real, Song, Tune;
    QString License;
};

// Returns a width-by-height RGB32 image filled with one colour. The fixture gives each saved
// picture its own size and colour.
inline QImage FixturePicture(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Fills project with the fixture; media files go into the sandbox's Media folder.
inline TFixtureProject MakeFixtureProject(const TBuildSandbox& box, TScreenSaverFile& project,
                                          const QString& title = QStringLiteral("Sea"))
{
    TFixtureProject f;
    f.Banner = box.Media(QStringLiteral("Logo.JPG"));
    f.Preview = box.Media(QStringLiteral("preview.jpg"));
    f.Background = box.Media(QStringLiteral("back.bmp"));
    f.Bmp = box.Media(QStringLiteral("pic.bmp"));
    // The upper-case .JPG extension matters to the outputs test: a picture whose FileExt is .JPG
    // must come through packing byte for byte. Other pictures are only checked by their decoded
    // size.
    f.Jpg = box.Media(QStringLiteral("photo.JPG"));
    f.Gif = box.Media(QStringLiteral("clear.gif"));
    f.Tif = box.Media(QStringLiteral("scan.tif"));
    f.Swf = box.Media(QStringLiteral("anim.swf"));
    f.BigMovie = box.Media(QStringLiteral("big.mpg"));
    f.SmallMovie = box.Media(QStringLiteral("small.avi"));
    f.Real = box.Media(QStringLiteral("clip.rm"));
    f.Song = box.Media(QStringLiteral("song.mp3"));
    f.Tune = box.Media(QStringLiteral("tune.wav"));
    f.License = box.Media(QStringLiteral("license.txt"));

    // Each picture is saved in the format its extension names. The banner, preview and background
    // are later expected unchanged at the start of the installer's archive.
    FixturePicture(44, 8, qRgb(10, 120, 10)).save(f.Banner, "JPG");
    FixturePicture(15, 11, qRgb(10, 10, 120)).save(f.Preview, "JPG");
    FixturePicture(32, 24, qRgb(90, 90, 90)).save(f.Background, "BMP");
    FixturePicture(40, 30, qRgb(200, 30, 30)).save(f.Bmp, "BMP");
    FixturePicture(24, 16, qRgb(30, 200, 30)).save(f.Jpg, "JPG");
    QFile::copy(QStringLiteral(TAVOLIN_FIXTURES "/output/half-clear.gif"), f.Gif);
    FixturePicture(20, 10, qRgb(30, 30, 200)).save(f.Tif, "TIFF");
    QFile::copy(QStringLiteral(TAVOLIN_FIXTURES "/swf/plain.swf"), f.Swf);
    // The big movie is one byte above SplitThreshold, so installer builds move it to a separate
    // entry. The small movie is exactly at the threshold and stays inline, because the threshold
    // is inclusive.
    TBuildSandbox::WriteFile(f.BigMovie, Pattern(SplitThreshold + 1, 11));
    TBuildSandbox::WriteFile(f.SmallMovie, Pattern(SplitThreshold, 12));
    // The RealMedia clip and the two music files are small patterned files, well under the
    // threshold.
    TBuildSandbox::WriteFile(f.Real, Pattern(5000, 13));
    TBuildSandbox::WriteFile(f.Song, Pattern(2000, 14));
    TBuildSandbox::WriteFile(f.Tune, Pattern(3000, 15));
    TBuildSandbox::WriteFile(f.License, QByteArray("Use it kindly.\r\n"));

    project.Title = title;
    project.Copyright = QStringLiteral("(c) Sea Works");
    project.WebSite = QStringLiteral("https://sea.example");
    project.ThemeName = QStringLiteral("Luna");
    project.BannerFileName = f.Banner;
    project.StaticName = f.Preview;
    project.UseBanner = true;
    project.UseStatic = true;
    // Kind 2 is set together with an image file; the packed tests expect that image to follow the
    // preview in the archive.
    project.BackgroundKind = 2;
    project.BackgroundImageFile = f.Background;

    TItemList& media = project.MediaList();
    AddItem(media, f.Bmp, KindImage);
    AddItem(media, f.Jpg, KindImage);
    AddItem(media, f.Gif, KindImage);
    AddItem(media, f.Tif, KindImage);
    AddItem(media, f.Swf, KindFlash);
    // The web item has no local file. Builds keep its record as it is and give it no bytes, so
    // offsets of the items after it skip it. In the player's 1-based listing it is media 6, after
    // four pictures and the Flash item.
    AddWebItem(media, QStringLiteral("http://example.com/live.asf"), KindMovie);
    AddItem(media, f.BigMovie, KindMovie);
    AddItem(media, f.SmallMovie, KindMovie);
    AddItem(media, f.Real, KindReal);
    // Both music items come after all media bytes once packed. Each one is expected under the name
    // code 002.002.
    AddItem(project.MusicList(), f.Song, KindAudio);
    AddItem(project.MusicList(), f.Tune, KindAudio);
    return f;
}
