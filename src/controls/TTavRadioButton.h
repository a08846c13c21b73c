#pragma once
// Page-selector button: a right-aligned caption with a round indicator light at its right
// end. The active button of a group shows a frame bracket and a lit indicator; pressing a
// button makes it the only active one of its group (same GroupIndex, same parent).

#include <QColor>
#include <QFont>
#include <QWidget>

class TTavButton : public QWidget {
    Q_OBJECT

public:
    explicit TTavButton(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    bool MouseInside() const { return mouseInside_; }
    bool Focuse() const { return focuse_; }
    void SetFocuse(bool focuse);
    QColor NormalColor() const { return normalColor_; }
    void SetNormalColor(const QColor& color);
    QColor ActiveColor() const { return activeColor_; }
    void SetActiveColor(const QColor& color);
    void SetButtonFont(const QFont& font);
    int Tag = 0;
    // Number of repaints requested through the property setters (for checks of "no repaint").
    int RepaintCount() const { return repaintCount_; }

signals:
    void Click();

protected:
    virtual void ReleaseGroup() {}
    void Repaint();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    QString caption_;
    bool mouseInside_ = false;
    bool focuse_ = false;
    QColor normalColor_ = Qt::black;
    QColor activeColor_ = Qt::red;

private:
    bool pressed_ = false;
    int repaintCount_ = 0;
};

class TTavRadioButton : public TTavButton {
    Q_OBJECT

public:
    explicit TTavRadioButton(QWidget* parent = nullptr);

    int LedSize() const { return ledSize_; }
    void SetLedSize(int size);
    int GroupIndex = 0;

protected:
    void ReleaseGroup() override;
    void paintEvent(QPaintEvent* event) override;

private:
    int ledSize_ = 11;
    QColor ledBrush_ = Qt::white;  // fill of the unlit light
};
