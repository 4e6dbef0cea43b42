// The three search levels and the search panel's handling: prefix filters, resets and clears,
// picks and the rows they select.
//
// Changes the search makes to the panel's controls run the same handling as the user's changes,
// at the moment they are made: emptying a search box that holds text runs the box's change
// handling, checking another level-1 option runs the option's click handling.
#include "search/Searches.h"

#include "library/TrackLibrary.h"
#include "search/SearchKey.h"

#include <QItemSelection>
#include <algorithm>

namespace songdeck::search {
namespace {

const QString NoMatches = QStringLiteral("Match count: 0");

}  // namespace

Searches::Changing::~Changing()
{
    if (--s_.depth_ == 0 && s_.PanelChanged)
        s_.PanelChanged();
}

void Searches::SetLibrary(library::TrackLibrary* library)
{
    library_ = library;
    rows_ = library ? std::make_unique<LibraryRowIndex>(library->List()) : nullptr;
}

// ---- filters ----

int Searches::levelField(int level) const
{
    switch (level) {
    case 1:
        return view_.Option1;
    case 2:
        return Level2Field(state_.SearchLevel1Field, view_.Option2);
    default:
        return Level3Field(state_.SearchLevel1Field, state_.SearchLevel2Field);
    }
}

void Searches::filter(int level)
{
    const Changing changing(*this);
    const int field = levelField(level);
    if (field < 0)
        return;
    const SearchValueList& source = state_.Source(level, field);
    if (source.Count() == 0)
        return;
    const QString prefix = SearchKey(TrimSpaces(view_.Levels[level - 1].Text));
    SearchMatchList shown;
    shown.reserve(source.Count());
    for (int i : source.SortedOrder()) {
        if (prefix.isEmpty() || source.Key(i + 1).startsWith(prefix))
            shown.append(i);
    }
    QStringList items;
    items.reserve(shown.size());
    for (int i : shown)
        items.append(source.Value(i + 1));
    SearchMatchList& matches = state_.Matches(level, field);
    matches = std::move(shown);
    std::sort(matches.begin(), matches.end());
    results_[level - 1]->SetItems(std::move(items));
    view_.Levels[level - 1].CountCaption = QStringLiteral("Match count: ") + QString::number(matches.size());
}

void Searches::FilterSearchLevel1()
{
    filter(1);
}
void Searches::FilterSearchLevel2()
{
    filter(2);
}
void Searches::FilterSearchLevel3()
{
    filter(3);
}

void Searches::addCandidate(int level, int field, const QString& value)
{
    if (!TrimSpaces(value).isEmpty())
        state_.Source(level, field).Add(value);
}

// ---- what the operations share ----

// A search box's text; emptying a box that held text runs its change handling.
void Searches::setText(int level, const QString& text)
{
    if (view_.Levels[level - 1].Text == text)
        return;
    view_.Levels[level - 1].Text = text;
    changeText(level);
}

void Searches::changeText(int level)
{
    if (level == 1)
        TextSearch_Change();
    else if (level == 2)
        TextSearch2_Change();
    else
        TextSearch3_Change();
}

// Empties a level's result list, search box and count. Emptying the box may run its change
// handling, which fills the list again from the level's source: the list is emptied after it.
void Searches::clearLevel(int level)
{
    results_[level - 1]->Clear();
    setText(level, QString());
    results_[level - 1]->Clear();
    view_.Levels[level - 1].CountCaption = NoMatches;
}

void Searches::closeLevel(int level)
{
    view_.Levels[level - 1].Enabled = false;
}

// What the resets of levels 2 and 3 share: the level's candidates, display and matches emptied,
// and the level closed.
void Searches::resetLevel(int level)
{
    for (int field = 0; field < 3; ++field)
        state_.Source(level, field).Clear();
    results_[level - 1]->Clear();
    setText(level, QString());
    view_.Levels[level - 1].CountCaption = NoMatches;
    closeLevel(level);
    for (int field = 0; field < 3; ++field)
        state_.Matches(level, field).clear();
}

// The deepest level with a picked value (0 to 3), and the buttons' captions for the values
// picked down to it.
void Searches::setLevel(int level)
{
    state_.SearchLevel = level;
    if (level == 0) {
        view_.PlayCaption = QStringLiteral("Play Artist");
        view_.AddCaption = QStringLiteral("Add Artist to PlayList");
        return;
    }
    QString picked = state_.SearchSel1;
    if (level >= 2)
        picked += QStringLiteral(" - ") + state_.SearchSel2;
    if (level >= 3)
        picked += QStringLiteral(" - ") + state_.SearchSel3;
    view_.PlayCaption = QStringLiteral("Play ") + picked;
    view_.AddCaption = QStringLiteral("Add ") + picked + QStringLiteral(" to PlayList");
}

// ---- resets and clears ----

void Searches::ResetSearch()
{
    const Changing changing(*this);
    state_.SearchArtists.Clear();
    state_.SearchAlbums.Clear();
    state_.SearchTitles.Clear();
    results_[0]->Clear();
    setText(1, QString());
    if (view_.Option1 != FieldArtist) {
        view_.Option1 = FieldArtist;
        OptionSearchOn_Click(FieldArtist);
    }
    state_.SearchLevel1Field = FieldArtist;
    for (int field = 0; field < 3; ++field)
        state_.Matches(1, field).clear();
    view_.Levels[0].CountCaption = NoMatches;
    ResetSearchLevel2();
    closeLevel(2);
    view_.ButtonsEnabled = false;
    setLevel(0);
}

void Searches::ClearSearchLevel1()
{
    const Changing changing(*this);
    clearLevel(1);
    ClearSearchLevel2();
    closeLevel(2);
    view_.ButtonsEnabled = false;
    setLevel(0);
}

void Searches::ResetSearchLevel2()
{
    const Changing changing(*this);
    resetLevel(2);
    ResetSearchLevel3();
    setLevel(1);
}

void Searches::ClearSearchLevel2()
{
    const Changing changing(*this);
    clearLevel(2);
    ClearSearchLevel3();
    closeLevel(3);
    setLevel(1);
}

void Searches::ResetSearchLevel3()
{
    const Changing changing(*this);
    resetLevel(3);
    setLevel(2);
}

void Searches::ClearSearchLevel3()
{
    const Changing changing(*this);
    clearLevel(3);
    setLevel(2);
}

// ---- the panel's handling ----

void Searches::OptionSearchOn_Click(int Index)
{
    if (InOptionSearchOnClick || Index < 0 || Index > 2)
        return;
    const Changing changing(*this);
    InOptionSearchOnClick = true;
    ClearSearchLevel1();
    view_.Option1 = Index;
    state_.SearchLevel1Field = Index;
    FilterSearchLevel1();
    view_.Option2Captions = {FieldCaption(Level2Field(Index, 0)), FieldCaption(Level2Field(Index, 1))};
    view_.Option3Caption = FieldCaption(Level3Field(Index, state_.SearchLevel2Field));
    InOptionSearchOnClick = false;
}

void Searches::OptionSearchOn2_Click(int Index)
{
    if (InOptionSearchOn2Click || Index < 0 || Index > 1)
        return;
    const Changing changing(*this);
    InOptionSearchOn2Click = true;
    ClearSearchLevel2();
    view_.Option2 = Index;
    state_.SearchLevel2Field = Index;
    FilterSearchLevel2();
    view_.Option3Caption = FieldCaption(Level3Field(state_.SearchLevel1Field, Index));
    InOptionSearchOn2Click = false;
}

void Searches::SetSearchText(int level, const QString& text)
{
    const Changing changing(*this);
    setText(level, text);
}

void Searches::TextSearch_Change()
{
    const Changing changing(*this);
    ResetSearchLevel2();
    FilterSearchLevel1();
    view_.PlayCaption = QStringLiteral("Play Artist");
    view_.AddCaption = QStringLiteral("Add Artist");
    view_.ButtonsEnabled = false;
    state_.SearchLevel = 0;
}

void Searches::TextSearch2_Change()
{
    const Changing changing(*this);
    ResetSearchLevel3();
    FilterSearchLevel2();
    setLevel(1);
}

void Searches::TextSearch3_Change()
{
    const Changing changing(*this);
    FilterSearchLevel3();
    setLevel(2);
}

// ---- picks ----

QVector<int> Searches::SearchMatchRows(int level)
{
    if (!rows_ || level < 1 || level > 3)
        return {};
    const int fields[3] = {state_.SearchLevel1Field, Level2Field(state_.SearchLevel1Field, state_.SearchLevel2Field),
                           Level3Field(state_.SearchLevel1Field, state_.SearchLevel2Field)};
    if (fields[0] < 0 || fields[0] > 2 || fields[1] < 0)
        return {};
    const QString* picked[3] = {&state_.SearchSel1, &state_.SearchSel2, &state_.SearchSel3};
    FieldValue values[3];
    for (int i = 0; i < level; ++i)
        values[i] = {fields[i], *picked[i]};
    return rows_->MatchingRows(std::span<const FieldValue>(values, size_t(level)));
}

// The picked rows become the library list's selection, the first of them current; when no row
// carries the values, the first row is selected.
void Searches::selectRows(const QVector<int>& rows)
{
    library::LibraryListModel& list = library_->List();
    QItemSelection selection;
    const int last = list.columnCount() - 1;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.append(QItemSelectionRange(list.index(rows[i], 0), list.index(rows[j], last)));
        i = j + 1;
    }
    const int first = rows.isEmpty() ? 0 : rows.front();
    if (rows.isEmpty())
        selection.append(QItemSelectionRange(list.index(0, 0), list.index(0, last)));
    QItemSelectionModel& model = library_->Selection();
    model.setCurrentIndex(list.index(first, 0), QItemSelectionModel::NoUpdate);
    model.select(selection, QItemSelectionModel::ClearAndSelect);
    if (ShowFoundRow)
        ShowFoundRow(first);
}

