#pragma once
// The library search's whole-library value lists (artists, albums, titles) and their cache files
// "sf1.scf", "sf2.scf" and "sf3.scf" in the library folder. The library feeds them through
// library::SearchFeed while it loads or adds rows.
//
// A cache file is our own: a first line "SONGDECK-SCF 1 <stamp>" naming the state of the library
// database it was written from, then one value per line in UTF-8, each line ended by CR LF, with
// "\\", CR and LF inside a value written as "\\\\", "\\r" and "\\n". A file written at another
// stamp than the open library's is stale and gives no value, so the lists are built again from
// the library's rows. Files are replaced whole (written under a temporary name and renamed).
#include "library/SearchFeed.h"
#include "search/LibraryRowIndex.h"
#include "search/SearchResultModel.h"
#include "search/SearchState.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace songdeck {
class Global;
}
namespace songdeck::library {
class TrackLibrary;
}

namespace songdeck::search {

// What the search panel shows of one level (1 to 3): its search text, whether its options, box
// and list take input, and its count label.
struct SearchLevelView {
    QString Text;
    bool Enabled = false;
    bool CountEnabled = false;
    QString CountCaption = QStringLiteral("Match count: 0");
};

// What the search panel shows besides the result lists: the panel's windows show exactly this,
// and every change of the search's own making is made here first.
struct SearchPanelView {
    std::array<SearchLevelView, 3> Levels{SearchLevelView{{}, true, true}, {}, {}};
    int Option1 = FieldArtist;  // the checked level-1 option
    int Option2 = 0;            // the checked level-2 option
    std::array<QString, 2> Option2Captions{QStringLiteral("Album"), QStringLiteral("Title")};
    QString Option3Caption = QStringLiteral("Title");
    QString PlayCaption = QStringLiteral("Play Artist");
    QString AddCaption = QStringLiteral("Add Artist to PlayList");
    bool ButtonsEnabled = false;
};

class Searches : public library::SearchFeed {
public:
    Searches(SearchState& state, const Global& global);
    ~Searches() override;

    SearchState& State() { return state_; }
    // The library whose list rows the picks select and Play and Add hand to the playlist.
    void SetLibrary(library::TrackLibrary* library);

    // ---- library::SearchFeed ----
    // The add rule: empty values and values the list holds (compared lower-cased) are skipped.
    void AddSearchArtist(const QString& value) override { state_.SearchArtists.Add(value); }
    void AddSearchAlbum(const QString& value) override { state_.SearchAlbums.Add(value); }
    void AddSearchTitle(const QString& value) override { state_.SearchTitles.Add(value); }
    bool BuildSearchArrays() const override { return state_.BuildSearchArrays; }
    void SetBuildSearchArrays(bool on) override { state_.BuildSearchArrays = on; }
    bool SearchArraysDirty() const override { return state_.SearchArraysDirty; }
    void SetSearchArraysDirty() override { state_.SearchArraysDirty = true; }
    // Empties the lists and reads the three cache files of the open library; when all three
    // give values the lists are complete and BuildSearchArrays is cleared, otherwise it stays
    // set so that the library's rows fill the lists.
    void LoadSearchCache(const QString& stamp) override;
    // Writes the three cache files of the open library (nothing without one) and clears both flags.
    void SaveSearchCache(const QString& stamp) override;
    // Level 1's result list and count from the whole-library list of its field and its text.
    void FilterSearchLevel1() override;
    // The whole search back to its start: every value list emptied, the panel as it started
    // (the cache files stay).
    void ResetSearch() override;

    // ---- search levels ----
    // A level's prefix filter: the values of its source list that begin with its search text
    // (spaces around it dropped; compared by their search keys), shown in alphabetical order,
    // and their number in its count label. An empty source list changes nothing.
    void FilterSearchLevel2();
    void FilterSearchLevel3();
    // A reset empties a level's candidates and display and closes it; a clear empties only the
    // display and leaves the candidates for the next filter.
    void ClearSearchLevel1();
    void ResetSearchLevel2();
    void ClearSearchLevel2();
    void ResetSearchLevel3();
    void ClearSearchLevel3();
    // The candidates of levels 2 and 3: values blank but for spaces and values held already
    // are skipped.
    void AddLevel2Artist(const QString& value) { addCandidate(2, FieldArtist, value); }
    void AddLevel2Album(const QString& value) { addCandidate(2, FieldAlbum, value); }
    void AddLevel2Title(const QString& value) { addCandidate(2, FieldTitle, value); }
    void AddLevel3Artist(const QString& value) { addCandidate(3, FieldArtist, value); }
    void AddLevel3Album(const QString& value) { addCandidate(3, FieldAlbum, value); }
    void AddLevel3Title(const QString& value) { addCandidate(3, FieldTitle, value); }

    // ---- the search panel's handling ----
    // The field of level 1 (0 Artist, 1 Album, 2 Title) or level 2 (0 or 1) was chosen.
    void OptionSearchOn_Click(int Index);
    void OptionSearchOn2_Click(int Index);
    // The text of a level's search box (1 to 3) as typed; runs the box's change handling when it
    // differs from what the box held.
    void SetSearchText(int level, const QString& text);
    void TextSearch_Change();
    void TextSearch2_Change();
    void TextSearch3_Change();
    // A value picked in a level's result list: the next level gets the values of the rows that
    // carry the values picked so far, and those rows become the library list's selection.
    void ListSearchResult_Click(const QString& item);
    void ListSearchResult2_Click(const QString& item);
    void ListSearchResult3_Click(const QString& item);

    // The library rows (0-based, in list order) that carry the values picked at levels 1 to
    // level, in the fields those levels search.
    QVector<int> SearchMatchRows(int level);

    const SearchPanelView& Panel() const { return view_; }
    // The result list of a level (1 to 3).
    SearchResultModel& Results(int level) { return *results_[level - 1]; }

    // Run after every operation that changed what the panel shows.
    std::function<void()> PanelChanged;
    // Run after a pick selected rows: the window brings the row (0-based) into view and shows its
    // track in the editor panels.
    std::function<void(int row)> ShowFoundRow;

    // Guards of the two option handlers against a nested click.
    bool InOptionSearchOnClick = false;
    bool InOptionSearchOn2Click = false;

    static const QString CacheFileNames[3];  // "sf1.scf", "sf2.scf", "sf3.scf"

private:
    QString cachePath(int i) const;
    void filter(int level);
    int levelField(int level) const;  // -1 when the field numbers are out of range
    void addCandidate(int level, int field, const QString& value);
    void setText(int level, const QString& text);
    void changeText(int level);
    void clearLevel(int level);  // the display part of a clear
    void closeLevel(int level);
    void resetLevel(int level);
    void setLevel(int level);
    void pick(int level, const QString& item);
    void selectRows(const QVector<int>& rows);

    // Tells the panel once the outermost operation ends.
    class Changing {
    public:
        explicit Changing(Searches& s) : s_(s) { ++s_.depth_; }
        ~Changing();

    private:
        Searches& s_;
    };

    SearchState& state_;
    const Global& global_;
    library::TrackLibrary* library_ = nullptr;
    std::unique_ptr<LibraryRowIndex> rows_;
    SearchPanelView view_;
    std::array<std::unique_ptr<SearchResultModel>, 3> results_;
    int depth_ = 0;
};

// The cache file form, for the reader and the writer.
QByteArray EncodeSearchCache(const QString& stamp, const QStringList& values);
// The values of a cache file written at stamp; none when the file is stale or not in this form.
QStringList DecodeSearchCache(const QByteArray& data, const QString& stamp);

}  // namespace songdeck::search
