// tavolin-cli render-effect / render-background: transition frames, the contact sheet of
// every effect and background pictures, written as PNG files.

#include "cli/CliCommand.h"
#include "effects/EffectNodes.h"
#include "effects/TransitionRenderer.h"
#include "media/TBackground.h"
#include "platform/TPictureLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>

#include <optional>

namespace {

// "--name value" pairs and plain words; false (with error) on a dangling or repeated option.
struct TOptions {
    // Option names without the leading "--", each with its one value.
    QMap<QString, QString> Values;
    // The arguments that are not options, kept in their given order.
    QStringList Words;
};

// Each known option takes the next argument as its value, even if that starts with "--": "--out
// --from" sets out to "--from". Names in known have no dashes.
bool ParseOptions(const QStringList& args, const QStringList& known, TOptions& options, QString& error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--"))) {
            options.Words << arg;
            continue;
        }
        const QString name = arg.mid(2);
        if (!known.contains(name)) {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("option %1 needs a value").arg(arg);
            return false;
        }
        if (options.Values.contains(name)) {
            error = QStringLiteral("option %1 given twice").arg(arg);
            return false;
        }
        options.Values.insert(name, args.at(++i));
    }
    return true;
}

// Base 0 follows C's rules: "0x1F" is 31 and "010" is 8. Both bounds are inclusive.
std::optional<int> ParseInt(const QString& text, int min, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok, 0);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<QSize> ParseSize(const QString& text)
{
    // Lowercasing lets "1920X1080" parse; the text must have exactly one 'x', and each side must
    // be 1 to 16384.
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    if (parts.size() != 2)
        return std::nullopt;
    const auto w = ParseInt(parts.at(0), 1, 16384);
    const auto h = ParseInt(parts.at(1), 1, 16384);
    if (!w || !h)
        return std::nullopt;
    return QSize(*w, *h);
}

// "#RRGGBB" or a stored colour value 0x00BBGGRR (decimal or 0x...).
std::optional<quint32> ParseColor(const QString& text)
{
    // The hex digits are reordered into the stored form: "#112233" gives 0x332211. The length
    // check also refuses "#FFF" even though it parses.
    if (text.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint rgb = text.mid(1).toUInt(&ok, 16);
        if (!ok || text.size() != 7)
            return std::nullopt;
        return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 0);
    // Anything above 0xFFFFFF is refused, so the top byte of a stored colour is always zero.
    if (!ok || value > 0xFFFFFF)
        return std::nullopt;
    return static_cast<quint32>(value);
}

// A word from names (its index) or the index itself.
std::optional<int> ParseCode(const QString& text, const QStringList& names)
{
    // The text is lowercased before the search, so the names must be given in lowercase. With
    // centre, fit and stretch, either "Fit" or "1" gives 1.
    const int index = names.indexOf(text.toLower());
    if (index >= 0)
        return index;
    return ParseInt(text, 0, names.size() - 1);
}

// The media picture kinds, and PNG as well (frames and sheets are PNG).
QImage LoadAnyPicture(const QString& path, QString& error)
{
    // The PNG fallback is tried only if the file exists; if that fails too, the error from
    // LoadPicture is kept.
    QImage image = LoadPicture(path, &error);
    if (image.isNull() && QFileInfo::exists(path)) {
        const QImage png(path, "PNG");
        if (!png.isNull())
            return png;
    }
    return image;
}

// Stops at the first picture that fails, with error set by LoadAnyPicture.
bool LoadBoth(const TOptions& options, QImage& from, QImage& to, QString& error)
{
    if (!options.Values.contains(QStringLiteral("from")) || !options.Values.contains(QStringLiteral("to"))) {
        error = QStringLiteral("--from and --to are needed");
        return false;
    }
    from = LoadAnyPicture(options.Values.value(QStringLiteral("from")), error);
    if (from.isNull())
        return false;
    to = LoadAnyPicture(options.Values.value(QStringLiteral("to")), error);
    return !to.isNull();
}

