#pragma once
// Raised by a build step that cannot go on (an output that cannot be created or written,
// a package file that cannot be read, an output that would outgrow its 32-bit positions).
// The thread catches it and reports the message as the failure reason.

#include <QString>

#include <exception>

class TBuildError : public std::exception {
public:
    explicit TBuildError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {}
    const char* what() const noexcept override { return m_utf8.constData(); }
    const QString& Message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};
