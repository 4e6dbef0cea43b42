#include "TaggerFixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <sys/wait.h>
#include <unistd.h>

namespace songdeck::test {

QHash<QString, QJsonObject> MutagenFrames(const QString& mp3)
{
    QString error;
    const std::optional<QJsonArray> frames = ReadTagWithMutagen(mp3, &error);
    EXPECT_TRUE(frames.has_value()) << error.toStdString();
    QHash<QString, QJsonObject> byId;
    for (const QJsonValue& v : frames.value_or(QJsonArray())) {
        const QJsonObject o = v.toObject();
        if (!byId.contains(o["id"].toString()))
            byId.insert(o["id"].toString(), o);
    }
    return byId;
}

QHash<QString, QString> MutagenV1(const QString& mp3)
{
    static const QString script = QStringLiteral(R"PY(
import sys, json
from mutagen.id3 import ParseID3v1
data = open(sys.argv[1], "rb").read()[-128:]
frames = ParseID3v1(data) or {}
print(json.dumps({k: str(v) for k, v in frames.items()}))
)PY");
    QString error;
    const auto out = RunPython(script, {mp3}, &error);
    EXPECT_TRUE(out.has_value()) << error.toStdString();
    QHash<QString, QString> texts;
    const QJsonObject o = QJsonDocument::fromJson(out.value_or("{}")).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

int AsOtherUser(const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        int code = 2;
        if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0))
            code = work();
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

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
    WriteAll(path, tag + audio);
    return path;
}

tagedit::FtTrack TaggerTest::FolderTrack(const QString& path)
{
    const QFileInfo info(path);
    return {path, info.path(), info.fileName(), false, 0};
}

}  // namespace songdeck::test
