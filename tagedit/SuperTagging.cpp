/*
 * Runs the album-tagging dialog: a grid of Rows track rows (disc label, position number, artist
 * box, title box) scrolled over the album model AlbumEntries, beside a group of album details
 * (artist, album, genre, year, comment, track count, various artists, cover, move buttons). Open
 * calls Form_Activate, which saves and clears four of the engine's Tag2Info fields, loads the
 * library's selected rows as entries through the tagger, and fills the header and rows. Each
 * screen row r stands for the 1-based position r + scroll() + 1. Edits go into the model and the
 * Album* fields; AlbumLoading keeps the dialog's own text and scroll changes from counting as the
 * user's. OK builds an AlbumWrite and hands it to LibraryTagger::WriteAlbumTags, with the dialog
 * as the JobUi that is locked and shows progress; OK and Cancel both put the saved Tag2Info fields
 * back.
 */
#include "tagedit/SuperTagging.h"

#include "common/Global.h"
#include "common/SharedTables.h"
#include "library/CoverPicture.h"
#include "platform/ElidedLabel.h"
#include "platform/EventHook.h"
#include "platform/GuiHelpers.h"
#include "platform/Helpers.h"
#include "platform/JobFiber.h"
#include "platform/MessageBox.h"
#include "tagedit/CoverArt.h"
#include "tagedit/FieldKeys.h"
#include "tagedit/FilenameTagger.h"
#include "tagedit/LibraryTagger.h"
#include "tagedit/TagEditState.h"
#include "tagengine/Id3Module.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace songdeck::tagedit {

namespace {

// The window's height at every opening: 8235 twips at 15 twips to the pixel.
constexpr int OpeningHeight = 8235 / 15;

// The room the row boxes ask for: a title of 40 characters, an artist of 25 (a sample of mixed
// letters stands for them). With less room the boxes make do with less.
const QString TitleSample = QStringLiteral("Abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLM");
constexpr int ArtistChars = 25;

// What an empty box shows where the album gives no value of its own.
const QString EachKeepsItsOwn = QStringLiteral("each track keeps its own");

// A line edit whose size hint counts on a number of characters of TitleSample rather than
// QLineEdit's fixed count of "x"; it takes texts up to WholeTextLength characters.
class RowBox : public QLineEdit {
public:
    explicit RowBox(int chars) : chars_(chars) { setMaxLength(WholeTextLength); }
    QSize sizeHint() const override
    {
        // QLineEdit asks for 17 "x" and its frame and margins: the text's part is replaced.
        QSize hint = QLineEdit::sizeHint();
        // Worked example with assumed metrics: a hint of 140 px with "x" at 7 px leaves 140 - 119
        // = 21 px of frame and margins; a sample of 180 px then gives a room of 201 px.
        const int room = hint.width() - fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17
                         + fontMetrics().horizontalAdvance(TitleSample.left(chars_));
        // Never narrower than QLineEdit's own hint, so a short sample cannot shrink the box below
        // the default.
        hint.setWidth(std::max(hint.width(), room));
        return hint;
    }

private:
    // How many characters of TitleSample the width counts on: ArtistChars (25) for the artist
    // boxes, the sample's whole 40 for the title boxes.
    int chars_;
};

// Sets the object name and returns the same widget, so a widget can be created and named in one
// expression.
template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Builds a label from Latin-1 text and names it.
QLabel* label(const char* name, const char* text)
{
    return named(new QLabel(QString::fromLatin1(text)), QString::fromLatin1(name));
}

// Builds a push button from Latin-1 text and names it.
QPushButton* button(const char* name, const char* text)
{
    return named(new QPushButton(QString::fromLatin1(text)), QString::fromLatin1(name));
}

}  // namespace

// The widgets must exist before connectHandlers wires them. Form_Load then settles the covers
// folder once, for every later opening.
SuperTagging::SuperTagging(tagengine::Id3Module& engine, Global& settings, TagEditState& state, LibraryTagger& tagger,
                           QWidget* parent)
    : QDialog(parent), engine_(engine), settings_(settings), state_(state), tagger_(tagger)
{
    setObjectName(QStringLiteral("SuperTagging"));
    // With Qt::Window the dialog gets its own frame as a top-level window, even though it has a
    // parent.
    setWindowFlag(Qt::Window);
    setModal(true);
    setWindowTitle(QStringLiteral("Album Tagging"));
    build();
    connectHandlers();
    Form_Load();
}

