#pragma once
// The printing state of one run: the spooler that keeps the user's default printer and the
// program's current printer object. The print jobs own it.
#include "platform/PrinterSpooler.h"

#include <QString>
#include <memory>

namespace songdeck::printing {

struct PrintState {
    // The system's spooler; tests put a ScriptedSpooler in its place.
    std::shared_ptr<platform::PrinterSpooler> Spooler = std::make_shared<platform::CupsSpooler>();
    // The device name of the program's current printer object; "" until one is selected, which
    // stands for the user's default printer.
    QString CurrentPrinter;
};

}  // namespace songdeck::printing
