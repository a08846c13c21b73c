/*
 * Implements the check-box tree: nodes carry two integers in custom data roles and are kept in a
 * vector whose order gives their positions. Clicks on a check box are taken out of the normal tree
 * handling: a press on a box is remembered instead of selecting, and the matching release on the
 * same box calls ClickCheckBox, which asks CheckChanging, toggles, copies the state to direct
 * children and emits CheckChanged. The space key runs the same path for the current item. The box
 * rectangle is computed from the delegate's own style options, so hit tests match what is painted.
 */
#include "controls/TCheckTreeView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Data roles above Qt::UserRole, so they do not clash with the item's text or check state.
constexpr int ImageIndexRole = Qt::UserRole + 1;
constexpr int SelectedIndexRole = Qt::UserRole + 2;

// The view's delegate, with its style-option setup opened up so the view can find the
// check box of a node the same way the delegate paints it.
class TCheckTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // initStyleOption is protected; this wrapper lets CheckBoxRect use it.
    void InitOption(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }
};

}  // namespace

TCheckTreeView::TCheckTreeView(QWidget* parent)
    : QTreeWidget(parent)
{
    setItemDelegate(new TCheckTreeDelegate(this));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    // The selection stays visible while another control has the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

QTreeWidgetItem* TCheckTreeView::AddNode(QTreeWidgetItem* parent, const QString& caption, int imageIndex,
                                         int selectedIndex)
{
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, caption);
    // Checkable only through this view's own click rule, never by the default delegate.
    node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    node->setCheckState(0, Qt::Unchecked);
    node->setData(0, ImageIndexRole, imageIndex);
    node->setData(0, SelectedIndexRole, selectedIndex);
    // Positions follow the order nodes are added: the first node added is 0, and a child added
    // next is 1.
    m_nodes.push_back(node);
    return node;
}

QTreeWidgetItem* TCheckTreeView::NodeAt(int position) const
{
    // Out-of-range positions give null, so Checked returns false and SetChecked does nothing for
    // them.
    if (position < 0 || position >= NodeCount())
        return nullptr;
    return m_nodes[static_cast<size_t>(position)];
}

int TCheckTreeView::PositionOf(const QTreeWidgetItem* node) const
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i] == node)
            return static_cast<int>(i);
    return -1;
}

bool TCheckTreeView::Checked(int position) const
{
    const QTreeWidgetItem* node = NodeAt(position);
    // A partially checked node counts as not checked.
    return node != nullptr && IsChecked(node);
}

void TCheckTreeView::SetChecked(int position, bool checked)
{
    if (QTreeWidgetItem* node = NodeAt(position))
        node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool TCheckTreeView::IsChecked(const QTreeWidgetItem* node) const
{
    return node->checkState(0) == Qt::Checked;
}

int TCheckTreeView::ImageIndex(const QTreeWidgetItem* node)
{
    // A node without the role gives 0.
    return node->data(0, ImageIndexRole).toInt();
}

int TCheckTreeView::SelectedIndex(const QTreeWidgetItem* node)
{
    return node->data(0, SelectedIndexRole).toInt();
}

QRect TCheckTreeView::CheckBoxRect(const QTreeWidgetItem* node) const
{
    const QModelIndex index = indexFromItem(node);
    const QRect itemRect = visualRect(index);
    // A node without a visible item rectangle gets no box rectangle, and so no hit.
    if (!index.isValid() || !itemRect.isValid())
        return {};
    QStyleOptionViewItem option;
    // Starts from the view's defaults; the delegate then fills in the item's check state and
    // features, as it does when painting.
    initViewItemOption(&option);
    option.rect = itemRect;
    static_cast<const TCheckTreeDelegate*>(itemDelegate())->InitOption(&option, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

bool TCheckTreeView::IsOnCheckBox(const QPoint& viewportPos) const
{
    const QTreeWidgetItem* node = itemAt(viewportPos);
    return node != nullptr && CheckBoxRect(node).contains(viewportPos);
}

bool TCheckTreeView::ClickCheckBox(QTreeWidgetItem* node)
{
    if (node == nullptr)
        return false;
    bool canCheck = true;
    emit CheckChanging(node, &canCheck);
    if (!canCheck)
        return false;
    // Any state but Checked becomes Checked, and Checked becomes Unchecked.
    const Qt::CheckState now = IsChecked(node) ? Qt::Unchecked : Qt::Checked;
    node->setCheckState(0, now);
    // Only direct children follow; grandchildren keep their state.
    for (int i = 0; i < node->childCount(); ++i)
        node->child(i)->setCheckState(0, now);
    emit CheckChanged(node);
    return true;
}

void TCheckTreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && IsOnCheckBox(pos)) {
        // The press belongs to the check box: the selection stays where it is.
        m_pressedOnBox = itemAt(pos);
        event->accept();
        return;
    }
    m_pressedOnBox = nullptr;
    QTreeWidget::mousePressEvent(event);
}

void TCheckTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressedOnBox != nullptr) {
        QTreeWidgetItem* node = m_pressedOnBox;
        m_pressedOnBox = nullptr;
        event->accept();
        // The toggle happens only if the release lands again on the same node's box, so dragging
        // off the box cancels it.
        if (event->button() == Qt::LeftButton && itemAt(pos) == node && IsOnCheckBox(pos))
            ClickCheckBox(node);
    } else {
        QTreeWidget::mouseReleaseEvent(event);
    }
    // Emitted for every left release, whether it toggled a box or went to the base view.
    if (event->button() == Qt::LeftButton)
        emit Clicked(pos);
}

void TCheckTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && IsOnCheckBox(pos)) {
        // A quick second click on a box is one more click on it.
        m_pressedOnBox = itemAt(pos);
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TCheckTreeView::keyPressEvent(QKeyEvent* event)
{
    // Space toggles the current item through the same ask, toggle, cascade and emit path as a
    // click; without a current item the key goes to the base view.
    if (event->key() == Qt::Key_Space && currentItem() != nullptr) {
        ClickCheckBox(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
