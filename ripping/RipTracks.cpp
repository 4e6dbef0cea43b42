/*
 * Helpers for ripping CD tracks into files. They choose a route from the rip settings, build the
 * target's name and folder, and fill the RipTarget's format. RipFile writes an MP3 through a
 * temporary file beside the target and then moves it into place, asking before it replaces a file.
 * TagRippedFile fills and writes ID3v1.1 and ID3v2.3 tags through the engine's own records. The
 * tag it returns can be given to EnterRippedTrack, which updates the library row of that path or
 * adds one.
 */
#include "ripping/RipTracks.h"

#include "common/Global.h"
#include "library/FileOrganiser.h"
#include "library/LibraryText.h"
#include "library/NamingPatterns.h"
#include "library/TrackLibrary.h"
#include "platform/FileMoves.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "platform/TemporaryFiles.h"
#include "ripping/FormatProperties.h"
#include "tagedit/TagEditState.h"
#include "tagengine/Id3Module.h"
#include "tagengine/TrackFileSwap.h"

#include <QDir>
#include <cmath>

namespace songdeck::ripping {

std::optional<RipRoute> RouteFor(const RipSettings& rip)
{
    // RipAs 0 is MP3, sent to the library or to the MP3 folder; any value beyond 2 has no route.
    switch (rip.RipAs) {
    case 0:
        return rip.RipMp3ToLibrary ? RipRoute::Library : RipRoute::Mp3Folder;
    case 1:
        return RipRoute::Wav;
    case 2:
        return RipRoute::Wma;
    default:
        return std::nullopt;
    }
}

QString TrackArtist(const DiscFields& disc, const TrackRowValues& row)
{
    return disc.VariousArtists ? row.Artist : disc.Artist;
}

QString RipFileName(const library::NamingPatterns& patterns, RipRoute route, const DiscFields& disc,
                    const TrackRowValues& row)
{
    // Pattern set 1 is used for various-artists discs, and 0 otherwise.
    const QString name = library::BuildFileName(patterns, disc.VariousArtists ? 1 : 0, row.Track,
                                                TrackArtist(disc, row), disc.Album, row.Title, disc.Genre, disc.Year);
    switch (route) {
    case RipRoute::Wav:
        // The last three characters of the built name are replaced, so "01 Title.mp3" would become
        // "01 Title.wav".
        return name.chopped(3) + QStringLiteral("wav");
    case RipRoute::Wma:
        return name.chopped(3) + QStringLiteral("wma");
    default:
        return name;
    }
}

QString RipFolder(const library::NamingPatterns& patterns, const Global& g, RipRoute route, const DiscFields& disc)
{
    QString folder;
    switch (route) {
    case RipRoute::Library:
        // The library route builds its folder from the library root with pattern 3 or 2, and does
        // not create it here.
        return library::BuildLibraryFolder(patterns, g.LibraryFolder, disc.VariousArtists ? 3 : 2, disc.Artist,
                                           disc.Album, disc.Genre, disc.Year);
    case RipRoute::Mp3Folder:
        folder = g.Rip.RipMp3Folder;
        break;
    case RipRoute::Wav:
        folder = g.Rip.RipWavFolder;
        break;
    case RipRoute::Wma:
        folder = g.Rip.RipWmaFolder;
        break;
    }
    // An empty setting gives an empty folder, and nothing is created.
    if (folder.isEmpty())
        return {};
    // "/music///" becomes "/music", while a lone "/" is kept.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // A target folder that is gone (a removed drive, a folder deleted since the Options named
    // it) is made again; the encoder reports a folder that cannot be made.
    QDir().mkpath(folder);
    return folder;
}

RipFile::RipFile(RipRoute route, const QString& target, bool replace) : target_(target), replace_(replace)
{
    // WAV and WMA are written straight to the target; the MP3 routes write a temporary file
    // reserved beside it, and error_ receives any reason.
    if (route == RipRoute::Wav || route == RipRoute::Wma)
        written_ = target;
    else
        written_ = platform::ReserveTemporaryBeside(target, &error_);
}

RipFile::~RipFile()
{
    // Only an unplaced temporary file is removed; a direct target is never deleted here.
    if (!placed_ && !written_.isEmpty() && written_ != target_)
        QFile::remove(written_);
}

RipFile::Placed RipFile::PutInPlace()
{
    if (written_ == target_) {
        placed_ = true;
        return Placed::Done;
    }
    using platform::FileMove;
    using platform::Overwrite;
    FileMove moved = platform::MoveTrackFile(written_, target_, replace_ ? Overwrite::Yes : Overwrite::No, &error_);
    // TargetExists can come only from a move that was not allowed to replace; the user then
    // decides.
    if (moved == FileMove::TargetExists) {
        if (!library::AskReplacement(target_))
            return Placed::Declined;
        moved = platform::MoveTrackFile(written_, target_, Overwrite::Yes, &error_);
    }
    placed_ = moved == FileMove::Done;
    // A generic reason is given when the failed move gave none.
    if (!placed_ && error_.isEmpty())
        error_ = QStringLiteral("%1 cannot be written.").arg(target_);
    return placed_ ? Placed::Done : Placed::Failed;
}

void SetRipFormat(RipTarget& target, RipRoute route, const RipSettings& rip)
{
    // The Library and Mp3Folder routes both produce MP3.
    const OutputKind kind = route == RipRoute::Wav   ? OutputKind::Wav
                            : route == RipRoute::Wma ? OutputKind::Wma
                                                     : OutputKind::Mp3;
    SetFormatProperties(target, kind, rip);
    if (kind == OutputKind::Wav)
        target.WavFlag = true;
}

SplitTitle SplitVariousArtistsTitle(const QString& title)
{
    // The first separator present wins, split at its last occurrence: "A / B - C" gives artist "A"
    // and title "B - C".
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('-'), QLatin1Char('_'), QLatin1Char('\\')}) {
        const qsizetype at = title.lastIndexOf(separator);
        if (at >= 0)
            return {true, title.left(at).trimmed(), title.mid(at + 1).trimmed()};
    }
    // No separator: not split, and the whole trimmed title is the title.
    return {false, QString(), title.trimmed()};
}

