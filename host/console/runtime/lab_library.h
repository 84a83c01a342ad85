#pragma once
// The phone lab, loaded at run time and only in lab mode: the console links
// nothing of it, so a module loaded from an installation resolves its
// companion imports to the installation's libraries, never to the lab's.
// In lab mode the lab's five libraries are loaded from bin/ before the
// module, which then resolves its imports to these already loaded ones (one
// lab state), and they stay loaded until the process ends: the lab's own
// threads may still run when a run is over.
#include <string>

#include "phone_lab/control.h"

namespace rvx::console {

// The lab's control functions the console calls.
struct LabFunctions {
    decltype(&PhoneLab_GetField) getField = nullptr;
    decltype(&PhoneLab_SetField) setField = nullptr;
    decltype(&PhoneLab_UseLabFile) useLabFile = nullptr;
    decltype(&PhoneLab_LabFileReportCount) labFileReportCount = nullptr;
    decltype(&PhoneLab_SetClockFactor) setClockFactor = nullptr;
    decltype(&PhoneLab_CallCount) callCount = nullptr;
};

// Loads the lab's libraries from bin/ (once per process); false with the
// library or function that failed in `error`.
bool LoadLab(std::string& error);
// Whether LoadLab succeeded in this process.
bool LabLoaded();
// The control functions; only after LoadLab succeeded.
const LabFunctions& Lab();

}  // namespace rvx::console
