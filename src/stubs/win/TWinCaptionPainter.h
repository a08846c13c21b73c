#pragma once
// Caption texts drawn with GDI in the project's font, with an outline that keeps them
// readable over any picture. Sizes follow the same rule as the other players: points at
// 96 dots per inch, larger on screens of more than 768 lines, smaller in windows of fewer
// than 480 (the settings dialog's preview).

#include "player/Composer.h"

#include <windows.h>

class TWinCaptionPainter final : public player::TCaptionPainter {
public:
    explicit TWinCaptionPainter(const player::TPlayerFont& font);
    ~TWinCaptionPainter() override;
    TWinCaptionPainter(const TWinCaptionPainter&) = delete;
    TWinCaptionPainter& operator=(const TWinCaptionPainter&) = delete;

    player::TTextSize Measure(const std::string& text, int screenHeight) override;
    void Draw(TFrameView frame, TPictureRect box, const std::string& text, int screenHeight) override;

    int PixelSize(int screenHeight) const;

private:
    HFONT MakeFont(int screenHeight) const;
    int OutlineWidth(int screenHeight) const { return std::max(1, PixelSize(screenHeight) / 10); }

    player::TPlayerFont m_font;
    COLORREF m_color;
    COLORREF m_outline;
    CRITICAL_SECTION m_lock;
};
