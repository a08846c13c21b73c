/*
 * Draws the check box, radio button and arrow pictures that a styled look's style sheet points to,
 * and saves them as PNG files in one folder per look inside a single temporary directory for the
 * whole process. ThemeImageFolder creates that directory once, under a mutex, and names each
 * look's subfolder after its Position. It calls WriteImages only when the subfolder's last picture
 * is missing. WriteImages builds one drawing function per picture with CheckBox, RadioButton or
 * Arrow, which take their colours from ColoursFor, and Save renders each function twice, at 1x and
 * at 2x. The first failed save ends the writing, and the caller then gets an empty folder name.
 */
#include "platform/theme/ThemeImages.h"

#include "platform/theme/TThemeClass.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Side in pixels of every check and radio picture at 1x; the 13px indicator width and height in
// ImageRules must match it.
constexpr int IndicatorSize = 13;

// Partial is drawn only by CheckBox. RadioButton draws it as On, and the picture list uses Hover
// only for empty marks.
enum class TMark { Off, On, Partial };
enum class TState { Normal, Hover, Disabled };

// Frame is the outline, Fill the inside, Sign the tick, bar or dot.
struct TMarkColours {
    QColor Frame, Fill, Sign;
};

TMarkColours ColoursFor(const TThemeClass& t, TMark mark, TState state)
{
    // Disabled pictures ignore the mark: a disabled-text frame and sign on the disabled face.
    if (state == TState::Disabled)
        return {t.DisabledText, t.DisabledFill, t.DisabledText};
    const QColor accent = t.Accent();
    // An empty box keeps a 3:1 frame against the face it sits on, moving the button frame
    // colour towards the text colour as far as needed.
    QColor offFrame = t.ButtonBorder;
    // Each step moves the frame another tenth of the way from the button frame colour towards the
    // text colour. For example, if the plain border gives 2.4:1 against Base and the 30% blend is
    // the first to reach 3:1, the loop stops after step 3. At step 10 the frame is the text colour
    // itself, and the loop ends there whatever the ratio.
    for (int step = 1; step <= 10 && ContrastRatio(offFrame, t.Base) < 3.0; ++step) {
        const double k = step / 10.0;
        offFrame = QColor::fromRgbF(t.ButtonBorder.redF() * (1 - k) + t.Text.redF() * k,
                                    t.ButtonBorder.greenF() * (1 - k) + t.Text.greenF() * k,
                                    t.ButtonBorder.blueF() * (1 - k) + t.Text.blueF() * k);
    }
    // Hover always takes the hover frame. Otherwise empty marks take the adjusted frame and set
    // marks take the accent.
    const QColor frame = state == TState::Hover ? t.HoverBorder : (mark == TMark::Off ? offFrame : accent);
    // An empty mark's sign equals its fill, so no sign is visible.
    if (mark == TMark::Off)
        return {frame, t.Base, t.Base};
    // The tick, bar or dot is white or black, whichever contrasts more with the accent fill behind
    // it.
    const QColor sign =
        ContrastRatio(Qt::white, accent) >= ContrastRatio(Qt::black, accent) ? QColor(Qt::white) : QColor(Qt::black);
    return {frame, accent, sign};
}

using TDraw = std::function<void(QPainter&)>;

// The painter is scaled, so the drawing code always works in 1x units. The 2x image is saved under
// the same path with @2x before .png, the name Qt looks for on high-density screens. Returns false
// on the first image that cannot be saved.
bool Save(const QString& path, int width, int height, const TDraw& draw)
{
    for (int scale : {1, 2}) {
        QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
        p.end();
        const QString name =
            scale == 1 ? path : QString(path).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
        if (!image.save(name, "PNG"))
            return false;
    }
    return true;
}

