#pragma once
// Caption texts in the project's caption font, drawn with an outline in the contrasting
// colour so they stay readable over any picture. Sizes follow the screen: the font's
// point size is meant for a screen 768 pixels high, never smaller on a screen, smaller in
// small preview windows.

#include "player/Composer.h"

#include <QColor>
#include <QFont>

#include <mutex>

class TQtCaptionPainter final : public player::TCaptionPainter {
public:
    explicit TQtCaptionPainter(const player::TPlayerFont& font);

    player::TTextSize Measure(const std::string& text, int screenHeight) override;
    void Draw(TFrameView frame, TPictureRect box, const std::string& text, int screenHeight) override;

    QFont FontFor(int screenHeight) const;
    QColor TextColor() const { return m_color; }
    QColor OutlineColor() const { return m_outline; }
    int OutlineWidth(int screenHeight) const;

private:
    QFont m_font;
    int m_points;
    QColor m_color;
    QColor m_outline;
    std::mutex m_mutex;  // fonts are shared between the show's threads
};