void FillRippedTags(tagengine::Tag2Record& tag2, tagengine::Tag1Record& tag1, const DiscFields& disc,
                    const TrackRowValues& row)
{
    tag2.Album = disc.Album;
    tag2.Track = TwoDigits(row.Track);
    tag2.Title = row.Title;
    // Only the first five characters of the row's time are kept.
    tag2.Time = row.Time.left(5);
    tag2.VA = disc.VariousArtists ? QStringLiteral("Yes") : QStringLiteral("No");
    tag2.Artist = TrackArtist(disc, row);
    tag2.Year = disc.Year;
    tag2.Genre = disc.Genre;
    tag2.GenreIndex = disc.GenreIndex;
    tag2.Frames.clear();
    tag2.Milliseconds.clear();
    tag2.Comment = tagedit::ProductTagComment;
    tag2.NewCover = false;
    if (!disc.CoverFile.isEmpty()) {
        tag2.NewCoverFile = disc.CoverFile;
        tag2.NewCover = true;
    }

    tag1.Artist = tag2.Artist;
    tag1.Album = tag2.Album;
    // Taken from the two-digit text, so a track text that is not a number becomes 0.
    tag1.Track = quint8(tag2.Track.toInt());
    tag1.Year = tag2.Year;
    tag1.Title = tag2.Title;
    tag1.Comment.clear();  // the credit goes into the ID3v2.3 tag only
    // Clamped into the byte range: -1 becomes 0, and 300 becomes 255.
    tag1.Genre = quint8(std::clamp(disc.GenreIndex, 0, 255));
    tag1.AsRead = {};  // a new file: no trailer to keep anything of
}

