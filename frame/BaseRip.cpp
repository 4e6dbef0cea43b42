// The main window's ripping and converting commands.
#include "frame/Base.h"

#include "ripping/frmConvert.h"

namespace songdeck::frame {

void Base::mnu_convert_track_Click(int Index)
{
    if (!ConvertWindow)
        ConvertWindow.reset(new ripping::frmConvert(g_));
    ConvertWindow.get()->OpenAs(Index);
}

}  // namespace songdeck::frame