void SuperTagging::build()
{
    // Holds the whole track grid, so Lock can disable every row box through this one widget.
    Picture1 = named(new QWidget, QStringLiteral("Picture1"));
    auto* rows = new QGridLayout(Picture1);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setVerticalSpacing(1);
    LabelVA = label("LabelVA", "Artists");
    LabelTitles = label("LabelTitles", "Songtitles");
    rows->addWidget(LabelVA, 0, 2);
    rows->addWidget(LabelTitles, 0, 3);
    for (int r = 0; r < Rows; ++r) {
        // Where each disc of a box set begins ("Disc 2"); empty on an album of one disc.
        LabelDisc[size_t(r)] = named(new QLabel, QStringLiteral("LabelDisc_%1").arg(r));
        // Starts with the position's own number; numberRows replaces it with the entry's track
        // number.
        LabelNumber[size_t(r)] = named(new QLabel(PositionNumber(r + 1)), QStringLiteral("LabelNumber_%1").arg(r));
        // Without a filled background the label would not paint the Window colour that
        // setHighlight uses to mark the current row.
        LabelNumber[size_t(r)]->setAutoFillBackground(true);
        LabelNumber[size_t(r)]->setAlignment(Qt::AlignCenter);
        // Wide enough for three digits, so the numbers column keeps its width as the numbers
        // change.
        LabelNumber[size_t(r)]->setMinimumWidth(
            LabelNumber[size_t(r)]->fontMetrics().horizontalAdvance(QStringLiteral("000")));
        TextVA[size_t(r)] = named(new RowBox(ArtistChars), QStringLiteral("TextVA_%1").arg(r));
        TextSong[size_t(r)] = named(new RowBox(int(TitleSample.size())), QStringLiteral("TextSong_%1").arg(r));
        rows->addWidget(LabelDisc[size_t(r)], r + 1, 0);
        rows->addWidget(LabelNumber[size_t(r)], r + 1, 1);
        rows->addWidget(TextVA[size_t(r)], r + 1, 2);
        rows->addWidget(TextSong[size_t(r)], r + 1, 3);
    }
    // One step and one page are one row. The range stays 0 to 0 until setScrollBar sets it from
    // the entry count.
    VScroll1 = named(new QScrollBar(Qt::Vertical), QStringLiteral("VScroll1"));
    VScroll1->setSingleStep(1);
    VScroll1->setPageStep(1);
    VScroll1->setRange(0, 0);
    // Spans all Rows track rows in column 4, beside the boxes it scrolls.
    rows->addWidget(VScroll1, 1, 4, Rows, 1);
    // Extra width goes to the artist and title columns in the ratio 2:3.
    rows->setColumnStretch(2, 2);
    rows->setColumnStretch(3, 3);

    // The file name never widens the window: a long one shows cut in its middle.
    LabelName = named(new ElidedLabel, QStringLiteral("LabelName"));
    ProgressBar1 = named(new QProgressBar, QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    // A write shows its bar beside the file name, in a line as high as the bar from the start:
    // showing it never makes the window taller.
    LabelName->setMinimumHeight(ProgressBar1->sizeHint().height());
    auto* status = new QHBoxLayout;
    status->addWidget(LabelName, 1);
    status->addWidget(ProgressBar1, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(Picture1);
    left->addLayout(status);

    Frame1 = named(new QGroupBox(QStringLiteral("Album Details")), QStringLiteral("Frame1"));
    auto* details = new QGridLayout(Frame1);
    LabelArtist = label("LabelArtist", "Artist");
    TextArtist = named(new QLineEdit, QStringLiteral("TextArtist"));
    LabelAlbum = label("LabelAlbum", "Album");
    TextAlbum = named(new QLineEdit, QStringLiteral("TextAlbum"));
    LabelGenre = label("LabelGenre", "Genre");
    TextGenre = named(new QLineEdit, QStringLiteral("TextGenre"));
    Combo_Genre = named(new QComboBox, QStringLiteral("Combo_Genre"));
    LabelYear = label("LabelYear", "Year");
    TextYear = named(new QLineEdit, QStringLiteral("TextYear"));
    // A year is at most four characters.
    TextYear->setMaxLength(4);
    LabelComment = label("LabelComment", "Comment");
    TextComment = named(new QLineEdit, QStringLiteral("TextComment"));
    TextComment->setPlaceholderText(EachKeepsItsOwn);
    for (QLineEdit* box : {TextArtist, TextAlbum, TextGenre, TextComment})
        box->setMaxLength(WholeTextLength);
    LabelTrackCount = label("LabelTrackCount", "Album Track Count");
    CommandTrackMin = button("CommandTrackMin", "-");
    // Read-only: only the + and - buttons change the count, through the model.
    TextTrackCount = named(new QLineEdit(QStringLiteral("0")), QStringLiteral("TextTrackCount"));
    TextTrackCount->setMaxLength(4);
    TextTrackCount->setReadOnly(true);
    TextTrackCount->setAlignment(Qt::AlignCenter);
    CommandTrackPlus = button("CommandTrackPlus", "+");
    CheckVA = named(new QCheckBox(QStringLiteral("Various Artists")), QStringLiteral("CheckVA"));
    LabelCover = label("LabelCover", "Cover");
    ComboCover = named(new QComboBox, QStringLiteral("ComboCover"));
    CommandBrowseCover = button("CommandBrowseCover", "Browse Cover Art...");
    TagCover = named(new QLabel, QStringLiteral("TagCover"));
    // The picture is scaled into a fixed 160 by 160 frame, so no cover can change the dialog's
    // layout.
    TagCover->setFixedSize(160, 160);
    TagCover->setScaledContents(true);
    TagCover->setFrameShape(QFrame::Box);
    TagCover->setPixmap(library::DefaultCoverPicture());
    CommandUp = button("CommandUp", "Move Up");
    CommandDown = button("CommandDown", "Move Down");
    CommandCancel = button("CommandCancel", "Cancel");
    CommandOK = button("CommandOK", "OK");

    int row = 0;
    // Artist and album each span columns 1 and 2; the genre row below splits them between text and
    // list.
    for (auto [caption, field] : {std::pair<QLabel*, QWidget*>{LabelArtist, TextArtist}, {LabelAlbum, TextAlbum}}) {
        details->addWidget(caption, row, 0);
        details->addWidget(field, row++, 1, 1, 2);
    }
    details->addWidget(LabelGenre, row, 0);
    details->addWidget(TextGenre, row, 1);
    details->addWidget(Combo_Genre, row++, 2);
    details->addWidget(LabelYear, row, 0);
    details->addWidget(TextYear, row++, 1);
    details->addWidget(LabelComment, row, 0);
    details->addWidget(TextComment, row++, 1, 1, 2);
    auto* count = new QHBoxLayout;
    count->addWidget(CommandTrackMin);
    count->addWidget(TextTrackCount);
    count->addWidget(CommandTrackPlus);
    count->addStretch();
    details->addWidget(LabelTrackCount, row, 0);
    details->addLayout(count, row++, 1, 1, 2);
    details->addWidget(CheckVA, row++, 1, 1, 2);
    details->addWidget(LabelCover, row, 0);
    details->addWidget(ComboCover, row, 1);
    details->addWidget(CommandBrowseCover, row++, 2);
    details->addWidget(TagCover, row++, 1, 1, 2, Qt::AlignHCenter);
    auto* order = new QHBoxLayout;
    order->addWidget(CommandUp);
    order->addWidget(CommandDown);
    order->addStretch();
    details->addLayout(order, row++, 0, 1, 3);
    // The empty row after the last one takes any extra height, so the fields stay at the top of
    // the group.
    details->setRowStretch(row, 1);
    details->setColumnStretch(1, 1);

    // Room beyond what the album details need goes to the track rows. OK and Cancel are the
    // window's last row, below both: a window too tall for its screen scrolls above that row.
    auto* parts = new QHBoxLayout;
    // The left side (rows and status line) takes the extra width, and the details keep their hint.
    parts->addLayout(left, 1);
    parts->addWidget(Frame1, 0);
    auto* exits = new QHBoxLayout;
    exits->addStretch();
    exits->addWidget(CommandCancel);
    exits->addWidget(CommandOK);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(parts, 1);
    whole->addLayout(exits);
}

void SuperTagging::connectHandlers()
{
    // clicked and activated fire only on the user's actions, not on setChecked or setCurrentIndex,
    // so Form_Activate calls CheckVA_Click and Combo_Genre_Click itself after setting them.
    connect(CheckVA, &QCheckBox::clicked, this, [this] { CheckVA_Click(); });
    connect(Combo_Genre, &QComboBox::activated, this, [this] { Combo_Genre_Click(); });
    connect(ComboCover, &QComboBox::activated, this, [this] { ComboCover_Click(); });
    const std::pair<QPushButton*, void (SuperTagging::*)()> commands[] = {
        {CommandBrowseCover, &SuperTagging::CommandBrowseCover_Click},
        {CommandUp, &SuperTagging::CommandUp_Click},
        {CommandDown, &SuperTagging::CommandDown_Click},
        {CommandTrackPlus, &SuperTagging::CommandTrackPlus_Click},
        {CommandTrackMin, &SuperTagging::CommandTrackMin_Click},
        {CommandOK, &SuperTagging::CommandOK_Click},
        {CommandCancel, &SuperTagging::CommandCancel_Click}};
    // Connects each button to its handler through the member-function pointer of its pair.
    for (auto [b, handler] : commands)
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    // valueChanged also fires on setValue, so VScroll1_Change returns early while AlbumLoading is
    // set.
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });

    const std::pair<QLineEdit*, void (SuperTagging::*)()> headers[] = {{TextArtist, &SuperTagging::TextArtist_Change},
                                                                       {TextAlbum, &SuperTagging::TextAlbum_Change},
                                                                       {TextGenre, &SuperTagging::TextGenre_Change},
                                                                       {TextYear, &SuperTagging::TextYear_Change}};
    // textChanged also fires on the dialog's own setText; each handler ignores it while loading.
    // The handler runs again on focus-out, and entering the box selects its text.
    for (auto [box, change] : headers) {
        connect(box, &QLineEdit::textChanged, this, [this, change] { (this->*change)(); });
        platform::OnEvent(box, QEvent::FocusOut, [this, change](QEvent*) { (this->*change)(); });
        OnGotFocus(box, [box] { SelectAll(box); });
    }
    OnGotFocus(TextComment, [this] { SelectAll(TextComment); });
    // Each row's handlers capture the row index r. The position it means is worked out from the
    // scroll value when the handler runs.
    for (int r = 0; r < Rows; ++r) {
        QLineEdit* song = TextSong[size_t(r)];
        QLineEdit* va = TextVA[size_t(r)];
        connect(song, &QLineEdit::textChanged, this, [this, r] { TextSong_Change(r); });
        connect(va, &QLineEdit::textChanged, this, [this, r] { TextVA_Change(r); });
        OnGotFocus(song, [this, r] { TextSong_GotFocus(r); });
        OnGotFocus(va, [this, r] { TextVA_GotFocus(r); });
        platform::OnEvent(song, QEvent::FocusOut, [this, r](QEvent*) { TextSong_LostFocus(r); });
        platform::OnEvent(va, QEvent::FocusOut, [this, r](QEvent*) { TextVA_LostFocus(r); });
    }
}

