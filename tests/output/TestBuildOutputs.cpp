// Builds the three outputs of the fixture project, checks them field by field against
// their layouts, then lets the player and the installer programs read them back.

#include "FixtureProject.h"

#include "output/JpegCodec.h"
#include "output/TCreateExeThread.h"
#include "output/TCreateInstallationThread.h"
#include "output/UnpackedScreenSaver.h"

#include <QBuffer>

namespace {

// Reads the plain little-endian encodings of the appended parts.
class TRawReader {
public:
    // Keeps only a reference to data, so the array must outlive the reader. pos is an absolute
    // offset into data, such as the stub size for the installer header.
    TRawReader(const QByteArray& data, qint64 pos)
        : m_data(data)
        , m_pos(pos)
    {}
    // Reads a 4-byte little-endian integer through Int32At at the current position and advances by
    // 4. It records a test failure when fewer than 4 bytes remain.
    qint32 Int()
    {
        EXPECT_LE(m_pos + 4, m_data.size());
        const qint32 v = Int32At(m_data, m_pos);
        m_pos += 4;
        return v;
    }
    // A string is a 4-byte length followed by that many UTF-8 bytes, so an empty string is just a
    // zero length. mid() clips at the end of data, but the position still moves by the full
    // length.
    QString Str()
    {
        const qint32 length = Int();
        EXPECT_GE(length, 0);
        const QByteArray bytes = m_data.mid(m_pos, length);
        m_pos += length;
        return QString::fromUtf8(bytes);
    }
    // Has the same layout as Str but returns the raw bytes. The licence text, the background
    // picture and each package entry are read this way.
    QByteArray Block()
    {
        const qint32 size = Int();
        EXPECT_GE(size, 0);
        const QByteArray bytes = m_data.mid(m_pos, size);
        m_pos += size;
        return bytes;
    }
    qint64 Pos() const { return m_pos; }

private:
    const QByteArray& m_data;
    qint64 m_pos;
};

// Parses a serialized project from memory through LoadFromStream. A load failure is recorded, but
// the project is still returned so later checks can run.
std::unique_ptr<TScreenSaverFile> ProjectFromBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    auto project = std::make_unique<TScreenSaverFile>();
    EXPECT_TRUE(project->LoadFromStream(&buffer));
    return project;
}

// Each test gets a fresh sandbox, and SetUp builds the fixture project into it before the test
// body runs.
class BuildOutputsTest : public ::testing::Test {
protected:
    void SetUp() override { m_f = MakeFixtureProject(m_box, m_project); }

