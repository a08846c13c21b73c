#pragma once
// Raised by a build step that cannot go on (an output that cannot be created or written,
// a package file that cannot be read, an output that would outgrow its 32-bit positions).
// The thread catches it and reports the message as the failure reason.

#include <QString>

#include <exception>

class TBuildError : public std::exception {
public:
    explicit TBuildError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const char* what() const noexcept override { return utf8_.constData(); }
    const QString& Message() const { return message_; }

private:
    QString message_;
    QByteArray utf8_;
};
