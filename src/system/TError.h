#pragma once
// The base of the errors a step raises when it cannot go on: the message is one line fit
// to show the user, and what() gives the same text in UTF-8.

#include <QByteArray>
#include <QString>

#include <exception>

class TError : public std::exception {
public:
    explicit TError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {}
    const char* what() const noexcept override { return m_utf8.constData(); }
    const QString& Message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};
