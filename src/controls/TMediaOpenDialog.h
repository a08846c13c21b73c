#pragma once
// The file-open dialog with a preview pane on the right: whenever the selected file
// changes, the pane shows it with its own preview player, which starts movies and sound
// by itself. Qt's own (non-native) file dialog, so it looks and works the same on every
// desktop.
//
//   TMediaOpenDialog dialog(owner);
//   dialog.SetFilter("Image Files(...)|*.bmp;*.jpg|...");
//   dialog.setDirectory(folder);
//   if (dialog.Execute()) use(dialog.selectedFiles());

#include <QFileDialog>

#include <memory>

class TTavMediaPlayer;

class TMediaOpenDialog : public QFileDialog {
    Q_OBJECT
public:
    static constexpr int PaneWidth = 220;

    // Several existing files may be chosen; see SetMultiSelect.
    explicit TMediaOpenDialog(QWidget* owner = nullptr);
    ~TMediaOpenDialog() override;

    // Runs the dialog; true when the user confirmed.
    bool Execute();
    // true (the default): several files; false: exactly one.
    void SetMultiSelect(bool multiple);
    // Takes a filter of description and pattern pairs separated by "|".
    void SetFilter(const QString& pipeFilter);

    // The preview player: exists only while the dialog is on the screen.
    TTavMediaPlayer* Player() const { return m_player.get(); }
    QWidget* PreviewPane() const { return m_pane; }

    // "Desc|*.a;*.b|Desc2|*.c" as Qt's "Desc (*.a *.b);;Desc2 (*.c)".
    static QStringList QtFilters(const QString& pipeFilter);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void DoShow();
    void DoSelectionChange(const QString& path);
    void DoClose();

    QWidget* m_pane = nullptr;
    std::unique_ptr<TTavMediaPlayer> m_player;
    QString m_previewed;
};