void Searches::pick(int level, const QString& item)
{
    if (!library_ || library_->List().Count() == 0)
        return;
    QString& picked = level == 1 ? state_.SearchSel1 : level == 2 ? state_.SearchSel2 : state_.SearchSel3;
    picked = item;
    if (item.isEmpty())
        return;
    const Changing changing(*this);
    if (level == 1)
        ResetSearchLevel2();
    else if (level == 2)
        ResetSearchLevel3();
    const QVector<int> rows = SearchMatchRows(level);
    if (level < 3) {
        // The next level's candidates: the row's other fields, in field order, from the rows
        // in list order.
        // (A switch, not a table of member pointers: GCC's bounds sanitizer misreads such a table.)
        const auto feed = [this, level](int field, const QString& text) {
            switch (field) {
            case FieldArtist:
                return level == 1 ? AddLevel2Artist(text) : AddLevel3Artist(text);
            case FieldAlbum:
                return level == 1 ? AddLevel2Album(text) : AddLevel3Album(text);
            default:
                return level == 1 ? AddLevel2Title(text) : AddLevel3Title(text);
            }
        };
        const int next = levelField(level + 1);
        for (int r : rows) {
            for (int field = FieldArtist; field <= FieldTitle; ++field) {
                const bool candidate = level == 1 ? field != state_.SearchLevel1Field : field == next;
                if (candidate)
                    feed(field, rows_->FieldText(r, field));
            }
        }
    }
    selectRows(rows);
    if (level < 3) {
        view_.Levels[level].Enabled = true;
        view_.Levels[level].CountEnabled = true;
        filter(level + 1);
    }
    if (level == 1)
        view_.ButtonsEnabled = true;
    setLevel(level);
}

void Searches::ListSearchResult_Click(const QString& item)
{
    pick(1, item);
}
void Searches::ListSearchResult2_Click(const QString& item)
{
    pick(2, item);
}
void Searches::ListSearchResult3_Click(const QString& item)
{
    pick(3, item);
}

}  // namespace songdeck::search
