#include "printing/AlbumSheets.h"

#include "library/AlbumOrder.h"
#include "library/CoverPicture.h"
#include "platform/Helpers.h"
#include "platform/JobFiber.h"
#include "platform/MessageBox.h"
#include "platform/PrintDialog.h"
#include "printing/PrintFonts.h"
#include "printing/PrintTracks.h"
#include "printing/SetPrinter.h"
#include "printing/SheetPrinter.h"
#include "tagengine/Id3Module.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace songdeck::printing {
namespace {

using library::LibraryRow;
using platform::MessageBox;
using platform::MsgButtons;
using platform::MsgIcon;
using Iter = PrintTracks::iterator;

enum class Layout { Artist, VariousArtists };

// The sheet's geometry in millimetres.
constexpr int CoverLeft = 15;
constexpr int CoverTop = 15;  // below the album's top
constexpr int CoverSize = 25;
constexpr int HeaderLeft = 45;
constexpr int HeaderTops[4] = {15, 20, 25, 30};
constexpr int TrackColumn = 15;
constexpr int TimeColumn = 175;
constexpr int ArtistLayoutTitleColumn = 25;
constexpr int VariousArtistColumn = 25;
constexpr int VariousTitleColumn = 85;

const QString VariousArtists = QStringLiteral("Various Artists");

// Processes pending window events during a job, at most every few milliseconds: the window stays
// responsive without the job paying for an event round per row.
class EventPump {
public:
    void operator()()
    {
        if (timer_.isValid() && timer_.elapsed() < IntervalMs)
            return;
        platform::JobFiber::ProcessEvents();
        timer_.restart();
    }

private:
    static constexpr int IntervalMs = 20;
    QElapsedTimer timer_;
};

// The progress panel; an empty member of PrintProgress does nothing.
class Panel {
public:
    explicit Panel(const PrintProgress& p) : p_(p) {}
    void phase(const QString& text) const { call(p_.Phase, text); }
    void item(const QString& text) const { call(p_.Item, text); }
    void range(int minimum, int maximum) const { call(p_.Range, minimum, maximum); }
    void value(int v) const { call(p_.Value, v); }
    void shield(bool shown) const { call(p_.ShowShield, shown); }

private:
    template <typename F, typename... A>
    static void call(const F& f, A&&... args)
    {
        if (f)
            f(std::forward<A>(args)...);
    }
    const PrintProgress& p_;
};

// The end of the run of entries from first on whose key equals first's.
template <typename Key>
Iter RunEnd(Iter first, Iter last, Key key)
{
    return std::find_if(first, last, [&](const PrintEntry& e) { return key(e) != key(*first); });
}

const QString& ArtistKey(const PrintEntry& e)
{
    return e.ArtistKey;
}
const QString& AlbumKey(const PrintEntry& e)
{
    return e.AlbumKey;
}
// The order of a key's texts.
template <typename Key>
auto ByKey(Key key)
{
    return [key](const PrintEntry& a, const PrintEntry& b) { return key(a) < key(b); };
}

bool IsArtistRow(const LibraryRow& row)
{
    return row.VA == QLatin1String("No");
}
bool IsVariousArtistsRow(const LibraryRow& row)
{
    return row.VA == QLatin1String("Yes");
}

// One job's passes over the list, its sorting and its pages.
class AlbumSheetJob {
public:
    AlbumSheetJob(PrintContext& context, QPrinter& printer)
        : ctx_(context), panel_(context.Progress), sheet_(printer), scratch_(context.DataFolder + PrintCoverName)
    {
        sheet_.SetFont(SheetFontName, SheetFontSize, false);
    }