// The name is appended directly to DataFolder, with no separator added.
QString SuperTagging::scratch(const QString& name) const
{
    return settings_.DataFolder + name;
}

// The number of positions scrolled past: screen row 0 shows position scroll() + 1.
int SuperTagging::scroll() const
{
    return VScroll1->value();
}

// The current row is known only by its number label's Window colour being pure red, as
// setHighlight sets it.
bool SuperTagging::RowHighlighted(int r) const
{
    return LabelNumber[size_t(r)]->palette().color(QPalette::Window) == QColor(255, 0, 0);
}

void SuperTagging::setHighlight(int r, bool on)
{
    QLabel* number = LabelNumber[size_t(r)];
    QPalette p = number->palette();
    const QPalette normal = palette();
    // Off restores the dialog's Button colour and normal text colour; on is white on red.
    p.setColor(QPalette::Window, on ? QColor(255, 0, 0) : normal.color(QPalette::Button));
    p.setColor(QPalette::WindowText, on ? QColor(255, 255, 255) : normal.color(QPalette::WindowText));
    number->setPalette(p);
}

// ---- the opening ----

void SuperTagging::Open()
{
    // Form_Activate runs first so the size is settled before the window is centred and kept on
    // screen; exec then blocks until OK or Cancel.
    Form_Activate();
    // Placed over the main window, and wholly on the screen.
    if (parentWidget())
        CenterOver(this, parentWidget()->window());
    KeepOnScreen(this);
    exec();
}

