// The player's own reader against the model's reader and the real builders: the same
// files give the same project, whatever their layout or damage, and the places of items
// in outputs the builders wrote hold exactly the bytes that were packed.

#include "FixtureProject.h"

#include "output/TCreateExeThread.h"
#include "output/TCreateInstallationThread.h"
#include "output/UnpackedScreenSaver.h"
#include "player/ShowInputs.h"
#include "stubs/TPlayerInputs.h"

#include <QBuffer>
#include <QDirIterator>

namespace {

// toStdString yields UTF-8, so the model's texts compare directly with the player's UTF-8 texts.
std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// Every field of the model's project against the player's.
void ExpectSameProject(const TScreenSaverFile& m, const player::TPlayerProject& p, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(m.Version, p.Version);
// The macros stringize the field name so a mismatch reports which field differs; they are
// undefined after use so they stay local to this function.
#define SAME_TEXT(field) EXPECT_EQ(Utf8(m.field), p.field) << #field
#define SAME(field) EXPECT_EQ(m.field, p.field) << #field
    SAME_TEXT(Title);
    SAME_TEXT(AuthorName);
    SAME_TEXT(Copyright);
    SAME_TEXT(WebSite);
    SAME_TEXT(EMail);
    SAME(DisableMouse);
    SAME(DisableKeyPress);
    SAME(CaptionLocation);
    EXPECT_EQ(Utf8(m.CaptionFont.Name), p.CaptionFont.Name);
    EXPECT_EQ(m.CaptionFont.Color, p.CaptionFont.Color);
    EXPECT_EQ(m.CaptionFont.Charset, p.CaptionFont.Charset);
    EXPECT_EQ(m.CaptionFont.Size, p.CaptionFont.Size);
    EXPECT_EQ(m.CaptionFont.Style, p.CaptionFont.Style);
    SAME(MediaPlayOrder);
    SAME(ImageInterval);
    SAME(ImageEnlargeFit);
    SAME(ImageTile);
    SAME(ImageRandomPosition);
    SAME(MovieDisplaySize);
    SAME(MovieRandomPosition);
    SAME(MovieMute);
    SAME(FlashDisplaySize);
    SAME(FlashRandomPosition);
    SAME(AutoFlip);
    SAME(FlashAllowMouse);
    SAME(MusicPlayOrder);
    SAME(MusicInterval);
    SAME(MusicRandomOne);
    SAME(MusicMute);
    SAME(BackgroundKind);
    SAME(BackgroundSolidColor);
    SAME(BackgroundRandomColor);
    SAME(BackgroundBeginColor);
    SAME(BackgroundEndColor);
    SAME(BackgroundDirection);
    SAME_TEXT(BackgroundImageFile);
    SAME(BackgroundImageOffset);
    SAME(BackgroundImageSize);
    SAME(BackgroundFillType);
    SAME(EffectDelay);
    SAME(EffectPlayOrder);
    SAME(EffectCount);
    // All MaxEffects slots are compared, not only the first EffectCount, so unused slots must
    // agree as well.
    for (int i = 0; i < player::MaxEffects; ++i)
        EXPECT_EQ(m.Effects[static_cast<size_t>(i)], p.Effects[static_cast<size_t>(i)]) << "effect " << i;
    SAME_TEXT(Note);
    SAME_TEXT(BannerFileName);
    SAME_TEXT(StaticName);
    SAME_TEXT(SaleInformation);
    SAME_TEXT(PurchaseURL);
    SAME(UseSettingsBox);
    SAME(UseBanner);
    SAME(UseStatic);
    SAME(BannerOffset);
    SAME(BannerSize);
    SAME(StaticOffset);
    SAME(StaticSize);
    SAME_TEXT(ThemeName);
#undef SAME
#undef SAME_TEXT
    // An ASSERT inside this lambda returns only from the lambda, so a size mismatch in the media
    // list still lets the music list be checked.
    auto sameList = [](const TItemList& ml, const std::vector<player::TPlayerItem>& pl) {
        ASSERT_EQ(static_cast<size_t>(ml.Count()), pl.size());
        for (qint32 i = 0; i < ml.Count(); ++i) {
            const TItemRecord& a = ml.At(i);
            const player::TPlayerItem& b = pl[static_cast<size_t>(i)];
            EXPECT_EQ(Utf8(a.Caption), b.Caption);
            EXPECT_EQ(Utf8(a.FileName), b.FileName);
            EXPECT_EQ(Utf8(a.FileExt), b.FileExt);
            EXPECT_EQ(a.Kind, b.Kind);
            EXPECT_EQ(a.Offset, b.Offset);
            EXPECT_EQ(a.Size, b.Size);
            EXPECT_EQ(a.Width, b.Width);
            EXPECT_EQ(a.Height, b.Height);
            EXPECT_EQ(a.Length, b.Length);
        }
    };
    sameList(m.MediaList(), p.MediaList);
    sameList(m.MusicList(), p.MusicList);
}

// Reads bytes with both readers; both must accept or refuse them alike.
void ExpectSameReading(const QByteArray& bytes, const std::string& what)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TScreenSaverFile model;
    // Both projects start with the same theme name so layouts that store no theme must leave it
    // alike in both readers.
    model.ThemeName = QStringLiteral("Before");
    const bool modelRead = model.LoadFromStream(&buffer);

