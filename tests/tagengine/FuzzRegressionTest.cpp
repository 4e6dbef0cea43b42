// Inputs the fuzzer found troublesome (tests/data/fuzz), run through every reading operation:
// none may crash, hang or read outside the file, and the results must hold together.
#include "EngineTest.h"

#include "fuzz/ReaderOperations.h"
#include "platform/MessageBox.h"

#include <QDir>

namespace songdeck::tagengine {
namespace {

TEST_F(EngineTest, FuzzerFindingsReadCleanly)
{
    const QDir inputs(test::SourceDir() + "/data/fuzz");
    const QStringList names = inputs.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no inputs in " << inputs.path().toStdString();
    platform::MessageScript::Start();  // short files show the ID3v1 error box
    for (const QString& name : names) {
        const QString file = Put("input.mp3", test::ReadAll(inputs.filePath(name)));
        EXPECT_EQ(fuzz::RunReaders(m, file, dataFolder), "") << name.toStdString();
    }
    platform::MessageScript::Stop();
}

}  // namespace
}  // namespace songdeck::tagengine