    // Checks that the media of packed lie one after the other from start in data, with the
    // name codes, and that every slice holds its source's bytes (pictures: JPEG data of
    // the source's size). Returns the position after the last one.
    qint64 CheckPackedItems(const TScreenSaverFile& packed, const QByteArray& data, qint64 start, bool splits)
    {
        const TItemList& media = packed.MediaList();
        const TItemList& original = m_project.MediaList();
        EXPECT_EQ(media.Count(), original.Count());
        qint64 pos = start;
        // Walks only the shorter of the two lists. A count mismatch, already reported above,
        // therefore cannot index past either list.
        for (qint32 i = 0; i < std::min(media.Count(), original.Count()); ++i) {
            const TItemRecord& item = media.At(i);
            const TItemRecord& source = original.At(i);
            SCOPED_TRACE(source.FileName.toStdString());
            EXPECT_EQ(item.Caption, source.Caption);
            EXPECT_EQ(item.Kind, source.Kind);
            // Web items keep their whole record and take no bytes, so pos does not advance for
            // them.
            if (source.Offset == OffsetWebAddress) {
                EXPECT_EQ(item, source);
                continue;
            }
            // Only installer builds split. An item larger than SplitThreshold goes to its own
            // entry named after the title plus .001 and takes no room in data. In the fixture only
            // the big movie qualifies; the small one equals the threshold and stays inline.
            if (splits && source.Size > SplitThreshold) {
                EXPECT_EQ(item.Offset, OffsetSeparateFile);
                EXPECT_EQ(item.Size, source.Size);
                EXPECT_EQ(item.FileName, QStringLiteral("Sea.001"));
                continue;
            }
            // Inline items must follow each other with no gap, starting at start.
            EXPECT_EQ(item.Offset, pos);
            const QByteArray slice = data.mid(item.Offset, item.Size);
            // Pictures are stored as JPEG data of the source's pixel size and keep their source
            // path as FileName. Only .JPG sources are required to be identical byte for byte.
            if (source.Kind == KindImage) {
                EXPECT_EQ(item.FileName, source.FileName);
                const QSize size = QImage(source.FileName).size();
                EXPECT_EQ(DecodeJpegSize(slice), std::optional<QSize>(size));
                if (source.FileExt == QLatin1String(".JPG")) {
                    EXPECT_EQ(slice, ReadAll(source.FileName));
                }
            } else {
                EXPECT_EQ(slice, ReadAll(source.FileName));
                // Other kinds get a name code in place of their path: swf.swf for Flash, 001.001
                // for movies, and 001 plus the source extension otherwise. For example, the
                // RealMedia clip becomes 001.rm.
                const QString code = source.Kind == KindFlash ? QStringLiteral("swf.swf")
                    : source.Kind == KindMovie                ? QStringLiteral("001.001")
                                                              : QStringLiteral("001") + source.FileExt;
                EXPECT_EQ(item.FileName, code);
            }
            pos += item.Size;
        }
        // Music follows the last media byte. Each music item is named 002.002 and holds its source
        // file unchanged.
        const TItemList& music = packed.MusicList();
        EXPECT_EQ(music.Count(), 2);
        for (qint32 i = 0; i < music.Count(); ++i) {
            const TItemRecord& item = music.At(i);
            EXPECT_EQ(item.Offset, pos);
            EXPECT_EQ(item.FileName, QStringLiteral("002.002"));
            EXPECT_EQ(data.mid(item.Offset, item.Size), ReadAll(m_project.MusicList().At(i).FileName));
            pos += item.Size;
        }
        return pos;
    }

    TBuildSandbox m_box;
    TScreenSaverFile m_project;
    TFixtureProject m_f;
};

