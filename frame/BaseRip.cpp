// The main window's ripping and converting commands.
#include "frame/Base.h"

#include "platform/GuiHelpers.h"
#include "ripping/frmConvert.h"
#include "ripping/frmRipper.h"

#include <QAction>

namespace songdeck::frame {

void Base::mnu_convert_track_Click(int Index)
{
    // The convert window is made on first use and kept. Each later call reuses it and only calls
    // OpenAs with the new Index.
    if (!ConvertWindow)
        ConvertWindow.reset(new ripping::frmConvert(g_, ctx_.Jobs));
    ConvertWindow.get()->OpenAs(Index);
}

void Base::ConnectRipMenu()
{
    connect(MenuItem(QStringLiteral("mnu_Extra_Rip")), &QAction::triggered, this, [this] { mnu_Extra_Rip_Click(); });
}

void Base::mnu_Extra_Rip_Click()
{
    // An existing window is brought forward only while RipperOpen says it is open. Otherwise a new
    // window is made, and reset destroys the old one.
    if (ripping::frmRipper* open = RipperWindow.get(); open && ctx_.Ripper.RipperOpen) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new ripping::frmRipper(g_, ctx_.Ripper, ctx_.Patterns, ctx_.Library, ctx_.Engine);
    // ListDrives and both callbacks are set before Form_Load, since Form_Load can unload the
    // window at once.
    window->cCDAConverter1->ListDrives = ctx_.ListCdDrives;
    window->ShowOptions = [this] { mnu_Extra_Options_Click(); };
    // This re-enables the Rip menu item, which is turned off below while the window is open.
    window->Unloaded = [this] { MenuItem(QStringLiteral("mnu_Extra_Rip"))->setEnabled(true); };
    RipperWindow.reset(window);
    window->Form_Load();
    if (!ctx_.Ripper.RipperOpen)
        return;  // no CD drive: the window has unloaded itself
    CenterOver(window, this);
    MenuItem(QStringLiteral("mnu_Extra_Rip"))->setEnabled(false);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace songdeck::frame
