#pragma once
// A tree with a check box on every node. A click on a node's check box asks CheckChanging
// (which may refuse), toggles the node, gives every direct child the node's new state when
// it has children, and then emits CheckChanged with the clicked node. Setting a state by
// position never cascades and emits nothing. Positions count every node from 0 in the
// order the nodes were added (a parent before its children).

#include <QTreeWidget>

#include <vector>

class TCheckTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCheckTreeView(QWidget* parent = nullptr);

    // Adds a node with the caption as the last child of parent (a top-level node when
    // parent is null). Image index and selected-image index are two integers the owner
    // keeps on the node; no images are shown.
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, int imageIndex, int selectedIndex);

    int NodeCount() const { return static_cast<int>(m_nodes.size()); }
    QTreeWidgetItem* NodeAt(int position) const;
    int PositionOf(const QTreeWidgetItem* node) const;

    bool Checked(int position) const;
    void SetChecked(int position, bool checked);
    bool IsChecked(const QTreeWidgetItem* node) const;

    static int ImageIndex(const QTreeWidgetItem* node);
    static int SelectedIndex(const QTreeWidgetItem* node);

    // True when the point (viewport coordinates) lies on a node's check box.
    bool IsOnCheckBox(const QPoint& viewportPos) const;
    // The click on a check box, as the mouse does it: asks, toggles, cascades, emits.
    // False when CheckChanging refused.
    bool ClickCheckBox(QTreeWidgetItem* node);
    // The check box rectangle of a node in viewport coordinates (empty when hidden).
    QRect CheckBoxRect(const QTreeWidgetItem* node) const;

signals:
    // Set *canCheck to false to refuse the change.
    void CheckChanging(QTreeWidgetItem* node, bool* canCheck);
    void CheckChanged(QTreeWidgetItem* node);
    // A mouse click (release) in the tree, at the given viewport position.
    void Clicked(const QPoint& viewportPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<QTreeWidgetItem*> m_nodes;
    QTreeWidgetItem* m_pressedOnBox = nullptr;
};