TEST_F(BuildOutputsTest, SelfInstallingProgramMatchesItsLayoutAndExtracts)
{
    TRecorder recorder;
    // The thread builds from whatever the provider returns. Here each call makes a build copy of
    // the fixture project.
    TCreateInstallationThread thread(&recorder, m_project, m_box.Paths(), [this] { return MakeBuildCopy(m_project); });
    thread.InstallData.Title = QStringLiteral("Sea");
    thread.InstallData.Copyright = m_project.Copyright;
    thread.InstallData.WebSite = m_project.WebSite;
    thread.InstallData.LicenseFile = m_f.License;
    // An empty before-file and an after-file that does not exist must both be written as empty
    // strings in the header.
    thread.InstallData.BeforeFile = QString();
    thread.InstallData.AfterFile = m_box.Media(QStringLiteral("missing.txt"));
    thread.InstallData.DesktopTitle = QStringLiteral("Sea on the desk");
    thread.InstallData.BackgroundPicture = m_f.Banner;
    thread.InstallData.ThemeName = QStringLiteral("Luna");
    thread.InstallData.BeginColor = 0xFF0000;
    thread.InstallData.EndColor = 0x123456;
    thread.InstallData.GradientDirection = 2;
    thread.InstallData.UseBackground = true;
    thread.InstallData.StartMenuGroup = true;
    thread.InstallData.UninstallIcon = true;
    thread.InstallData.RunShortcut = true;
    thread.InstallData.UsePicture = true;
    thread.InstallData.ReadmeIsBefore = true;
    thread.start();
    ASSERT_TRUE(thread.wait());
    ASSERT_EQ(thread.Outcome(), TBuildOutcome::Done) << thread.FailureReason.toStdString();
    // The installer passes through a packaging state that the stand-alone program does not have.
    EXPECT_EQ(recorder.States(), (std::vector<int>{StateVerifying, StatePackaging, StateWriting, StateDone}));

    // The package was made in the build's own folder below the temporary folder, which is gone.
    ASSERT_FALSE(thread.PackageList.isEmpty());
    const QString work = QFileInfo(thread.PackageList.at(0)).path();
    EXPECT_EQ(QFileInfo(work).path(), m_box.Work());
    EXPECT_TRUE(QFileInfo(work).fileName().startsWith(QStringLiteral("tavolin-build-")));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(thread.WorkFolder(), QString());
    const QString archive = work + QStringLiteral("/Sea.mda");
    const QString packedProject = work + QStringLiteral("/Sea.ssp");
    // Package list lines work in two ways. A path on its own is stored under its file name, while
    // '::' is followed by the stored name and then the source path. Here that gives the archive,
    // the big movie stored as Sea.001, the packed project, and the player stored as Sea.scr.
    EXPECT_EQ(
        thread.PackageList,
        (QStringList{archive, QStringLiteral("::"), QStringLiteral("Sea.001"), m_f.BigMovie, packedProject,
                     QStringLiteral("::"), QStringLiteral("Sea.scr"), m_box.Bin(QStringLiteral("Screensaver.bin"))}));
    // The archive and packed project lived only in the removed work folder. The big movie's source
    // file is left untouched.
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_FALSE(QFile::exists(packedProject));
    EXPECT_TRUE(QFile::exists(m_f.BigMovie));

    const QString installer = m_box.Output(QStringLiteral("Sea-Installer.exe"));
    EXPECT_EQ(thread.OutputPath, installer);
    const QByteArray bytes = ReadAll(installer);
    const QByteArray stub = ReadAll(m_box.Bin(QStringLiteral("Install.bin")));
    // The layout is the Install.bin stub, then the appended data, then an 8-byte trailer. The
    // trailer holds the data's start offset followed by the 0xFFEEFFEE marker, so the last 8 bytes
    // are checked separately.
    ASSERT_GT(bytes.size(), stub.size() + 8);
    EXPECT_EQ(bytes.left(stub.size()), stub);
    EXPECT_EQ(static_cast<quint32>(Int32At(bytes, bytes.size() - 4)), 0xFFEEFFEEu);
    EXPECT_EQ(Int32At(bytes, bytes.size() - 8), stub.size());

    // The header fields follow the stub in a fixed order. Paths are reduced to file names, as
    // license.txt and Logo.JPG show.
    TRawReader in(bytes, stub.size());
    EXPECT_EQ(in.Str(), QStringLiteral("Sea"));
    EXPECT_EQ(in.Str(), QStringLiteral("(c) Sea Works"));
    EXPECT_EQ(in.Str(), QStringLiteral("https://sea.example"));
    EXPECT_EQ(in.Str(), QStringLiteral("license.txt"));
    EXPECT_EQ(in.Str(), QString());  // no before-installation file
    EXPECT_EQ(in.Str(), QString());  // the after-installation file does not exist
    EXPECT_EQ(in.Int(), 0xFF0000);
    EXPECT_EQ(in.Int(), 0x123456);
    EXPECT_EQ(in.Int(), 2);
    const std::vector<qint32> flags1 = {1, 1, 0, 1, 0, 1, 0};  // UseBackground .. DesktopIcon
    for (qint32 expected : flags1)
        EXPECT_EQ(in.Int(), expected);
    EXPECT_EQ(in.Str(), QStringLiteral("Sea on the desk"));
    EXPECT_EQ(in.Str(), QString());  // no icon
    EXPECT_EQ(in.Str(), QStringLiteral("Logo.JPG"));
    EXPECT_EQ(in.Int(), 1);  // UsePicture
    EXPECT_EQ(in.Int(), 0);  // ReadmeShortcut
    EXPECT_EQ(in.Int(), 1);  // ReadmeIsBefore
    EXPECT_EQ(in.Str(), QStringLiteral("Luna"));
    EXPECT_EQ(in.Block(), ReadAll(m_f.License));
    EXPECT_EQ(in.Block(), ReadAll(m_f.Banner));  // the installation background picture

    QStringList names;
    QList<QByteArray> contents;
    // Entries are name-and-block pairs, read until a -1 appears where a name length would be. The
    // -1 is consumed so the position lands on the trailer. The ASSERT ends the test after ten
    // entries instead of looping on bad data.
    for (;;) {
        const qint64 at = in.Pos();
        if (Int32At(bytes, at) == -1) {
            in.Int();
            break;
        }
        names << in.Str();
        contents << in.Block();
        ASSERT_LT(names.size(), 10);
    }
    // After the end marker, exactly the 8-byte trailer must remain.
    EXPECT_EQ(in.Pos(), bytes.size() - 8);
    ASSERT_EQ(names,
              (QStringList{QStringLiteral("Sea.mda"), QStringLiteral("Sea.001"), QStringLiteral("Sea.ssp"),
                           QStringLiteral("Sea.scr")}));
    EXPECT_EQ(contents[1], ReadAll(m_f.BigMovie));
    EXPECT_EQ(contents[3], ReadAll(m_box.Bin(QStringLiteral("Screensaver.bin"))));

    // The packed project: pictures first, then the media and music in order.
    const QByteArray mda = contents[0];
    // The banner, preview and background lie back to back from offset 0 in the archive. Each is
    // renamed to a short code (bn, st, bk) that keeps the source extension, so Logo.JPG becomes
    // bn.JPG.
    const auto packed = ProjectFromBytes(contents[2]);
    EXPECT_EQ(packed->Title, QStringLiteral("Sea"));
    EXPECT_EQ(packed->ThemeName, QStringLiteral("Luna"));
    EXPECT_TRUE(packed->UseBanner);
    EXPECT_EQ(packed->BannerOffset, 0);
    EXPECT_EQ(packed->BannerFileName, QStringLiteral("bn.JPG"));
    EXPECT_EQ(mda.mid(packed->BannerOffset, packed->BannerSize), ReadAll(m_f.Banner));
    EXPECT_TRUE(packed->UseStatic);
    EXPECT_EQ(packed->StaticOffset, packed->BannerSize);
    EXPECT_EQ(packed->StaticName, QStringLiteral("st.jpg"));
    EXPECT_EQ(mda.mid(packed->StaticOffset, packed->StaticSize), ReadAll(m_f.Preview));
    EXPECT_EQ(packed->BackgroundKind, 2);
    EXPECT_EQ(packed->BackgroundImageOffset, packed->StaticOffset + packed->StaticSize);
    EXPECT_EQ(packed->BackgroundImageFile, QStringLiteral("bk.bmp"));
    // Unlike media pictures, these three are stored unchanged, and that includes the BMP
    // background.
    EXPECT_EQ(mda.mid(packed->BackgroundImageOffset, packed->BackgroundImageSize), ReadAll(m_f.Background));
    // Media start right after the background. With splitting on, the big movie leaves the archive,
    // and the remaining items must fill the archive exactly to its end.
    const qint64 end =
        CheckPackedItems(*packed, mda, packed->BackgroundImageOffset + packed->BackgroundImageSize, true);
    EXPECT_EQ(end, mda.size());

    // The installer program reads it all back and extracts the same bytes.
    QTemporaryDir run;
    const QString copy = run.filePath(QStringLiteral("Sea-Installer.exe"));
    ASSERT_TRUE(QFile::copy(installer, copy));
    const TRunResult list = RunProgram(copy, {QStringLiteral("--list")});
    ASSERT_EQ(list.ExitCode, 0) << list.Err.toStdString();
    EXPECT_TRUE(list.Out.contains("Title: Sea\n"));
    EXPECT_TRUE(list.Out.contains("DesktopTitle: Sea on the desk\n"));
    // The installer's list output prints one tab-separated line per entry, with the entry name
    // first.
    EXPECT_TRUE(list.Out.contains("entry\tSea.001\t"));
    const QString target = run.filePath(QStringLiteral("extracted"));
    const TRunResult extract = RunProgram(copy, {QStringLiteral("--extract"), target});
    ASSERT_EQ(extract.ExitCode, 0) << extract.Err.toStdString();
    const QDir out(target);
    // The target folder ends up with the four entries plus the licence and the installation
    // background picture, each under its own file name.
    EXPECT_EQ(out.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Logo.JPG"), QStringLiteral("Sea.001"), QStringLiteral("Sea.mda"),
                           QStringLiteral("Sea.scr"), QStringLiteral("Sea.ssp"), QStringLiteral("license.txt")}));
    // Each entry must be extracted byte for byte.
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(ReadAll(out.filePath(names[i])), contents[i]) << names[i].toStdString();

    // The extracted screen saver finds its project, archive and separate entry.
    const QString scr = out.filePath(QStringLiteral("Sea.scr"));
    // Adds owner execute permission to the extracted player before running it.
    QFile::setPermissions(scr, QFile::permissions(scr) | QFileDevice::ExeOwner);
    const TRunResult player = RunProgram(scr, {QStringLiteral("--list")});
    ASSERT_EQ(player.ExitCode, 0) << player.Err.toStdString();
    EXPECT_TRUE(player.Out.contains("form: packed screen saver\n"));
    EXPECT_TRUE(player.Out.contains("items: 9 media, 2 music\n"));
    EXPECT_TRUE(player.Out.contains("media 6\tweb\taddress http://example.com/live.asf"));
    // Media numbering is 1-based: four pictures, the Flash item and the web item come before the
    // big movie, which makes it media 7. It is listed by its entry name and its full size.
    EXPECT_TRUE(player.Out.contains("media 7\tmovie\tentry Sea.001 size 3145729"));
    EXPECT_TRUE(player.Out.contains(
        QStringLiteral("banner\tpicture\tarchive Sea.mda offset 0 size %1").arg(packed->BannerSize).toUtf8()));

    // Without its separate entry the screen saver is inconsistent.
    QFile::remove(out.filePath(QStringLiteral("Sea.001")));
    const TRunResult broken = RunProgram(scr, {QStringLiteral("--list")});
    // A missing entry gives exit code 1 and names the entry on the error stream.
    EXPECT_EQ(broken.ExitCode, 1);
    EXPECT_TRUE(broken.Err.contains("Sea.001 is missing")) << broken.Err.toStdString();
}

