#include "module/core/session_setup.h"

#include "rvx/result_codes.h"

namespace rvx {

int StoreSessionSetup(ISessionParameters* session, const wchar_t* workingFolder, std::wstring& storedFolder,
                      CSessionParameters& storedSession) {
    if (workingFolder == nullptr) return kResultMissingArgument;
    storedFolder = workingFolder;
    // A null session is refused here too, and a failed copy leaves the stored one as it was.
    return CopyHostSession(session, storedSession) ? kResultSuccess : kResultMissingArgument;
}

}  // namespace rvx
