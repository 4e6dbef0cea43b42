#pragma once
// A started main window whose jobs a test runs through the real windows: the input box and the
// print dialog are scripted too, and the ripper window opens on a disc image.
#include "StartedBase.h"

#include "platform/InputBox.h"
#include "platform/PrintDialog.h"
#include "ripping/frmRipper.h"
#include "support/CueImages.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>

namespace songdeck::test {

class JobsFixture : public StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        platform::InputScript::Start();
        platform::PrintDialogScript::Start();
    }
    void TearDown() override
    {
        platform::PrintDialogScript::Stop();
        platform::InputScript::Stop();
        StartedBase::TearDown();
    }

    // Extra > CD Ripper... with a disc of two tracks read, set to rip MP3 files into the library.
    void openRipperOnDisc()
    {
        disc = MakeCueImage(home.path(), "disc", {{true, 150}, {true, 150}});
        ctx->ListCdDrives = [this] { return QStringList{disc.CuePath}; };
        base->MenuItem("mnu_Extra_Rip")->trigger();
        ripper = base->RipperWindow.get();
        ASSERT_NE(ripper, nullptr);
        ripper->Combo_CD_Drives->setCurrentIndex(0);
        ripper->Combo_CD_Drives_Click();
        QCoreApplication::processEvents();
        ASSERT_EQ(ripper->RowCount(), 2);
        ctx->global.Rip.RipAs = 0;
        ctx->global.Rip.RipMp3ToLibrary = true;
        ctx->global.Rip.RipMp3Vbr = false;
    }

    CueImage disc;
    ripping::frmRipper* ripper = nullptr;
};

}  // namespace songdeck::test