TEST_F(BuildOutputsTest, StandAloneProgramMatchesItsLayoutAndLists)
{
    TRecorder recorder;
    TCreateExeThread thread(&recorder, m_project, m_box.Paths(), [this] { return MakeBuildCopy(m_project); });
    thread.start();
    ASSERT_TRUE(thread.wait());
    ASSERT_EQ(thread.Outcome(), TBuildOutcome::Done) << thread.FailureReason.toStdString();
    // The stand-alone program has no packaging state, because its items are written straight into
    // the program file.
    EXPECT_EQ(recorder.States(), (std::vector<int>{StateVerifying, StateWriting, StateDone}));

    const QString program = m_box.Output(QStringLiteral("Sea.exe"));
    const QByteArray bytes = ReadAll(program);
    const QByteArray stub = ReadAll(m_box.Bin(QStringLiteral("Execute.bin")));
    EXPECT_EQ(bytes.left(stub.size()), stub);
    EXPECT_EQ(static_cast<quint32>(Int32At(bytes, bytes.size() - 4)), 0xFFEEFFEEu);
    // The first word of the trailer tells where the project data starts; that data runs up to the
    // trailer.
    const qint32 start = Int32At(bytes, bytes.size() - 8);
    const auto packed = ProjectFromBytes(bytes.mid(start, bytes.size() - 8 - start));

    // The stand-alone program carries no banner: its offset is -1, its size is 0, and the name
    // stays the source path. The preview is left out the same way.
    EXPECT_FALSE(packed->UseBanner && packed->BannerOffset >= 0);
    EXPECT_EQ(packed->BannerOffset, -1);
    EXPECT_EQ(packed->BannerSize, 0);
    EXPECT_EQ(packed->BannerFileName, m_f.Banner);
    EXPECT_EQ(packed->StaticOffset, -1);
    // The background is the first thing after the Execute.bin stub. Offsets in this form are
    // absolute positions within the program file.
    EXPECT_EQ(packed->BackgroundImageOffset, stub.size());
    EXPECT_EQ(packed->BackgroundImageFile, QStringLiteral("bk.bmp"));
    EXPECT_EQ(bytes.mid(packed->BackgroundImageOffset, packed->BackgroundImageSize), ReadAll(m_f.Background));
    // Nothing is split here, so the big movie is inline and the items must end exactly where the
    // project data begins.
    const qint64 end =
        CheckPackedItems(*packed, bytes, packed->BackgroundImageOffset + packed->BackgroundImageSize, false);
    EXPECT_EQ(end, start);

    QTemporaryDir run;
    const QString copy = run.filePath(QStringLiteral("Sea.exe"));
    ASSERT_TRUE(QFile::copy(program, copy));
    const TRunResult list = RunProgram(copy, {QStringLiteral("--list")});
    ASSERT_EQ(list.ExitCode, 0) << list.Err.toStdString();
    EXPECT_TRUE(list.Out.contains("form: stand-alone program\n"));
    // The listing reports the big movie's absolute offset in the program, taken from the seventh
    // media record (index 6).
    EXPECT_TRUE(list.Out.contains(QStringLiteral("media 7\tmovie\tprogram Sea.exe offset %1 size 3145729")
                                      .arg(packed->MediaList().At(6).Offset)
                                      .toUtf8()));
}

