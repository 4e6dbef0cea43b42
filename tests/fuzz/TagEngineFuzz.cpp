// libFuzzer target: the ID3v1.1 and ID3v2 readers (tag versions 2.2 to 2.4), covers, lyrics, the
// MPEG frame search, counting and the panel texts on arbitrary file contents.
#include "fuzz/ReaderOperations.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

struct Setup {
    QString folder;
    QString path;
    songdeck::tagengine::TagOptionArray options{};
    Setup()
    {
        folder = QDir::tempPath() + QStringLiteral("/songdeck-fuzz-%1/").arg(QCoreApplication::applicationPid());
        QDir().mkpath(folder);
        path = folder + "input.mp3";
        songdeck::platform::MessageScript::Start();  // the ID3v1 error box is recorded, not shown
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    {
        QFile f(setup.path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    songdeck::tagengine::Id3Module m(setup.folder, setup.options);
    const QString broken = songdeck::fuzz::RunReaders(m, setup.path, setup.folder);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(broken));
        std::abort();
    }
    songdeck::platform::MessageScript::Stop();  // forget the recorded boxes
    songdeck::platform::MessageScript::Start();
    return 0;
}
