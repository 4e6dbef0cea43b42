/*
 * Lists printers and changes the user's default through CUPS, with ScriptedSpooler as an in-memory
 * double for tests. DefaultPrinter and OpenPrinter serve both, because they only scan whatever
 * Printers returns. Each CUPS call fetches a fresh destination list into a Destinations object,
 * which frees it when the call returns, so nothing is cached between calls.
 */
#include "platform/PrinterSpooler.h"

#include <cups/cups.h>

#include <cerrno>

namespace songdeck::platform {
namespace {

// The user's destinations, freed when it goes.
class Destinations {
public:
    Destinations() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
    ~Destinations() { cupsFreeDests(count_, dests_); }
    // A copy would hand the same array to cupsFreeDests twice.
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    int count() const { return count_; }
    // No bounds check: callers keep i below count().
    cups_dest_t* at(int i) const { return dests_ + i; }
    // Matches the name exactly (letter case counts); null when no printer has that name.
    cups_dest_t* find(const QString& name) const
    {
        for (int i = 0; i < count_; ++i) {
            // Instances are the user's option sets for a printer, not printers of their own.
            if (!dests_[i].instance && AnsiPtrToString(dests_[i].name) == name)
                return dests_ + i;
        }
        return nullptr;
    }
    cups_dest_t* data() const { return dests_; }

private:
    int count_ = 0;
    cups_dest_t* dests_ = nullptr;
};

// "" when the destination carries no such option, since cupsGetOption then gives null.
QString option(const cups_dest_t& d, const char* name)
{
    return AnsiPtrToString(cupsGetOption(name, d.num_options, d.options));
}

}  // namespace

QString AnsiPtrToString(const char* pointer)
{
    return pointer ? QString::fromUtf8(pointer) : QString();
}

QString PrinterSpooler::DefaultPrinter()
{
    // The first printer marked as default wins; "" when none is marked.
    for (const PrinterInfo& p : Printers()) {
        if (p.IsDefault)
            return p.Name;
    }
    return {};
}

std::optional<PrinterInfo> PrinterSpooler::OpenPrinter(const QString& name)
{
    for (const PrinterInfo& p : Printers()) {
        if (p.Name == name)
            return p;
    }
    return std::nullopt;
}

// ---- CUPS ----

QList<PrinterInfo> CupsSpooler::Printers()
{
    Destinations dests;
    QList<PrinterInfo> printers;
    for (int i = 0; i < dests.count(); ++i) {
        const cups_dest_t& d = *dests.at(i);
        // Instances are skipped, so each printer is listed once.
        if (d.instance)
            continue;
        printers.append(
            {AnsiPtrToString(d.name), option(d, "printer-make-and-model"), option(d, "device-uri"), d.is_default != 0});
    }
    return printers;
}

int CupsSpooler::MakeDefault(const QString& name)
{
    Destinations dests;
    cups_dest_t* wanted = dests.find(name);
    // An unknown name returns before anything is written, which leaves the default unchanged.
    if (!wanted)
        return IPP_STATUS_ERROR_NOT_FOUND;
    // Every flag is cleared, so after the write only wanted carries it.
    for (int i = 0; i < dests.count(); ++i)
        dests.at(i)->is_default = 0;
    wanted->is_default = 1;
    // Writes the user's lpoptions with every destination and option it held before.
    errno = 0;
    if (cupsSetDests2(CUPS_HTTP_DEFAULT, dests.count(), dests.data()) == 0)
        return 0;
    if (const int status = int(cupsLastError()); status != IPP_STATUS_OK)
        return status;
    // -1 when neither CUPS nor the system names a reason.
    return errno != 0 ? errno : -1;
}

// ---- the test double ----

ScriptedSpooler::ScriptedSpooler(const QStringList& printers, const QString& defaultPrinter)
{
    for (const QString& name : printers) {
        Installed.append({name, QStringLiteral("Generic PostScript Printer"),
                          QStringLiteral("ipp://localhost/printers/") + name, name == defaultPrinter});
    }
}

QList<PrinterInfo> ScriptedSpooler::Printers()
{
    return Installed;
}

int ScriptedSpooler::MakeDefault(const QString& name)
{
    // Recorded before any check, so failing calls appear in DefaultRequests too.
    DefaultRequests.append(name);
    if (FailWith != 0)
        return FailWith;
    bool found = false;
    for (const PrinterInfo& p : Installed)
        found = found || p.Name == name;
    if (!found)
        return IPP_STATUS_ERROR_NOT_FOUND;
    // Every other printer loses the flag.
    for (PrinterInfo& p : Installed)
        p.IsDefault = p.Name == name;
    return 0;
}

}  // namespace songdeck::platform
