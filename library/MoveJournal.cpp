// The journal of moves: each move of a track file or folder, and each erasure, is noted in the
// database (table PendingMoves) before it happens and the note goes once it is done, so that the
// next open settles from the disk what a killed run left halfway.
#include "library/DatabaseStatements.h"
#include "library/LibraryPlace.h"
#include "library/LibraryText.h"
#include "platform/FileMoves.h"
#include "platform/Helpers.h"
#include "platform/ProgramLog.h"
#include "platform/RealPlace.h"
#include "platform/RegularFile.h"
#include "platform/TemporaryFiles.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QVariant>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace songdeck::library {

QStringList NoteCounting(bool replace)
{
    QStringList statements;
    for (const char* when : {"INSERT", "DELETE"}) {
        if (replace)
            statements.append(QStringLiteral("DROP TRIGGER IF EXISTS PendingMoves_%1").arg(QLatin1String(when)));
        statements.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS PendingMoves_%1 AFTER %1 ON PendingMoves "
                                         "BEGIN UPDATE LibraryState SET Commits = Commits + 1; END")
                              .arg(QLatin1String(when)));
    }
    return statements;
}

namespace {

// Why a pending move's note cannot be followed ("" when it can): each path must be clean and
// absolute, lie inside the library folder where it really is (links resolved), and be of the
// note's kind where it exists. A file's note without a new path is an erase's, one without an
// old path a copy's into the library.
QString noteProblem(const LibraryDatabase::PendingMove& m, RealPlaceCheck& library)
{
    const bool folderNote = m.Row == 0;
    const bool copyNote = !folderNote && m.From.isEmpty();
    const struct {
        const QString& path;
        const char* what;
        bool optional;
    } parts[] = {
        {m.From, "old path", copyNote}, {m.To, "new path", !folderNote && !copyNote}, {m.Via, "scratch path", true}};
    for (const auto& part : parts) {
        const QString what = QLatin1String(part.what);
        if (part.path.isEmpty()) {
            if (part.optional)
                continue;
            return QStringLiteral("its %1 is empty").arg(what);
        }
        if (!QDir::isAbsolutePath(part.path) || part.path != QDir::cleanPath(part.path))
            return QStringLiteral("its %1 %2 is not a clean absolute path").arg(what, part.path);
        if (!library.Inside(part.path))
            return QStringLiteral("its %1 %2 lies outside the library folder").arg(what, part.path);
        const QFileInfo info(part.path);
        if (info.exists() && info.isDir() != folderNote)
            return QStringLiteral("its %1 %2 is %3")
                .arg(what, part.path, folderNote ? QStringLiteral("not a folder") : QStringLiteral("a folder"));
    }
    return {};
}

// Both files hold the same bytes.
bool sameBytes(const QString& a, const QString& b)
{
    QFile fa, fb;
    fa.setFileName(a);
    fb.setFileName(b);
    if (!platform::OpenRegularFile(fa, QIODevice::ReadOnly) || !platform::OpenRegularFile(fb, QIODevice::ReadOnly)
        || fa.size() != fb.size())
        return false;
    constexpr qint64 Chunk = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(Chunk);
        if (x.isEmpty() || x != fb.read(Chunk))
            return false;
    }
    return fb.atEnd();
}

// The first path of a note that cannot be looked at (LookAt), with why: "" when every one can.
// Until then such a note cannot be settled: it waits for a later open.
QString unseenPathOf(const LibraryDatabase::PendingMove& m)
{
    for (const QString* path : {&m.From, &m.To, &m.Via}) {
        QString why;
        if (!path->isEmpty() && LookAt(*path, &why) == Presence::Unknown)
            return why;
    }
    return {};
}

// A file system keeps a copy's modification time to its own grain (two seconds on FAT drives).
constexpr qint64 TimeGrainNs = 2'000'000'000;

}  // namespace

