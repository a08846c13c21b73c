#pragma once
// A titled group of radio buttons laid out in columns, chosen by item index.

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent = nullptr);

    // Index of the checked item, -1 when none is checked.
    int ItemIndex() const;
    // Checks the item at index; -1 (or any index out of range) leaves no item checked.
    void SetItemIndex(int index);
    int ItemCount() const { return static_cast<int>(m_buttons.size()); }
    QRadioButton* Button(int index) const { return m_buttons.at(static_cast<size_t>(index)); }

signals:
    // The item index changed, by the user or by SetItemIndex.
    void Changed();

private:
    QButtonGroup* m_group;
    QGridLayout* m_grid;
    std::vector<QRadioButton*> m_buttons;
    int m_lastIndex = -1;
};
