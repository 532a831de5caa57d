// The program under valgrind's memcheck through a whole session: start, first
// frame, a resize, a redraw and closing the window. Memcheck must find no
// error and no block definitely lost.
#include "menu_fixture.h"
#include "tests_settings.h"

#include <unistd.h>

namespace {

using namespace menu;

TEST_F(Menu, MemcheckFindsNoErrorAndNothingDefinitelyLost)
{
    const std::string log = outputPath("memcheck-" + std::to_string(getpid()) + ".log");
    launcher = {{VALGRIND, "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
                 "--errors-for-leak-kinds=definite", "--error-exitcode=99", "--keep-debuginfo=yes", "--log-file=" + log,
                 std::string("--suppressions=") + VALGRIND_SUPPRESSIONS},
                milliseconds(60000),
                milliseconds(30000),
                milliseconds(5000),
                milliseconds(30000)};

    start();  // which fails unless the first frame is the expected one
    const Image doubled = resizeTo(1280, 960);
    expectScreenFrame(mainMenu, doubled, redraw(doubled), "redrawn-at-1280x960");
    closeAndExpectCleanExit();  // memcheck turns exit 0 into 99 on any finding

    const std::string text = readFile(log);
    EXPECT_NE(text.find("ERROR SUMMARY: 0 errors"), std::string::npos) << "see " << log << ":\n" << text;
    const bool noLeaks = text.find("All heap blocks were freed") != std::string::npos ||
                         text.find("definitely lost: 0 bytes in 0 blocks") != std::string::npos;
    EXPECT_TRUE(noLeaks) << "see " << log << ":\n" << text;
}

}  // namespace
