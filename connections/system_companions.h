#pragma once
// The companion seam over the real companion libraries. Built as its own
// library (rvx_companion_calls) so that only a binary that links the
// companions' import libraries pulls it in.
#include "connections/companion_calls.h"

namespace rvx {

CompanionCalls& SystemCompanions();

}  // namespace rvx
