// The ID3v2.3 tag writers: one routine builds a complete new file from an old one (a fresh tag,
// the old frames the tag options let through, then the audio from its first frame to the end).
// WriteTagV2, RewriteTagV2KeepPictures and WriteTagV2Ft choose what it writes.
#include "platform/FileMoves.h"
#include "platform/Helpers.h"
#include "platform/JobFiber.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/TemporaryFiles.h"
#include "tagengine/Id3Module.h"
#include "tagengine/Id3v2Format.h"
#include "tagengine/Id3v2Text.h"
#include "tagengine/Id3v2Versions.h"
#include "tagengine/MpegAudio.h"
#include "tagengine/ReaderCore.h"
#include "tagengine/TrackFileSwap.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace songdeck::tagengine {
namespace {

using namespace id3v2;

// What the error box names as the failing step, by step number.
constexpr std::array<const char*, 22> WriteStepTexts = {
    "Open file 'FileName'",
    "Open file 'NewFileName'",
    "Write Header to NewFileName",
    "Write Tagv2_Artist to NewFileName",
    "Write Tagv2_Album to NewFileName",
    "Write Tagv2_Track to NewFileName",
    "Write Tagv2_Year to NewFileName",
    "Write Tagv2_Title to NewFileName",
    "Write Tagv2_VA to NewFileName",
    "Write Tagv2_Milliseconds to NewFileName",
    "Write Tagv2_Genre to NewFileName",
    "Write Tagv2_Frames to NewFileName",
    "Write Tagv2_Comment to NewFileName",
    "Write Tagv2_Cover to NewFileName",
    "Read Headers from FileName",
    "Copy Synced Lyrics from FileName to NewFileName",
    "Get Apic info from FileName",
    "Copy Cover from FileName to NewFileName",
    "Copy other tags from FileName to NewFileName",
    "Copy other tags from FileName to NewFileName",
    "Write Header to NewFileName",
    "Copy Audio & appendices to NewFileName",
};

enum Step {
    // clang-format off
    StepOpenOld = 1, StepOpenNew, StepHeader, StepArtist, StepAlbum, StepTrack, StepYear, StepTitle,
    StepVa, StepMilliseconds, StepGenre, StepFrames, StepComment, StepCover, StepReadOld,
    StepCopyLyrics, StepApicInfo, StepCopyPicture, StepCopyListed, StepCopyOther, StepFinalHeader,
    // clang-format on
    StepAudio
};

const QString SupportAddress = QStringLiteral("support@songdeck.example.org");

// A failure of the file system (a name too long, a full disk, no permission): told as what it
// is, with the file it concerns. The box about bad tag data is only for a tag the writer cannot
// build.
void ShowFileFailure(const QString& cause, const QString& fileName)
{
    const QStringList lines = {
        QStringLiteral("The ID3v2 tag could not be written to the current track; the track is unchanged."),
        QString(),
        cause,
        QString(),
        QStringLiteral("Filename: ") + GetFileNamePart(fileName),
        QStringLiteral("Location: ") + GetFolderPart(fileName),
    };
    platform::MessageBox(lines.join(QStringLiteral("\n\r")), platform::MsgButtons::Ok, QStringLiteral("File error"),
                         platform::MsgIcon::Critical);
}

// What went wrong with one of the writer's files, "" when neither reports an error.
QString FileFailureOf(const QFile& oldFile, const QFile& newFile, const QString& newFileName)
{
    if (newFile.error() == QFileDevice::OpenError)
        return QStringLiteral("No file can be written in %1: %2")
            .arg(GetFolderPart(newFileName), newFile.errorString());
    if (newFile.error() != QFileDevice::NoError)
        return QStringLiteral("Writing the new copy of the track in %1 failed: %2")
            .arg(GetFolderPart(newFileName), newFile.errorString());
    if (oldFile.error() != QFileDevice::NoError)
        return QStringLiteral("%1 cannot be read: %2").arg(oldFile.fileName(), oldFile.errorString());
    return {};
}

void ShowWriteError(int step, const QString& fileName)
{
    const QStringList lines = {
        QStringLiteral("An error occured whilst writing ID3v2 Tags to the current track."),
        QString(),
        QStringLiteral("Please write an e-mail to %1").arg(SupportAddress),
        QStringLiteral("and report the error code number in the title of this messagebox."),
        QStringLiteral("The error concerns bad tag data of the current MP3 track."),
        QStringLiteral("Please send the MP3 Track as attachment together with your mail."),
        QString(),
        QStringLiteral("Filename: ") + GetFileNamePart(fileName),
        QStringLiteral("Location: ") + GetFolderPart(fileName),
        QString(),
        QStringLiteral("Thanks for your support."),
    };
    platform::MessageBox(lines.join(QStringLiteral("\n\r")), platform::MsgButtons::Ok,
                         QStringLiteral("Error %1: %2").arg(step).arg(QLatin1StringView(WriteStepTexts[step - 1])),
                         platform::MsgIcon::Critical);
}

// The writer's own frames: an old frame with one of these IDs is replaced (of the COMM frames only
// the one shown as the comment; an album artist of another tagger is written again as it was).
bool IsOwnFrameId(QByteArrayView id)
{
    static constexpr const char* Own[] = {"TPE1", "TALB", "TRCK", "TYER", "TIT2",
                                          "TLEN", "TCON", "TFRM", "TPE2", "COMM"};
    return std::any_of(std::begin(Own), std::end(Own), [&](const char* own) { return id == QByteArrayView(own, 4); });
}

// The standard frames that the "discard any other tag" switch governs by name.
bool IsListedOtherFrameId(QByteArrayView id)
{
    static constexpr const char* Listed[] = {
        "AENC", "COMR", "ENCR", "EQUA", "ETCO", "GEOB", "GRID", "IPLS", "LINK", "MCDI", "MLLT", "OWNE", "PRIV",
        "PCNT", "POPM", "POSS", "RBUF", "RVAD", "RVRB", "SYTC", "TBPM", "TCOM", "TCOP", "TDAT", "TDLY", "TENC",
        "TEXT", "TFLT", "TIME", "TIT1", "TIT3", "TKEY", "TLAN", "TMED", "TOAL", "TOFN", "TOLY", "TOPE", "TORY",
        "TOWN", "TPE3", "TPE4", "TPOS", "TPUB", "TRDA", "TRSN", "TRSO", "TSIZ", "TSRC", "TSSE", "UFID", "USER",
        "USLT", "WCOM", "WCOP", "WOAF", "WOAR", "WOAS", "WORS", "WPAY", "WPUB"};
    return std::any_of(std::begin(Listed), std::end(Listed),
                       [&](const char* listed) { return id == QByteArrayView(listed, 4); });
}

// ---- Frame bytes --------------------------------------------------------------------------------

QByteArray FrameHeaderBytes(QByteArrayView id, quint32 size, std::array<quint8, 2> flags = {0, 0})
{
    QByteArray out(id.data(), 4);
    const auto sizeBytes = BigEndian32Bytes(size);
    out.append(reinterpret_cast<const char*>(sizeBytes.data()), 4);
    out.append(char(flags[0]));
    out.append(char(flags[1]));
    return out;
}

QByteArray Frame(QByteArrayView id, const QByteArray& body)
{
    return FrameHeaderBytes(id, quint32(body.size())) + body;
}

// Text frame: encoding 0 and the Latin-1 bytes when the text fits Latin-1, otherwise encoding 1;
// no terminator either way.
QByteArray TextFrame(QByteArrayView id, const QString& text)
{
    const int encoding = WrittenEncoding({text});
    return Frame(id, QByteArray(1, char(encoding)) + EncodeText(text, encoding, false));
}

// COMM: encoding, language, description with its terminator, text without one (zero units at
// its end are read as its terminator and padding, not as part of it).
QByteArray CommentFrame(const QString& language, const QString& description, const QString& text)
{
    const QByteArray lang = language.toLatin1().leftJustified(3, ' ', true);
    const int encoding = WrittenEncoding({description, text});
    return Frame("COMM", QByteArray(1, char(encoding)) + lang + EncodeText(description, encoding, true)
                             + EncodeText(text, encoding, false));
}

// APIC body before the picture: encoding 0, "image/jpeg", front cover, empty description.
const QByteArray ApicPrefix("\0image/jpeg\0\x03\0", 14);

QByteArray TagHeaderBytes(bool unsynchronised, quint32 size)
{
    QByteArray out("ID3\x03\x00", 5);
    out.append(char(unsynchronised ? FlagUnsynchronised : 0));
    const auto sizeBytes = SyncsafeBytes(size);
    out.append(reinterpret_cast<const char*>(sizeBytes.data()), 4);
    return out;
}

constexpr quint32 MaxTagSize = 0x0FFFFFFF;  // what four syncsafe bytes hold
constexpr qint64 KernelCopySlice = qint64(8) << 20;
constexpr qsizetype CarriedInOneWrite = 64 << 10;  // a carried frame up to this size is written with its header

// Every byte or false. A write cut short (a full disk) is followed by the one that fails, so the
// device holds the system's reason.
bool WriteBytes(QIODevice& to, QByteArrayView bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = to.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// ---- The old tag --------------------------------------------------------------------------------

struct OldFrameWalk {
    std::vector<Frame3> Frames;
    bool RefusedId = false;  // holds a frame whose ID has a lower-case letter
    // A compressed frame that does not inflate whose ID is one the write puts in itself: it can
    // be neither replaced (its value cannot be read) nor kept beside the new one.
    QByteArray UnreadableOwnFrame;
};

// The frames of an old tag (the tag from the first byte of the file), in order, with their bodies
// free of unsynchronisation and compression, walked as the readers walk them (WalkVersion3: every
// well-formed frame that fits, so an unknown frame keeps the frames after it). A tag of version 2
// or 4 gives the version 3 frames it becomes. A body that stands in the tag as it is read is not
// copied: the frame points into tag, which must outlive the walk.
OldFrameWalk WalkOldFrames(const QByteArray& tag, const Id3v2HeaderRecord& header)
{
    OldFrameWalk walk;
    walk.Frames =
        header.Version == 3 ? Version3Frames(AsBytes(tag), header, &tag) : FramesAsVersion3(AsBytes(tag), header);
    for (const Frame3& frame : walk.Frames) {
        walk.RefusedId = walk.RefusedId || HasLowerCaseLetter(frame.Id);
        if (IsStoredForm(frame.Flags) && IsOwnFrameId(frame.Id) && walk.UnreadableOwnFrame.isEmpty())
            walk.UnreadableOwnFrame = frame.Id;
    }
    return walk;
}

// The value of a frame of the old tag, as the readers read it.
Bytes ValueOf(const Frame3& frame)
{
    return FrameValue(frame.Flags, AsBytes(frame.Body));
}

// The COMM frame of the old tag that the readers show as the track's comment: the one this write
// replaces, where it stood, so that it stays the one shown. Every other COMM frame is carried like
// any other frame.
const Frame3* ShownComment(const std::vector<Frame3>& frames)
{
    const Frame3* shown = nullptr;
    ShownCommentPick pick;
    for (const Frame3& frame : frames)
        if (frame.Id == "COMM" && !IsStoredForm(frame.Flags) && pick.Take(DecodeCommentFrame(ValueOf(frame))))
            shown = &frame;
    return shown;
}

// The last readable frame with this ID in the old tag (a later frame replacing an earlier one, as
// the reader takes them); null without one.
const Frame3* LastFrame(const std::vector<Frame3>& frames, QByteArrayView id)
{
    const Frame3* last = nullptr;
    for (const Frame3& frame : frames)
        if (frame.Id == id && !IsStoredForm(frame.Flags))
            last = &frame;
    return last;
}

// The text of the last frame with this ID in the old tag; "" without one.
QString LastText(const std::vector<Frame3>& frames, QByteArrayView id)
{
    const Frame3* last = LastFrame(frames, id);
    return last ? DecodeTextFrame(ValueOf(*last)) : QString();
}

// A text frame of the write: the old tag's frame as it stood when the value is what the readers
// read from it (its encoding, its several values, blanks the readers trim stay, whatever road
// writes), else a new one. A frame with a format flag (a group byte, which other readers take for
// the text's encoding) is written anew.
QByteArray TextFrameOfWrite(const std::vector<Frame3>& oldFrames, QByteArrayView id, const QString& value)
{
    const Frame3* old = LastFrame(oldFrames, id);
    if (old && old->Flags[1] == 0 && OwnTextReading(id, ValueOf(*old)) == value)
        return FrameHeaderBytes(old->Id, quint32(old->Body.size()), old->Flags) + old->Body;
    return TextFrame(id, value);
}

// The frames that complete the year with a day, a time of day or other dates: they belong to the
// year of the old tag.
bool IsDateFrameId(QByteArrayView id)
{
    return id == "TDAT" || id == "TIME" || id == "TRDA";
}

// ---- What one write does ------------------------------------------------------------------------

struct WriterPlan {
    struct Text {
        const char* Id;
        QString Value;
        bool On;
        int Step;
    };
    std::vector<Text> Frames;  // the new text frames in writing order
    bool CommentOn = false;
    QString Comment;
    QString Language;
    QString Description;
    QString* LanguageRecord = nullptr;  // takes the language of a changed comment written
    bool CommentChanged = false;
    QString CoverFile;           // the picture the new APIC frame holds; "" for none
    bool Unsynchronise = false;  // the tag is unsynchronised as a whole (and flagged when that stuffed a byte)
    bool DropOldFrontCover = false;
    bool ReportErrors = false;
    bool PumpEvents = false;
};

}  // namespace

// ---- Chunked copy -------------------------------------------------------------------------------

bool Id3Module::CopyBytes(QIODevice& Old, QIODevice& New, qint64& Count, bool PumpEvents)
{
    // Events only run on the thread that owns the application object.
    QCoreApplication* app = QCoreApplication::instance();
    PumpEvents = PumpEvents && app && app->thread() == QThread::currentThread();
    QElapsedTimer sincePump;
    const auto pump = [&] {
        if (PumpEvents) {
            // A box that a click handled here asks for belongs to that click, not to the write:
            // a job that captures the writer's own boxes must not swallow it.
            const platform::UncapturedMessages shown;
            platform::JobFiber::ProcessEvents();
            sincePump.start();
        }
    };
    pump();
    if (Count < 1)
        return true;

    // Between two files the kernel copies without a buffer of ours (and may share the blocks),
    // in slices so that events still run; elsewhere, or where the kernel cannot, the chunks go
    // through one buffer.
    auto* oldFile = qobject_cast<QFileDevice*>(&Old);
    auto* newFile = qobject_cast<QFileDevice*>(&New);
    if (oldFile && newFile && oldFile->handle() >= 0 && New.isOpen() && newFile->flush() && newFile->handle() >= 0) {
        while (Count > 0) {
            loff_t from = Old.pos(), to = New.pos();
            const ssize_t copied = ::copy_file_range(oldFile->handle(), &from, newFile->handle(), &to,
                                                     size_t(std::min(Count, KernelCopySlice)), 0);
            if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                break;  // not between these two: copy through the buffer
            if (copied == 0)
                errno = 0;  // a source shorter than Count: no failure of the system
            if (copied <= 0 || !Old.seek(from) || !New.seek(to))
                return false;  // a failed write (its cause in errno), or a source shorter than Count
            Count -= copied;
            if (PumpEvents && sincePump.hasExpired(CopyEventInterval))
                pump();
        }
        if (Count == 0)
            return true;
    }

    const qint64 bufferSize = std::min(Count, CopyChunkLimit);
    const auto buffer = std::make_unique<char[]>(size_t(bufferSize));
    while (Count > 0) {
        qint64 chunk = CopyChunkLimit;
        while (chunk > Count)
            chunk >>= 1;
        if (Old.read(buffer.get(), chunk) != chunk || !WriteBytes(New, QByteArrayView(buffer.get(), chunk))) {
            errno = 0;  // the devices tell their own errors
            return false;
        }
        Count -= chunk;
        if (PumpEvents && sincePump.hasExpired(CopyEventInterval))
            pump();
    }
    return true;
}

// ---- The writer core ----------------------------------------------------------------------------

qint64 Id3Module::WriterAudioSearchStart(const QString& FileName)
{
    QFile file(FileName);
    if (!platform::OpenRegularFile(file, QIODevice::ReadOnly))
        return 1;
    const QByteArray head = file.read(TagHeaderSize);
    return 1 + AnyVersionTagLength(AsBytes(head));
}

bool Id3Module::WriteTagV2Core(const QString& FileName, const QString& NewFileName, WriterVariant Variant)
{
    const TagOptionArray& option = tagOption_;
    const bool fileNameTagger = Variant == WriterVariant::FileNameTagger;
    WriterPlan plan;

    // The file is opened once for all that comes before the writing: the length of the audio, the
    // old tag (read once, checked and walked) and where the audio begins.
    FileBytes source(FileName);
    // A write never loses the frame count or the play time: where the record lacks one whose
    // switch is on, it comes from the audio (and stays in the record), so that writing the same
    // values again writes the same frames.
    {
        QString& frames = fileNameTagger ? FtTagInfo.Frames : Tag2Info.Frames;
        QString& milliseconds = fileNameTagger ? FtTagInfo.Milliseconds : Tag2Info.Milliseconds;
        CompleteFramesAndMilliseconds(source, option[9] ? &frames : nullptr, option[10] ? &milliseconds : nullptr);
    }

    const auto chooseComment = [&plan](const QString& comment, const QString& oldText, QString& language,
                                       const QString& description) {
        plan.Comment = comment;
        plan.LanguageRecord = &language;
        plan.CommentChanged = comment != oldText;
        plan.Language = plan.CommentChanged ? QStringLiteral("eng") : language;
        plan.Description = plan.CommentChanged ? QString() : description;
    };

    if (fileNameTagger) {
        const FtTagRecord& t = FtTagInfo;
        plan.Frames = {{"TPE1", t.Artist, true, StepArtist},
                       {"TALB", t.Album, true, StepAlbum},
                       {"TIT2", t.Title, true, StepTitle},
                       {"TRCK", t.Track, option[3], StepTrack},
                       {"TYER", t.Year, option[4], StepYear},
                       {"TPE2", t.VA, option[6], StepVa},
                       {"TLEN", t.Milliseconds, option[10], StepMilliseconds},
                       {"TCON", t.Genre, true, StepGenre},
                       {"TFRM", t.Frames, option[9], StepFrames}};
        chooseComment(t.Comment, t.CommOld, FtTagInfo.CommLanguage, t.CommDescription);
        // Choice 0 removes the cover, 1 keeps the one in the file, 2 puts in the picked JPEG
        // (and removes the old one also when the picked file is gone).
        const QString& picked = t.CoverFiles[2];
        const bool pickedExists = !picked.isEmpty() && QFileInfo::exists(picked);
        bool dropFront = t.CoverChoice == 0 || (t.CoverChoice == 2 && !pickedExists);
        if (option[8] && !dropFront && t.CoverChoice == 2) {
            plan.CoverFile = picked;
            dropFront = true;
        }
        plan.DropOldFrontCover = dropFront || !option[8];
    } else {
        const Tag2Record& t = Tag2Info;
        plan.Frames = {{"TPE1", t.Artist, true, StepArtist},
                       {"TALB", t.Album, true, StepAlbum},
                       {"TRCK", t.Track, option[3], StepTrack},
                       {"TYER", t.Year, option[4], StepYear},
                       {"TIT2", t.Title, true, StepTitle},
                       {"TPE2", t.VA, option[6], StepVa},
                       {"TLEN", t.Milliseconds, option[10], StepMilliseconds},
                       {"TCON", t.Genre, true, StepGenre},
                       {"TFRM", t.Frames, option[9], StepFrames}};
        plan.PumpEvents = true;
        plan.DropOldFrontCover = !option[8];
        // The comment read keeps its language and description while its text stays.
        chooseComment(t.Comment, CommText, CommLanguage, CommDescription);
        if (Variant != WriterVariant::KeepPictures) {
            plan.ReportErrors = true;
            if (option[8] && t.NewCover) {
                plan.CoverFile = t.NewCoverFile;
                plan.DropOldFrontCover = true;
                // The picture goes in plain; the whole tag is unsynchronised once it is built,
                // so the user's picture file is only read.
                plan.Unsynchronise = option[14];
            }
        }
    }
    plan.CommentOn = option[7] && !plan.Comment.isEmpty();

    // A tag this engine cannot read is never replaced by one that would lose it.
    const Id3v2HeaderRecord oldHeader = ParseTagHeader(source.read(0, HeaderRecordSize));
    const qint64 oldTagLength = IsReadableTag(oldHeader) ? std::min(TagLength(oldHeader), source.size()) : 0;
    const QByteArray oldTag = source.readShared(0, oldTagLength);
    if (StateOfTag(AsBytes(oldTag), oldHeader) == TagState::Unreadable) {
        if (plan.ReportErrors)
            ShowWriteError(StepReadOld, FileName);
        return false;
    }

    // The audio begins at the first frame after the old tag, whatever the tag's version.
    const qint64 audioPos = mpeg::FindFirstFrame(source, mpeg::AudioStartOffset(source)) + 1;
    if (audioPos < 1) {
        LastWriteFailure = FileName + QStringLiteral(": no MPEG audio was found in it.");
        return false;
    }

    int step = 0;
    QFile oldFile(FileName);
    QFile newFile(NewFileName);
    QString cause;  // a failure of the file system, set where the files do not tell it
    const auto fail = [&] {
        if (cause.isEmpty())
            cause = FileFailureOf(oldFile, newFile, NewFileName);
        LastWriteFailure =
            cause.isEmpty()
                ? QStringLiteral("The tag data of %1 could not be written (error %2).").arg(FileName).arg(step)
                : cause;
        if (plan.ReportErrors) {
            if (cause.isEmpty())
                ShowWriteError(step, FileName);
            else
                ShowFileFailure(cause, FileName);
        }
        return false;
    };

    step = StepOpenOld;
    if (!platform::OpenRegularFile(oldFile, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail();

    // The old tag is walked before anything is written: what it holds decides the album artist
    // and where the new comment goes.
    step = StepReadOld;
    Id3v2Header = oldHeader;
    if (oldTag.size() != oldTagLength) {
        cause = QStringLiteral("%1 cannot be read: %2").arg(FileName, platform::SystemErrorText(errno));
        return fail();
    }
    OldFrameWalk walk;
    if (IsReadableTag(oldHeader)) {
        walk = WalkOldFrames(oldTag, oldHeader);
        if (walk.RefusedId) {
            LastWriteFailure = FileName + QStringLiteral(": its tag holds a frame this writer does not rewrite.");
            return false;
        }
        if (!walk.UnreadableOwnFrame.isEmpty()) {
            // The frame cannot be read, so the value shown for it is not the file's: writing that
            // value would lose the frame, and keeping it too would give the tag two of a kind.
            LastWriteFailure = QStringLiteral(
                                   "%1: its tag holds a compressed %2 frame whose data cannot be unpacked; "
                                   "nothing was written, so that frame is kept as it is.")
                                   .arg(FileName, QString::fromLatin1(walk.UnreadableOwnFrame));
            return false;
        }
    }
    const Frame3* shownComment = ShownComment(walk.Frames);
    bool keepShownComment = false;
    if (shownComment) {
        const CommentBody old = DecodeCommentFrame(ValueOf(*shownComment));
        // The comment to write is the one the track holds: its frame stays as it stood (its
        // encoding, its language, another program's data under its description), whatever
        // comment the engine read last.
        keepShownComment = old.Ok && old.Text == plan.Comment;
        // A new text for a comment without description keeps its language: the tag may hold
        // another comment without description in English, and no two may share both.
        if (plan.CommentChanged && old.Ok && old.Description.isEmpty())
            plan.Language = old.Language;
    }
    // Other players take TPE2 for the album artist: a write that leaves the various-artists mark
    // as it reads leaves TPE2 as it was ("Various Artists" stays so, none stays none), and
    // another tagger's album artist (read as VA "No") stays also where the mark is not written.
    // Only a mark that changes is written as this program writes it.
    const Frame3* oldMark = LastFrame(walk.Frames, "TPE2");
    const QString markRead = oldMark ? OwnTextReading("TPE2", ValueOf(*oldMark)) : QString();
    for (WriterPlan::Text& frame : plan.Frames) {
        if (QByteArrayView(frame.Id) != "TPE2")
            continue;
        const bool keep = frame.On ? MarksVariousArtists(frame.Value) == MarksVariousArtists(markRead)
                                   : !IsVariousArtistsMark(markRead);
        if (keep) {
            frame.Value = markRead;
            frame.On = true;
        }
    }

    // A day, a time of day or other dates of the old year would, beside another year, make a date
    // nobody set: they go when the year written is not the year read.
    bool datesOfAnotherYear = false;
    for (const WriterPlan::Text& frame : plan.Frames)
        if (QByteArrayView(frame.Id) == "TYER")
            datesOfAnotherYear = (frame.On ? frame.Value : QString()) != LastText(walk.Frames, "TYER");

    // Removing the new file's name must never remove the track itself.
    if (QFileInfo::exists(NewFileName) && (platform::SameFile(FileName, NewFileName) || !QFile::remove(NewFileName))) {
        cause = QStringLiteral("%1 stands where the new copy of the track is to be written.").arg(NewFileName);
        return fail();
    }
    step = StepOpenNew;
    if (!newFile.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return fail();
    step = StepHeader;
    if (!WriteBytes(newFile, TagHeaderBytes(false, 0)))
        return fail();

    // The frames go straight into the new file, or, when the tag is to be unsynchronised, into
    // memory first: unsynchronisation works on the tag as a whole.
    QBuffer tagBody;
    tagBody.open(QIODevice::WriteOnly);
    QIODevice& frameSink = plan.Unsynchronise ? static_cast<QIODevice&>(tagBody) : newFile;

    for (const WriterPlan::Text& frame : plan.Frames) {
        step = frame.Step;
        if (frame.On && !frame.Value.isEmpty()
            && !WriteBytes(frameSink, TextFrameOfWrite(walk.Frames, frame.Id, frame.Value)))
            return fail();
    }
    const auto writeComment = [&] {
        step = StepComment;
        if (!plan.CommentOn)
            return true;
        if (plan.CommentChanged)
            *plan.LanguageRecord = plan.Language;
        return WriteBytes(frameSink, CommentFrame(plan.Language, plan.Description, plan.Comment));
    };
    if (!shownComment && !writeComment())
        return fail();

    if (!plan.CoverFile.isEmpty()) {
        step = StepCover;
        QFile cover(plan.CoverFile);
        QString coverError;
        if (!platform::OpenRegularFile(cover, QIODevice::ReadOnly, &coverError)) {
            cause = QStringLiteral("The picture %1 cannot be read: %2").arg(plan.CoverFile, coverError);
            return fail();
        }
        if (cover.size() > MaxTagSize - ApicPrefix.size())
            return fail();
        qint64 count = cover.size();
        errno = 0;
        if (!WriteBytes(frameSink, FrameHeaderBytes("APIC", quint32(count + ApicPrefix.size())) + ApicPrefix)
            || !CopyBytes(cover, frameSink, count, plan.PumpEvents)) {
            if (cover.error() != QFileDevice::NoError)
                cause = QStringLiteral("The picture %1 cannot be read: %2").arg(plan.CoverFile, cover.errorString());
            else if (errno != 0 && newFile.error() == QFileDevice::NoError)
                cause = QStringLiteral("Writing the new copy of the track in %1 failed: %2")
                            .arg(GetFolderPart(NewFileName), platform::SystemErrorText(errno));
            return fail();
        }
    }

    step = StepReadOld;
    if (IsReadableTag(oldHeader)) {
        for (const Frame3& frame : walk.Frames) {
            bool carry = false;
            if (&frame == shownComment && keepShownComment) {
                step = StepComment;
                carry = plan.CommentOn;
            } else if (&frame == shownComment) {
                if (!writeComment())
                    return fail();
            } else if (IsOwnFrameId(frame.Id) && frame.Id != "COMM") {
                carry = false;
            } else if (IsDateFrameId(frame.Id) && datesOfAnotherYear) {
                carry = false;
            } else if (frame.Id == "SYLT") {
                step = StepCopyLyrics;
                carry = option[13];
            } else if (frame.Id == "APIC" && IsStoredForm(frame.Flags)) {
                step = StepCopyPicture;  // a picture nobody can unpack: carried like the others
                carry = !option[11];
            } else if (frame.Id == "APIC") {
                step = StepApicInfo;
                const ApicHead head = ReadApicHead(ValueOf(frame));
                const bool front = head.HasType && head.PictureType == PictureTypeFrontCover;
                carry = front ? !plan.DropOldFrontCover : !option[11];
                step = StepCopyPicture;
            } else {
                step = IsListedOtherFrameId(frame.Id) ? StepCopyListed : StepCopyOther;
                carry = !option[12];
            }
            // A carried frame goes over plain, with its size counting its plain body (one still
            // compressed as it was stored keeps its flags); a large body goes without a copy.
            if (carry) {
                const QByteArray header = FrameHeaderBytes(frame.Id, quint32(frame.Body.size()), frame.Flags);
                if (frame.Body.size() < CarriedInOneWrite
                        ? !WriteBytes(frameSink, header + frame.Body)
                        : !WriteBytes(frameSink, header) || !WriteBytes(frameSink, frame.Body))
                    return fail();
            }
        }
    }

    step = StepFinalHeader;
    bool unsynchronised = false;
    if (plan.Unsynchronise) {
        QByteArray body = ApplyUnsync(AsBytes(tagBody.data()), &unsynchronised);
        // A tag that ends in 0xFF would make a false sync with the audio after it: one byte of
        // padding ends it (readers drop it with the other stuffed bytes).
        if (unsynchronised && body.endsWith('\xFF'))
            body.append('\0');
        if (!WriteBytes(newFile, body))
            return fail();
    }
    const qint64 tagSize = newFile.size() - TagHeaderSize;
    if (tagSize > MaxTagSize || !newFile.seek(0)
        || !WriteBytes(newFile, TagHeaderBytes(unsynchronised, quint32(tagSize))) || !newFile.seek(newFile.size()))
        return fail();

    step = StepAudio;
    qint64 count = oldFile.size() - (audioPos - 1);
    errno = 0;
    if (!oldFile.seek(audioPos - 1) || !CopyBytes(oldFile, newFile, count, plan.PumpEvents)) {
        // The kernel's copy leaves its error in errno, not in the files.
        if (errno != 0 && newFile.error() == QFileDevice::NoError && oldFile.error() == QFileDevice::NoError)
            cause = QStringLiteral("Writing the new copy of the track in %1 failed: %2")
                        .arg(GetFolderPart(NewFileName), platform::SystemErrorText(errno));
        return fail();
    }
    newFile.close();
    if (newFile.error() != QFileDevice::NoError)
        return fail();
    LastWriteFailure.clear();
    return true;
}

// ---- The writers --------------------------------------------------------------------------------

bool Id3Module::WriteTagV2(const QString& FileName, const QString& NewFileName)
{
    return WriteTagV2Core(FileName, NewFileName, WriterVariant::NewTag);
}

bool Id3Module::RewriteTagV2KeepPictures(const QString& FileName, const QString& NewFileName)
{
    return WriteTagV2Core(FileName, NewFileName, WriterVariant::KeepPictures);
}

bool Id3Module::SwapInTrack(const QString& TrackPath, const std::function<bool(const QString&, const QString&)>& Writer)
{
    LastWriteFailure.clear();
    QString why;
    if (ReplaceTrackFile(TrackPath, Writer, &why))
        return true;
    if (!why.isEmpty())
        LastWriteFailure = why;  // the swap around the writer failed: the writer told nothing
    return false;
}

bool Id3Module::WriteTagV2InPlace(const QString& TrackPath)
{
    return SwapInTrack(TrackPath,
                       [this](const QString& source, const QString& newFile) { return WriteTagV2(source, newFile); });
}

bool Id3Module::WriteTagV2AndV1InPlace(const QString& TrackPath)
{
    TakeTag1Info();
    return SwapInTrack(TrackPath, [this, &TrackPath](const QString& source, const QString& newFile) {
        return WriteTagV2(source, newFile) && TrailerIntoNewFile(TrackPath, newFile);
    });
}

bool Id3Module::RewriteTagV2KeepPicturesInPlace(const QString& TrackPath)
{
    return SwapInTrack(TrackPath, [this](const QString& source, const QString& newFile) {
        return RewriteTagV2KeepPictures(source, newFile);
    });
}

}  // namespace songdeck::tagengine
