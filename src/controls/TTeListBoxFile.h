#pragma once
// List box whose rows each show a file's shell icon and four lines of text supplied by the
// owner through OnGetValue: the caption in bold, the file name, an information line and a
// size line. Rows hold no text of their own; nothing is cached between paints.

#include <QListWidget>

#include <functional>

class TTeListBoxFile;

using TGetValueEvent = std::function<void(TTeListBoxFile* Sender, int Index, QString& Caption, QString& FileName,
                                          QString& FileInfo, QString& FileSize)>;
using TNotifyEvent = std::function<void(TTeListBoxFile* Sender)>;
using TKeyEvent = std::function<void(TTeListBoxFile* Sender, int Key)>;
// Files and folders dropped from a file manager, in the order the drop lists them.
using TFilesDroppedEvent = std::function<void(TTeListBoxFile* Sender, const QStringList& Paths)>;
// A row dragged to another place: it is to be moved from row From to row To.
using TRowMovedEvent = std::function<void(TTeListBoxFile* Sender, int From, int To)>;

class TTeListBoxFile : public QListWidget {
    Q_OBJECT

public:
    static constexpr int ItemHeight = 60;

    explicit TTeListBoxFile(QWidget* parent = nullptr);

    TGetValueEvent OnGetValue;
    // Raised when the user changes the selection (mouse or keyboard); never for changes
    // made by code.
    TNotifyEvent OnChanged;
    TNotifyEvent OnDblClick;
    // A key released while the list has the focus.
    TKeyEvent OnKeyUp;
    // Dropping local files or folders; the rows are left to the handler.
    TFilesDroppedEvent OnFilesDropped;
    // Dragging a row within the list; the rows are left to the handler.
    TRowMovedEvent OnRowMoved;
    int Tag = 0;

    // The selected row, or -1.
    int ItemIndex() const;
    // Selects row index, or nothing for -1; raises nothing.
    void SetItemIndex(int index);

    // Appends count placeholder rows.
    void AddEmptyRows(int count);
    // Row under the mouse pointer, or -1.
    int HotRow() const { return m_hotRow; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Local paths of a drop from outside the list (empty when there are none).
    static QStringList DroppedPaths(const QDropEvent* event);
    // Takes a drag of files from elsewhere when it holds any this list could take.
    static void AcceptFilesDrag(QDragMoveEvent* event);
    // The row a row dropped at pos goes to.
    int DropRow(const QPoint& pos) const;
    // Runs the list's own handling of a mouse or key event and raises OnChanged once when
    // that input changed the selection.
    void RunUserInput(const std::function<void()>& handle);

    int m_hotRow = -1;
    int m_userInput = 0;
    bool m_selectionChangedByUser = false;
};
