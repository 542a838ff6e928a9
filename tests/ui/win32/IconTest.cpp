#include "support/IconImages.h"
#include "support/Programs.h"

#include <gtest/gtest.h>

// trelvy.exe's icon loads at every size Windows asks for: the windows' small and large icons,
// the task bar's, Explorer's views.
TEST(ProgramIconTest, EverySizeLoadsFromTheProgram) {
    const IconImages icon = iconImages(windowsPath(TRELVY_EXE));
    EXPECT_TRUE(icon.problems.empty()) << ::testing::PrintToString(icon.problems);
}
