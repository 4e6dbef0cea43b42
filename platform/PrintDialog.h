#pragma once
// The print dialog, the only way the program asks where to print.
//
// Code calls ShowPrintDialog; without a script it shows Qt's print dialog. Tests switch on the
// script: every dialog is then recorded and answered from a queue instead of being shown.
#include <QList>
#include <QString>

class QPrinter;
class QWidget;

namespace songdeck::platform {

// What a print dialog was asked to show.
struct PrintDialogRecord {
    QWidget* owner = nullptr;
    QString printer;  // the printer the dialog opened with ("" for none)
};

// A scripted answer.
struct PrintDialogAnswer {
    bool confirmed = false;
    QString printer;     // the chosen printer; "" for "Print to File"
    QString outputFile;  // the PDF of "Print to File"; with a printer, a PDF that stands in for it

    static PrintDialogAnswer Cancel() { return {}; }
    static PrintDialogAnswer ToFile(const QString& pdf) { return {true, QString(), pdf}; }
    // Without a stand-in file the pages go to the named printer itself.
    static PrintDialogAnswer Printer(const QString& name, const QString& standInPdf = QString())
    {
        return {true, name, standInPdf};
    }
};

// Shows the print dialog for printer. True when the user confirmed it: printer is then set up for
// the chosen printer or file, and chosenPrinter names the printer ("" for "Print to File").
// False when the user cancelled or the dialog could not be shown.
bool ShowPrintDialog(QWidget* owner, QPrinter& printer, QString& chosenPrinter);

namespace PrintDialogScript {
void Start();  // record and answer from the queue from now on
void Stop();   // back to the real dialog; forgets queue and record
void QueueAnswer(const PrintDialogAnswer& answer);
QList<PrintDialogRecord> Shown();  // every dialog since Start(), in order
// With an empty queue a dialog is answered as cancelled.
}  // namespace PrintDialogScript

}  // namespace songdeck::platform
