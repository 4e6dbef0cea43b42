#include "platform/SettingsStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

using songdeck::platform::SettingsStore;
using songdeck::test::ReadAll;
using songdeck::test::ScratchDir;
using songdeck::test::WriteAll;

namespace {

// A fresh store over a copy of the file, so the text is parsed anew rather than served from
// what the writing store still holds.
QString freshCopy(const ScratchDir& dir, const QString& path)
{
    static int n = 0;
    const QString copy = dir.file(QStringLiteral("copy%1.ini").arg(++n));
    QFile::copy(path, copy);
    return copy;
}

}  // namespace

TEST(SettingsStore, SectionAndKeyNamesMatchWithoutLetterCase)
{
    ScratchDir dir;
    const QString path = dir.file("Songdeck.ini");
    SettingsStore store(path);
    store.Set("View", "TAG2", "False");
    store.Set("Folders", "Covers", "/pics");

    SettingsStore again(freshCopy(dir, path));
    EXPECT_EQ(again.Get("View", "Tag2", "True"), "False");
    EXPECT_EQ(again.Get("VIEW", "tag2", "True"), "False");
    EXPECT_EQ(again.Get("folders", "COVERS", ""), "/pics");
    EXPECT_EQ(again.Get("View", "Tag1", "True"), "True");     // missing key
    EXPECT_EQ(again.Get("Nowhere", "Tag2", "dflt"), "dflt");  // missing section

    // A write under another spelling replaces the stored value; it does not add a second key.
    store.Set("view", "Tag2", "True");
    const QString text = QString::fromUtf8(ReadAll(path));
    EXPECT_EQ(text.count("tag2", Qt::CaseInsensitive), 1) << text.toStdString();
    EXPECT_EQ(text.count("[view]", Qt::CaseInsensitive), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("TAG2=True")) << text.toStdString();
    EXPECT_EQ(SettingsStore(freshCopy(dir, path)).Get("View", "TAG2", ""), "True");
}

TEST(SettingsStore, ValuesRoundTripAsPlainText)
{
    const char* const values[] = {
        "",          "plain",    "a,b,c",       "/music/Rock, Pop", "@Variant(x)",   " padded ", "semi;colon",
        "key=value", "quote\"d", "back\\slash", "#not a comment",   "Ümlaut ß 日本", "True",     "-12"};
    ScratchDir dir;
    const QString path = dir.file("Songdeck.ini");
    {
        SettingsStore store(path);
        int i = 0;
        for (const char* v : values)
            store.Set("Folders", QStringLiteral("K%1").arg(i++), QString::fromUtf8(v));
    }
    SettingsStore store(freshCopy(dir, path));
    int i = 0;
    for (const char* v : values)
        EXPECT_EQ(store.Get("Folders", QStringLiteral("K%1").arg(i++), "dflt"), QString::fromUtf8(v)) << v;
}

TEST(SettingsStore, NumbersAndBooleansOfTheWrongFormReadAsTheirDefault)
{
    struct Case {
        const char* text;
        int asInt;    // default 5
        bool asBool;  // default true
    };
    const Case cases[] = {
        {"12", 12, true},  {" 7 ", 7, true},    {"-3", -3, true},    {"0", 0, false},
        {"abc", 5, true},  {"1.5", 5, true},    {"", 5, true},       {"99999999999", 5, true},
        {"True", 5, true}, {"FALSE", 5, false}, {"false", 5, false}, {"yes", 5, true},
    };
    ScratchDir dir;
    SettingsStore store(dir.file("Songdeck.ini"));
    for (const Case& c : cases) {
        store.Set("S", "K", QString::fromUtf8(c.text));
        EXPECT_EQ(store.GetInt("S", "K", 5), c.asInt) << c.text;
        EXPECT_EQ(store.GetBool("S", "K", true), c.asBool) << c.text;
    }
    store.Set("S", "K", "40000");
    EXPECT_EQ(store.GetInt("S", "K", 0, 0, 32767), 0);  // outside the range asked for
    store.SetBool("S", "B", false);
    store.SetInt("S", "N", 8);
    EXPECT_EQ(store.Get("S", "B", ""), "False");
    EXPECT_EQ(store.Get("S", "N", ""), "8");
}

TEST(SettingsStore, AMissingEmptyUnreadableOrGarbledFileGivesTheDefaults)
{
    ScratchDir dir;
    const QString empty = dir.file("empty.ini");
    WriteAll(empty, "");
    const QString garbage = dir.file("garbage.ini");
    WriteAll(garbage, QByteArray("\x00\xff\xfe[[[View\n=\n==True\n[View]]\nTag1\n\x01\x02", 35)
                          + "\n[RegSection]\nCount=@Variant(\\0\\0\\0\\x7f)\n");
    const QString folder = dir.file("folder.ini");  // a folder where the file should be
    QDir().mkpath(folder);
    const QString missing = dir.file("missing/Songdeck.ini");
    const QString handWritten = dir.file("hand.ini");
    WriteAll(handWritten, "[folders]\nplaylist=/a,/b\n[View]\nMpeg=maybe\n");
    EXPECT_EQ(SettingsStore(handWritten).Get("Folders", "Playlist", ""), "/a,/b");

    for (const QString& path : {missing, empty, garbage, folder, handWritten}) {
        SettingsStore store(path);
        EXPECT_EQ(store.Get("View", "Tag1", "True"), "True") << path.toStdString();
        EXPECT_EQ(store.GetInt("RegSection", "Count", 0), 0) << path.toStdString();
        EXPECT_TRUE(store.GetBool("View", "Mpeg", true)) << path.toStdString();
        store.Set("View", "Format", "False");  // must not crash either
        if (path != folder) {                  // and where the file can be written, the store works on
            EXPECT_EQ(SettingsStore(freshCopy(dir, path)).Get("view", "format", ""), "False") << path.toStdString();
        }
    }
}

TEST(SettingsStore, ABatchWritesTheFileOnceWhenTheLastOneEnds)
{
    ScratchDir dir;
    const QString path = dir.file("Songdeck.ini");
    SettingsStore store(path);
    store.Set("Folders", "Library", "/before");
    // Every write replaces the file with a new one: its inode tells whether it was written.
    const auto inode = [&path] {
        struct stat s {};
        return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    {
        SettingsStore::Batch batch(store);
        store.Set("Folders", "Library", "/music");
        {
            SettingsStore::Batch inner(store);
            store.SetInt("MP3Options01", "MP3inLib", 48);
        }
        store.SetBool("folders", "LIBRARY", true);  // the same key under another spelling
        QCoreApplication::processEvents();          // an event round writes nothing either
        EXPECT_EQ(store.Get("Folders", "Library", ""), "True");
        EXPECT_EQ(store.GetInt("MP3Options01", "MP3inLib", 0), 48);
        EXPECT_EQ(inode(), before);
        EXPECT_EQ(SettingsStore(freshCopy(dir, path)).Get("Folders", "Library", ""), "/before");
    }
    EXPECT_NE(inode(), before);
    SettingsStore written(freshCopy(dir, path));
    EXPECT_EQ(written.Get("Folders", "Library", ""), "True");
    EXPECT_EQ(written.GetInt("MP3Options01", "MP3inLib", 0), 48);

    // A batch without writes leaves the file alone; after it, writes reach the file at once.
    const ino_t last = inode();
    {
        SettingsStore::Batch idle(store);
    }
    EXPECT_EQ(inode(), last);
    store.Set("View", "Tag1", "False");
    EXPECT_NE(inode(), last);
}
