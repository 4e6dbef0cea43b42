#pragma once
// A player with its panel, a library list and a playlist list in a shown window, as the main
// window has them, working in a scratch folder.
#include "common/Global.h"
#include "platform/SettingsStore.h"
#include "playback/Player.h"
#include "playback/PlaylistModel.h"
#include "tagengine/Id3Module.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QTreeView>
#include <memory>

namespace songdeck::bench {

struct PlayerRig {
    explicit PlayerRig(const QString& scratch) : store(scratch + "/settings.ini")
    {
        g.DataFolder = scratch + "/data/";
        QDir().mkpath(g.DataFolder);
        playlist->setModel(&rows);
        playlist->setUniformRowHeights(true);
        playback::PlayerWindowParts parts{library, playlist, library, {}, {}};
        player = std::make_unique<playback::Player>(state, engine, g, rows, parts);
        player->Controls().Build(frame);
        state.Reset();
        player->StartUp();
        window.resize(800, 600);
        window.show();
    }

    platform::SettingsStore store;
    Global g{store};
    playback::PlayerState state;
    tagengine::Id3Module engine{g.DataFolder, g.TagOption};
    playback::PlaylistModel rows;
    QWidget window;
    QTreeView* library = new QTreeView(&window);
    QTreeView* playlist = new QTreeView(&window);
    QGroupBox* frame = new QGroupBox(&window);
    std::unique_ptr<playback::Player> player;
};

}  // namespace songdeck::bench
