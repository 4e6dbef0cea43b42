// What the engine keeps of what it was made with.
#include "EngineTest.h"

namespace songdeck::tagengine {
namespace {

TEST(Id3ModuleTest, KeepsItsDataFolderWhenHandedATemporary)
{
    TagOptionArray options{};
    // The scan's readers and the playlist's checks make their engines from a folder text that
    // dies at once: the engine must not lean on it.
    const Id3Module engine(QStringLiteral("/var/tmp/songdeck-data-") + QString::number(4711) + QStringLiteral("/"),
                           options);
    const QString reuse(64, QLatin1Char('x'));  // takes the freed text's memory, were it freed
    EXPECT_EQ(engine.DataFolder(), QStringLiteral("/var/tmp/songdeck-data-4711/")) << reuse.size();
}

}  // namespace
}  // namespace songdeck::tagengine
