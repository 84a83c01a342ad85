/*
 * Holds one progress report's values for the host to read; the text pointer it gives out points
 * into its own string and dies with the object.
 */
#include "progress/progress.h"

#include <utility>

namespace rvx {

CProgress::CProgress(int activity, std::wstring text, int value1, int value2)
    : activity_(activity), text_(std::move(text)), value1_(value1), value2_(value2) {}

int CProgress::GetActivity() { return activity_; }

const wchar_t* CProgress::GetProgressText() { return text_.c_str(); }

int CProgress::GetProgressValue1() { return value1_; }

int CProgress::GetProgressValue2() { return value2_; }

}  // namespace rvx
