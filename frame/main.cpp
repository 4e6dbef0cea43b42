/*
 * Program entry: creates the application, installs the GUI presenters and builds the context, then
 * the main window. It runs the event loop only when Form_Load succeeds.
 */
#include "frame/AppContext.h"
#include "frame/Base.h"
#include "platform/GuiPresenters.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Songdeck"));
    songdeck::platform::InstallGuiPresenters();

    songdeck::frame::AppContext context;
    songdeck::frame::Base base(context);
    if (!base.Form_Load())
        return 0;  // another instance runs
    return app.exec();
}
