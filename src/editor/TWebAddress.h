#pragma once
// The addresses the "Go" buttons open: http and https only. A text without a scheme gets
// "http://" in front; anything else is refused with a reason for the user.

#include <QString>

#include <optional>

// The address to open for a box's text, or nothing (and *refusedReason set) when the text
// is empty or is not an http or https address.
std::optional<QString> WebAddressWithScheme(const QString& text, QString* refusedReason = nullptr);

// Opens the text through OpenWebPage after WebAddressWithScheme. False when refused (with
// the reason) or when the desktop could not open it.
bool OpenAddressWithScheme(const QString& text, QString* refusedReason);
