#include "platform/SettingsStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <vector>

using songdeck::platform::SettingsStore;
using songdeck::test::Fifo;
using songdeck::test::MakeSocket;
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

namespace {

// What stands at path, links not followed: its kind and inode, and where a link leads.
QString standing(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    return QStringLiteral("mode %1, inode %2, leading to '%3'")
        .arg(st.st_mode & S_IFMT)
        .arg(st.st_ino)
        .arg(QFileInfo(path).symLinkTarget());
}

void makeLink(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

}  // namespace

TEST(SettingsStore, SomethingOtherThanAFileIsNeitherReadNorTakenOver)
{
    ScratchDir dir;
    // Devices as /dev/null and /dev/zero, made here: a store that wrote through its link would
    // replace these, never the system's.
    const QString null = dir.file("null"), zero = dir.file("zero");
    ASSERT_EQ(::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod(QFile::encodeName(zero).constData(), S_IFCHR | 0666, makedev(1, 5)), 0);
    std::vector<std::unique_ptr<Fifo>> pipes;
    struct Case {
        const char* name;
        std::function<void(const QString& ini)> make;
        QString why;
    };
    const Case cases[] = {
        {"a named pipe", [&](const QString& ini) { pipes.push_back(std::make_unique<Fifo>(ini)); },
         "It is a named pipe, not a file."},
        {"a link to a named pipe",
         [&](const QString& ini) {
             pipes.push_back(std::make_unique<Fifo>(dir.file("pipe")));
             makeLink(dir.file("pipe"), ini);
         },
         "It is a symbolic link to " + dir.file("pipe") + ", which is a named pipe, not a file."},
        {"a socket", [](const QString& ini) { MakeSocket(ini); }, "It is a socket, not a file."},
        {"a link to a null device", [&](const QString& ini) { makeLink(null, ini); },
         "It is a symbolic link to " + null + ", which is a device, not a file."},
        {"a link to a zero device", [&](const QString& ini) { makeLink(zero, ini); },
         "It is a symbolic link to " + zero + ", which is a device, not a file."},
        {"a folder", [](const QString& ini) { QDir().mkpath(ini); }, "It is a folder, not a file."},
        // Settings kept elsewhere that cannot be reached now (a disk away): none are made there.
        {"a link that leads nowhere", [&](const QString& ini) { makeLink(dir.file("gone/Songdeck.ini"), ini); },
         "It is a symbolic link to " + dir.file("gone/Songdeck.ini") + ", which does not exist"},
        {"a loop of links", [](const QString& ini) { makeLink(ini, ini); }, "leads round in a loop of links"},
        // The lock file a write takes beside the file.
        {"a named pipe at the lock file's name",
         [&](const QString& ini) { pipes.push_back(std::make_unique<Fifo>(ini + ".lock")); },
         "lock file " + dir.file("config9/Songdeck.ini.lock") + " is in the way. It is a named pipe, not a file."},
        {"a folder at the lock file's name", [](const QString& ini) { QDir().mkpath(ini + ".lock"); },
         "lock file " + dir.file("config10/Songdeck.ini.lock") + " is in the way. It is a folder, not a file."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.file(QStringLiteral("config%1").arg(++n));
        QDir().mkpath(folder);
        const QString ini = folder + "/Songdeck.ini";
        c.make(ini);
        const QStringList entries = songdeck::test::FolderEntries(folder);
        const QString before = standing(ini) + ", " + standing(ini + ".lock");
        {
            SettingsStore store(ini);
            // Asserted: a store that took a lock file's name for usable would wait on it for good.
            ASSERT_TRUE(store.Unusable().contains(c.why)) << store.Unusable().toStdString();
            EXPECT_EQ(store.Get("View", "Tag1", "True"), "True");
            // What is set is kept for as long as the store lives, with or without a batch.
            store.Set("View", "Tag1", "False");
            {
                SettingsStore::Batch batch(store);
                store.SetInt("RegSection", "Count", 3);
                store.Set("VIEW", "mpeg", "False");
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(store.Get("view", "TAG1", ""), "False");
            EXPECT_EQ(store.GetInt("RegSection", "Count", 0), 3);
            EXPECT_EQ(store.Get("View", "Mpeg", ""), "False");
            EXPECT_EQ(store.Sections(), QStringList({"RegSection", "View"}));
        }
        EXPECT_EQ((standing(ini) + ", " + standing(ini + ".lock")).toStdString(), before.toStdString());
        // Nothing written beside it either.
        EXPECT_EQ(songdeck::test::FolderEntries(folder).join(", ").toStdString(), entries.join(", ").toStdString());
    }
    for (const auto& pipe : pipes)
        EXPECT_FALSE(pipe->Tripped()) << pipe->path().toStdString();
}

TEST(SettingsStore, ALinkToAFileIsWrittenThroughAndWhatTakesTheFilesPlaceLaterIsLeftAlone)
{
    ScratchDir dir;
    const QString kept = dir.file("dotfiles/Songdeck.ini");
    QDir().mkpath(dir.file("dotfiles"));
    QDir().mkpath(dir.file("config"));
    WriteAll(kept, "[View]\nTag1=False\n");
    const QString link = dir.file("config/Songdeck.ini");
    makeLink(kept, link);
    {
        SettingsStore store(link);
        EXPECT_EQ(store.Unusable(), "");
        EXPECT_EQ(store.Get("View", "Tag1", "True"), "False");
        store.Set("Folders", "Library", "/music");
    }
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), kept);
    SettingsStore again(freshCopy(dir, kept));
    EXPECT_EQ(again.Get("Folders", "Library", ""), "/music");
    EXPECT_EQ(again.Get("View", "Tag1", ""), "False");

    // A named pipe put in the file's place while the store lives: the write that finds it there
    // writes nothing, nor does any after it.
    const QString path = dir.file("config/Other.ini");
    std::unique_ptr<Fifo> pipe;
    {
        SettingsStore store(path);
        store.Set("Folders", "Library", "/before");
        {
            SettingsStore::Batch batch(store);
            store.Set("Folders", "Library", "/music");
            ASSERT_TRUE(QFile::remove(path));
            pipe = std::make_unique<Fifo>(path);
        }
        EXPECT_TRUE(store.Unusable().contains("It is a named pipe, not a file.")) << store.Unusable().toStdString();
        store.Set("View", "Tag1", "False");
        QCoreApplication::processEvents();
        EXPECT_EQ(store.Get("Folders", "Library", ""), "/music");
        EXPECT_EQ(store.Get("View", "Tag1", ""), "False");
    }
    EXPECT_TRUE(standing(path).startsWith(QStringLiteral("mode %1,").arg(S_IFIFO))) << standing(path).toStdString();
    EXPECT_FALSE(pipe->Tripped());
}