    // The counting pass and the collecting pass: the table of the rows the job takes, in list order.
    template <typename Taken>
    PrintTracks Collect(const QList<LibraryRow>& rows, Taken taken, const QString& counting, const QString& collecting)
    {
        showPanel(counting, rows.size());
        qsizetype count = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            panel_.value(int(i + 1));
            if (taken(rows[i]))
                ++count;
        }
        PrintTracks table;
        table.reserve(count);
        panel_.phase(collecting);
        panel_.value(0);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            pump_();
            panel_.value(int(i + 1));
            if (taken(rows[i]))
                table.append(PrintEntryFrom(rows[i]));
        }
        return table;
    }

    // The all-albums job's passes: the artist rows into one table, every other row into the other.
    void Separate(const QList<LibraryRow>& rows, PrintTracks& artistTable, PrintTracks& otherTable)
    {
        showPanel(QStringLiteral("Reading Library: Counting 'Artist Album' tracks and "
                                 "'Various Artists Album' tracks"),
                  rows.size());
        qsizetype artistCount = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            panel_.value(int(i + 1));
            if (IsArtistRow(rows[i]))
                ++artistCount;
        }
        artistTable.reserve(artistCount);
        otherTable.reserve(rows.size() - artistCount);
        panel_.phase(QStringLiteral("Reading Library: Separating 'Artist Albums' from 'Various Artists Albums'"));
        panel_.value(0);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            pump_();
            panel_.value(int(i + 1));
            (IsArtistRow(rows[i]) ? artistTable : otherTable).append(PrintEntryFrom(rows[i]));
        }
    }

    // Sorts a table (two entries or more) by a key with the phase text given; ties keep the list's
    // order.
    template <typename Key>
    void SortTable(PrintTracks& table, const QString& phase, Key key)
    {
        if (table.size() < 2)
            return;
        panel_.phase(phase);
        sort(table.begin(), table.end(), ByKey(key));
    }

    // Prints an artist-album table sorted by artist: for each artist the albums in the order of
    // their names.
    void PrintArtistTable(PrintTracks& table)
    {
        for (Iter first = table.begin(); first != table.end() && !sheet_.Failed();) {
            const Iter last = RunEnd(first, table.end(), ArtistKey);
            panel_.phase(QStringLiteral("Reading Library: Sorting Albums from ") + first->Artist);
            PrintArtistAlbums(first, last);
            first = last;
        }
    }

    // Prints the albums of one artist, sorted by their names.
    void PrintArtistAlbums(Iter first, Iter last)
    {
        sort(first, last, ByKey(AlbumKey));
        while (first != last && !sheet_.Failed()) {
            const Iter end = RunEnd(first, last, AlbumKey);
            PrintAlbumGroup(first, end, first->Album, Layout::Artist);
            first = end;
        }
    }

    // Prints a various-artists table sorted by album: its albums by album name alone.
    void PrintVariousArtistsTable(PrintTracks& table)
    {
        for (Iter first = table.begin(); first != table.end() && !sheet_.Failed();) {
            const Iter last = RunEnd(first, table.end(), AlbumKey);
            PrintAlbumGroup(first, last, first->Album, Layout::VariousArtists);
            first = last;
        }
    }

    // One album: its tracks sorted in the album order, then printed.
    void PrintAlbumGroup(Iter first, Iter last, const QString& album, Layout layout)
    {
        panel_.item(QStringLiteral("Sorting Tracks from Album ") + album);
        orderAlbum(first, last);
        printAlbum(first, last, album, layout);
    }

    // Ends the document; false when the printer or the file failed.
    bool End() { return sheet_.EndDoc(); }