void SuperTagging::sizeForOpening()
{
    // As wide as the row boxes ask for (their titles readable) and as high as the design or the
    // 25 rows need, but never beyond the screen's free area; every opening starts from this. A
    // screen lower than the rows need gets the window at its height as it shows, the rows
    // scrolling above OK and Cancel (FitWindowsOnScreen).
    QSize size(sizeHint().width(), std::max(OpeningHeight, minimumSizeHint().height()));
    const QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    if (const QScreen* screen = owner->screen()) {
        // The frame's size is subtracted from the screen's free area, so the whole window, title
        // bar included, fits.
        const QSize frame = frameGeometry().size() - geometry().size();
        const QSize room = screen->availableGeometry().size() - frame;
        // Example: room of 1350 by 500 px and a size of 900 by 600 px gives 900 by 500; expandedTo
        // then lets the minimum size hint win over the screen.
        size = size.boundedTo(room).expandedTo(minimumSizeHint());
    }
    resize(size);
}

void SuperTagging::Form_Load()
{
    // An empty covers folder in the settings becomes the pictures folder, and the settings keep
    // it.
    QString& covers = settings_.General.CoversFolder;
    if (covers.isEmpty())
        covers = GetSpecialFolderPath(FolderPictures);
}

void SuperTagging::Form_Activate()
{
    // Stays set until the end of this method, so every textChanged, valueChanged and genre handler
    // fired by filling the form records nothing as the user's.
    AlbumLoading = true;
    sizeForOpening();
    setWindowTitle(QStringLiteral("Album Tagging"));
    Written.clear();

    tagengine::Tag2Record& tag = engine_.Tag2Info;
    // Saves the cover, extract file, milliseconds and new-cover flag and clears them for the
    // dialog's run; putBackTag2 restores the saved values on OK and on Cancel.
    AlbumSavedTag2 = {tag.NewCoverFile, tag.CoverExtractFile, tag.Milliseconds, tag.NewCover};
    tag.NewCoverFile.clear();
    tag.CoverExtractFile.clear();
    tag.Milliseconds.clear();
    tag.NewCover = false;

    ResetAlbumTagForm();
    // A fresh album has no placeholders to remove.
    CommandTrackMin->setEnabled(false);

    // The selected rows, in list order; the model sorts them by their track numbers.
    QVector<AlbumEntry> tracks;
    // Each selected row's file is read once, in list order.
    for (int at : tagger_.SelectedRows())
        tracks.append(tagger_.AlbumEntryOf(at));
    AlbumEntries.Load(tracks);
    TextTrackCount->setText(QString::number(AlbumEntryCount()));

    // Set while loading, so VScroll1_Change does nothing; setScrollBar then sizes the range for
    // the count.
    VScroll1->setValue(0);
    setScrollBar();

    // Empty when no entry gives an artist.
    AlbumArtist = AlbumEntries.FirstArtist().value_or(QString());
    // The values as shown at opening; WriteAlbumTags compares against them to set ArtistLeft and
    // AlbumLeft.
    AlbumArtistShown = AlbumArtist;
    SetTextFromStart(TextArtist, AlbumArtist);
    AlbumName = AlbumEntries.FirstAlbum().value_or(QString());
    AlbumNameShown = AlbumName;
    SetTextFromStart(TextAlbum, AlbumName);
    // Tracks of years or genres of their own (a compilation) show so: none of theirs is the
    // album's, to be written over the others'.
    AlbumYearsDiffer = AlbumEntries.YearsDiffer();
    AlbumYear = AlbumYearsDiffer ? QString() : AlbumEntries.FirstYear().value_or(QString());
    TextYear->setPlaceholderText(AlbumYearsDiffer ? EachKeepsItsOwn : QString());
    SetTextFromStart(TextYear, AlbumYear);
    AlbumGenresDiffer = AlbumEntries.GenresDiffer();
    TextGenre->setPlaceholderText(AlbumGenresDiffer ? EachKeepsItsOwn : QString());
    if (AlbumGenresDiffer) {
        // No genre chosen: one picked from the list (or "User Defined" and typed) goes to all.
        TextGenre->setEnabled(false);
    } else if (const std::optional<QString> genre = AlbumEntries.FirstGenre()) {
        AlbumGenreText = *genre;
        SetTextFromStart(TextGenre, *genre);
        // A name of the list (compared exactly) selects it; any other text is the user's own.
        const int k = int(GenreList().mid(0, GenreUnknown).indexOf(*genre));
        Combo_Genre->setCurrentIndex(k >= 0 ? k : GenreUserDefined);
        if (k >= 0) {
            // Called while AlbumLoading is set, so it does not mark the genre as picked.
            Combo_Genre_Click();
        } else {
            TextGenre->setEnabled(true);
        }
    } else {
        // No entry gives a genre: the list's "Unknown" stands as the album's genre.
        AlbumGenreText = GenreList().at(GenreUnknown);
        Combo_Genre->setCurrentIndex(GenreUnknown);
        Combo_Genre_Click();
    }

    // Item 0 is the browsed picture; item k is the cover of position k.
    ComboCover->addItem(QStringLiteral("Browse Cover"));
    for (int k = 1; k <= AlbumEntryCount(); ++k)
        ComboCover->addItem(coverItem(k));
    fillRows();

    for (int r = 0; r < Rows; ++r)
        setHighlight(r, false);
    // Opening always makes screen row 0 the current row.
    setHighlight(0, true);
    AlbumCurrentRow = 0;
    LabelName->setText(AlbumEntryCount() > 0 ? AlbumEntries.At(1).FileName : QString());
    CommandUp->setEnabled(false);
    CommandDown->setEnabled(AlbumEntryCount() >= 2);

    ComboCover->setCurrentIndex(0);
    CommandBrowseCover->setEnabled(true);
    // Removes scratch pictures left from an earlier opening. It is skipped when DataFolder is
    // empty, because scratch(name) would then be a bare name relative to the working directory.
    for (const QString& name : {BrowsedCoverScratchName, TrackCoverScratchName}) {
        if (!settings_.DataFolder.isEmpty() && QFileInfo(scratch(name)).isFile())
            QFile::remove(scratch(name));
    }
    AlbumCoverFile.clear();
    AlbumUseCover = false;

    // The VA flag of the first entry decides the check box.
    const bool various = AlbumEntryCount() > 0 && AlbumEntries.At(1).VA == QLatin1String("Yes");
    CheckVA->setChecked(various);
    // setChecked does not emit clicked, so the row boxes and TextArtist are enabled here.
    CheckVA_Click();
    if (various)
        TextVA[0]->setFocus();
    else
        TextArtist->setFocus();
    AlbumLoading = false;
}

