#pragma once
// The library database file: an SQLite 3 database reached through Qt SQL, one connection per open
// library, with table MP3_Library (one row per track) and a change counter that the table's
// triggers keep. Every value goes in as a bound parameter. Used on one thread only.
#include "library/LibraryRow.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

class QSqlQuery;

namespace songdeck::library {

class LibraryDatabase {
public:
    LibraryDatabase();
    ~LibraryDatabase();
    LibraryDatabase(const LibraryDatabase&) = delete;
    LibraryDatabase& operator=(const LibraryDatabase&) = delete;

    // Copies the template database (an empty library) to path, which must not exist yet.
    static bool CreateFromTemplate(const QString& templatePath, const QString& path, QString* error);
    // Deletes a database file together with the files SQLite keeps beside it.
    static void RemoveFiles(const QString& path);

    // Opens an existing library database. Fails, changing nothing in the file, when it is not
    // an SQLite database holding the library table.
    bool Open(const QString& path, QString* error = nullptr);
    void Close();  // nothing when closed
    bool IsOpen() const { return open_; }
    QString Path() const { return path_; }
    QString LastError() const { return lastError_; }

    // The highest ID, 0 for an empty table, -1 when the table cannot be read.
    qint64 MaxID();
    bool Insert(const LibraryRow& row);
    // Rewrites every text column of the row whose ID is row.ID; true also when no row has it.
    bool Update(const LibraryRow& row);
    bool Delete(qint64 id);
    // Every row in ID order, handed to onRow one by one. False when the table could not be read
    // to its end.
    bool ReadAll(const std::function<void(LibraryRow&)>& onRow);
    // The same rows as SQLite holds their texts: the twelve text columns as UTF-8 bytes, in the
    // order of LibraryRow's texts (artist, album, track, title, time, year, genre, VA, folder,
    // file name, last changed, file length). The bytes are valid only during the call; a loader
    // that sees the same bytes as the row before can keep the text it made then.
    struct RowTexts {
        static constexpr int Count = 12;
        QByteArrayView Text[Count];
        qint64 ID = 0;
    };
    bool ReadAllTexts(const std::function<void(const RowTexts&)>& onRow);
    // Where a RowTexts text goes in a LibraryRow.
    static QString LibraryRow::* const TextFields[RowTexts::Count];
    qint64 RowCount();

    // Names the state of the table: it changes with every insert, update and delete. "" when
    // the database keeps no counter.
    QString ChangeStamp();
    // SQLite's own consistency check.
    bool IntegrityOk();

    // Groups the writes of a long job into few transactions, so that a scan does not wait for
    // the disk after every row; what was committed survives a crash whole. Nested batches join
    // the outer one.
    class Batch {
    public:
        explicit Batch(LibraryDatabase& db);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // After each row: commits when enough rows or time have gone by.
        void Step();

    private:
        LibraryDatabase& db_;
    };

private:
    struct Statements;
    bool exec(QSqlQuery& q, const char* what);
    void beginBatch();
    void stepBatch();
    void endBatch();

    QString connection_;
    QString path_;
    QString lastError_;
    bool open_ = false;
    std::unique_ptr<Statements> st_;
    int batchDepth_ = 0;
    int batchRows_ = 0;
    qint64 batchStarted_ = 0;
};

}  // namespace songdeck::library
