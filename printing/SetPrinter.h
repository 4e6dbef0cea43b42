#pragma once
// Making a printer the user's default printer again after a print job.
//
// The print dialog makes the printer the user chooses the default printer; every print job
// therefore ends by making the printer that was the default when it started the default again.
// Both routes end in the spooler (CUPS), which keeps the default per user:
// the spooler route marks the printer as the default; the profile route reads the printer's
// driver and port first and only then writes the default, so a printer the spooler cannot
// describe is left alone.
#include "printing/PrintState.h"

#include <QString>

namespace songdeck::printing {

class SetPrinter {
public:
    explicit SetPrinter(PrintState& state) : state_(state) {}

    // The device name of the program's current printer object: the one last selected, or the
    // user's default printer while none was.
    QString CurrentDeviceName();

    // Makes the named printer the default printer and the current printer object. An empty name
    // does nothing. Linux has no platform family to choose by: the spooler route is taken.
    void SetDefaultPrinter(const QString& name);
    // The spooler route. A printer that is not installed changes nothing, silently. A printer that
    // already is the default is not written again. When the spooler refuses, the box "SetPrinter
    // Failed. Error code: " and the spooler's error number is shown and nothing changes.
    void SetDefaultPrinter9x(const QString& name);
    // The profile route: when the printer's "PrinterPorts" value yields a driver and a port, the
    // default is written and the printer selected; otherwise nothing changes, silently.
    void SetDefaultPrinterNT(const QString& name);

    // The "PrinterPorts" value of an installed printer: its driver and its port, each followed by
    // "," ("" for a printer that is not installed).
    QString PrinterPortsValue(const QString& name);
    // Splits a "PrinterPorts" value: driver is the text before the first ",", port the text between
    // the first and the second ","; a value without a second "," yields no port.
    static void GetDriverAndPort(const QString& value, QString& driver, QString& port);
    // Writes the user's default printer. The spooler keeps only the printer's name, so driver and
    // port are not stored, and its clients read the default at every lookup, so no announcement is
    // needed.
    void WriteDefaultPrinterToWinIni(const QString& name, const QString& driver, const QString& port);
    // Makes the first installed printer whose name equals name exactly (letter case counts) the
    // current printer object; with none, the current printer object stays as it was.
    void SelectPrinterObject(const QString& name);

private:
    void selectWhenOther(const QString& name);

    PrintState& state_;
};

}  // namespace songdeck::printing
