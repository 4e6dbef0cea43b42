#pragma once
// The album-tagging dialog "Album Tagging": the selected library tracks as one album, with the
// album's common values (artist, name, genre, year, the various-artists switch, a comment and a
// cover) and per track its artist, title and place in the track order, plus placeholder entries
// for tracks the album lacks. OK writes the album (LibraryTagger::WriteAlbumTags); the window is
// made once and hidden by OK and Cancel, and every opening starts afresh from the selection.
// While another job runs, OK says so and the window stays open.
//
// The track list shows 25 rows at a time over the album's entries (AlbumModel); row r shows the
// entry at position r + VScroll1's value + 1, its label the entry's number (a box set's discs are
// listed one after the other, the row where each begins marked "Disc 2"; a track moves only among
// its own disc's). The window's own loading flag (AlbumLoading) keeps the handlers of the boxes
// from taking back what the window itself puts into them.
#include "library/JobUi.h"
#include "tagedit/AlbumModel.h"

#include <QDialog>
#include <QStringList>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;

namespace songdeck {
class ElidedLabel;
class Global;
}  // namespace songdeck
namespace songdeck::library {
class TrackLibrary;
}
namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::tagedit {

class LibraryTagger;
struct TagEditState;

// The scratch pictures of the cover choice: a picture browsed from disk, a track's own cover.
inline const QString BrowsedCoverScratchName = QStringLiteral("STBCover.jpg");
inline const QString TrackCoverScratchName = QStringLiteral("STCover.jpg");

class SuperTagging : public QDialog, public library::JobUi {
    Q_OBJECT
public:
    static constexpr int Rows = 25;

    SuperTagging(tagengine::Id3Module& engine, Global& settings, TagEditState& state, LibraryTagger& tagger,
                 QWidget* parent = nullptr);

    // Shows the window modal over the selected rows of the library list (the opening first) and
    // returns when OK or Cancel has hidden it.
    void Open();

    // ---- the opening ----
    void Form_Load();
    void Form_Activate();
    void ResetAlbumTagForm();
    // The file name of the entry that visible row row shows goes to LabelName.
    void ShowRowFileName(int row);
    void VScroll1_Change();

    // ---- editing ----
    void CheckVA_Click();
    void Combo_Genre_Click();
    void ComboCover_Click();
    void CommandBrowseCover_Click();
    void CommandUp_Click();
    void CommandDown_Click();
    void CommandTrackPlus_Click();
    void CommandTrackMin_Click();
    void CommandOK_Click();
    void CommandCancel_Click();
    void TextArtist_Change();
    void TextAlbum_Change();
    void TextGenre_Change();
    void TextYear_Change();
    void TextSong_Change(int Index);
    void TextVA_Change(int Index);
    void TextSong_GotFocus(int Index);
    void TextVA_GotFocus(int Index);
    void TextSong_LostFocus(int Index);
    void TextVA_LostFocus(int Index);
    // The close box and Escape leave the window as Cancel does (not during a write).
    void reject() override;
    // OK's work: the album as the window holds it is written.
    void WriteAlbumTags();

    // ---- the model ----
    AlbumModel AlbumEntries;
    int AlbumEntryCount() const { return AlbumEntries.Count(); }
    int AlbumSelectedCount() const { return AlbumEntries.SelectedCount(); }
    QString AlbumArtist;
    QString AlbumName;
    // The artist and album as the opening showed them: while the header still shows them, a
    // track whose own they are keeps its own as read (AlbumWrite::ArtistLeft).
    QString AlbumArtistShown;
    QString AlbumNameShown;
    QString AlbumGenreText;
    // The user chose a genre in the list or typed one since the opening; until then the genre is
    // left as shown, and a track whose own genre it is keeps its trailer's genre byte.
    bool AlbumGenrePicked = false;
    QString AlbumYear;
    // The tracks' years, or genres, differ: the box shows none of them but that each track keeps
    // its own, and so it does while the year box is left empty or no genre is chosen.
    bool AlbumYearsDiffer = false;
    bool AlbumGenresDiffer = false;
    bool AlbumLoading = false;
    int AlbumCurrentRow = 0;  // the visible row with the highlight, 0 .. 24
    bool AlbumUseCover = false;
    QString AlbumCoverFile;
    // The tracks the last OK wrote.
    QStringList Written;
    // Whether visible row r carries the highlight.
    bool RowHighlighted(int r) const;

    // ---- controls ----
    std::array<QLabel*, Rows> LabelDisc{};  // "Disc 2" on the row where a box set's disc begins
    std::array<QLabel*, Rows> LabelNumber{};
    std::array<QLineEdit*, Rows> TextVA{};
    std::array<QLineEdit*, Rows> TextSong{};
    QWidget* Picture1 = nullptr;
    QLabel* LabelVA = nullptr;
    QLabel* LabelTitles = nullptr;
    QScrollBar* VScroll1 = nullptr;
    ElidedLabel* LabelName = nullptr;  // the file name, cut in its middle when long
    QProgressBar* ProgressBar1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* LabelArtist = nullptr;
    QLineEdit* TextArtist = nullptr;
    QLabel* LabelAlbum = nullptr;
    QLineEdit* TextAlbum = nullptr;
    QLabel* LabelGenre = nullptr;
    QLineEdit* TextGenre = nullptr;
    QComboBox* Combo_Genre = nullptr;
    QLabel* LabelYear = nullptr;
    QLineEdit* TextYear = nullptr;
    QLabel* LabelComment = nullptr;
    QLineEdit* TextComment = nullptr;  // empty: every track keeps its own comment
    QLabel* LabelTrackCount = nullptr;
    QPushButton* CommandTrackMin = nullptr;
    QLineEdit* TextTrackCount = nullptr;
    QPushButton* CommandTrackPlus = nullptr;
    QCheckBox* CheckVA = nullptr;
    QLabel* LabelCover = nullptr;
    QComboBox* ComboCover = nullptr;
    QPushButton* CommandBrowseCover = nullptr;
    QLabel* TagCover = nullptr;
    QPushButton* CommandUp = nullptr;
    QPushButton* CommandDown = nullptr;
    QPushButton* CommandCancel = nullptr;
    QPushButton* CommandOK = nullptr;

    // ---- library::JobUi: the write's progress in this window ----
    void Lock() override;
    void Unlock() override;
    void ShowProgress(bool visible) override;
    void ShowProgressBar(bool visible) override;
    void SetPhase(const QString& text) override;
    void SetItem(const QString& text) override;
    void SetProgress(qint64 value, qint64 maximum) override;
    void ProcessEvents() override;

private:
    void build();
    void connectHandlers();
    int scroll() const;
    // The row's boxes show the artist and title of the position it shows ("" beyond the last).
    void renderRow(int r);
    void setHighlight(int r, bool on);
    // The entries at positions p and to change places, or the user is told why a track does not
    // leave its disc (false).
    bool exchange(int p, int to);
    // A row box gained the focus: its row becomes the current row, box's text is selected.
    void selectRow(int r, QLineEdit* box);
    // The rows emptied and disabled, the labels numbered 1 to 25 in their normal colours.
    void clearRows();
    // The rows show positions 1 to 25, enabled as the entries and the VA switch allow.
    void fillRows();
    // The number labels show the numbers of the positions the rows show.
    void numberRows();
    // The cover choice's item of a position ("Track 01 Cover", a track without a number by its
    // file, 'Track "intro.mp3" Cover'; on a box set with its disc, "Disc 2 Track 01 Cover", so
    // that each disc's first track is told apart).
    QString coverItem(int position) const;
    // The cover choice's items name the positions they stand for as they now are numbered.
    void nameCovers();
    void setScrollBar();
    // The window's size at an opening.
    void sizeForOpening();
    // After a placeholder was added or removed: the list from its top, row 0 current.
    void showFromTop();
    // The cover choice's file decides whether a cover is used, and the picture shows it.
    void showCover();
    void putBackTag2();
    QString scratch(const QString& name) const;

    tagengine::Id3Module& engine_;
    Global& settings_;
    TagEditState& state_;
    LibraryTagger& tagger_;
    bool writing_ = false;
    // Tag2Info's cover and length values as the opening found them; OK and Cancel put them back.
    struct SavedTag2 {
        QString NewCoverFile;
        QString CoverExtractFile;
        QString Milliseconds;
        bool NewCover = false;
    } AlbumSavedTag2;
};

}  // namespace songdeck::tagedit
