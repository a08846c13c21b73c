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

class TTeListBoxFile : public QListWidget {
    Q_OBJECT

public:
    static constexpr int ItemHeight = 60;

    explicit TTeListBoxFile(QWidget* parent = nullptr);

    TGetValueEvent OnGetValue;
    // Raised when the user changes the selection (mouse or keyboard); never for changes
    // made by code.
    TNotifyEvent OnChanged;
    int Tag = 0;

    // Appends count placeholder rows.
    void AddEmptyRows(int count);
    // Row under the mouse pointer, or -1.
    int HotRow() const { return m_hotRow; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Runs the list's own handling of a mouse or key event and raises OnChanged once when
    // that input changed the selection.
    void RunUserInput(const std::function<void()>& handle);

    int m_hotRow = -1;
    int m_userInput = 0;
    bool m_selectionChangedByUser = false;
};
