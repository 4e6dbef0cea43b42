#pragma once
// The main window of a benchmark, started as the program starts it, in a home folder of its own
// so that a run leaves no settings behind (no CD drives; an exit request is ignored).
#include "frame/AppContext.h"
#include "frame/Base.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace songdeck::bench {

class StartedWindow {
    // Points HOME and the XDG folders at home before the context reads them.
    struct Home {
        explicit Home(const QString& home)
        {
            for (const char* sub : {"", "/.config", "/.local/share", "/run"})
                QDir().mkpath(home + sub);
            QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("HOME", QFile::encodeName(home));
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
            qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/.local/share"));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + "/run"));
        }
    } home_;

public:
    explicit StartedWindow(const QString& home) : home_(home)
    {
        ctx.ListCdDrives = [] { return QStringList{}; };
        ctx.EndProcess = [](int) {};
        window = std::make_unique<frame::Base>(ctx);
        if (!window->Form_Load())
            qFatal("the main window did not start");
    }

    frame::AppContext ctx;
    std::unique_ptr<frame::Base> window;
};

}  // namespace songdeck::bench
