// Making a printer the default again: both routes over a scripted spooler, and the CUPS spooler
// itself without a server.
#include "platform/MessageBox.h"
#include "platform/PrinterSpooler.h"
#include "printing/SetPrinter.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace songdeck;
using platform::ScriptedSpooler;
using platform::MessageScript::Shown;
using printing::PrintState;
using printing::SetPrinter;

namespace {

// Each test gets a fresh fixture: a scripted spooler with three installed printers and "Office" as
// default, a PrintState that shares it with an empty current printer, and a SetPrinter over that
// state. Message capture is started in SetUp and stopped in TearDown, so Shown() lists what this
// test displayed.
class DefaultPrinter : public ::testing::Test {
protected:
    void SetUp() override { platform::MessageScript::Start(); }
    void TearDown() override { platform::MessageScript::Stop(); }

    // Returns the concrete fake so tests can read DefaultRequests or script FailWith and
    // Installed. The PrintState holds the same shared_ptr, so changes made here are what
    // SetPrinter sees.
    ScriptedSpooler& spooler() { return *fake; }

    // Declaration order matters: fake is initialised before state, and state before sp, because
    // each initialiser reads the member above it.
    std::shared_ptr<ScriptedSpooler> fake =
        std::make_shared<ScriptedSpooler>(QStringList{"Office", "Laser", "laser2"}, "Office");
    PrintState state{fake, QString()};
    SetPrinter sp{state};
};

TEST(GetDriverAndPort, TakesTheFirstTwoFields)
{
    struct Case {
        const char* value;
        const char* driver;
        const char* port;
    };
    // Worked case: "winspool,Ne00:,15,45" gives driver "winspool" and port "Ne00:", and everything
    // after the second comma is ignored. A field that is missing comes back as "", and an empty
    // first field still yields the port from the second.
    const Case cases[] = {
        {"winspool,Ne00:,15,45", "winspool", "Ne00:"},
        {"winspool,Ne00:,", "winspool", "Ne00:"},
        {"winspool,Ne00:", "winspool", ""},  // no second comma: no port
        {"winspool", "", ""},
        {"", "", ""},
        {",LPT1:,", "", "LPT1:"},
        {"drv,,x", "drv", ""},
    };
    for (const Case& c : cases) {
        // Both outputs start non-empty, so the cases expecting "" prove that the function
        // overwrites them instead of leaving them as they were.
        QString driver = "old";
        QString port = "old";
        SetPrinter::GetDriverAndPort(c.value, driver, port);
        EXPECT_EQ(driver, c.driver) << c.value;
        EXPECT_EQ(port, c.port) << c.value;
    }
}

TEST_F(DefaultPrinter, MakesTheNamedPrinterTheDefaultAndTheCurrentPrinter)
{
    sp.SetDefaultPrinter("Laser");
    // Exactly one request reaches the spooler, and it names the chosen printer.
    EXPECT_EQ(spooler().DefaultRequests, QStringList{"Laser"});
    EXPECT_EQ(spooler().DefaultPrinter(), "Laser");
    EXPECT_EQ(sp.CurrentDeviceName(), "Laser");
    EXPECT_TRUE(Shown().isEmpty());

    // Back to the first: the current printer object follows.
    state.CurrentPrinter = "Laser";
    // The current printer was "Laser", so moving the default to "Office" is expected to move
    // CurrentPrinter with it.
    sp.SetDefaultPrinter("Office");
    EXPECT_EQ(spooler().DefaultPrinter(), "Office");
    EXPECT_EQ(state.CurrentPrinter, "Office");
}

TEST_F(DefaultPrinter, LeavesEverythingAloneForTheDefaultItselfAnEmptyOrAnUnknownName)
{
    // Names are compared exactly, so "laser" and "OFFICE" count as unknown. None of these names,
    // the current default included, may send a request or select a printer.
    for (const QString name : {"Office", "", "Nowhere", "laser", "OFFICE"}) {
        sp.SetDefaultPrinter(name);
        EXPECT_TRUE(spooler().DefaultRequests.isEmpty()) << name.toStdString();
        EXPECT_EQ(spooler().DefaultPrinter(), "Office");
        EXPECT_EQ(state.CurrentPrinter, "");
    }
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(DefaultPrinter, ARefusalIsShownAndChangesNothing)
{
    // Scripts the spooler to refuse a default request with this code, which must then appear
    // verbatim in the shown message.
    spooler().FailWith = 1283;
    state.CurrentPrinter = "Office";
    sp.SetDefaultPrinter("Laser");
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, "SetPrinter Failed. Error code: 1283");
    EXPECT_EQ(Shown()[0].title, "Songdeck");
    EXPECT_EQ(Shown()[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(Shown()[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(spooler().DefaultPrinter(), "Office");
    EXPECT_EQ(state.CurrentPrinter, "Office");
}

TEST_F(DefaultPrinter, SelectingTakesTheFirstExactName)
{
    // Matching is case-sensitive: "LASER" selects nothing, and an unknown name keeps the earlier
    // selection.
    sp.SelectPrinterObject("LASER");
    EXPECT_EQ(state.CurrentPrinter, "");
    sp.SelectPrinterObject("laser2");
    EXPECT_EQ(state.CurrentPrinter, "laser2");
    sp.SelectPrinterObject("Nowhere");
    EXPECT_EQ(state.CurrentPrinter, "laser2");
}

TEST_F(DefaultPrinter, TheProfileRouteNeedsADriverAndAPort)
{
    // The value is the driver, then the port, then an empty third field, all taken from the
    // spooler's installed entry; an unknown printer gives "".
    EXPECT_EQ(sp.PrinterPortsValue("Laser"), "Generic PostScript Printer,ipp://localhost/printers/Laser,");
    EXPECT_EQ(sp.PrinterPortsValue("Nowhere"), "");
    sp.SetDefaultPrinterNT("Laser");
    EXPECT_EQ(spooler().DefaultPrinter(), "Laser");
    EXPECT_EQ(state.CurrentPrinter, "");  // the current printer is the default, nothing to select

    // A make and model with commas of its own still gives the port.
    spooler().Installed[2].Driver = "HP LaserJet 1020, hpcups 3.22";
    QString driver, port;
    // Only the port is checked: the driver's own comma must not shift the fields that
    // GetDriverAndPort splits.
    SetPrinter::GetDriverAndPort(sp.PrinterPortsValue("laser2"), driver, port);
    EXPECT_EQ(port, "ipp://localhost/printers/laser2");

    // A printer the spooler knows no driver for is left alone, silently.
    spooler().Installed[0].Driver.clear();
    // Office now has no driver, so the NT route must neither change the default, which stays
    // "Laser", nor show a message.
    sp.SetDefaultPrinterNT("Office");
    EXPECT_EQ(spooler().DefaultPrinter(), "Laser");
    EXPECT_TRUE(Shown().isEmpty());
}

TEST(AnsiPtrToString, TakesTextsOfAnyLength)
{
    EXPECT_EQ(platform::AnsiPtrToString(nullptr), "");
    EXPECT_EQ(platform::AnsiPtrToString(""), "");
    const QByteArray longName = QByteArray(5000, 'p') + "\xc3\xa9";  // past any fixed buffer, UTF-8
    const QString text = platform::AnsiPtrToString(longName.constData());
    // 5000 ASCII bytes plus one two-byte UTF-8 sequence decode to 5001 characters, the last being
    // U+00E9.
    EXPECT_EQ(text.size(), 5001);
    EXPECT_EQ(text.back(), QChar(0xe9));
}

TEST(CupsSpooler, WithoutAServerListsNothingAndRefusesToSetADefault)
{
    // No CUPS server, and no system lpoptions within reach even when the tests run as root.
    test::ScratchDir dir;
    // Points the client at a socket path inside the scratch folder, where no server listens.
    qputenv("CUPS_SERVER", QFile::encodeName(dir.file("no-cups.sock")));
    // Puts the server root in the scratch folder, so the check below on lpoptions only looks
    // there.
    qputenv("CUPS_SERVERROOT", QFile::encodeName(dir.path()));
    platform::CupsSpooler cups;
    EXPECT_TRUE(cups.Printers().isEmpty());
    EXPECT_EQ(cups.DefaultPrinter(), "");
    // A nonzero result is a refusal, and the refusal must not leave an lpoptions file behind.
    EXPECT_NE(cups.MakeDefault("Office"), 0);
    EXPECT_FALSE(QFile::exists(dir.file("lpoptions")));
}

}  // namespace
