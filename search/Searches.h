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
#include "search/SearchState.h"

#include <QString>
#include <functional>

namespace songdeck {
class Global;
}

namespace songdeck::search {

class Searches : public library::SearchFeed {
public:
    Searches(SearchState& state, const Global& global);

    SearchState& State() { return state_; }

    // The add rule: empty values and values the list holds (compared lower-cased) are skipped.
    void AddSearchArtist(const QString& value) { state_.SearchArtists.Add(value); }
    void AddSearchAlbum(const QString& value) { state_.SearchAlbums.Add(value); }
    void AddSearchTitle(const QString& value) { state_.SearchTitles.Add(value); }

    // ---- library::SearchFeed ----
    void OfferLoadedRow(const QString& artist, const QString& album, const QString& title) override;
    void OfferAddedTrack(const QString& artist, const QString& album, const QString& title) override;
    bool BuildSearchArrays() const override { return state_.BuildSearchArrays; }
    void SetBuildSearchArrays(bool on) override { state_.BuildSearchArrays = on; }
    bool SearchArraysDirty() const override { return state_.SearchArraysDirty; }
    // Empties the lists and reads the three cache files of the open library; when all three
    // give values the lists are complete and BuildSearchArrays is cleared, otherwise it stays
    // set so that the library's rows fill the lists.
    void LoadSearchCache(const QString& stamp) override;
    // Writes the three cache files of the open library (nothing without one) and clears both flags.
    void SaveSearchCache(const QString& stamp) override;
    void FilterSearchLevel1() override;
    // Empties every value list; the cache files stay.
    void ResetSearch() override;

    // The search panel's level-1 filter, run by FilterSearchLevel1 once the panel exists.
    std::function<void()> Level1Filter;
    // The panel's way back to its start state, run by ResetSearch.
    std::function<void()> PanelReset;

    static const QString CacheFileNames[3];  // "sf1.scf", "sf2.scf", "sf3.scf"

private:
    QString cachePath(int i) const;

    SearchState& state_;
    const Global& global_;
};

// The cache file form, for the reader and the writer.
QByteArray EncodeSearchCache(const QString& stamp, const QStringList& values);
// The values of a cache file written at stamp; none when the file is stale or not in this form.
QStringList DecodeSearchCache(const QByteArray& data, const QString& stamp);

}  // namespace songdeck::search
