#pragma once
// A started main window whose Options dialog a test opens from the menu, as a user does.
#include "StartedBase.h"

#include "frame/Options.h"
#include "platform/SettingsStore.h"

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