void SuperTagging::ResetAlbumTagForm()
{
    clearRows();
    LabelName->clear();
    TextArtist->clear();
    TextArtist->setEnabled(true);
    TextAlbum->clear();
    TextGenre->clear();
    TextYear->clear();
    TextComment->clear();
    // Index -1 leaves no genre selected until Form_Activate chooses one.
    Combo_Genre->setCurrentIndex(-1);
    // The cover items are rebuilt at every opening from the entries then loaded.
    ComboCover->clear();
    CheckVA->setChecked(false);
    CommandBrowseCover->setEnabled(false);
    CommandUp->setEnabled(false);
    CommandDown->setEnabled(false);
    TagCover->setPixmap(library::DefaultCoverPicture());
    AlbumArtist.clear();
    AlbumName.clear();
    AlbumArtistShown.clear();
    AlbumNameShown.clear();
    AlbumGenreText.clear();
    AlbumGenrePicked = false;
    AlbumYear.clear();
    AlbumYearsDiffer = false;
    AlbumGenresDiffer = false;
    AlbumCurrentRow = 0;
    ProgressBar1->hide();
}

void SuperTagging::clearRows()
{
    // Every row is disabled; fillRows enables only the rows that hold entries.
    for (int r = 0; r < Rows; ++r) {
        TextVA[size_t(r)]->clear();
        TextVA[size_t(r)]->setEnabled(false);
        TextSong[size_t(r)]->clear();
        TextSong[size_t(r)]->setEnabled(false);
        LabelNumber[size_t(r)]->setText(PositionNumber(r + 1));
        LabelDisc[size_t(r)]->clear();
        setHighlight(r, false);
    }
}

void SuperTagging::numberRows()
{
    const int v = scroll();
    for (int r = 0; r < Rows; ++r) {
        // Example: scroll 3, row 0 is position 4. A position past the count shows its bare
        // position number and no disc label.
        const int p = v + r + 1;
        const bool shown = p <= AlbumEntryCount();
        LabelNumber[size_t(r)]->setText(shown ? AlbumEntries.At(p).Number : PositionNumber(p));
        LabelDisc[size_t(r)]->setText(
            shown && AlbumEntries.DiscBeginsAt(p) ? QStringLiteral("Disc %1").arg(AlbumEntries.DiscAt(p)) : QString());
    }
}

QString SuperTagging::coverItem(int position) const
{
    // A track without a number goes by its file name, cut in its middle where long: a
    // position's number might be another track's.
    const AlbumEntry& e = AlbumEntries.At(position);
    const QFontMetrics metrics = ComboCover->fontMetrics();
    const QString track =
        !e.Number.isEmpty()
            ? e.Number
            : QLatin1Char('"')
                  + metrics.elidedText(e.FileName, Qt::ElideMiddle, metrics.horizontalAdvance(TitleSample.left(25)))
                  + QLatin1Char('"');
    const QString item = QStringLiteral("Track %1 Cover").arg(track);
    const int disc = AlbumEntries.DiscAt(position);
    return disc == 0 ? item : QStringLiteral("Disc %1 ").arg(disc) + item;
}

void SuperTagging::nameCovers()
{
    // Item k stands for position k: a move or a placeholder added or removed can change the
    // number or disc it counts on.
    for (int k = 1; k <= AlbumEntryCount() && k < ComboCover->count(); ++k)
        ComboCover->setItemText(k, coverItem(k));
}

void SuperTagging::fillRows()
{
    numberRows();
    // Fills position k into row k - 1, which holds only at scroll 0; every caller sets the scroll
    // to 0 first.
    for (int k = 1; k <= std::min(AlbumEntryCount(), Rows); ++k) {
        const AlbumEntry& e = AlbumEntries.At(k);
        // Artist boxes are editable only with Various Artists checked.
        TextVA[size_t(k - 1)]->setEnabled(CheckVA->isChecked());
        SetTextFromStart(TextVA[size_t(k - 1)], e.Artist);
        SetTextFromStart(TextSong[size_t(k - 1)], e.Title);
        TextSong[size_t(k - 1)]->setEnabled(true);
    }
}

void SuperTagging::setScrollBar()
{
    // Example: 30 entries and 25 rows give a maximum of 5. 25 entries or fewer disable the bar at
    // 0.
    if (AlbumEntryCount() < Rows + 1) {
        VScroll1->setEnabled(false);
        VScroll1->setMaximum(0);
    } else {
        VScroll1->setMaximum(AlbumEntryCount() - Rows);
        VScroll1->setEnabled(true);
    }
}

