/*
 * Shows Qt's print dialog for a printer, or, while the test script is active, records the request
 * and turns the queued answer into the same printer setup the dialog would leave. The script lives
 * in one function-local ScriptQueue that ShowPrintDialog and the PrintDialogScript functions
 * share.
 */
#include "platform/PrintDialog.h"

#include "platform/ScriptQueue.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace songdeck::platform {
namespace {

ScriptQueue<PrintDialogRecord, PrintDialogAnswer>& script()
{
    static ScriptQueue<PrintDialogRecord, PrintDialogAnswer> state;
    return state;
}

bool applyAnswer(const PrintDialogAnswer& a, QPrinter& printer, QString& chosenPrinter)
{
    if (!a.confirmed)
        return false;
    if (!a.printer.isEmpty() && a.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(a.printer);
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(a.outputFile);
    }
    chosenPrinter = a.printer;
    return true;
}

}  // namespace

bool ShowPrintDialog(QWidget* owner, QPrinter& printer, QString& chosenPrinter)
{
    // Cleared first, so every false return leaves it empty.
    chosenPrinter.clear();
    const PrintDialogRecord record{owner, printer.printerName()};
    if (script().active())
        return applyAnswer(script().answer(record, PrintDialogAnswer::Cancel()), printer, chosenPrinter);
    // QPrintDialog needs a QApplication; with only a QCoreApplication, or none at all, the cast
    // gives null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;  // no windows: nothing can be chosen
    QPrintDialog dialog(&printer, owner ? owner : QApplication::activeWindow());
    // The paper may be chosen; page ranges and the like mean nothing to album sheets.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Output to PDF leaves chosenPrinter empty, matching the "" for "Print to File" of the header.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        chosenPrinter = printer.printerName();
    return true;
}

namespace PrintDialogScript {
void Start()
{
    script().start();
}
void Stop()
{
    script().stop();
}
void QueueAnswer(const PrintDialogAnswer& answer)
{
    script().queue(answer);
}
QList<PrintDialogRecord> Shown()
{
    return script().shown();
}
}  // namespace PrintDialogScript

}  // namespace songdeck::platform
