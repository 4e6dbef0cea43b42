#pragma once
// Shared pieces of the file-name tagger's tests: a tagger over an engine of its own in a scratch
// folder, tracks built in code, and what mutagen reads back from them.
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"
#include "tagedit/FilenameTagger.h"
#include "tagengine/Id3Module.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace songdeck::test {

// The frames of the ID3v2 tag as mutagen reads them, by ID (the first frame of each ID).
QHash<QString, QJsonObject> MutagenFrames(const QString& mp3);
// The ID3v1 trailer as mutagen parses it, frame ID to text; empty without a trailer.
QHash<QString, QString> MutagenV1(const QString& mp3);

// Runs work in a child process as an unprivileged user (root ignores permissions) and returns
// its result, or -1 when the child could not run.
int AsOtherUser(const std::function<int()>& work);

class TaggerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A track of the tag and 40 audio frames, in folder (the scratch folder when empty).
    QString MakeTrack(const QString& name, const QByteArray& tag = {}, const QString& folder = {});
    // The track handed over as from a folder.
    static tagedit::FtTrack FolderTrack(const QString& path);

    ScratchDir dir;
    QString dataFolder = dir.path() + "/data/";
    TagOptionArray options = FactoryTagOptions;
    tagengine::Id3Module engine{dataFolder, options};
    tagedit::FilenameTagger tagger{engine, dataFolder};
    QByteArray audio = CbrStream(FrameSpec{}, 40);
};

}  // namespace songdeck::test
