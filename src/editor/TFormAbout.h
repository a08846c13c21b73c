#pragma once
// The About window: product name, version, home page and support address over the
// product's artwork. The home page label runs the main window's "Our home page" command;
// the support label opens a new mail to the support address.

#include <QDialog>
#include <QLabel>

#include <functional>

// A label that reports a left click.
class TClickLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TFormAbout : public QDialog {
    Q_OBJECT

public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;       // product name
    QLabel* Label4 = nullptr;       // version
    TClickLabel* Label5 = nullptr;  // home page
    TClickLabel* Label6 = nullptr;  // support e-mail
    QPushButton* ButtonOK = nullptr;

    // What Label5Click runs; the main window sets its "Our home page" command here. When
    // unset, the home page is opened directly.
    std::function<void()> HomePageCommand;

    void Label5Click();
    void Label6Click();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormShow();
};
