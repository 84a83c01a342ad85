#pragma once
// The common start of both manufacturers' Initialize: the working folder is
// stored first (even when the session is missing), then a copy of the
// host's session. 0, or 101 for a missing argument.
#include <string>

#include "values/session.h"

namespace rvx {

int StoreSessionSetup(ISessionParameters* session, const wchar_t* workingFolder, std::wstring& storedFolder,
                      CSessionParameters& storedSession);

}  // namespace rvx