bool LibraryDatabase::PendingMove::IsNoted(const FileFacts& file) const
{
    return file.Exists && file.Device == Device && file.Inode == Inode
           && (Size < 0 || (file.FileLength.toLongLong() == Size && file.ModifiedNs == ModifiedNs));
}

bool LibraryDatabase::prepareMoves()
{
    if (movesReady_)
        return true;
    // Libraries made before moves were noted lack the table: it comes with the first move. One
    // made before notes kept a file's length and time gets those columns.
    if (!execText(QStringLiteral("CREATE TABLE IF NOT EXISTS PendingMoves (Note INTEGER PRIMARY KEY, "
                                 "RowID INTEGER NOT NULL, FromPath TEXT NOT NULL, ToPath TEXT NOT NULL, "
                                 "ViaPath TEXT NOT NULL, Device INTEGER NOT NULL, Inode INTEGER NOT NULL, "
                                 "Size INTEGER NOT NULL DEFAULT -1, Modified INTEGER NOT NULL DEFAULT 0)"),
                  "note table"))
        return false;
    // A commit of notes alone writes the state row too, and so the library's identity (see
    // completeState).
    if (counted_) {
        for (const QString& statement : NoteCounting(false)) {
            if (!execText(statement, "note table"))
                return false;
        }
    }
    if (!notesKeepFileState()
        && !(execText(QStringLiteral("ALTER TABLE PendingMoves ADD COLUMN Size INTEGER NOT NULL DEFAULT -1"),
                      "note table")
             && execText(QStringLiteral("ALTER TABLE PendingMoves ADD COLUMN Modified INTEGER NOT NULL DEFAULT 0"),
                         "note table")))
        return false;
    movesReady_ = st_->noteInsert.prepare(
                      QStringLiteral("INSERT INTO PendingMoves (RowID, FromPath, ToPath, ViaPath, Device, Inode, Size, "
                                     "Modified) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))
                  && st_->noteDelete.prepare(QStringLiteral("DELETE FROM PendingMoves WHERE Note = ?"));
    if (!movesReady_)
        noteFailure(st_->noteInsert.lastError(), "note table");
    return movesReady_;
}

bool LibraryDatabase::notesKeepFileState()
{
    return HasColumn(QSqlDatabase::database(connection_, false), QStringLiteral("PendingMoves"),
                     QStringLiteral("Modified"));
}

bool LibraryDatabase::deleteDoneNotes()
{
    if (doneNotes_.isEmpty())
        return true;
    if (!prepareMoves())
        return false;
    for (const qint64 note : doneNotes_) {
        st_->noteDelete.addBindValue(note);
        if (!exec(st_->noteDelete, "note of a move"))
            return false;
    }
    return true;
}

bool LibraryDatabase::insertNote(const PendingMove& move, qint64* note)
{
    QSqlQuery& q = st_->noteInsert;
    q.addBindValue(move.Row);
    q.addBindValue(move.From.isNull() ? QString(QLatin1String("")) : move.From);  // "" for a copy
    q.addBindValue(move.To.isNull() ? QString(QLatin1String("")) : move.To);      // "" for an erase
    q.addBindValue(move.Via.isNull() ? QString(QLatin1String("")) : move.Via);
    q.addBindValue(qint64(move.Device));
    q.addBindValue(qint64(move.Inode));
    q.addBindValue(move.Size);
    q.addBindValue(move.ModifiedNs);
    if (!exec(q, "note of a move"))
        return false;
    if (note)
        *note = q.lastInsertId().toLongLong();
    return true;
}

bool LibraryDatabase::noteAndWrite(const QVector<PendingMove>& moves, const QVector<LibraryRow>& rows,
                                   QVector<qint64>* notes, const QVector<LibraryRow>& added)
{
    QVector<qint64> numbers;
    const bool ok = committedAlone([&] {
        if (!prepareMoves() || !deleteDoneNotes())
            return false;
        for (const PendingMove& move : moves) {
            qint64 number = 0;
            if (!insertNote(move, &number))
                return false;
            numbers.append(number);
        }
        return updateRows(rows)
               && std::all_of(added.cbegin(), added.cend(), [this](const LibraryRow& row) { return insertRow(row); });
    });
    if (ok) {
        doneNotes_.clear();
        doneCommitted_ = 0;
    } else {
        movesReady_ = false;  // a table made in the taken-back transaction is gone again
    }
    if (notes)
        *notes = ok ? numbers : QVector<qint64>();
    return ok;
}

bool LibraryDatabase::BeginMove(const PendingMove& move, const QVector<LibraryRow>& rows, qint64* note)
{
    QVector<qint64> numbers;
    if (!noteAndWrite({move}, rows, &numbers))
        return false;
    if (note)
        *note = numbers.front();
    return true;
}

bool LibraryDatabase::BeginCopy(const PendingMove& copy, const LibraryRow& row, qint64* note)
{
    QVector<qint64> numbers;
    if (!noteAndWrite({copy}, {}, &numbers, {row}))
        return false;
    if (note)
        *note = numbers.front();
    return true;
}

bool LibraryDatabase::NoteMoves(const QVector<PendingMove>& moves, QVector<qint64>* notes)
{
    return noteAndWrite(moves, {}, notes);
}

void LibraryDatabase::EndMove(qint64 note)
{
    doneNotes_.append(note);
    if (batchDepth_ == 0 && StartWriting()) {  // outside a batch every statement commits by itself
        deleteDoneNotes();
        doneNotes_.clear();
        doneCommitted_ = 0;
        checkpointWhenLong();
    }
}

bool LibraryDatabase::UndoMove(qint64 note, const QVector<LibraryRow>& rows)
{
    return committedAlone([&] {
        if (!updateRows(rows) || !prepareMoves())
            return false;
        st_->noteDelete.addBindValue(note);
        return exec(st_->noteDelete, "note of a move");
    });
}

bool LibraryDatabase::UndoCopy(qint64 note, qint64 row)
{
    return committedAlone([&] {
        if (!prepareMoves())
            return false;
        st_->remove.addBindValue(row);
        if (!exec(st_->remove, "delete"))
            return false;
        st_->noteDelete.addBindValue(note);
        return exec(st_->noteDelete, "note of a move");
    });
}

namespace {

// The file at path has the length and modification time the note kept of its file.
bool keptState(const LibraryDatabase::PendingMove& m, const QString& path, struct stat& st)
{
    if (m.Size < 0 || path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size != m.Size)
        return false;
    const qint64 modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return std::abs(modified - m.ModifiedNs) <= TimeGrainNs;
}

// The file at m.To is the copy that a move of m.From onto another file system made: the
// length and modification time From had, another file than From; and while From is still
// there, the same bytes.
bool arrivedAsCopy(const LibraryDatabase::PendingMove& m, bool fromThere)
{
    struct stat st {};
    if (!keptState(m, m.To, st) || (quint64(st.st_dev) == m.Device && quint64(st.st_ino) == m.Inode))
        return false;
    return !fromThere || sameBytes(m.From, m.To);
}

// Where the settling found the file or folder of a note.
enum class Found {
    AtOldName,        // it never moved
    BackFromScratch,  // it was left at the scratch name, and is back at its old name now
    AtNewName,        // it arrived
    AtNewNameAsCopy,  // it arrived as a whole copy, its old file gone
    Nowhere,          // at neither name
};

// The settling of notes in the transaction the open holds: where each file or folder is, and
// the rows put right after it (counted).
class Settling {
public:
    Settling(const QSqlDatabase& db, RealPlaceCheck& places) : q_(db), places_(places) {}
    QSqlQuery& Query() { return q_; }
    int Settled() const { return settled_; }

    // An erase: the file was deleted before its row went. Gone, its row goes now; still there,
    // the row keeps naming it.
    bool Erase(const LibraryDatabase::PendingMove& m)
    {
        return LookAt(m.From) != Presence::Missing
               || run(QStringLiteral("DELETE FROM MP3_Library WHERE ID = ? AND strFolder = ? AND strFilename = ?"),
                      {m.Row, GetFolderPart(m.From), GetFileNamePart(m.From)});
    }

    // A copy into the library. Where the noted copy took its place, its row names it there, that
    // row alone (the row of a file it replaced goes). Where it did not, its row goes, and so does
    // the copy left whole under the temporary name of that place: the noted file alone, never
    // another. A file that is not the noted one at the place (the file the copy was to replace,
    // or one put there since) keeps its own row; with none, it keeps the copy's, which a refresh
    // reads anew (its time and length differ), so that no file is left without a row.
    bool Copy(const LibraryDatabase::PendingMove& m)
    {
        // Placed in a copy of the library (PlaceRows left it no device and inode), the copy is
        // known by its length and time; its temporary file goes with the open's sweep.
        const bool identified = m.Device != 0 || m.Inode != 0;
        const auto holds = [&](const QString& path) {
            struct stat st {};
            return !path.isEmpty() && (identified ? m.IsNoted(StatFile(path)) : keptState(m, path, st));
        };
        if (holds(m.To))
            return oneRowAt(m.Row, m.To);
        const QString folder = GetFolderPart(m.To), name = GetFileNamePart(m.To);
        if (identified && holds(m.Via) && GetFolderPart(m.Via) == folder
            && platform::IsTemporaryNameFor(GetFileNamePart(m.Via), name) && places_.Inside(m.Via))
            ::unlink(QFile::encodeName(m.Via).constData());
        if (!ExistsOrLink(m.To))
            return run(QStringLiteral("DELETE FROM MP3_Library WHERE ID = ? AND strFolder = ? AND strFilename = ?"),
                       {m.Row, folder, name});
        return run(QStringLiteral("DELETE FROM MP3_Library WHERE ID = ? AND strFolder = ? AND strFilename = ? AND "
                                  "EXISTS (SELECT 1 FROM MP3_Library WHERE strFolder = ? AND strFilename = ? AND "
                                  "ID <> ?)"),
                   {m.Row, folder, name, folder, name, m.Row});
    }

    // A file's move: its row names the file where it is, and that path is named by its row alone.
    bool FileMove(const LibraryDatabase::PendingMove& m)
    {
        switch (find(m)) {
        case Found::AtOldName:
        case Found::Nowhere:
            // It never arrived: its row names it where it still is. Gone (deleted since, perhaps
            // with another file at the new name now), its row names it where it was, as any
            // missing file's, and never describes another file.
            return nameRow(m.Row, m.To, m.From);
        case Found::BackFromScratch:
            // So does a row made for it at the scratch name (another program's Refresh met it
            // there, and took the noted row for a missing file's), and the file keeps one row.
            return nameRow(m.Row, m.To, m.From) && nameRows(m.Via, m.From) && oneRowAt(m.Row, m.From);
        case Found::AtNewName:
            // It arrived: its row names it there (the row may have been left for a later commit),
            // and a row of the file it replaced no longer describes its own file. With its row
            // gone (another program's Refresh took it for a missing file's, and entered the file
            // again under an ID of its own, or kept the row of the file it replaced), the row
            // that names the file there is its one row.
            return nameRow(m.Row, m.From, m.To) && oneRowAt(m.Row, m.To);
        case Found::AtNewNameAsCopy:
            // The copy keeps the time only to the file system's grain: its row takes the time
            // and length it has, so that the row describes the file there.
            return nameRow(m.Row, m.From, m.To) && describe(m.Row, m.To) && oneRowAt(m.Row, m.To);
        }
        return false;
    }

    // A folder's move: when the folder never arrived, every row in it and below it names it
    // where it is.
    bool FolderMove(const LibraryDatabase::PendingMove& m)
    {
        const Found found = find(m);
        if (found != Found::AtOldName && found != Found::BackFromScratch)
            return true;
        if (!q_.exec(QStringLiteral("SELECT ID, strFolder FROM MP3_Library")))
            return false;
        QVector<std::pair<qint64, QString>> inside;
        const QString below = m.To + QLatin1Char('/');
        while (q_.next()) {
            const QString folder = q_.value(1).toString();
            if (folder == m.To || folder.startsWith(below))
                inside.append({q_.value(0).toLongLong(), m.From + folder.mid(m.To.size())});
        }
        for (const auto& [id, folder] : inside) {
            if (!run(QStringLiteral("UPDATE MP3_Library SET strFolder = ? WHERE ID = ?"), {folder, id}))
                return false;
        }
        return true;
    }

    // Of rows that name one path (two programs beside each other each entered its file), the
    // one that describes the file as it is (its last-changed time and length) stays, the oldest
    // of such; of rows none of which does, the oldest.
    bool OneRowPerPath()
    {
        if (!q_.exec(QStringLiteral("SELECT ID, strFolder, strFilename, strLastChanged, strFilelength FROM MP3_Library "
                                    "WHERE (strFolder, strFilename) IN (SELECT strFolder, strFilename FROM MP3_Library "
                                    "GROUP BY strFolder, strFilename HAVING COUNT(*) > 1) "
                                    "ORDER BY strFolder, strFilename, ID")))
            return false;
        struct Row {
            qint64 ID;
            QString Path;
            bool Describes;  // the file as it is
        };
        QVector<Row> rows;
        FileFacts file;
        while (q_.next()) {
            const QString path = q_.value(1).toString() + QLatin1Char('/') + q_.value(2).toString();
            if (rows.isEmpty() || rows.constLast().Path != path)
                file = StatFile(path);
            rows.append({q_.value(0).toLongLong(), path,
                         file.Exists && q_.value(3).toString() == file.LastChanged
                             && q_.value(4).toString() == file.FileLength});
        }
        for (auto first = rows.cbegin(); first != rows.cend();) {
            const auto end = std::find_if(first, rows.cend(), [first](const Row& r) { return r.Path != first->Path; });
            const auto describing = std::find_if(first, end, [](const Row& r) { return r.Describes; });
            const auto stays = describing != end ? describing : first;
            for (auto r = first; r != end; ++r) {
                if (r != stays && !run(QStringLiteral("DELETE FROM MP3_Library WHERE ID = ?"), {r->ID}))
                    return false;
            }
            first = end;
        }
        return true;
    }

private:
    // Where the file or folder that moved is now: known by what it is, whatever name it has. A
    // note placed in a copy of the library names the original's files (PlaceRows left it no
    // device and inode): its file is known by its length and time, and is taken to have arrived
    // only as a copy is (arrivedAsCopy); its folder by being one.
    Found find(const LibraryDatabase::PendingMove& m)
    {
        const bool file = m.Row != 0;
        const bool identified = m.Device != 0 || m.Inode != 0;
        const auto holds = [&](const QString& path) {
            if (path.isEmpty())
                return false;
            if (!identified) {
                struct stat st {};
                return file ? keptState(m, path, st) : QFileInfo(path).isDir();
            }
            return m.IsNoted(StatFile(path));
        };
        const bool atFrom = holds(m.From);
        const bool atTo = (identified || !file) && holds(m.To);
        if (!atFrom && !atTo && holds(m.Via) && !ExistsOrLink(m.From)) {
            // Killed halfway through a scratch name: it goes back to its old name, and an
            // emptied scratch folder goes too.
            if (platform::RenameNoReplace(m.Via, m.From) != platform::FileMove::Done)
                return Found::Nowhere;
            if (places_.Inside(GetFolderPart(m.Via)))
                QDir().rmdir(GetFolderPart(m.Via));
            return Found::BackFromScratch;
        }
        // Moved onto another file system: the copy is whole at the new name (it gets that name
        // only once it is), and the old file goes, as the move would have removed it. Should it
        // stay, its row names it.
        if (file && !atTo && arrivedAsCopy(m, atFrom)
            && (!atFrom || (places_.Inside(m.From) && ::unlink(QFile::encodeName(m.From).constData()) == 0)))
            return Found::AtNewNameAsCopy;
        if (atTo)
            return Found::AtNewName;
        return atFrom ? Found::AtOldName : Found::Nowhere;
    }

    // Runs the statement with the values bound, counting the rows it changed.
    bool run(const QString& statement, const QVariantList& values)
    {
        if (!q_.prepare(statement))
            return false;
        for (const QVariant& value : values)
            q_.addBindValue(value);
        if (!q_.exec())
            return false;
        settled_ += q_.numRowsAffected();
        return true;
    }
    // The row with that ID names path `to` in place of `from`.
    bool nameRow(qint64 id, const QString& from, const QString& to)
    {
        return run(QStringLiteral("UPDATE MP3_Library SET strFolder = ?, strFilename = ? "
                                  "WHERE ID = ? AND strFolder = ? AND strFilename = ?"),
                   {GetFolderPart(to), GetFileNamePart(to), id, GetFolderPart(from), GetFileNamePart(from)});
    }
    // The row with that ID has the time and length of the file at path.
    bool describe(qint64 id, const QString& path)
    {
        const FileFacts file = StatFile(path);
        return !file.Exists
               || run(QStringLiteral("UPDATE MP3_Library SET strLastChanged = ?, strFilelength = ? WHERE ID = ?"),
                      {file.LastChanged, file.FileLength, id});
    }
    // Every row that names path `from` names `to`.
    bool nameRows(const QString& from, const QString& to)
    {
        return run(QStringLiteral("UPDATE MP3_Library SET strFolder = ?, strFilename = ? "
                                  "WHERE strFolder = ? AND strFilename = ?"),
                   {GetFolderPart(to), GetFileNamePart(to), GetFolderPart(from), GetFileNamePart(from)});
    }
    // Of the rows that name path, the one with that ID stays, when there is one.
    bool oneRowAt(qint64 id, const QString& path)
    {
        const QString folder = GetFolderPart(path), name = GetFileNamePart(path);
        return run(
            QStringLiteral("DELETE FROM MP3_Library WHERE strFolder = ? AND strFilename = ? AND ID <> ? AND "
                           "EXISTS (SELECT 1 FROM MP3_Library WHERE strFolder = ? AND strFilename = ? AND ID = ?)"),
            {folder, name, id, folder, name, id});
    }

    QSqlQuery q_;
    RealPlaceCheck& places_;
    int settled_ = 0;
};

// A line in the program's log about the notes that were dropped or wait.
void logNotes(const QString& library, const QStringList& lines, const char* what)
{
    if (lines.isEmpty())
        return;
    platform::AppendToProgramLog(QStringLiteral("Library %1: %2 note(s) of unfinished file moves %3 (%4)")
                                     .arg(library, QString::number(lines.size()), QLatin1String(what),
                                          lines.size() > 3
                                              ? lines.mid(0, 3).join(QStringLiteral("; ")) + QStringLiteral("; ...")
                                              : lines.join(QStringLiteral("; "))));
}

}  // namespace

bool LibraryDatabase::readNotes(QVector<NumberedMove>& notes)
{
    // A note of a program that kept no file length and time reads as one without them.
    const QString state = notesKeepFileState() ? QStringLiteral("Size, Modified") : QStringLiteral("-1, 0");
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Note, RowID, FromPath, ToPath, ViaPath, Device, Inode, %1 FROM PendingMoves "
                               "ORDER BY Note")
                    .arg(state)))
        return false;  // no table: this library never noted a move
    while (q.next()) {
        NumberedMove n;
        n.Number = q.value(0).toLongLong();
        n.Move.Row = q.value(1).toLongLong();
        n.Move.From = q.value(2).toString();
        n.Move.To = q.value(3).toString();
        n.Move.Via = q.value(4).toString();
        n.Move.Device = quint64(q.value(5).toLongLong());
        n.Move.Inode = quint64(q.value(6).toLongLong());
        n.Move.Size = q.value(7).toLongLong();
        n.Move.ModifiedNs = q.value(8).toLongLong();
        notes.append(n);
    }
    return true;
}

