/*
 * Checks just that ModuleFolder gives a non-empty folder ending with the separator.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace rvx::platform {
TEST(PlatformSmoke, ModuleFolderEndsWithSeparator) {
    std::wstring folder = ModuleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), kPathSeparator);
}
}  // namespace rvx::platform