void SuperTagging::ShowRowFileName(int row)
{
    const int p = row + scroll() + 1;
    // An out-of-range position clears the name.
    LabelName->setText(p >= 1 && p <= AlbumEntryCount() ? AlbumEntries.At(p).FileName : QString());
}

void SuperTagging::renderRow(int r)
{
    const int p = r + scroll() + 1;
    // Rows past the last entry are blanked.
    const bool shown = p <= AlbumEntryCount();
    SetTextFromStart(TextVA[size_t(r)], shown ? AlbumEntries.At(p).Artist : QString());
    SetTextFromStart(TextSong[size_t(r)], shown ? AlbumEntries.At(p).Title : QString());
}

void SuperTagging::VScroll1_Change()
{
    if (AlbumLoading)
        return;
    // After a scroll, Up and Down are enabled, except Down when the current row is the last row at
    // the last scroll value, and Up when it is row 0 at scroll 0.
    const int v = scroll();
    for (int r = 0; r < Rows; ++r)
        renderRow(r);
    numberRows();
    ShowRowFileName(AlbumCurrentRow);
    CommandUp->setEnabled(true);
    CommandDown->setEnabled(true);
    if (v != 0) {
        if (v == VScroll1->maximum() && AlbumCurrentRow == Rows - 1)
            CommandDown->setEnabled(false);
    } else if (AlbumCurrentRow == 0) {
        CommandUp->setEnabled(false);
    }
}

// ---- editing ----

void SuperTagging::CheckVA_Click()
{
    const bool various = CheckVA->isChecked();
    for (int r = 0; r < Rows; ++r)
        TextVA[size_t(r)]->setEnabled(various && r < AlbumEntryCount());
    TextArtist->setEnabled(!various);
}

void SuperTagging::Combo_Genre_Click()
{
    if (!AlbumLoading) {
        // A user's pick marks the genre as picked, so WriteAlbumTags sets neither GenreLeft nor
        // OwnGenres.
        AlbumGenrePicked = true;
        TextGenre->setPlaceholderText(QString());  // the genre chosen goes to every track
    }
    const int position = Combo_Genre->currentIndex();
    // ApplyGenreRule returns the text and enabled state the box takes for the chosen position.
    const GenreChoice genre = ApplyGenreRule(position, {position, TextGenre->text(), TextGenre->isEnabled()});
    TextGenre->setText(genre.Text);
    TextGenre->setEnabled(genre.TextEnabled);
}

void SuperTagging::ComboCover_Click()
{
    if (AlbumLoading)
        return;
    const int k = ComboCover->currentIndex();
    if (k < 0)
        return;
    if (k == 0) {
        // Item 0 points at the browsed picture's scratch file, which may not exist yet; showCover
        // then shows the default.
        AlbumCoverFile = scratch(BrowsedCoverScratchName);
        CommandBrowseCover->setEnabled(true);
    } else {
        AlbumCoverFile = scratch(TrackCoverScratchName);
        // The earlier track's picture is removed first, so it cannot stand in when this track's
        // cover is not extracted.
        if (QFileInfo(AlbumCoverFile).isFile())
            QFile::remove(AlbumCoverFile);
        CommandBrowseCover->setEnabled(false);
        // Only an included entry's file is read for its cover.
        if (k <= AlbumEntryCount() && AlbumEntries.At(k).Included) {
            QString target = AlbumCoverFile;
            QString track = AlbumEntries.At(k).Path();
            engine_.ExtractCover(track, target);
        }
    }
    showCover();
}

void SuperTagging::CommandBrowseCover_Click()
{
    const QString chosen = BrowseCoverArt(this, settings_, state_);
    if (chosen.isEmpty())
        return;
    AlbumCoverFile = scratch(BrowsedCoverScratchName);
    // QFileInfo equality compares paths, so a picture chosen from the scratch file itself is not
    // copied onto itself.
    if (QFileInfo(AlbumCoverFile) != QFileInfo(chosen)) {
        if (QFileInfo(AlbumCoverFile).isFile())
            QFile::remove(AlbumCoverFile);
        // A picture that cannot be copied (held by another program, a full disk) is read from
        // where the user keeps it.
        if (!QFile::copy(chosen, AlbumCoverFile))
            AlbumCoverFile = chosen;
    }
    showCover();
}

void SuperTagging::showCover()
{
    // Whether a cover is written depends on this flag: WriteAlbumTags passes CoverFile only when
    // the file exists.
    AlbumUseCover = !AlbumCoverFile.isEmpty() && QFileInfo(AlbumCoverFile).isFile();
    TagCover->setPixmap(AlbumUseCover ? LoadCoverPicture(AlbumCoverFile) : library::DefaultCoverPicture());
    TagCover->repaint();
}

void SuperTagging::CommandDown_Click()
{
    const int v = scroll();
    const int c = AlbumCurrentRow;
    // The position of the current row. Example: scroll 2, row 24 gives position 27.
    const int p = c + v + 1;
    // The last position cannot move down, and a refused exchange leaves the display as it was.
    if (p >= AlbumEntryCount() || !exchange(p, p + 1))
        return;
    if (c != Rows - 1) {
        // Rendering the rows would fire textChanged; the flag keeps those texts from being written
        // back into the model.
        AlbumLoading = true;
        numberRows();
        setHighlight(c, false);
        renderRow(c);
        AlbumCurrentRow = c + 1;
        setHighlight(c + 1, true);
        renderRow(c + 1);
        if (p + 1 == AlbumEntryCount())
            CommandDown->setEnabled(false);
        CommandUp->setEnabled(true);
        ShowRowFileName(AlbumCurrentRow);
        AlbumLoading = false;
    } else {
        // On the last screen row the list scrolls one step instead, keeping the moved entry on the
        // highlighted row; VScroll1_Change re-renders.
        VScroll1->setValue(v + 1);
    }
}

