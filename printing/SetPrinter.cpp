/*
 * Makes a printer the user's default again through the PrintState's spooler and keeps the current
 * printer object in step. Each route needs a non-empty name that the spooler can describe. It then
 * writes the default and calls selectWhenOther, which re-selects only when some other printer
 * object is selected. The NT route builds a "PrinterPorts" text and splits it back, writing
 * nothing when the driver or the port comes out empty.
 */
#include "printing/SetPrinter.h"

#include "platform/MessageBox.h"

namespace songdeck::printing {

using platform::MessageBox;
using platform::MsgButtons;

QString SetPrinter::CurrentDeviceName()
{
    // An empty CurrentPrinter stands for the default, so the spooler is asked on every call.
    return state_.CurrentPrinter.isEmpty() ? state_.Spooler->DefaultPrinter() : state_.CurrentPrinter;
}

void SetPrinter::SetDefaultPrinter(const QString& name)
{
    SetDefaultPrinter9x(name);
}

void SetPrinter::SetDefaultPrinter9x(const QString& name)
{
    if (name.isEmpty())
        return;
    const std::optional<platform::PrinterInfo> printer = state_.Spooler->OpenPrinter(name);
    if (!printer)
        return;
    // Writing the default it already is would only rewrite the user's printer options.
    if (!printer->IsDefault) {
        // On a refusal the selection step is skipped as well.
        if (const int error = state_.Spooler->MakeDefault(name); error != 0) {
            MessageBox(QStringLiteral("SetPrinter Failed. Error code: ") + QString::number(error), MsgButtons::Ok,
                       platform::DefaultMessageTitle);
            return;
        }
    }
    selectWhenOther(name);
}

void SetPrinter::SetDefaultPrinterNT(const QString& name)
{
    if (name.isEmpty())
        return;
    QString driver;
    QString port;
    GetDriverAndPort(PrinterPortsValue(name), driver, port);
    // A value "D,P," splits into driver "D" and port "P". A printer that is not installed gives
    // "", which yields no driver, so the route stops here.
    if (driver.isEmpty() || port.isEmpty())
        return;
    WriteDefaultPrinterToWinIni(name, driver, port);
    selectWhenOther(name);
}

QString SetPrinter::PrinterPortsValue(const QString& name)
{
    const std::optional<platform::PrinterInfo> printer = state_.Spooler->OpenPrinter(name);
    if (!printer)
        return {};
    // A make and model may hold commas of its own ("HP LaserJet 1020, hpcups 3.22"); they would
    // shift the fields.
    auto field = [](QString text) { return text.replace(QLatin1Char(','), QLatin1Char(' ')); };
    // The trailing comma is the second separator that GetDriverAndPort needs before it yields a
    // port.
    return field(printer->Driver) + QLatin1Char(',') + field(printer->Port) + QLatin1Char(',');
}

void SetPrinter::GetDriverAndPort(const QString& value, QString& driver, QString& port)
{
    driver.clear();
    port.clear();
    const qsizetype i = value.indexOf(QLatin1Char(','));
    if (i < 0)
        return;
    driver = value.left(i);
    const qsizetype j = value.indexOf(QLatin1Char(','), i + 1);
    if (j < 0)
        return;
    port = value.mid(i + 1, j - i - 1);
}

void SetPrinter::WriteDefaultPrinterToWinIni(const QString& name, const QString&, const QString&)
{
    // Here MakeDefault's result is not checked, so a refusal shows no box and selectWhenOther
    // still runs.
    if (state_.Spooler->DefaultPrinter() != name)
        state_.Spooler->MakeDefault(name);
}

void SetPrinter::SelectPrinterObject(const QString& name)
{
    for (const platform::PrinterInfo& p : state_.Spooler->Printers()) {
        if (p.Name == name) {
            state_.CurrentPrinter = p.Name;
            return;
        }
    }
}

void SetPrinter::selectWhenOther(const QString& name)
{
    // Called once name is the default: an empty current printer object stands for it already.
    if (!state_.CurrentPrinter.isEmpty() && state_.CurrentPrinter != name)
        SelectPrinterObject(name);
}

}  // namespace songdeck::printing
