/*
 * Runs each file-name tagger test between scripted message boxes and dialogs in a scratch folder,
 * and builds the test tracks.
 */
#include "TaggerFixture.h"

#include <QFileInfo>

namespace songdeck::test {

void TaggerTest::SetUp()
{
    platform::MessageScript::Start();
    platform::DialogScript::Start();
    QDir().mkpath(dataFolder);
}

void TaggerTest::TearDown()
{
    platform::MessageScript::Stop();
    platform::DialogScript::Stop();
}

QString TaggerTest::MakeTrack(const QString& name, const QByteArray& tag, const QString& folder)
{
    const QString path = (folder.isEmpty() ? dir.path() : folder) + "/" + name;
    // The tag goes ahead of the audio frames, so an empty tag gives an untagged track.
    WriteAll(path, tag + audio);
    return path;
}

tagedit::FtTrack TaggerTest::FolderTrack(const QString& path)
{
    const QFileInfo info(path);
    return {path, info.path(), info.fileName(), false, 0};
}

}  // namespace songdeck::test
