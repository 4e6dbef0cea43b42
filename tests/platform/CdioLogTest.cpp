// libcdio's messages: the program's own handler writes them to the program's log and never ends
// the process, as libcdio's own handler does on an error or a failed assertion.
#include "platform/CdDrives.h"
#include "platform/ProgramLog.h"
#include "support/TestEnv.h"

#include <cdio/logging.h>
#include <gtest/gtest.h>

using namespace songdeck;
using namespace songdeck::platform;

TEST(CdioLog, WarningsErrorsAndFailedAssertionsGoToTheLogAndTheProgramGoesOn)
{
    test::ScratchDir dir;
    const QString log = dir.file("Songdeck.log");
    test::WriteAll(log, "Program Start\r\n");
    SetProgramLogPath(log);
    InstallCdioLogHandler();
    InstallCdioLogHandler();  // once is enough; twice changes nothing
    cdio_warn("cannot read TOC header %d", 3);
    cdio_error("error in ioctl CDROMREADTOCHDR: Inappropriate ioctl for device\n");
    cdio_log(CDIO_LOG_ASSERT, "assertion failed: i_track <= 99");
    cdio_info("information is no matter for the log");
    cdio_debug("nor is debugging");
    SetProgramLogPath({});
    EXPECT_EQ(test::ReadAll(log),
              "Program Start\r\n"
              "libcdio warning: cannot read TOC header 3\r\n"
              "libcdio error: error in ioctl CDROMREADTOCHDR: Inappropriate ioctl for device\r\n"
              "libcdio failed assertion: assertion failed: i_track <= 99\r\n");
}

TEST(CdioLog, TheLogIsNeverAFifoNorWaitedOn)
{
    test::ScratchDir dir;
    test::Fifo fifo(dir.file("Songdeck.log"));
    SetProgramLogPath(fifo.path());
    AppendToProgramLog("a line nobody reads");
    SetProgramLogPath({});
    EXPECT_FALSE(fifo.Tripped());
}
