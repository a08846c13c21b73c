#pragma once
// Texts between the player core (UTF-8) and the Windows interfaces (UTF-16).

#include <string>

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide);