TEST_F(BuildOutputsTest, UnpackedScreenSaverKeepsPathsAndLists)
{
    const QString folder = m_box.Path(QStringLiteral("System"));
    QDir().mkpath(folder);
    // Writes the player and an .ssp file into folder, and the theme given here replaces the
    // project's theme.
    const TUnpackedScreenSaver result =
        CreateUnpackedScreenSaver(m_project, m_box.Paths(), folder, QStringLiteral("Flat"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.ScrPath, folder + QStringLiteral("/Sea.scr"));
    EXPECT_EQ(result.SspPath, folder + QStringLiteral("/Sea.ssp"));
    // The .scr file is Screensaver.bin, unchanged.
    EXPECT_EQ(ReadAll(result.ScrPath), ReadAll(m_box.Bin(QStringLiteral("Screensaver.bin"))));
    TScreenSaverFile saved;
    saved.LoadFromFile(result.SspPath);
    EXPECT_EQ(saved.ThemeName, QStringLiteral("Flat"));
    // Media and music records are saved as they are, with their source paths. A banner offset of
    // -1 means no banner bytes were stored anywhere.
    EXPECT_EQ(saved.MediaList().Items(), m_project.MediaList().Items());
    EXPECT_EQ(saved.MusicList().Items(), m_project.MusicList().Items());
    EXPECT_EQ(saved.BannerOffset, -1);

    const TRunResult list = RunProgram(result.ScrPath, {QStringLiteral("--list")});
    ASSERT_EQ(list.ExitCode, 0) << list.Err.toStdString();
    EXPECT_TRUE(list.Out.contains("form: unpacked screen saver\n"));
    // Items in this form are listed as file plus source path.
    EXPECT_TRUE(list.Out.contains(QStringLiteral("media 1\timage\tfile %1").arg(m_f.Bmp).toUtf8()));

    // A local file removed since is dropped when the project is read, as every reader does.
    QFile::remove(m_f.Tune);
    const TRunResult fewer = RunProgram(result.ScrPath, {QStringLiteral("--list")});
    EXPECT_EQ(fewer.ExitCode, 0) << fewer.Err.toStdString();
    // Tune was the second music file, so one music item remains while all nine media stay.
    EXPECT_TRUE(fewer.Out.contains("items: 9 media, 1 music\n"));
}

}  // namespace
