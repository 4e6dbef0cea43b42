#pragma once
// The printers the user can print to and the user's default printer.
//
// The program asks the spooler through this interface only. On Linux the spooler is CUPS: the
// printers are the user's CUPS destinations and the default is the one the user's own lpoptions
// name (or the server's default when they name none). Tests put a ScriptedSpooler in its place.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace songdeck::platform {

// One printer as the spooler describes it.
struct PrinterInfo {
    QString Name;    // the device name the program and the print dialog use
    QString Driver;  // the printer's make and model ("" when the spooler names none)
    QString Port;    // where its output goes (the device URI; "" when unknown)
    bool IsDefault = false;

    friend bool operator==(const PrinterInfo&, const PrinterInfo&) = default;
};

class PrinterSpooler {
public:
    virtual ~PrinterSpooler() = default;

    // The installed printers in the spooler's order.
    virtual QList<PrinterInfo> Printers() = 0;
    // Makes the named printer the user's default printer. 0 on success, otherwise the spooler's
    // error code; the default is then unchanged.
    virtual int MakeDefault(const QString& name) = 0;

    // The user's default printer, "" when there is none.
    QString DefaultPrinter();
    // The printer of exactly that name (letter case counts), if it is installed.
    std::optional<PrinterInfo> OpenPrinter(const QString& name);
};

// The spooler of the running system (CUPS). It asks CUPS at each call, so changes made by other
// programs meanwhile are seen.
class CupsSpooler : public PrinterSpooler {
public:
    QList<PrinterInfo> Printers() override;
    int MakeDefault(const QString& name) override;
};

// A spooler in memory for tests: printers as the test sets them, every MakeDefault recorded.
class ScriptedSpooler : public PrinterSpooler {
public:
    explicit ScriptedSpooler(const QStringList& printers = {}, const QString& defaultPrinter = {});

    QList<PrinterInfo> Printers() override;
    int MakeDefault(const QString& name) override;

    QList<PrinterInfo> Installed;  // the printers, IsDefault marking the default
    int FailWith = 0;              // when not 0, MakeDefault fails with this code
    QStringList DefaultRequests;   // the name of every MakeDefault call, in order
};

// The text of a NUL-terminated C string of any length, as the spooler hands it over (UTF-8);
// "" for a null pointer.
QString AnsiPtrToString(const char* pointer);

}  // namespace songdeck::platform
