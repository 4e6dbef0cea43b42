#pragma once
// A track library over a scratch folder: settings, engine and cover cache of its own, a recording
// progress panel and a recording search feed.
#include "common/Global.h"
#include "library/LibraryText.h"
#include "library/TrackLibrary.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "support/FailingDisk.h"
#include "support/LibraryFixtures.h"
#include "support/TestEnv.h"
#include "tagengine/Id3Module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <ostream>

namespace songdeck::test {

// Records what a job shows; onEvents runs whenever the job lets the window breathe.
struct RecordingJobUi : library::JobUi {
    QStringList phases, items;
    int locks = 0, unlocks = 0;
    bool progressShown = false;
    std::function<void()> onEvents;
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }
    void ShowProgress(bool visible) override { progressShown = visible; }
    void ShowProgressBar(bool) override {}
    void SetPhase(const QString& text) override { phases.append(text); }
    void SetItem(const QString& text) override { items.append(text); }
    void SetProgress(qint64, qint64) override {}
    void ProcessEvents() override
    {
        if (onEvents)
            onEvents();
    }
};

// Follows the search's flag rules and records the values offered.
struct RecordingSearch : library::SearchFeed {
    QStringList offered;  // "artist|album|title"
    bool building = false, dirty = false;
    QStringList calls;
    // A row's values arrive artist first.
    void AddSearchArtist(const QString& a) override { offered.append(a); }
    void AddSearchAlbum(const QString& b) override { offered.last() += '|' + b; }
    void AddSearchTitle(const QString& c) override { offered.last() += '|' + c; }
    bool BuildSearchArrays() const override { return building; }
    void SetBuildSearchArrays(bool on) override { building = on; }
    bool SearchArraysDirty() const override { return dirty; }
    void SetSearchArraysDirty() override { dirty = true; }
    void LoadSearchCache(const QString& stamp) override
    {
        calls.append("load " + stamp);
        building = true;
    }
    void SaveSearchCache(const QString& stamp) override
    {
        calls.append("save " + stamp);
        building = dirty = false;
    }
    void FilterSearchLevel1() override { calls.append("filter"); }
    void ResetSearch() override { calls.append("reset"); }
};

// Every MP3 file below folder (links too), sorted.
inline QStringList Mp3FilesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.mp3")}, QDir::Files | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

// Every entry below folder by its name there, links not followed: a file by its bytes' hash, a link by its target.
inline QMap<QString, QString> TreeWithLinks(const QString& folder)
{
    QMap<QString, QString> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString name = info.filePath().mid(folder.size() + 1);
        if (info.isSymLink())
            tree.insert(name, "link " + info.symLinkTarget());
        else if (info.isDir())
            tree.insert(name, "folder");
        else if (!info.isFile())  // a named pipe or a socket: never read (a pipe would hold the read)
            tree.insert(name, "not a file");
        else
            tree.insert(name, QCryptographicHash::hash(ReadAll(info.filePath()), QCryptographicHash::Sha1).toHex());
    }
    return tree;
}

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::MessageScript::Start();
        g.DataFolder = dir.path() + "/data/";
        g.CoverCacheFolder = g.DataFolder + "Cover/";
        QDir().mkpath(g.CoverCacheFolder);
        lib.SetTemplatePath(QStringLiteral(SONGDECK_TEMPLATE));
        lib.SetJobUi(&ui);
    }
    void TearDown() override
    {
        disk.Set(FailingDisk::Fault::None);
        platform::MessageScript::Stop();
    }

    // Makes folder a library with an empty database and opens it.
    void openNewLibrary(const QString& folder)
    {
        QDir().mkpath(folder);
        g.LibraryFolder = folder;
        g.LibraryDatabasePath = folder + "/Songdeck.mdb";
        QString error;
        ASSERT_TRUE(library::LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, g.LibraryDatabasePath, &error))
            << error.toStdString();
        ASSERT_TRUE(lib.OpenLibraryConnection(&error)) << error.toStdString();
    }

    // The file names of the list's rows, in list order.
    QStringList listNames()
    {
        QStringList names;
        for (int i = 0; i < lib.List().Count(); ++i)
            names.append(lib.List().Row(i).FileName);
        return names;
    }

    // Runs work in a child process as an ordinary user (root reads every folder whatever its
    // mode) over the scratch folder, made that user's. The library's connection is closed here
    // first and opened again in the child (code 10 when it cannot be), with the list's rows as
    // they were. The boxes the child showed come back as "title: text", and code gets work's
    // result (-1: the child did not come to its end). others, when given, runs once the folder is
    // that user's: it gives files back to other accounts.
    QStringList AsLibraryUser(const std::function<int()>& work, int& code, const std::function<void()>& others = {})
    {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        EXPECT_EQ(QProcess::execute("chown", {"-R", "65534:65534", dir.path()}), 0);
        if (others)
            others();
        lib.CloseLibraryConnection();
        const QString shown = dir.file("shown-boxes");
        code = AsOtherUser([&] {
            platform::MessageScript::Stop();
            platform::MessageScript::Start();
            const int result = lib.OpenLibraryConnection() ? work() : 10;
            QStringList boxes;
            for (const platform::MessageRecord& box : platform::MessageScript::Shown())
                boxes << box.title + ": " + box.text;
            QFile out(shown);
            if (!out.open(QIODevice::WriteOnly))
                return 100;
            QDataStream stream(&out);
            stream << boxes;
            return result;
        });
        QStringList boxes;
        QFile in(shown);
        if (in.open(QIODevice::ReadOnly)) {
            QDataStream stream(&in);
            stream >> boxes;
        }
        in.remove();
        return boxes;
    }
    // Opens the library again and lists its rows, as the next start does.
    void reopenLibrary()
    {
        lib.CloseLibraryConnection();
        lib.List().Clear();
        ASSERT_TRUE(lib.OpenLibraryConnection());
        ASSERT_TRUE(lib.LoadLibraryRows());
    }

    // The paths the table's rows name, sorted.
    QStringList storedPaths()
    {
        QStringList paths;
        lib.Database().ReadAll([&](library::LibraryRow& r) { paths << r.Path(); });
        paths.sort();
        return paths;
    }

    FailingDisk disk;  // under every library database the test opens
    ScratchDir dir;
    platform::SettingsStore store{dir.file("Songdeck.ini")};
    Global g{store};
    tagengine::Id3Module engine{g.DataFolder, g.TagOption};
    RecordingSearch search;
    RecordingJobUi ui;
    library::TrackLibrary lib{g, engine, &search};
};

}  // namespace songdeck::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(", ").toStdString() << ']';
}
QT_END_NAMESPACE
