#pragma once
// The silent end of a command: thrown when the user cancels (a save prompt, a file
// dialog) and caught where actions are dispatched, which then shows nothing.

#include <exception>

class TAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