private:
    void showPanel(const QString& counting, qsizetype rows)
    {
        panel_.phase(counting);
        panel_.item(QString());
        panel_.shield(true);
        panel_.range(0, int(rows));
    }

    // A stable sort with the bar running from empty to full.
    template <typename Before>
    void sort(Iter first, Iter last, Before before)
    {
        const int count = int(last - first);
        if (count < 2)
            return;
        panel_.range(0, count);
        panel_.value(0);
        std::stable_sort(first, last, before);
        pump_();
        panel_.value(count);
    }

    // An album's tracks in the album's order (library/AlbumOrder.h): a box set disc by disc, each
    // disc's tracks by track, not in the order of their printed two characters ("00" for every
    // record side, "05" for track 105). The rows keep no disc number and a track's text only as
    // far as the list's width ("Side" of "Side A1"): each file tells its own, as the album dialog
    // takes it. An album of one track needs no order.
    void orderAlbum(Iter first, Iter last)
    {
        const int count = int(last - first);
        if (count < 2)
            return;
        panel_.range(0, count);
        panel_.value(0);
        QVector<library::AlbumTrack> tracks;
        for (Iter e = first; e != last; ++e) {
            pump_();
            tracks.append(
                library::AlbumTrackOf(ctx_.Engine.ReadAlbumTrack(e->Path), e->Folder, e->TrackText, e->Title));
        }
        PrintTracks ordered;
        for (qsizetype i : library::OrderAlbum(tracks).Order)
            ordered.append(std::move(first[i]));
        std::move(ordered.begin(), ordered.end(), first);
        panel_.value(count);
    }

    // Prints the entries of one album, sorted; the first entry gives the header's texts and the cover.
    void printAlbum(Iter first, Iter last, const QString& album, Layout layout)
    {
        const int count = int(last - first);
        panel_.item(QStringLiteral("Printing Album ") + album);
        panel_.range(0, count);
        panel_.value(0);

        const PrintEntry& head = *first;
        const QStringList header = layout == Layout::Artist
                                       ? QStringList{head.Artist, head.Album, head.Genre, head.Year}
                                       : QStringList{head.Album, VariousArtists, head.Genre, head.Year};
        const QImage cover = readCover(head.Path);

        // An album whose last track row would stand below the page limit begins a new page, unless
        // the page is still empty: an album too long for any page begins where it is.
        if (y_ + FirstRowTop + RowHeight * (count - 1) > PageLimit && sheet_.PageUsed()) {
            sheet_.NewPage();
            y_ = 0;
        }
        drawHead(cover, header);

        int printedBefore = 0;  // the album's entries on earlier pages
        for (int k = 0; k < count && !sheet_.Failed(); ++k) {
            pump_();
            int top = y_ + FirstRowTop + RowHeight * (k - printedBefore);
            if (top > PageLimit) {  // a continuation page, under the cover and header again
                sheet_.NewPage();
                printedBefore = k;
                y_ = 0;
                drawHead(cover, header);
                top = FirstRowTop;
            }
            panel_.value(k + 1);
            printRow(first[k], top, layout);
        }
        y_ = int(std::nearbyint(sheet_.CurrentY + 2));  // halves to the even number
        if (FileExists(scratch_))
            QFile::remove(scratch_);
        panel_.item(QString());
    }

    void drawHead(const QImage& cover, const QStringList& header)
    {
        sheet_.PaintPicture(cover, QRectF(CoverLeft, y_ + CoverTop, CoverSize, CoverSize));
        for (int i = 0; i < 4; ++i)
            printAt(HeaderLeft, y_ + HeaderTops[i], header[i]);
    }

    void printRow(const PrintEntry& e, int top, Layout layout)
    {
        printAt(TrackColumn, top, e.Track);
        if (layout == Layout::Artist) {
            printAt(ArtistLayoutTitleColumn, top, e.Title);
        } else {
            printAt(VariousArtistColumn, top, e.Artist);
            printAt(VariousTitleColumn, top, e.Title);
        }
        printAt(TimeColumn, top, e.Time);
    }

    void printAt(int x, int y, const QString& text)
    {
        sheet_.CurrentX = x;
        sheet_.CurrentY = y;
        sheet_.Print(text);
    }

    // The album's cover from the tag of its first track, read once and scaled to the size it
    // prints at; the default cover when the track has none or it cannot be read.
    QImage readCover(const QString& trackPath)
    {
        const int size = sheet_.PictureSize(CoverSize);
        if (FileExists(scratch_))
            QFile::remove(scratch_);
        ctx_.Engine.ReadTagV2(trackPath);
        if (FileExists(scratch_) && ctx_.Engine.Tag2Info.CoverFlag) {
            QImageReader reader(scratch_);
            reader.setScaledSize(QSize(size, size));
            const QImage picture = reader.read();
            if (!picture.isNull())
                return picture;
        }
        if (defaultCover_.isNull())
            defaultCover_ = library::DefaultCoverPicture(size).toImage();  // one picture for the whole job
        return defaultCover_;
    }

    PrintContext& ctx_;
    Panel panel_;
    SheetPrinter sheet_;
    EventPump pump_;
    QString scratch_;
    QImage defaultCover_;
    int y_ = 0;  // the top of the current album block on the current page, in millimetres
};

