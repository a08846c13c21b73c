#pragma once
// The address dialog of the web-item commands: "Enter URL:" above an edit box that starts
// with "http://", and OK and Cancel. The caller sets the title.

#include <QDialog>

class QLineEdit;

class TFormEnterURL : public QDialog {
    Q_OBJECT
public:
    explicit TFormEnterURL(QWidget* parent = nullptr);
    QLineEdit* EditURL;
};
