#pragma once
// A fresh engine module over a scratch folder for each test.
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"
#include "tagengine/Id3Module.h"

#include <gtest/gtest.h>
#include <QFile>
#include <ostream>

namespace songdeck::tagengine {

class EngineTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    QString dataFolder = dir.path() + "/";
    TagOptionArray options{};
    Id3Module m{dataFolder, options};

    // Writes a file into the scratch folder and returns its path.
    QString Put(const QString& name, const QByteArray& data)
    {
        const QString path = dir.file(name);
        test::WriteAll(path, data);
        return path;
    }
};

// A short CBR stream of MPEG 1 Layer III, 128 kbit/s, 44100 Hz, joint stereo.
inline QByteArray SomeAudio(int frames = 10)
{
    return test::CbrStream(test::FrameSpec{}, frames);
}

}  // namespace songdeck::tagengine

// Readable QString values in assertion messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toHex(' ').toStdString() << '"';
}
QT_END_NAMESPACE