    player::TMemorySource source(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    player::TPlayerProject own;
    own.ThemeName = "Before";
    std::uint64_t end = 0;
    const player::TProjectError error = player::ReadProject(source, 0, source.Size(), own, &end);
    // Acceptance must agree first; the player's error text is printed to show why it refused.
    ASSERT_EQ(modelRead, error == player::TProjectError::None) << what << ": " << player::ProjectErrorText(error);
    if (!modelRead) {
        // The two error enumerations are compared as numbers, so a refusal must give the same
        // value in both.
        EXPECT_EQ(static_cast<int>(model.LastReadError()), static_cast<int>(error)) << what;
        return;
    }
    // Both readers must stop at the same byte, not merely accept the file.
    EXPECT_EQ(static_cast<qint64>(end), buffer.pos()) << what;
    ExpectSameProject(model, own, what);
}

QList<QString> CorpusFiles()
{
    QList<QString> files;
    // The corpus is read from the source tree, and the names are sorted because QDirIterator gives
    // no fixed order.
    QDirIterator it(QStringLiteral(TAVOLIN_SOURCE_DIR "/tests/fuzz/corpus/project"), QDir::Files);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ReaderAgreement, StoredProjectsReadTheSame)
{
    const QList<QString> files = CorpusFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files)
        ExpectSameReading(ReadAll(file), Utf8(file));

    // Projects the model writes, with texts from every corner and items of every kind.
    TBuildSandbox box;
    TScreenSaverFile project;
    MakeFixtureProject(box, project);
    // The long note with CRLF, accented letters, the euro sign and a character outside the basic
    // plane checks that both readers produce the same text.
    project.Note = QString(300, QLatin1Char('n')) + QStringLiteral("\r\nÜbergröße \u20AC \U0001F600");
    project.CaptionFont.Name = QStringLiteral("Liberation Sans");
    project.CaptionFont.Style = 5;
    project.CaptionLocation = 6;
    // The effects are stored unsorted and include values beyond the first few, and both readers
    // must keep them as stored.
    const qint32 effects[] = {5, 1, 18, 123, 999};
    project.SetEffects(effects, 5);
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    ASSERT_TRUE(project.SaveToStream(&written));
    ExpectSameReading(written.data(), "written by the model");
}

TEST(ReaderAgreement, DamagedProjectsAreRefusedAlike)
{
    // Every corpus file, cut and with bytes changed at deterministic places.
    quint32 x = 12345;
    // A xorshift generator with a fixed seed picks the same cuts and changes on every run, so a
    // failure repeats.
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (const QString& file : CorpusFiles()) {
        const QByteArray bytes = ReadAll(file);
        // Each cut keeps fewer bytes than the whole; the size check avoids a modulo by zero for an
        // empty corpus file.
        for (int cut = 0; cut < 40 && bytes.size() > 0; ++cut) {
            const qsizetype size = static_cast<qsizetype>(next() % static_cast<quint32>(bytes.size()));
            ExpectSameReading(bytes.left(size), Utf8(file) + " cut at " + std::to_string(size));
        }
        for (int change = 0; change < 120 && bytes.size() > 0; ++change) {
            QByteArray bad = bytes;
            // One to three bytes get random values; a position may be picked twice.
            const int flips = 1 + static_cast<int>(next() % 3);
            for (int i = 0; i < flips; ++i)
                bad[static_cast<qsizetype>(next() % static_cast<quint32>(bad.size()))] = static_cast<char>(next());
            ExpectSameReading(bad, Utf8(file) + " changed #" + std::to_string(change));
        }
    }
}

// The three outputs the builders make of the fixture project, read back by the player core.
class BuiltOutputs : public ::testing::Test {
protected:
    // m_f keeps the fixture's file paths, which the background check below reads.
    void SetUp() override { m_f = MakeFixtureProject(m_box, m_project); }