void SuperTagging::CommandUp_Click()
{
    const int v = scroll();
    const int c = AlbumCurrentRow;
    const int p = c + v + 1;
    // Position 1 cannot move up.
    if (p <= 1 || p > AlbumEntryCount() || !exchange(p, p - 1))
        return;
    if (c != 0) {
        AlbumLoading = true;
        numberRows();
        setHighlight(c, false);
        renderRow(c);
        AlbumCurrentRow = c - 1;
        setHighlight(c - 1, true);
        renderRow(c - 1);
        if (p - 1 < AlbumEntryCount())
            CommandDown->setEnabled(true);
        if (p - 1 == 1)
            CommandUp->setEnabled(false);
        ShowRowFileName(AlbumCurrentRow);
        AlbumLoading = false;
    } else {
        // On row 0 the list scrolls back one step, keeping the moved entry on the highlighted row.
        VScroll1->setValue(v - 1);
    }
}

bool SuperTagging::exchange(int p, int to)
{
    // The model refuses a move across a disc boundary. The message then names the track and
    // whether it is the first or last of its disc.
    if (!AlbumEntries.ExchangeEntries(p, to)) {
        // A track moved among another disc's tracks would be written with neither its number nor
        // its disc there.
        const AlbumEntry& track = AlbumEntries.At(p);
        const QString where = to < p ? QStringLiteral("first") : QStringLiteral("last");
        const int disc = AlbumEntries.DiscAt(p);
        const QString of = disc == 0 ? QStringLiteral("without a disc number") : QStringLiteral("of disc %1").arg(disc);
        platform::MessageBox(QStringLiteral("\"%1\" is the %2 track %3. A track moves only among the tracks of its "
                                            "own disc.")
                                 .arg(track.Title, where, of),
                             platform::MsgButtons::Ok, QStringLiteral("Album Tagging"));
        return false;
    }
    // Cover items follow positions, so after a move their numbers and discs are renamed.
    nameCovers();
    return true;
}

void SuperTagging::CommandTrackPlus_Click()
{
    // Stays set until showFromTop clears it, through the clear, fill and scroll reset.
    AlbumLoading = true;
    VScroll1->setValue(0);
    clearRows();
    AlbumEntries.AddPlaceholder();
    TextTrackCount->setText(QString::number(AlbumEntryCount()));
    CommandTrackMin->setEnabled(true);
    setScrollBar();
    fillRows();
    // One cover item per position: the placeholder gets its own before every item is renamed.
    ComboCover->addItem(coverItem(AlbumEntryCount()));
    nameCovers();
    showFromTop();
}

void SuperTagging::CommandTrackMin_Click()
{
    // Only placeholders can be removed, never a selected track.
    if (AlbumEntries.Placeholders() <= 0)
        return;
    AlbumLoading = true;
    VScroll1->setValue(0);
    clearRows();
    // The placeholder goes; the entries after it move up and keep their order.
    AlbumEntries.RemovePlaceholder();
    TextTrackCount->setText(QString::number(AlbumEntryCount()));
    // Minus stays enabled while placeholders remain beyond the selected tracks.
    CommandTrackMin->setEnabled(AlbumEntryCount() != AlbumSelectedCount());
    setScrollBar();
    fillRows();
    // The last item goes, matching the one position fewer.
    ComboCover->removeItem(ComboCover->count() - 1);
    nameCovers();
    showFromTop();
}

void SuperTagging::showFromTop()
{
    LabelName->setText(AlbumEntryCount() > 0 ? AlbumEntries.At(1).FileName : QString());
    AlbumCurrentRow = 0;
    setHighlight(0, true);
    CommandUp->setEnabled(false);
    CommandDown->setEnabled(AlbumEntryCount() >= 2);
    if (CheckVA->isChecked())
        TextVA[0]->setFocus();
    else
        TextArtist->setFocus();
    // Ends the loading state that CommandTrackPlus_Click and CommandTrackMin_Click began.
    AlbumLoading = false;
}

void SuperTagging::TextArtist_Change()
{
    // Records only the user's edits; the text the dialog sets at opening is already in
    // AlbumArtist.
    if (!AlbumLoading)
        AlbumArtist = TextArtist->text();
}

void SuperTagging::TextAlbum_Change()
{
    if (!AlbumLoading)
        AlbumName = TextAlbum->text();
}

void SuperTagging::TextGenre_Change()
{
    if (AlbumLoading)
        return;
    // Called again when the box loses the focus: only a text changed counts as the user's genre.
    if (TextGenre->text() != AlbumGenreText)
        AlbumGenrePicked = true;
    AlbumGenreText = TextGenre->text();
}

void SuperTagging::TextYear_Change()
{
    if (!AlbumLoading)
        AlbumYear = TextYear->text();
}

void SuperTagging::TextSong_Change(int Index)
{
    // Example: row 2 at scroll 5 edits position 8's title. Rows past the count change nothing.
    const int p = Index + scroll() + 1;
    if (!AlbumLoading && p <= AlbumEntryCount())
        AlbumEntries.SetTitle(p, TextSong[size_t(Index)]->text());
}

void SuperTagging::TextVA_Change(int Index)
{
    const int p = Index + scroll() + 1;
    if (!AlbumLoading && p <= AlbumEntryCount())
        AlbumEntries.SetArtist(p, TextVA[size_t(Index)]->text());
}

