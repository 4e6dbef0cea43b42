#pragma once
// The taggers of many tracks over a real library: a scanned library of a tagged track (cover,
// comment of its own, ID3v1.1 trailer), a second tagged track, an untagged track and a track with
// an ID3v1.1 trailer only, with its track rows, a playlist and scripted boxes and dialogs.
#include "library/LibraryFixture.h"
#include "platform/FileDialogs.h"
#include "platform/InputBox.h"
#include "playback/PlayerState.h"
#include "playback/PlaylistModel.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"
#include "support/MutagenTags.h"
#include "tagedit/LibraryTagger.h"
#include "tagedit/TagEditState.h"
#include "tagedit/TrackRows.h"

#include <QJsonObject>

namespace songdeck::test {

inline const QString TaggedName = QStringLiteral("01 Opening.mp3");
inline const QString ClosingName = QStringLiteral("02 Closing.mp3");
inline const QString UntaggedName = QStringLiteral("untagged.mp3");
inline const QString V1OnlyName = QStringLiteral("v1only.mp3");

class TaggingFixture : public LibraryFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The four tracks, scanned into a library at root, in folder order: the two album tracks,
    // then the untagged track and the ID3v1.1-only track.
    void makeLibrary();
    // n tracks "Song 1" .. "Song n" of one album in their own folder, added to the library;
    // tracks gives their track texts (default "1" .. "n").
    void addAlbum(const QString& folder, int n, const QStringList& tracks = {});
    QString path(const QString& name);
    int rowOf(const QString& name);
    const library::LibraryRow& row(const QString& name) { return lib.List().Row(rowOf(name)); }
    // The database row of a track, as the table holds it now.
    library::LibraryRow tableRow(const QString& name);
    // Makes these rows the selection, the first of them current.
    void select(const QStringList& names);
    void selectRows(const std::vector<int>& rows);
    // A playlist entry for the track with stale texts.
    void addToPlaylist(const QString& name);
    // The album dialog's write of this one track as track "01" of its album, with the year and
    // the genre Rock.
    tagedit::AlbumWrite oneTrackAlbum(const QString& name, const QString& year);

    QByteArray cover = CoverJpeg(60, 3);
    QString root;
    playback::PlayerState player;
    playback::PlaylistModel playlist;
    tagedit::TagEditState state;
    tagedit::TrackRows rows{lib, engine, player, playlist};
    tagedit::LibraryTagger tagger{engine, g, state, rows, lib};
};

// The text of a frame as mutagen reads it ("" when the frame is missing).
QString FrameText(const QHash<QString, QJsonObject>& frames, const QString& id);

}  // namespace songdeck::test
