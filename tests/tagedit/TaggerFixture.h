#pragma once
// Shared pieces of the file-name tagger's tests: a tagger over an engine of its own in a scratch
// folder, tracks built in code, and what mutagen reads back from them.
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "support/Mp3Fixtures.h"
#include "support/MutagenTags.h"
#include "support/TestEnv.h"
#include "tagedit/FilenameTagger.h"
#include "tagengine/Id3Module.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QHash>
#include <QJsonObject>

namespace songdeck::test {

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