// What every way out of a job does once the dialog was reached: the shield goes, the user's
// previous default printer becomes the default again, and the window is unlocked.
class JobEnd {
public:
    JobEnd(PrintContext& context, QString remembered) : ctx_(context), remembered_(std::move(remembered)) {}
    ~JobEnd()
    {
        const PrintProgress& p = ctx_.Progress;
        guarded([&] {
            if (p.ShowShield)
                p.ShowShield(false);
        });
        guarded([&] { SetPrinter(ctx_.State).SetDefaultPrinter(remembered_); });
        guarded([&] {
            if (p.EnableMainWindow)
                p.EnableMainWindow();
        });
    }
    JobEnd(const JobEnd&) = delete;
    JobEnd& operator=(const JobEnd&) = delete;

private:
    template <typename F>
    static void guarded(F f)
    {
        try {
            f();
        } catch (...) {  // the other steps still run
        }
    }
    PrintContext& ctx_;
    QString remembered_;
};

void RunJob(PrintJob job, const QList<LibraryRow>& rows, const LibraryRow* selected, PrintContext& ctx)
{
    // The default printer as the user has it now: the print dialog changes it, the end restores it.
    const QString remembered = ctx.State.Spooler->DefaultPrinter();
    ctx.Engine.Tag2Info.CoverExtractFile = ctx.DataFolder + PrintCoverName;

    QPrinter printer(QPrinter::HighResolution);
    JobEnd end(ctx, remembered);
    QString chosen;
    if (!platform::ShowPrintDialog(ctx.Owner, printer, chosen))
        return;
    // The printer chosen is the user's default printer for the length of the job; without a
    // default to go back to, the default is left alone.
    if (!chosen.isEmpty() && !remembered.isEmpty() && chosen != remembered)
        ctx.State.Spooler->MakeDefault(chosen);

    if (ctx.Progress.DisableMainWindow)
        ctx.Progress.DisableMainWindow();
    std::optional<AlbumSheetJob> sheets;  // after `end`: the document ends before the rest of the end
    sheets.emplace(ctx, printer);

    switch (job) {
    case PrintJob::ArtistAlbums: {
        PrintTracks table =
            sheets->Collect(rows, IsArtistRow, QStringLiteral("Reading Library: Counting 'Artist' Album tracks"),
                            QStringLiteral("Reading Library: Collecting 'Artist' Album tracks"));
        sheets->SortTable(table, QStringLiteral("Reading Library: Sorting Albums on 'Artist'"), ArtistKey);
        sheets->PrintArtistTable(table);
        break;
    }
    case PrintJob::VariousArtistsAlbums: {
        PrintTracks table = sheets->Collect(
            rows, IsVariousArtistsRow, QStringLiteral("Reading Library: Counting 'Various Artists' Album tracks"),
            QStringLiteral("Reading Library: Collecting 'Various Artists' Album tracks"));
        sheets->SortTable(table, QStringLiteral("Reading Library: Sorting 'Various Artists' Albums"), AlbumKey);
        sheets->PrintVariousArtistsTable(table);
        break;
    }
    case PrintJob::CurrentAlbum: {
        const bool various = IsVariousArtistsRow(*selected);
        const QString artist = selected->Artist.toUpper();
        const QString album = selected->Album.toUpper();
        auto taken = [&](const LibraryRow& r) {
            if (various)
                return IsVariousArtistsRow(r) && r.Album.toUpper() == album;
            return IsArtistRow(r) && r.Album.toUpper() == album && r.Artist.toUpper() == artist;
        };
        PrintTracks table = sheets->Collect(rows, taken, QStringLiteral("Scanning Tracks from Library..."),
                                            QStringLiteral("Collecting Tracks from current Album"));
        if (!table.isEmpty())
            sheets->PrintAlbumGroup(table.begin(), table.end(), selected->Album,
                                    various ? Layout::VariousArtists : Layout::Artist);
        break;
    }
    case PrintJob::CurrentArtistAlbums: {
        const QString artist = selected->Artist.toUpper();
        auto taken = [&](const LibraryRow& r) { return IsArtistRow(r) && r.Artist.toUpper() == artist; };
        PrintTracks table =
            sheets->Collect(rows, taken, QStringLiteral("Reading Library: Counting Current Artist's Album tracks"),
                            QStringLiteral("Reading Library: Collecting current Artist's Album tracks"));
        if (ctx.Progress.Phase)
            ctx.Progress.Phase(QStringLiteral("Reading Library: Sorting Albums from ") + selected->Artist);
        sheets->PrintArtistAlbums(table.begin(), table.end());
        break;
    }
    case PrintJob::AllAlbums: {
        PrintTracks artistTable;
        PrintTracks otherTable;
        sheets->Separate(rows, artistTable, otherTable);
        sheets->SortTable(artistTable, QStringLiteral("Reading Library: Sorting 'Artist Albums' on 'Artist'"),
                          ArtistKey);
        sheets->PrintArtistTable(artistTable);
        // The second pass goes on below the last artist album, on the same page when it fits.
        sheets->SortTable(otherTable, QStringLiteral("Reading Library: Sorting 'Various Artists' Albums"), AlbumKey);
        sheets->PrintVariousArtistsTable(otherTable);
        break;
    }
    }

    if (!sheets->End()) {
        const QString where = chosen.isEmpty() ? printer.outputFileName() : chosen;
        MessageBox(QStringLiteral("The album sheets could not be printed to ") + where + QStringLiteral("."),
                   MsgButtons::Ok, QStringLiteral("Print error"), MsgIcon::Exclamation);
    }
}

}  // namespace