    // Every place the core finds holds the bytes that were packed for it.
    void ExpectPlacesHoldTheirBytes(const player::TShowInputs& in)
    {
        const TItemList& original = m_project.MediaList();
        ASSERT_EQ(in.Project.MediaList.size(), static_cast<size_t>(original.Count()));
        for (qint32 i = 0; i < original.Count(); ++i) {
            const TItemRecord& source = original.At(i);
            SCOPED_TRACE(Utf8(source.FileName));
            const player::TItemPlace place = player::PlaceOfItem(in, in.Project.MediaList[static_cast<size_t>(i)]);
            EXPECT_TRUE(place.Problem.empty()) << place.Problem;
            // A web address has no bytes to compare; only the kind of its place is checked.
            if (source.Offset == OffsetWebAddress) {
                EXPECT_EQ(place.Kind, player::TPlaceKind::Address);
                continue;
            }
            std::vector<unsigned char> bytes;
            std::string error;
            ASSERT_TRUE(player::ReadPlace(place, bytes, error)) << error;
            const QByteArray read(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
            if (source.Kind == KindImage && in.Form != player::TOutputForm::Unpacked) {
                // Pictures are packed as JPEG data of the picture's size.
                EXPECT_EQ(QImage::fromData(read, "JPG").size(), QImage(source.FileName).size());
            } else {
                // Unpacked outputs keep the original picture, and other kinds are packed
                // unchanged, so the whole file is compared byte for byte.
                EXPECT_EQ(read, ReadAll(source.FileName));
            }
        }
        // Music is compared byte for byte in every output form.
        for (qint32 i = 0; i < m_project.MusicList().Count(); ++i) {
            std::vector<unsigned char> bytes;
            std::string error;
            ASSERT_TRUE(
                player::ReadPlace(player::PlaceOfItem(in, in.Project.MusicList[static_cast<size_t>(i)]), bytes, error))
                << error;
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
                      ReadAll(m_project.MusicList().At(i).FileName));
        }
    }

    // The core and the model-based inputs of the stubs find the same project and form.
    void ExpectSameInputs(const QString& program, player::TOutputForm form)
    {
        player::TShowInputs in;
        std::string error;
        ASSERT_TRUE(player::LocateShowInputs(Utf8(program), in, error)) << error;
        EXPECT_EQ(in.Form, form);
        TPlayerInputs qtInputs;
        QString qtError;
        ASSERT_TRUE(LocatePlayerInputs(program, qtInputs, qtError)) << Utf8(qtError);
        // The forms come from two different enumerations, so they are compared as numbers.
        EXPECT_EQ(static_cast<int>(qtInputs.Form), static_cast<int>(in.Form));
        EXPECT_EQ(qtInputs.DataLimit, static_cast<qint64>(in.DataLimit));
        ExpectSameProject(*qtInputs.Project, in.Project, Utf8(program));
        ExpectPlacesHoldTheirBytes(in);
        std::vector<unsigned char> background;
        ASSERT_TRUE(player::ReadPlace(player::BackgroundPlace(in), background, error)) << error;
        // Only the background's size is compared, against the fixture's background file.
        EXPECT_EQ(background.size(), static_cast<size_t>(ReadAll(m_f.Background).size()));
    }

    TBuildSandbox m_box;
    TScreenSaverFile m_project;
    TFixtureProject m_f;
};

TEST_F(BuiltOutputs, StandAloneProgram)
{
    TRecorder recorder;
    // The builder runs on its own thread; wait blocks until it finishes, and the lambda supplies
    // the copy of the project it builds from.
    TCreateExeThread thread(&recorder, m_project, m_box.Paths(), [this] { return MakeBuildCopy(m_project); });
    thread.start();
    ASSERT_TRUE(thread.wait());
    ASSERT_EQ(thread.Outcome(), TBuildOutcome::Done) << Utf8(thread.FailureReason);
    ExpectSameInputs(m_box.Output(QStringLiteral("Sea.exe")), player::TOutputForm::StandAlone);
}

TEST_F(BuiltOutputs, PackedScreenSaver)
{
    TRecorder recorder;
    TCreateInstallationThread thread(&recorder, m_project, m_box.Paths(), [this] { return MakeBuildCopy(m_project); });
    thread.InstallData.Title = QStringLiteral("Sea");
    thread.start();
    ASSERT_TRUE(thread.wait());
    ASSERT_EQ(thread.Outcome(), TBuildOutcome::Done) << Utf8(thread.FailureReason);
    const QString target = m_box.Path(QStringLiteral("Installed"));
    // The installer's --extract option writes its files into target, giving a packed Sea.scr to
    // read without installing it.
    const TRunResult extract =
        RunProgram(m_box.Output(QStringLiteral("Sea-Installer.exe")), {QStringLiteral("--extract"), target});
    ASSERT_EQ(extract.ExitCode, 0) << extract.Err.toStdString();
    ExpectSameInputs(QDir(target).filePath(QStringLiteral("Sea.scr")), player::TOutputForm::Packed);
}

TEST_F(BuiltOutputs, UnpackedScreenSaver)
{
    const QString folder = m_box.Path(QStringLiteral("System"));
    QDir().mkpath(folder);
    // The unpacked screen saver is written straight into the folder under the name "Flat", and
    // ScrPath is the program it produced.
    const TUnpackedScreenSaver result =
        CreateUnpackedScreenSaver(m_project, m_box.Paths(), folder, QStringLiteral("Flat"));
    ASSERT_TRUE(result.Ok) << Utf8(result.Error);
    ExpectSameInputs(result.ScrPath, player::TOutputForm::Unpacked);
}

}  // namespace
