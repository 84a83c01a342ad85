#pragma once
// The progress value handed to the host's OnProgress. It lives only during
// that call; the host copies what it needs.
#include <string>

#include "rvx/host.h"

namespace rvx {

class CProgress : public IProgress {
public:
    CProgress(int activity, std::wstring text, int value1, int value2);

    int GetActivity() override;
    const wchar_t* GetProgressText() override;
    int GetProgressValue1() override;
    int GetProgressValue2() override;

private:
    int activity_;
    std::wstring text_;
    int value1_;
    int value2_;
};

}  // namespace rvx