void SuperTagging::TextSong_GotFocus(int Index)
{
    selectRow(Index, TextSong[size_t(Index)]);
}

void SuperTagging::TextVA_GotFocus(int Index)
{
    selectRow(Index, TextVA[size_t(Index)]);
}

void SuperTagging::selectRow(int r, QLineEdit* box)
{
    // Focus given while loading does not move the current row.
    if (AlbumLoading)
        return;
    const int p = r + scroll() + 1;
    ShowRowFileName(r);
    setHighlight(AlbumCurrentRow, false);
    setHighlight(r, true);
    AlbumCurrentRow = r;
    // Up is enabled from position 2; Down is enabled unless the row is the last position.
    CommandUp->setEnabled(p >= 2);
    CommandDown->setEnabled(p != AlbumEntryCount());
    SelectAll(box);
}

void SuperTagging::TextSong_LostFocus(int Index)
{
    // The row left stays the current one, so the move buttons act on it after the focus goes to
    // them.
    if (!AlbumLoading)
        AlbumCurrentRow = Index;
}

void SuperTagging::TextVA_LostFocus(int Index)
{
    if (!AlbumLoading)
        AlbumCurrentRow = Index;
}

void SuperTagging::putBackTag2()
{
    // Restores the four fields that Form_Activate saved and cleared.
    tagengine::Tag2Record& tag = engine_.Tag2Info;
    tag.NewCoverFile = AlbumSavedTag2.NewCoverFile;
    tag.CoverExtractFile = AlbumSavedTag2.CoverExtractFile;
    tag.Milliseconds = AlbumSavedTag2.Milliseconds;
    tag.NewCover = AlbumSavedTag2.NewCover;
}

void SuperTagging::CommandOK_Click()
{
    // The write lets events run through ProcessEvents, so a second OK during it is ignored.
    if (writing_)
        return;
    // While another job runs the dialog stays open with what the user entered.
    if (!tagger_.Jobs().Free())
        return;
    writing_ = true;
    // Lock comes before the write and Unlock after it; the saved Tag2Info fields go back before
    // the dialog closes.
    Lock();
    WriteAlbumTags();
    putBackTag2();
    Unlock();
    writing_ = false;
    accept();
}

void SuperTagging::CommandCancel_Click()
{
    reject();
}

void SuperTagging::reject()
{
    // Escape also calls reject; during a write it is ignored, so the Tag2Info fields are not put
    // back mid-run.
    if (writing_)
        return;
    putBackTag2();
    QDialog::reject();
}

void SuperTagging::WriteAlbumTags()
{
    AlbumWrite album;
    album.Entries = AlbumEntries.Entries();
    album.Artist = AlbumArtist;
    album.Album = AlbumName;
    // Example: an artist retyped to what was shown at opening still counts as left, and tracks
    // keep their own text as read.
    album.ArtistLeft = AlbumArtist == AlbumArtistShown;
    album.AlbumLeft = AlbumName == AlbumNameShown;
    album.Year = AlbumYear;
    // Tracks keep their own years only when the years differed and no year was typed.
    album.OwnYears = AlbumYearsDiffer && AlbumYear.isEmpty();
    album.Genre = AlbumGenreText;
    album.GenreIndex = Combo_Genre->currentIndex();
    album.GenreLeft = !AlbumGenrePicked;
    // Own genres hold only when the genres differed and the user picked none, neither from the
    // list nor by typing.
    album.OwnGenres = AlbumGenresDiffer && !AlbumGenrePicked;
    album.VariousArtists = CheckVA->isChecked();
    // A blank comment leaves Comment empty (nullopt); any other is written exactly as typed.
    if (!TextComment->text().trimmed().isEmpty())
        album.Comment = TextComment->text();
    album.CoverFile = AlbumUseCover ? AlbumCoverFile : QString();
    // The dialog itself is the JobUi, taking the lock and the progress of the run.
    Written = tagger_.WriteAlbumTags(album, *this);
}

// ---- library::JobUi ----

void SuperTagging::Lock()
{
    // The status line with the file name and bar lies outside these parts, so it stays live during
    // the write.
    for (QWidget* part : {static_cast<QWidget*>(Picture1), static_cast<QWidget*>(Frame1),
                          static_cast<QWidget*>(CommandCancel), static_cast<QWidget*>(CommandOK)})
        part->setEnabled(false);
}

void SuperTagging::Unlock()
{
    for (QWidget* part : {static_cast<QWidget*>(Picture1), static_cast<QWidget*>(Frame1),
                          static_cast<QWidget*>(CommandCancel), static_cast<QWidget*>(CommandOK)})
        part->setEnabled(true);
}

void SuperTagging::ShowProgress(bool visible)
{
    ProgressBar1->setVisible(visible);
}

void SuperTagging::ShowProgressBar(bool visible)
{
    ProgressBar1->setVisible(visible);
}

// The dialog has no phase line, so phases are dropped.
void SuperTagging::SetPhase(const QString&) {}

void SuperTagging::SetItem(const QString& text)
{
    // Repainted at once so the name shows while the write holds the thread.
    LabelName->setText(text);
    LabelName->repaint();
}

void SuperTagging::SetProgress(qint64 value, qint64 maximum)
{
    // Example: a maximum of 0 becomes the range 0 to 1; values beyond the range, or beyond int,
    // are clamped.
    ProgressBar1->setRange(0, int(std::clamp<qint64>(maximum, 1, INT_MAX)));
    ProgressBar1->setValue(int(std::clamp<qint64>(value, 0, ProgressBar1->maximum())));
}

void SuperTagging::ProcessEvents()
{
    // Lets the window run between tracks through the job fiber.
    platform::JobFiber::ProcessEvents();
}

}  // namespace songdeck::tagedit
