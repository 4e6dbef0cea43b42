/*
 * Builds the library the many-track tagging tests run against and finds its tracks by file name.
 * SetUp adds scripted dialogs and input boxes to the library fixture and hands the tagger the job
 * UI. TearDown stops them in reverse order before the library fixture's own teardown.
 */
#include "TaggingFixture.h"

#include <QDir>

namespace songdeck::test {

QString FrameText(const QHash<QString, QJsonObject>& frames, const QString& id)
{
    // A missing frame gives an empty object, whose missing "text" reads as an empty string.
    return frames.value(id).value("text").toString();
}

void TaggingFixture::SetUp()
{
    LibraryFixture::SetUp();
    platform::DialogScript::Start();
    platform::InputScript::Start();
    tagger.SetJobUi(&ui);
    root = dir.path() + "/music";
}

void TaggingFixture::TearDown()
{
    platform::InputScript::Stop();
    platform::DialogScript::Stop();
    LibraryFixture::TearDown();
}

void TaggingFixture::makeLibrary()
{
    // A new library at root is opened only when none is open, so a test may open its own first.
    if (!lib.LibraryOpen())
        openNewLibrary(root);
    QDir().mkpath(root + "/Artist One/First");
    const QByteArray audio = CbrStream(FrameSpec{}, 40);
    // The tagged track: a cover, a comment of its own, a frame of another program, no play time.
    const QByteArray tag =
        Id3v2Tag({TextFrame("TPE1", "Artist One"), TextFrame("TALB", "First"), TextFrame("TIT2", "Opening"),
                  TextFrame("TRCK", "07"), TextFrame("TYER", "2001"), TextFrame("TCON", "Rock"),
                  CommFrame("my own note"), RawFrame("TXXX", QByteArray("\0note\0kept", 10)), ApicFrame(cover)},
                 64);
    // The ID3v1 trailer follows the audio, at the file's end.
    WriteAll(path(TaggedName), tag + audio + SampleId3v1Trailer());
    TrackSpec closing;
    closing.artist = "Artist One";
    closing.album = "First";
    closing.title = "Closing";
    closing.track = "8";
    closing.frames = 60;  // a longer track
    WriteTrack(path(ClosingName), closing);
    QDir().mkpath(root + "/Loose");
    WriteAll(path(UntaggedName), audio);
    WriteAll(path(V1OnlyName), audio + SampleId3v1Trailer());
    lib.DirectoryScan(root);
    lib.Sort_MP3_List();
    // Scanning and sorting come before the check, because the tests' row numbers and rowOf depend
    // on this list order.
    ASSERT_EQ(listNames(), (QStringList{TaggedName, ClosingName, UntaggedName, V1OnlyName}));
    platform::MessageScript::Stop();  // the scan's report
    // Stopping and restarting hands each test a fresh message script after the scan.
    platform::MessageScript::Start();
}

void TaggingFixture::addAlbum(const QString& folder, int n, const QStringList& tracks)
{
    QDir().mkpath(root + "/" + folder);
    for (int i = 1; i <= n; ++i) {
        TrackSpec s;
        s.artist = "Band";
        s.album = folder;
        s.title = QString("Song %1").arg(i);
        // Given texts are used first, then plain numbers: tracks {"1/2"} with n = 3 gives "1/2",
        // "2", "3".
        s.track = i <= tracks.size() ? tracks[i - 1] : QString::number(i);
        s.frames = 4;
        WriteTrack(QString("%1/%2/song%3.mp3").arg(root, folder).arg(i, 2, 10, QChar('0')), s);
    }
    lib.DirectoryScan(root + "/" + folder);
}

QString TaggingFixture::path(const QString& name)
{
    // The four fixed tracks resolve by name even before a scan. Any other name is searched for in
    // the list, and an unknown name gives an empty string.
    if (name == UntaggedName || name == V1OnlyName)
        return root + "/Loose/" + name;
    if (name == TaggedName || name == ClosingName)
        return root + "/Artist One/First/" + name;
    for (int i = 0; i < lib.List().Count(); ++i) {
        if (lib.List().Row(i).FileName == name)
            return lib.List().Row(i).Path();
    }
    return {};
}

int TaggingFixture::rowOf(const QString& name)
{
    for (int i = 0; i < lib.List().Count(); ++i) {
        if (lib.List().Row(i).FileName == name)
            return i;
    }
    return -1;
}

library::LibraryRow TaggingFixture::tableRow(const QString& name)
{
    // Takes the list row's ID and walks the whole table, so it sees what was written since the
    // list was built. No match gives a default row.
    const qint64 id = row(name).ID;
    library::LibraryRow found;
    lib.Database().ReadAll([&](library::LibraryRow& r) {
        if (r.ID == id)
            found = r;
    });
    return found;
}

void TaggingFixture::select(const QStringList& names)
{
    std::vector<int> rows;
    for (const QString& n : names)
        rows.push_back(rowOf(n));
    selectRows(rows);
}

void TaggingFixture::selectRows(const std::vector<int>& rows)
{
    QItemSelectionModel& selection = lib.Selection();
    selection.clear();
    if (rows.empty())
        return;
    // The current index is set without changing the selection, then each row is selected whole.
    selection.setCurrentIndex(lib.List().index(rows.front(), 0), QItemSelectionModel::NoUpdate);
    for (int r : rows)
        selection.select(lib.List().index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TaggingFixture::addToPlaylist(const QString& name)
{
    // Paths, count and playlist row are kept in step, one entry each.
    player.PlayListPaths.append(path(name));
    ++player.PlayListCount;
    playlist.AppendRow({"stale", "stale", "stale", "0:00", QString(), name});
}

tagedit::AlbumWrite TaggingFixture::oneTrackAlbum(const QString& name, const QString& year)
{
    const library::LibraryRow& r = row(name);
    tagedit::AlbumEntry e;
    e.ListRow = rowOf(name);
    e.ID = r.ID;
    e.Artist = r.Artist;
    e.Title = r.Title;
    e.Track = r.Track;
    e.Folder = r.Folder;
    e.FileName = r.FileName;
    tagedit::AlbumWrite album;
    album.Entries = {e};
    album.Artist = r.Artist;
    album.Album = r.Album;
    album.Year = year;
    album.Genre = "Rock";
    album.GenreIndex = 17;
    return album;
}

}  // namespace songdeck::test
