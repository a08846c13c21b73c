#pragma once
// The "Media" and "Music" pages: a tool bar, the file list, the preview panel and the
// number and total size of the list's items.

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QToolBar;
class TTeListBoxFile;

class TPageMedia : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Media, Music };
    explicit TPageMedia(Kind kind, QWidget* parent = nullptr);

    QToolBar* ToolBar;
    QLineEdit* EditCaption = nullptr;  // media page only
    TTeListBoxFile* ListBox;
    QFrame* Panel;       // PanelMedia / PanelMusic: where the preview player sits
    QLabel* CountLabel;  // Label34 / Label51
    QLabel* SizeLabel;   // Label36 / Label52
};