void PrintAlbumSheets(PrintJob job, const QList<LibraryRow>& rows, int current, PrintContext& context)
{
    if (rows.isEmpty())
        return;
    const LibraryRow* selected = current >= 0 && current < rows.size() ? &rows[current] : nullptr;
    if (job == PrintJob::CurrentAlbum || job == PrintJob::CurrentArtistAlbums) {
        if (!selected)
            return;
    }
    if (job == PrintJob::CurrentArtistAlbums) {
        if (selected->Artist == QLatin1String("Unknown Artist") || selected->Artist.isEmpty()) {
            MessageBox(QStringLiteral("No Artist known for this Track"), MsgButtons::Ok,
                       QStringLiteral("Unknown Artist"));
            return;
        }
        if (IsVariousArtistsRow(*selected)) {
            MessageBox(QStringLiteral("Compilation Albums are not allowed for this function"), MsgButtons::Ok,
                       QStringLiteral("Compilation Album"));
            return;
        }
    }
    const auto print = [&] {
        try {
            RunJob(job, rows, selected, context);
        } catch (const std::exception& e) {
            // The job has restored the default printer and unlocked the window on its way out.
            MessageBox(QStringLiteral("Printing stopped: ") + QString::fromLocal8Bit(e.what()), MsgButtons::Ok,
                       QStringLiteral("Print error"), MsgIcon::Exclamation);
        }
    };
    if (context.Jobs)
        context.Jobs->Run(QStringLiteral("printing album sheets"), print);
    else
        platform::JobFiber::Run(print);
}

}  // namespace songdeck::printing
