#include "editor/TWebAddress.h"

#include "system/UnitGlobe.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// The reason pointer is optional. With nullptr the caller gets only the empty result.
void SetReason(QString* reason, const QString& text)
{
    if (reason != nullptr)
        *reason = text;
}

}  // namespace

std::optional<QString> WebAddressWithScheme(const QString& text, QString* refusedReason)
{
    // Surrounding spaces are dropped, so text made only of spaces counts as empty.
    const QString address = text.trimmed();
    if (address.isEmpty()) {
        SetReason(refusedReason, QStringLiteral("There is no web address to open."));
        return std::nullopt;
    }
    const QString refused =
        QStringLiteral("\"%1\" is not opened: only http and https web addresses can be opened.").arg(address);

    QString candidate = address;
    static const QRegularExpression withSlashes(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*)://"));
    // "name:..." names a scheme (mailto:, file:, javascript:) unless it is a host and port.
    static const QRegularExpression schemeOnly(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    static const QRegularExpression hostAndPort(QStringLiteral("^[^:/?#]+:[0-9]+([/?#].*)?$"));
    const QRegularExpressionMatch slashes = withSlashes.match(address);
    if (slashes.hasMatch()) {
        const QString scheme = slashes.captured(1).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            SetReason(refusedReason, refused);
            return std::nullopt;
        }
    } else if (schemeOnly.match(address).hasMatch() && !hostAndPort.match(address).hasMatch()) {
        SetReason(refusedReason, refused);
        return std::nullopt;
    } else {
        candidate = QStringLiteral("http://") + address;
    }

    const QUrl url(candidate, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        SetReason(refusedReason, refused);
        return std::nullopt;
    }
    return candidate;
}

// A refused address keeps WebAddressWithScheme's reason. A desktop failure replaces it with a
// message naming the address.
bool OpenAddressWithScheme(const QString& text, QString* refusedReason)
{
    const std::optional<QString> address = WebAddressWithScheme(text, refusedReason);
    if (!address)
        return false;
    if (!OpenWebPage(*address)) {
        SetReason(refusedReason, QStringLiteral("The web page %1 could not be opened.").arg(*address));
        return false;
    }
    return true;
}
