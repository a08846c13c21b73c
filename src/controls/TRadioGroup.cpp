#include "controls/TRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent)
    , m_group(new QButtonGroup(this))
    , m_grid(new QGridLayout(this))
{
    const int cols = columns < 1 ? 1 : columns;
    const int count = static_cast<int>(items.size());
    const int rows = (count + cols - 1) / cols;
    m_group->setExclusive(true);
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        m_group->addButton(button, i);
        // Items run down the first column, then the next, as a radio group lays them out.
        m_grid->addWidget(button, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
        m_buttons.push_back(button);
    }
    m_grid->setContentsMargins(8, 4, 8, 4);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool) {
        const int now = ItemIndex();
        if (now != m_lastIndex) {
            m_lastIndex = now;
            emit Changed();
        }
    });
}

int TRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < ItemCount()) {
        m_buttons[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group does not let its last checked button go; lift the rule meanwhile.
    QAbstractButton* checked = m_group->checkedButton();
    if (checked == nullptr)
        return;
    m_group->setExclusive(false);
    checked->setChecked(false);
    m_group->setExclusive(true);
}
