#include "controls/TRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)), grid_(new QGridLayout(this)) {
    const int cols = columns < 1 ? 1 : columns;
    const int count = static_cast<int>(items.size());
    const int rows = (count + cols - 1) / cols;
    group_->setExclusive(true);
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        group_->addButton(button, i);
        // Items run down the first column, then the next, as a radio group lays them out.
        grid_->addWidget(button, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
        buttons_.push_back(button);
    }
    grid_->setContentsMargins(8, 4, 8, 4);
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool) {
        const int now = ItemIndex();
        if (now != lastIndex_) {
            lastIndex_ = now;
            emit Changed();
        }
    });
}

int TRadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < ItemCount()) {
        buttons_[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group does not let its last checked button go; lift the rule meanwhile.
    QAbstractButton* checked = group_->checkedButton();
    if (checked == nullptr)
        return;
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
}