bool SaveImage(const QImage& image, const QString& path, QString& error)
{
    if (!image.save(path, "PNG")) {
        error = QStringLiteral("%1: cannot be written").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

// Draws one row for each effect node whose Effect is 0 or more, each with five frames at steps 0
// to 4. At the default 160x120 the sheet is 300 + 5 * 166 = 1130 pixels wide.
int RunSheet(const TOptions& options, const QImage& fromPicture, const QImage& toPicture, quint32 seed)
{
    QSize thumb(160, 120);
    if (options.Values.contains(QStringLiteral("size"))) {
        const auto size = ParseSize(options.Values.value(QStringLiteral("size")));
        if (!size)
            return CliFail(QStringLiteral("--size wants WIDTHxHEIGHT"));
        thumb = *size;
    }
    // Both pictures are fitted into the same thumb size, so every frame has the cell's size.
    const QImage a = PlacePicture(fromPicture, thumb, TPlacement::Fit);
    const QImage b = PlacePicture(toPicture, thumb, TPlacement::Fit);
    const int captionWidth = 300, gap = 6, steps = 4;
    const int rowHeight = thumb.height() + gap;
    QImage sheet(captionWidth + (steps + 1) * (thumb.width() + gap), EffectLeafCount * rowHeight + gap,
                 QImage::Format_RGB32);
    // QImage is null when the pixels cannot be allocated, as with a large --size.
    if (sheet.isNull())
        return CliFail(QStringLiteral("the sheet is too large"));
    sheet.fill(qRgb(40, 40, 40));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    int row = 0;
    QImage frame;
    // Nodes with a negative Effect are skipped and take no row, so row counts only drawn rows.
    for (int node = 0; node < EffectNodeCount; ++node) {
        const int effect = EffectNodes[node].Effect;
        if (effect < 0)
            continue;
        const int top = gap + row * rowHeight;
        const QString caption =
            QStringLiteral("%1 / %2 / %3")
                .arg(QLatin1String(EffectGroupCaption(node)), QLatin1String(EffectNodes[node].Caption))
                .arg(effect);
        painter.drawText(QRect(gap, top, captionWidth - 2 * gap, thumb.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         caption);
        for (int step = 0; step <= steps; ++step) {
            // frame is reused across calls; here a failed render is not checked, unlike in
            // RunRenderEffect.
            RenderTransition(effect, a, b, step, steps, seed, frame);
            painter.drawImage(captionWidth + step * (thumb.width() + gap), top, frame);
        }
        ++row;
    }
    painter.end();
    QString error;
    // The --sheet value is the output path; this mode reads only --size and --seed besides --from
    // and --to.
    if (!SaveImage(sheet, options.Values.value(QStringLiteral("sheet")), error))
        return CliFail(error);
    return 0;
}

// Has two modes: with --sheet it draws a contact sheet of all effects, and otherwise it renders
// the frames of one effect into --out.
int RunRenderEffect(const QStringList& args)
{
    TOptions options;
    QString error;
    if (!ParseOptions(args,
                      {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("frames"), QStringLiteral("out"),
                       QStringLiteral("sheet"), QStringLiteral("seed"), QStringLiteral("size"),
                       QStringLiteral("placement")},
                      options, error))
        return CliFail(error);
    // Base 0 as well, so "0x10" is accepted; with no --seed, 1 is used.
    quint32 seed = 1;
    if (options.Values.contains(QStringLiteral("seed"))) {
        bool ok = false;
        seed = options.Values.value(QStringLiteral("seed")).toUInt(&ok, 0);
        if (!ok)
            return CliFail(QStringLiteral("--seed wants a whole number"));
    }
    QImage from, to;
    if (options.Values.contains(QStringLiteral("sheet"))) {
        // In sheet mode, an effect number is an error rather than being ignored.
        if (!options.Words.isEmpty())
            return CliFail(QStringLiteral("--sheet takes no effect number"));
        if (!LoadBoth(options, from, to, error))
            return CliFail(error);
        return RunSheet(options, from, to, seed);
    }
    if (options.Words.size() != 1)
        return CliFail(QStringLiteral("give one effect number (or --sheet OUT.png)"));
    // A number from 1 to 255 that IsValidEffect also accepts.
    const auto effect = ParseInt(options.Words.first(), 1, 255);
    if (!effect || !IsValidEffect(*effect))
        return CliFail(QStringLiteral("%1 is not an effect number").arg(options.Words.first()));
    const auto frames =
        ParseInt(options.Values.value(QStringLiteral("frames"), QString::number(DefaultTransitionSteps)), 1, 10000);
    if (!frames)
        return CliFail(QStringLiteral("--frames wants a number from 1 to 10000"));
    const QString outDir = options.Values.value(QStringLiteral("out"));
    if (outDir.isEmpty())
        return CliFail(QStringLiteral("--out DIR is needed"));
    // The word's index is cast straight to TPlacement: "stretch" gives 2, then
    // static_cast<TPlacement>(2).
    const auto placement = ParseCode(options.Values.value(QStringLiteral("placement"), QStringLiteral("fit")),
                                     {QStringLiteral("centre"), QStringLiteral("fit"), QStringLiteral("stretch")});
    if (!placement)
        return CliFail(QStringLiteral("--placement is centre, fit or stretch"));
    if (!LoadBoth(options, from, to, error))
        return CliFail(error);
    // The frames have the old picture's size; the new one is placed on it as asked.
    const QImage a = from.convertToFormat(QImage::Format_RGB32);
    const QImage b = PlacePicture(to, a.size(), static_cast<TPlacement>(*placement));
    if (!QDir().mkpath(outDir))
        return CliFail(QStringLiteral("%1: folder cannot be created").arg(QDir::toNativeSeparators(outDir)));
    QImage frame;
    // Steps run from 0 to frames inclusive, giving frames + 1 files: --frames 3 writes frame_0000
    // to frame_0003.
    for (int step = 0; step <= *frames; ++step) {
        if (!RenderTransition(*effect, a, b, step, *frames, seed, frame))
            return CliFail(QStringLiteral("frame %1 cannot be rendered").arg(step));
        // Four-digit zero padding keeps names in step order up to 9999; step 10000 gets five
        // digits.
        const QString path = QDir(outDir).filePath(QStringLiteral("frame_%1.png").arg(step, 4, 10, QLatin1Char('0')));
        if (!SaveImage(frame, path, error))
            return CliFail(error);
    }
    return 0;
}

// Draws one background into a black canvas, 153x113 by default, and saves it as PNG; every option
// but --out has a default.
int RunRenderBackground(const QStringList& args)
{
    TOptions options;
    QString error;
    if (!ParseOptions(args,
                      {QStringLiteral("mode"), QStringLiteral("out"), QStringLiteral("size"),
                       QStringLiteral("solid-color"), QStringLiteral("begin-color"), QStringLiteral("end-color"),
                       QStringLiteral("direction"), QStringLiteral("image"), QStringLiteral("fill")},
                      options, error))
        return CliFail(error);
    if (!options.Words.isEmpty())
        return CliFail(QStringLiteral("unexpected argument %1").arg(options.Words.first()));
    const QString out = options.Values.value(QStringLiteral("out"));
    if (out.isEmpty())
        return CliFail(QStringLiteral("--out X.png is needed"));
    const auto size = ParseSize(options.Values.value(QStringLiteral("size"), QStringLiteral("153x113")));
    if (!size)
        return CliFail(QStringLiteral("--size wants WIDTHxHEIGHT"));
    QImage canvas(*size, QImage::Format_RGB32);
    if (canvas.isNull())
        return CliFail(QStringLiteral("--size is too large"));
    canvas.fill(Qt::black);
    TBackground background(&canvas, size->width(), size->height());

    // Each row of the table links an option to its words and the TBackground setter; ParseCode's
    // index is passed as a quint8.
    struct TCodeOption {
        const char* Name;
        QStringList Words;
        void (TBackground::*Set)(quint8);
    };
    const TCodeOption codes[] = {
        {"mode",
         {QStringLiteral("solid"), QStringLiteral("gradient"), QStringLiteral("picture")},
         &TBackground::SetMode},
        {"direction",
         {QStringLiteral("left-to-right"), QStringLiteral("right-to-left"), QStringLiteral("top-to-bottom"),
          QStringLiteral("bottom-to-top")},
         &TBackground::SetDirection},
        {"fill",
         {QStringLiteral("stretch"), QStringLiteral("center"), QStringLiteral("tile")},
         &TBackground::SetFillType},
    };
    // Setters are applied in table order: mode, direction, then fill.
    for (const TCodeOption& code : codes) {
        const QString name = QLatin1String(code.Name);
        if (!options.Values.contains(name))
            continue;
        const auto value = ParseCode(options.Values.value(name), code.Words);
        if (!value)
            return CliFail(QStringLiteral("--%1 is one of %2 (or 0 to %3)")
                               .arg(name, code.Words.join(QStringLiteral(", ")))
                               .arg(code.Words.size() - 1));
        (background.*code.Set)(static_cast<quint8>(*value));
    }
    struct TColorOption {
        const char* Name;
        void (TBackground::*Set)(quint32);
    };
    // Each colour is first converted to the stored 0x00BBGGRR form by ParseColor.
    const TColorOption colors[] = {{"solid-color", &TBackground::SetSolidColor},
                                   {"begin-color", &TBackground::SetBeginColor},
                                   {"end-color", &TBackground::SetEndColor}};
    for (const TColorOption& color : colors) {
        const QString name = QLatin1String(color.Name);
        if (!options.Values.contains(name))
            continue;
        const auto value = ParseColor(options.Values.value(name));
        if (!value)
            return CliFail(QStringLiteral("--%1 wants #RRGGBB or a colour value 0x00BBGGRR").arg(name));
        (background.*color.Set)(*value);
    }
    if (options.Values.contains(QStringLiteral("image")))
        background.SetImageFile(options.Values.value(QStringLiteral("image")));
    // A missing picture file is reported here with its path; an empty image name is not checked
    // and goes on to Draw.
    if (background.Mode() == TBackground::ModePicture && !background.ImageFile().isEmpty() &&
        !QFileInfo::exists(background.ImageFile()))
        return CliFail(QStringLiteral("%1: no such file").arg(QDir::toNativeSeparators(background.ImageFile())));
    if (!background.Draw(&error))
        return CliFail(error);
    if (!SaveImage(canvas, out, error))
        return CliFail(error);
    return 0;
}

// The second usage line starts with two spaces so it lines up under the first in "tavolin-cli
// help".
const TCliRegistrar renderEffect(
    {"render-effect",
     "render-effect N --from A.png --to B.png [--frames K] --out DIR [--seed S] [--placement centre|fit|stretch]\n"
     "  render-effect --sheet OUT.png --from A.png --to B.png [--size WxH] [--seed S]",
     RunRenderEffect});
// Registered at static initialization, as render-effect is.
const TCliRegistrar renderBackground(
    {"render-background",
     "render-background --out X.png [--size WxH] [--mode solid|gradient|picture] [--solid-color C]\n"
     "    [--begin-color C] [--end-color C] [--direction left-to-right|right-to-left|top-to-bottom|bottom-to-top]\n"
     "    [--image FILE] [--fill stretch|center|tile]   (C: #RRGGBB or 0x00BBGGRR)",
     RunRenderBackground});

}  // namespace
