#pragma once
// A started main window whose Options dialog a test opens from the menu, as a user does.
#include "StartedBase.h"

#include "frame/Options.h"
#include "platform/SettingsStore.h"

#include <QStringList>
#include <QTimer>
#include <functional>

namespace songdeck::test {

class OptionsDialog : public StartedBase {
protected:
    // Starts and opens a library folder of the test's home with a settings section of its own.
    frame::Options& startWithLibrary()
    {
        start();
        ctx->global.LibraryFolder = home.path() + "/Main";
        ctx->global.BindLibraryOptionSection();
        return *base->OptionsDialog();
    }
    // Starts with the given WMA codecs (each offering the formats "<codec> f1" .. "f3") and CD
    // drives in place of what this machine has.
    frame::Options& startWith(const QStringList& codecs, const QStringList& drives = {})
    {
        make();
        ctx->ListCdDrives = [drives] { return drives; };
        frame::Options& o = *base->OptionsDialog();
        o.WmaCodecList = [codecs] { return codecs; };
        o.WmaFormatList = [codecs](int codec) {
            QStringList formats;
            for (int i = 1; i <= 3; ++i)
                formats.append(codecs.value(codec) + " f" + QString::number(i));
            return formats;
        };
        EXPECT_TRUE(base->Form_Load());
        return o;
    }
    // Ends the run as the user does, so that the next start is a new one.
    void restart()
    {
        base.reset();
        ctx.reset();
    }
    // Opens the dialog from the menu and runs what a user does while it is shown.
    void openFromMenu(const std::function<void(frame::Options&)>& whileShown)
    {
        frame::Options& o = *base->OptionsDialog();
        QTimer::singleShot(0, &o, [&o, whileShown] { whileShown(o); });
        base->mnu_Extra_Options_Click();
        EXPECT_FALSE(o.isVisible());
    }
    QString stored(const QString& section, const QString& key)
    {
        return platform::SettingsStore(platform::SettingsStore::DefaultPath()).Get(section, key, "none");
    }
};

}  // namespace songdeck::test
