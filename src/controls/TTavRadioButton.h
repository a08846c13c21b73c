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

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    bool MouseInside() const { return m_mouseInside; }
    bool Focuse() const { return m_focuse; }
    void SetFocuse(bool focuse);
    QColor NormalColor() const { return m_normalColor; }
    void SetNormalColor(const QColor& color);
    QColor ActiveColor() const { return m_activeColor; }
    void SetActiveColor(const QColor& color);
    void SetButtonFont(const QFont& font);
    int Tag = 0;
    // Number of repaints requested through the property setters (for checks of "no repaint").
    int RepaintCount() const { return m_repaintCount; }

signals:
    void Click();

protected:
    virtual void ReleaseGroup() {}
    void Repaint();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    QString m_caption;
    bool m_mouseInside = false;
    bool m_focuse = false;
    QColor m_normalColor = Qt::black;
    QColor m_activeColor = Qt::red;

private:
    bool m_pressed = false;
    int m_repaintCount = 0;
};

class TTavRadioButton : public TTavButton {
    Q_OBJECT

public:
    explicit TTavRadioButton(QWidget* parent = nullptr);

    int LedSize() const { return m_ledSize; }
    void SetLedSize(int size);
    int GroupIndex = 0;

protected:
    void ReleaseGroup() override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_ledSize = 11;
    QColor m_ledBrush = Qt::white;  // fill of the unlit light
};
