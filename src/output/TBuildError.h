#pragma once
// Raised by a build step that cannot go on (an output that cannot be created or written,
// a package file that cannot be read, an output that would outgrow its 32-bit positions).
// The thread catches it and reports the message as the failure reason.

#include "system/TError.h"

class TBuildError : public TError {
public:
    using TError::TError;
};
