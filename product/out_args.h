#pragma once
// Out-arguments the host may leave null: a null one is skipped where the
// operation would write it.
#include <string>

#include "progress/progress_reporter.h"
#include "rvx/values.h"

namespace rvx {

inline void SetText(IString* target, const wchar_t* text) {
    if (target) target->SetText(text);
}
inline void SetText(IString* target, const std::wstring& text) { SetText(target, text.c_str()); }

inline void Store(int* target, int value) {
    if (target) *target = value;
}

inline void Report(ProgressReporter* progress, int activity, const std::wstring& text, int value1, int value2) {
    if (progress) progress->Report(activity, text, value1, value2);
}

}  // namespace rvx