QVector<LibraryDatabase::PendingMove> LibraryDatabase::NotedFileMoves()
{
    QVector<NumberedMove> notes;
    QVector<PendingMove> moves;
    if (!open_ || !readNotes(notes))
        return moves;
    for (const NumberedMove& n : notes) {
        if (n.Move.Row != 0 && !n.Move.To.isEmpty())
            moves.append(n.Move);
    }
    return moves;
}

int LibraryDatabase::SettlePendingMoves()
{
    // The notes of another program that has the library open are of moves it is making now.
    if (!open_ || batchDepth_ > 0 || !use_.Alone())
        return 0;
    QVector<NumberedMove> notes;
    readNotes(notes);  // none without the note table: this library never noted a move
    // After a run that did not close the library, or that had it open beside another program,
    // two programs may each have entered one file: one row of it is kept.
    const bool oneRowPerPath = foundUnclosed_;
    // Nothing is settled, on the disk or in the table, before the table was read to its end: a
    // library whose rows cannot be read is refused as its files stand. A library that cannot be
    // written settles nothing either: its files stay where its rows and notes say.
    if ((notes.isEmpty() && !oneRowPerPath) || !ReadAllTexts([](const RowTexts&) {}) || !StartWriting())
        return 0;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);  // StartWriting may have connected anew
    if (!db.transaction())
        return 0;

    RealPlaceCheck places(QFileInfo(path_).absolutePath());
    Settling settling(db, places);
    QStringList dropped;
    QStringList waiting;      // why each note that waits does
    QVector<qint64> handled;  // the notes settled or dropped; the others wait
    bool ok = true;
    for (const NumberedMove& n : notes) {
        const PendingMove& m = n.Move;
        const QString number = QStringLiteral("note ") + QString::number(n.Number) + QStringLiteral(": ");
        if (const QString problem = noteProblem(m, places); !problem.isEmpty()) {
            dropped.append(number + problem);
            handled.append(n.Number);
            continue;  // its rows stay as the table has them
        }
        // A file that cannot be looked at (its folder cannot be read) may be at any of the
        // note's places: its rows stay as they are and the note waits.
        if (const QString why = unseenPathOf(m); !why.isEmpty()) {
            waiting.append(number + why);
            continue;
        }
        handled.append(n.Number);
        ok = m.Row == 0         ? settling.FolderMove(m)
             : m.From.isEmpty() ? settling.Copy(m)
             : m.To.isEmpty()   ? settling.Erase(m)
                                : settling.FileMove(m);
        if (!ok)
            break;
    }
    ok = ok && (!oneRowPerPath || settling.OneRowPerPath());
    logNotes(path_, dropped, "were dropped unfollowed");
    logNotes(path_, waiting, "wait until their files can be looked at");
    QSqlQuery& q = settling.Query();
    if (ok && !handled.isEmpty())
        ok = q.prepare(QStringLiteral("DELETE FROM PendingMoves WHERE Note = ?"));
    for (qsizetype k = 0; ok && k < handled.size(); ++k) {
        q.addBindValue(handled[k]);
        ok = q.exec();
    }
    if (!ok)
        noteFailure(q.lastError(), "settling moves");
    else if (commitTransaction(true))
        return settling.Settled();
    db.rollback();
    return 0;
}

}  // namespace songdeck::library
