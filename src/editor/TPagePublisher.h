#pragma once
// The "Publisher" page: the screen saver's title and the publisher's details.

#include <QWidget>

class QLineEdit;
class QPushButton;

class TPagePublisher : public QWidget {
    Q_OBJECT

public:
    explicit TPagePublisher(QWidget* parent = nullptr);

    QLineEdit* EditTitle;
    QLineEdit* EditWebSite;
    QPushButton* SpeedButton5;  // "Go" beside the Website box
    QLineEdit* EditEMail;
    QLineEdit* EditAuthorName;
    QLineEdit* EditCopyright;
};