TagOutcome TagRippedFile(tagengine::Id3Module& engine, const DiscFields& disc, const TrackRowValues& row,
                         const QString& path)
{
    TagOutcome outcome;
    tagengine::Tag2Record& tag2 = engine.Tag2Info;
    tagengine::Tag1Record& tag1 = engine.Tag1Info;
    FillRippedTags(tag2, tag1, disc, row);

    const tagengine::AudioLength audio = engine.MeasureAudio(path);
    // Without a measured length, the frame and millisecond fields stay cleared.
    if (audio.Frames > 0) {
        tag2.Frames = QString::number(audio.Frames);
        tag2.Milliseconds = QString::number(audio.Milliseconds);
    }

    // What the ID3v1.1 fields cut to their widths cannot hold in Latin-1.
    const std::pair<const QString*, int> v1Fields[] = {
        {&tag1.Title, 30}, {&tag1.Artist, 30}, {&tag1.Album, 30}, {&tag1.Year, 4}};
    // Only the part of each field that fits its width is checked; a character above U+00FF, such
    // as U+0142, is listed once however often it occurs.
    for (const auto& [text, width] : v1Fields) {
        for (const QChar c : text->left(width)) {
            if (c.unicode() > 0xFF && !outcome.LostV1Characters.contains(c))
                outcome.LostV1Characters += c;
        }
    }

    outcome.Tag = tag2;
    // The returned copy asks for no cover, so reusing it cannot write the cover again.
    outcome.Tag.NewCover = false;
    outcome.TagV1 = engine.WriteTagV1(path);
    // Without a v1 tag, no v2 write is tried, and the engine's cover request is cleared.
    if (!outcome.TagV1) {
        tag2.NewCover = false;
        return outcome;
    }
    // The writer shows its own failures; a swap that could not start or finish around it is
    // told here, so that no tag write fails unseen.
    QString why;
    // The v2 tag is written into a new file that ReplaceTrackFile swaps in for path; why is set
    // only when the swap itself fails.
    outcome.TagV2 = tagengine::ReplaceTrackFile(
        path, [&](const QString& source, const QString& newFile) { return engine.WriteTagV2(source, newFile); }, &why);
    tag2.NewCover = false;
    // The writer reports its own failures, so a message is shown here only for a swap failure.
    if (!outcome.TagV2 && !why.isEmpty()) {
        platform::MessageBox(QStringLiteral("The ID3v2.3 tag could not be written to %1:\n%2\nThe ripped file is kept "
                                            "without it.")
                                 .arg(path, why),
                             platform::MsgButtons::Ok, QStringLiteral("Tag update error"),
                             platform::MsgIcon::Exclamation);
    }
    return outcome;
}

LibraryEntry EnterRippedTrack(library::TrackLibrary& library, const tagengine::Tag2Record& tag, const QString& path)
{
    tagengine::Tag2Record values = tag;
    // Clipped on a copy; the caller's tag keeps its full values.
    library::ClipTagFieldsForLibrary(values);
    const library::LibraryRow row = library::RowFromTag(values, path);
    const QString wanted = QDir::cleanPath(path);
    const QString name = GetFileNamePart(wanted);
    const library::LibraryListModel& list = library.List();
    // The file name is compared first, as a cheap test, and then the cleaned full path; the first
    // row that matches is updated.
    for (int at = 0; at < list.Count(); ++at) {
        const library::LibraryRow& r = list.Row(at);
        if (r.FileName == name && QDir::cleanPath(r.Path()) == wanted)
            return library.UpdateTrack(at, row) ? LibraryEntry::Updated : LibraryEntry::Failed;
    }
    // A negative index from AddTrack means the row could not be added.
    return library.AddTrack(row) >= 0 ? LibraryEntry::Added : LibraryEntry::Failed;
}

}  // namespace songdeck::ripping