TDraw CheckBox(const TThemeClass& t, TMark mark, TState state)
{
    const TMarkColours c = ColoursFor(t, mark, state);
    // Corners are capped at 3 px whatever the look's radius, so even a look with a large radius
    // keeps a box that looks different from the round radio mark.
    const double radius = std::min(t.Radius_px, 3);
    return [c, mark, radius](QPainter& p) {
        p.setPen(QPen(c.Frame, 1));
        p.setBrush(c.Fill);
        // The half-pixel offset puts the 1 px outline on pixel centres, so the 12 px rectangle
        // fills the 13 px picture with sharp edges.
        p.drawRoundedRect(QRectF(0.5, 0.5, IndicatorSize - 1, IndicatorSize - 1), radius, radius);
        p.setPen(QPen(c.Sign, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (mark == TMark::On) {
            QPainterPath tick;
            tick.moveTo(3.2, 6.8);
            tick.lineTo(5.5, 9.2);
            tick.lineTo(9.8, 3.8);
            p.drawPath(tick);
        } else if (mark == TMark::Partial) {
            p.drawLine(QPointF(3.5, 6.5), QPointF(9.5, 6.5));
        }
    };
}

TDraw RadioButton(const TThemeClass& t, TMark mark, TState state)
{
    // Partial takes the colours of a set mark.
    const TMarkColours c = ColoursFor(t, mark == TMark::Off ? TMark::Off : TMark::On, state);
    const QColor fill = state == TState::Disabled ? t.DisabledFill : t.Base;
    return [c, fill, mark](QPainter& p) {
        p.setPen(QPen(c.Frame, 1));
        p.setBrush(fill);
        p.drawEllipse(QRectF(0.5, 0.5, IndicatorSize - 1, IndicatorSize - 1));
        if (mark != TMark::Off) {
            p.setPen(Qt::NoPen);
            // An enabled set mark gets an accent dot. A disabled one has equal frame and sign, so
            // its dot takes the sign colour, because its fill would match the ring's disabled face
            // and not show.
            p.setBrush(c.Frame == c.Sign ? c.Sign : c.Fill);
            p.drawEllipse(QRectF(3.5, 3.5, IndicatorSize - 7, IndicatorSize - 7));
        }
    };
}

// A chevron on a 9 by 6 picture, pointing up or down, with round-capped 1.6 px strokes.
TDraw Arrow(const QColor& colour, bool up)
{
    return [colour, up](QPainter& p) {
        QPainterPath arrow;
        if (up) {
            arrow.moveTo(0.5, 5);
            arrow.lineTo(4.5, 1);
            arrow.lineTo(8.5, 5);
        } else {
            arrow.moveTo(0.5, 1);
            arrow.lineTo(4.5, 5);
            arrow.lineTo(8.5, 1);
        }
        p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(arrow);
    };
}

bool WriteImages(const QString& folder, const TThemeClass& t)
{
    struct Entry {
        const char* name;
        int width, height;
        TDraw draw;
    };
    // arrow-up-disabled must stay the last entry, because ThemeImageFolder treats its @2x file as
    // proof that every picture was written.
    const Entry entries[] = {
        {"check-off", IndicatorSize, IndicatorSize, CheckBox(t, TMark::Off, TState::Normal)},
        {"check-off-hover", IndicatorSize, IndicatorSize, CheckBox(t, TMark::Off, TState::Hover)},
        {"check-off-disabled", IndicatorSize, IndicatorSize, CheckBox(t, TMark::Off, TState::Disabled)},
        {"check-on", IndicatorSize, IndicatorSize, CheckBox(t, TMark::On, TState::Normal)},
        {"check-on-disabled", IndicatorSize, IndicatorSize, CheckBox(t, TMark::On, TState::Disabled)},
        {"check-partial", IndicatorSize, IndicatorSize, CheckBox(t, TMark::Partial, TState::Normal)},
        {"check-partial-disabled", IndicatorSize, IndicatorSize, CheckBox(t, TMark::Partial, TState::Disabled)},
        {"radio-off", IndicatorSize, IndicatorSize, RadioButton(t, TMark::Off, TState::Normal)},
        {"radio-off-hover", IndicatorSize, IndicatorSize, RadioButton(t, TMark::Off, TState::Hover)},
        {"radio-off-disabled", IndicatorSize, IndicatorSize, RadioButton(t, TMark::Off, TState::Disabled)},
        {"radio-on", IndicatorSize, IndicatorSize, RadioButton(t, TMark::On, TState::Normal)},
        {"radio-on-disabled", IndicatorSize, IndicatorSize, RadioButton(t, TMark::On, TState::Disabled)},
        {"arrow-down", 9, 6, Arrow(t.ButtonText, false)},
        {"arrow-down-disabled", 9, 6, Arrow(t.DisabledText, false)},
        {"arrow-up", 9, 6, Arrow(t.ButtonText, true)},
        {"arrow-up-disabled", 9, 6, Arrow(t.DisabledText, true)},
    };
    for (const Entry& e : entries)
        if (!Save(folder + QLatin1Char('/') + QLatin1String(e.name) + QStringLiteral(".png"), e.width, e.height,
                  e.draw))
            return false;
    return true;
}

}  // namespace

// The mutex guards both the shared directory and the writing, so two threads asking for the same
// look never write the same files at the same time.
QString ThemeImageFolder(const TThemeClass& theme)
{
    static QMutex mutex;
    static std::unique_ptr<QTemporaryDir> root;
    QMutexLocker lock(&mutex);
    if (!root) {
        root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tavolin-theme-XXXXXX"));
        // A directory that could not be created is dropped, so the next call tries again.
        if (!root->isValid()) {
            root.reset();
            return QString();
        }
    }
    // Subfolders are keyed by Position, e.g. look3 for a look at position 3, so a look whose
    // pictures are complete is not drawn again.
    const QString folder = root->path() + QStringLiteral("/look%1").arg(theme.Position);
    if (QFileInfo::exists(folder + QStringLiteral("/arrow-up-disabled@2x.png")))
        return folder;
    // A write that fails partway leaves the marker file missing, so a later call draws the whole
    // folder again.
    if (!QDir().mkpath(folder) || !WriteImages(folder, theme))
        return QString();
    return folder;
}
