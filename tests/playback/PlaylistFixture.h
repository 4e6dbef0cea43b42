#pragma once
// A player with its panel, a library list and a playlist list in a window of their own, messages
// and dialogs scripted, and real tracks: copies of one short lame-made MP3 with a tag of the
// test's choosing (played through the tests' GStreamer sink).
#include "common/Global.h"
#include "platform/FileDialogs.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "playback/Player.h"
#include "playback/PlayerControls.h"
#include "playback/PlaylistModel.h"
#include "playback/kivSlider.h"
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"
#include "tagengine/Id3Module.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QTreeView>
#include <memory>

namespace songdeck::test {

class PlaylistFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("SONGDECK_AUDIO_SINK"))
            qputenv("SONGDECK_AUDIO_SINK", "fakesink sync=true");
        platform::MessageScript::Start();
        platform::DialogScript::Start();
        g.DataFolder = dir.path() + "/data/";
        QDir().mkpath(g.DataFolder);

        auto* layout = new QHBoxLayout(&window);
        libraryFrame = new QWidget;
        (new QHBoxLayout(libraryFrame))->addWidget(libraryView = new QTreeView);
        libraryView->setModel(&library);
        libraryView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        layout->addWidget(libraryFrame);
        layout->addWidget(playView = new QTreeView);
        playView->setModel(&rows);
        layout->addWidget(shield = new QFrame);
        shield->hide();
        layout->addWidget(frame = new QGroupBox);

        playback::PlayerWindowParts parts;
        parts.MP3_List = libraryView;
        parts.Play_List = playView;
        parts.FrameLibrary = libraryFrame;
        player = std::make_unique<playback::Player>(state, engine, g, rows, parts);
        player->Controls().Build(frame);
        // The panel's wiring that the main window makes.
        playback::PlayerControls& c = player->Controls();
        QObject::connect(c.CheckRandom, &QCheckBox::toggled, [this] { player->RandomClicked(); });
        QObject::connect(c.CheckLoop, &QCheckBox::toggled, [this] { player->LoopClicked(); });
        QObject::connect(c.Volume_Slider, &playback::kivSlider::ValueChanged, [this] { player->VolumeChanged(); });
        state.Reset();
        player->StartUp();
        window.show();
    }
    void TearDown() override
    {
        player.reset();
        state.Graph.reset();
        platform::MessageScript::Stop();
        platform::DialogScript::Stop();
    }

    // A short real MP3 (made once per test program), copied to folder/name with an ID3v2.3 tag of
    // these frames in front.
    QString track(const QString& folder, const QString& name, const QList<Id3Frame>& frames = {})
    {
        static ScratchDir once;
        static const QString made = [] {
            AudioSpec shape;
            shape.seconds = 1.0;
            QString error;
            const QString path = MakeMp3(once.path(), "template.mp3", shape, &error);
            EXPECT_FALSE(path.isEmpty()) << error.toStdString();
            return path;
        }();
        QDir().mkpath(folder);
        const QString path = folder + "/" + name;
        WriteAll(path, (frames.isEmpty() ? QByteArray() : Id3v2Tag(frames)) + ReadAll(made));
        return path;
    }
    QList<Id3Frame> tag(const QString& artist, const QString& title, const QString& album = "Album")
    {
        return {TextFrame("TPE1", artist, TextEnc::Utf16Le), TextFrame("TIT2", title, TextEnc::Utf16Le),
                TextFrame("TALB", album, TextEnc::Utf16Le), TextFrame("TLEN", "1000")};
    }
    // A file of MPEG 2 Layer III frames: MPEG audio, but not what the playlist takes.
    QString mpeg2(const QString& name)
    {
        FrameSpec shape;
        shape.version = MpegVersion::V2;
        shape.sampleRate = 22050;
        shape.bitrateKbps = 64;
        const QString path = dir.file(name);
        WriteAll(path, CbrStream(shape, 20));
        return path;
    }
    // An entry with a row, without looking at the file.
    void append(const QString& path, const QString& artist = "Artist", const QString& title = "Title")
    {
        player->List().Append(path, {artist, "Album", title, "00:01", GetFolderPart(path), GetFileNamePart(path)});
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const platform::MessageRecord& m : platform::MessageScript::Shown())
            texts << m.title + ": " + m.text;
        return texts;
    }

    ScratchDir dir;
    platform::SettingsStore store{dir.file("settings.ini")};
    Global g{store};
    playback::PlayerState state;
    tagengine::Id3Module engine{g.DataFolder, g.TagOption};
    QStandardItemModel library{0, 13};
    playback::PlaylistModel rows;
    QWidget window;
    QWidget* libraryFrame = nullptr;
    QTreeView* libraryView = nullptr;
    QTreeView* playView = nullptr;
    QFrame* shield = nullptr;
    QGroupBox* frame = nullptr;
    std::unique_ptr<playback::Player> player;
};

}  // namespace songdeck::test
