/*
 * A top-level window that tags one file at a time, offering runs of words from its file name
 * beside the values its tag holds. A track can come from a folder chosen by double-clicking the
 * file-name box, or from the library list through Previous, Next or the step after a write; each
 * one taken goes through takeTrack. There the member Tagger supplies the tags to show, and the
 * word runs are then appended to the Artist, Album and Title boxes. Write hands the fields and the
 * chosen tag versions to Tagger. Keys, focus and double-clicks of the fields all pass through one
 * event filter, and state_.FilenameTagActive is set by Open and cleared by Close.
 */
#include "tagedit/FilenameTag.h"

#include "common/Global.h"
#include "library/CoverPicture.h"
#include "platform/FileDialogs.h"
#include "platform/GuiHelpers.h"
#include "platform/MessageBox.h"
#include "tagedit/CoverArt.h"
#include "tagedit/FilenameWords.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace songdeck::tagedit {

namespace {

// Sets the object name and hands back the same pointer, so a widget is made and named in one
// expression.
template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Shown in the file-name box by Open until a track is taken.
const QString FolderHint =
    QStringLiteral("DoubleClick this textbox to select a folder, or select a track from the library list...");

// Empties both the item list and the typed text of an editable box.
void clearCombo(QComboBox* box)
{
    box->clear();
    box->setEditText(QString());
}

}  // namespace

// Tagger is built with the engine and the data folder; the controls all exist once buildControls
// returns.
FilenameTag::FilenameTag(tagengine::Id3Module& engine, Global& settings, TagEditState& state, QWidget* parent)
    : QWidget(parent), Tagger(engine, settings.DataFolder), settings_(settings), state_(state)
{
    // Tagger keeps a pointer into the shared settings rather than a copy of the folder.
    Tagger.LibraryFolder = &settings_.LibraryFolder;
    setObjectName(QStringLiteral("FilenameTag"));
    // A top-level window of its own, though it has a parent.
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Filename Tagging"));
    buildControls();
}

void FilenameTag::buildControls()
{
    auto combo = [this](const char* name) {
        auto* box = named(new QComboBox, QString::fromLatin1(name));
        box->setEditable(true);
        box->lineEdit()->setMaxLength(WholeTextLength);
        box->setInsertPolicy(QComboBox::NoInsert);  // Enter moves on; it adds no entry
        box->setMaxVisibleItems(20);
        // Wide enough for 40 characters before any item is added.
        box->setMinimumContentsLength(40);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return box;
    };
    auto edit = [](const char* name, int maxLength = WholeTextLength) {
        auto* e = named(new QLineEdit, QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        return e;
    };
    auto button = [](const char* name, const char* caption) {
        auto* b = named(new QPushButton(QString::fromLatin1(caption)), QString::fromLatin1(name));
        b->setAutoDefault(true);  // Enter presses the button that has the focus
        return b;
    };

    FT_Tag2_Combo_Artist = combo("FT_Tag2_Combo_Artist");
    FT_Tag2_Combo_Album = combo("FT_Tag2_Combo_Album");
    FT_Tag2_Combo_Title = combo("FT_Tag2_Combo_Title");
    // Track takes at most two characters and Year four; the other fields take WholeTextLength.
    FT_Tag2_Text_Track = edit("FT_Tag2_Text_Track", 2);
    FT_Tag2_Text_Year = edit("FT_Tag2_Text_Year", 4);
    FT_Tag2_VA = named(new QCheckBox(QStringLiteral("Various Artists")), QStringLiteral("FT_Tag2_VA"));
    FT_Tag2_Text_Genre = edit("FT_Tag2_Text_Genre");
    FT_Tag2_Combo_Genre = named(new QComboBox, QStringLiteral("FT_Tag2_Combo_Genre"));
    FT_Tag2_Text_Comment = edit("FT_Tag2_Text_Comment");
    // The Comment box starts with ProductTagComment, though Open clears it again.
    FT_Tag2_Text_Comment->setText(ProductTagComment);
    FT_CommandCover = button("FT_CommandCover", "Browse Cover Art...");
    FT_Command_Write_Tag = button("FT_Command_Write_Tag", "Write");
    FT_Check_Autoselect =
        named(new QCheckBox(QStringLiteral("Auto-select next track in library/folder after writing current tag(s)")),
              QStringLiteral("FT_Check_Autoselect"));
    // Writing steps on to the next track unless the user unchecks this.
    FT_Check_Autoselect->setChecked(true);
    FT_Command_Previous = button("FT_Command_Previous", "Previous track");
    FT_Command_Next = button("FT_Command_Next", "Next track");
    // The buttons' ids 0 to 2 follow the captions, and the group makes them exclusive.
    const char* optionCaptions[] = {"Tag v1.1 only", "Tag v2.3 only", "Tag v1.1 + v2.3"};
    auto* options = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        FT_Option1[i] =
            named(new QRadioButton(QString::fromLatin1(optionCaptions[i])), QStringLiteral("FT_Option1_%1").arg(i));
        options->addButton(FT_Option1[i], i);
    }
    // Both tag versions is the starting choice.
    FT_Option1[2]->setChecked(true);
    Command2 = button("Command2", "Close");
    FilenameText = edit("FilenameText");
    FilenameText->setReadOnly(true);
    FilenameText->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFF80; color: #0000C0; }"));
    FT_Cover_Tag = named(new QLabel, QStringLiteral("FT_Cover_Tag"));
    // The label is fixed at 160 square and scales whatever picture it gets, the default cover
    // included, to fit.
    FT_Cover_Tag->setFixedSize(160, 160);
    FT_Cover_Tag->setScaledContents(true);
    FT_Cover_Tag->setFrameShape(QFrame::Box);
    FT_Cover_Tag->setToolTip(QStringLiteral("DoubleClick to toggle none/original/new image..."));
    FT_Cover_Tag->setPixmap(library::DefaultCoverPicture());

    // The genre list is filled at start-up; until a position is set it shows none.
    connect(FT_Tag2_Combo_Genre->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        // QComboBox selects the first item that enters an empty list; until Open or setGenre sets
        // genreSet_, each insert puts the box back to no selection.
        if (!genreSet_)
            FT_Tag2_Combo_Genre->setCurrentIndex(-1);
    });

    // Layout: the file name on top, the tag fields with the cover beside them, then the writing
    // choices and the commands.
    FrameFilenameTag = named(new QGroupBox, QStringLiteral("FrameFilenameTag"));
    SubTagBox = named(new QFrame, QStringLiteral("SubTagBox"));
    TagUpdateBox = named(new QFrame, QStringLiteral("TagUpdateBox"));
    auto* fieldsGrid = new QGridLayout(SubTagBox);
    fieldsGrid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Without b, a spans columns 1 and 2; with b (the Genre row), a takes column 1 and b column 2.
    auto addRow = [&](const char* caption, QWidget* a, QWidget* b = nullptr) {
        fieldsGrid->addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
        fieldsGrid->addWidget(a, row, 1, 1, b ? 1 : 2);
        if (b)
            fieldsGrid->addWidget(b, row, 2);
        ++row;
    };
    addRow("Artist", FT_Tag2_Combo_Artist);
    addRow("Album", FT_Tag2_Combo_Album);
    addRow("Title", FT_Tag2_Combo_Title);
    auto* trackYear = new QHBoxLayout;
    trackYear->addWidget(FT_Tag2_Text_Track);
    trackYear->addWidget(new QLabel(QStringLiteral("Year")));
    trackYear->addWidget(FT_Tag2_Text_Year);
    trackYear->addWidget(FT_Tag2_VA);
    trackYear->addStretch();
    FT_Tag2_Text_Track->setMaximumWidth(40);
    FT_Tag2_Text_Year->setMaximumWidth(60);
    // The Track row holds a layout, not a widget, so addRow cannot build it.
    fieldsGrid->addWidget(new QLabel(QStringLiteral("Track")), row, 0);
    fieldsGrid->addLayout(trackYear, row++, 1, 1, 2);
    addRow("Genre", FT_Tag2_Text_Genre, FT_Tag2_Combo_Genre);
    addRow("Comment", FT_Tag2_Text_Comment);
    auto* coverColumn = new QVBoxLayout;
    coverColumn->addWidget(FT_Cover_Tag);
    coverColumn->addWidget(FT_CommandCover);
    coverColumn->addStretch();
    auto* frameLayout = new QHBoxLayout(FrameFilenameTag);
    frameLayout->addWidget(SubTagBox, 1);
    frameLayout->addLayout(coverColumn);

    auto* updateLayout = new QGridLayout(TagUpdateBox);
    updateLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        updateLayout->addWidget(FT_Option1[i], 0, i);
    updateLayout->addWidget(FT_Check_Autoselect, 1, 0, 1, 3);
    auto* commands = new QHBoxLayout;
    commands->addWidget(FT_Command_Write_Tag);
    commands->addWidget(FT_Command_Previous);
    commands->addWidget(FT_Command_Next);
    commands->addStretch();
    commands->addWidget(Command2);
    updateLayout->addLayout(commands, 2, 0, 1, 3);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Filename:")));
    top->addWidget(FilenameText, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(FrameFilenameTag);
    main->addWidget(TagUpdateBox);

    QWidget* const tabOrder[] = {FT_Tag2_Combo_Artist, FT_Tag2_Combo_Album,  FT_Tag2_Combo_Title,
                                 FT_Tag2_Text_Track,   FT_Tag2_Text_Year,    FT_Tag2_VA,
                                 FT_Tag2_Text_Genre,   FT_Tag2_Combo_Genre,  FT_Tag2_Text_Comment,
                                 FT_CommandCover,      FT_Command_Write_Tag, FT_Check_Autoselect,
                                 FT_Command_Previous,  FT_Command_Next,      FT_Option1[0],
                                 FT_Option1[1],        FT_Option1[2],        Command2,
                                 FilenameText};
    // Each control hands Tab on to the next in the array, ending at the file-name box.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    for (QWidget* w : {static_cast<QWidget*>(FT_Tag2_Combo_Artist), static_cast<QWidget*>(FT_Tag2_Combo_Album),
                       static_cast<QWidget*>(FT_Tag2_Combo_Title), static_cast<QWidget*>(FT_Tag2_Combo_Genre),
                       static_cast<QWidget*>(FT_Tag2_Text_Track), static_cast<QWidget*>(FT_Tag2_Text_Year),
                       static_cast<QWidget*>(FT_Tag2_Text_Genre), static_cast<QWidget*>(FT_Tag2_Text_Comment),
                       static_cast<QWidget*>(FilenameText), static_cast<QWidget*>(FT_Cover_Tag)})
        w->installEventFilter(this);
    // An editable combo box's keys and focus go to its own line edit, so the filter watches those
    // too.
    for (QComboBox* box : {FT_Tag2_Combo_Artist, FT_Tag2_Combo_Album, FT_Tag2_Combo_Title})
        box->lineEdit()->installEventFilter(this);

    // activated fires only on the user's choice, not on setCurrentIndex calls from the code.
    connect(FT_Tag2_Combo_Genre, &QComboBox::activated, this, [this] { FT_Tag2_Combo_Genre_Click(); });
    connect(FT_CommandCover, &QPushButton::clicked, this, [this] { FT_CommandCover_Click(); });
    connect(FT_Command_Write_Tag, &QPushButton::clicked, this, [this] { FT_Command_Write_Tag_Click(); });
    connect(FT_Command_Previous, &QPushButton::clicked, this, [this] { FT_Command_Previous_Click(); });
    connect(FT_Command_Next, &QPushButton::clicked, this, [this] { FT_Command_Next_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

// ---- opening and closing ---------------------------------------------------------------------

void FilenameTag::Open()
{
    FilenameText->setText(FolderHint);
    for (QComboBox* box : {FT_Tag2_Combo_Artist, FT_Tag2_Combo_Album, FT_Tag2_Combo_Title})
        clearCombo(box);
    FT_Tag2_Text_Track->clear();
    FT_Tag2_Text_Year->clear();
    FT_Tag2_Text_Genre->clear();
    FT_Tag2_VA->setChecked(false);
    // The genre goes to GenreUnknown, and genreSet_ is set before applyGenreRule so that later
    // fills of the genre list keep this position; no focus moves while opening.
    FT_Tag2_Combo_Genre->setCurrentIndex(GenreUnknown);
    genreSet_ = true;
    applyGenreRule(false);
    FT_Tag2_Text_Comment->clear();
    Tagger.ClearRecordForOpening();
    state_.FilenameTagActive = true;
    show();
    raise();
    activateWindow();
}

void FilenameTag::Command2_Click()
{
    // Close only hides the window, which stays built for the next Open.
    state_.FilenameTagActive = false;
    hide();
    emit Closed();
}

void FilenameTag::Form_QueryUnload(bool& Cancel, int UnloadMode)
{
    // Mode 0 is the user's close box, which is refused; only Close (Command2) takes the window
    // away.
    Cancel = UnloadMode == 0;
}

void FilenameTag::closeEvent(QCloseEvent* event)
{
    // The window system's close box is the user's unload; a close from the program goes ahead.
    bool cancel = false;
    // spontaneous() is true for a close that the window system sends.
    Form_QueryUnload(cancel, event->spontaneous() ? 0 : 1);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

// ---- taking a track ----------------------------------------------------------------------------

void FilenameTag::InitFilenameTag(const QString& Path, const QString& Folder, const QString& FileName, bool FromLibrary,
                                  int Index)
{
    // Packs the caller's arguments into the FtTrack that every track source uses.
    takeTrack(FtTrack{Path, Folder, FileName, FromLibrary, Index});
}

void FilenameTag::takeTrack(const FtTrack& track)
{
    FilenameText->setText(FileNameStem(track.FileName));
    // showTags clears the three boxes and puts each tag value in as item 0 before the word runs
    // are appended after it; that order makes index 0 the tag's value.
    showTags(Tagger.TakeTrack(track));
    const QStringList runs = FileNameWordRuns(track.FileName);
    const std::pair<QComboBox*, const QString*> boxes[] = {{FT_Tag2_Combo_Artist, &Tagger.FtTagArtist},
                                                           {FT_Tag2_Combo_Album, &Tagger.FtTagAlbum},
                                                           {FT_Tag2_Combo_Title, &Tagger.FtTagTitle}};
    for (auto [box, tagValue] : boxes) {
        box->addItems(runs);
        // The tag's own value stands first and is shown; without one the box starts empty.
        box->setCurrentIndex(tagValue->isEmpty() ? -1 : 0);
        if (tagValue->isEmpty())
            box->setEditText(QString());
    }
}

void FilenameTag::showTags(const FtShownTags& shown)
{
    const std::pair<QComboBox*, const QString*> boxes[] = {{FT_Tag2_Combo_Artist, &shown.Artist},
                                                           {FT_Tag2_Combo_Album, &shown.Album},
                                                           {FT_Tag2_Combo_Title, &shown.Title}};
    for (auto [box, value] : boxes) {
        clearCombo(box);
        if (!value->isEmpty())
            box->addItem(*value);
    }
    FT_Tag2_Text_Track->setText(shown.Track);
    FT_Tag2_Text_Year->setText(shown.Year);
    FT_Tag2_VA->setChecked(shown.VariousArtists);
    setGenre(shown.Genre);
    SetTextFromStart(FT_Tag2_Text_Comment, shown.Comment);
    Load_FT_Cover();
}

// ---- genre ---------------------------------------------------------------------------------------

void FilenameTag::setGenre(const GenreChoice& genre)
{
    // Marking the genre as set first stops the list-fill handler from clearing this position
    // afterwards.
    genreSet_ = true;
    FT_Tag2_Combo_Genre->setCurrentIndex(genre.Position);
    SetTextFromStart(FT_Tag2_Text_Genre, genre.Text);
    FT_Tag2_Text_Genre->setEnabled(genre.TextEnabled);
}

void FilenameTag::applyGenreRule(bool moveFocus)
{
    const int position = FT_Tag2_Combo_Genre->currentIndex();
    // ApplyGenreRule gets the chosen position and the text box's present state, and returns the
    // text, position and enabled state to show.
    setGenre(ApplyGenreRule(position, {position, FT_Tag2_Text_Genre->text(), FT_Tag2_Text_Genre->isEnabled()}));
    // Focus moves only when asked, when a genre is chosen (position 0 or above) and when the
    // window can take it. GenreUserDefined then goes to the genre text to be typed, and any other
    // genre to Comment.
    if (!moveFocus || position < 0 || !isVisible() || !isEnabled())
        return;
    if (position == GenreUserDefined)
        FT_Tag2_Text_Genre->setFocus();
    else
        FT_Tag2_Text_Comment->setFocus();
}

void FilenameTag::FT_Tag2_Combo_Genre_Click()
{
    applyGenreRule(true);
}

// ---- cover -----------------------------------------------------------------------------------------

void FilenameTag::Load_FT_Cover()
{
    // Tagger names the picture file of its present cover choice; a path that is empty or
    // unreadable shows the default cover.
    FT_Cover_Tag->setPixmap(LoadCoverPicture(Tagger.CoverPicture()));
}

void FilenameTag::FT_Cover_Tag_DblClick()
{
    // Tagger steps to its next cover choice, and the label is reloaded to show it.
    Tagger.CycleCoverChoice();
    Load_FT_Cover();
}

void FilenameTag::FT_CommandCover_Click()
{
    const QString picture = BrowseCoverArt(this, settings_, state_);
    // An empty answer (cancelled or refused) leaves Tagger's cover choice as it was.
    if (picture.isEmpty())
        return;
    Tagger.ChooseNewCover(picture);
    Load_FT_Cover();
}

// ---- folder browse and the track walkers ------------------------------------------------------------

void FilenameTag::FilenameText_DblClick()
{
    const QString folder = platform::BrowseForFolder();
    // Nothing happens for an empty folder answer.
    if (folder.isEmpty())
        return;
    // Only the folder's first track is taken; the present track stays when the folder has none.
    const std::optional<FtTrack> first = FilenameTagger::FirstInFolder(folder);
    if (!first) {
        platform::MessageBox(QStringLiteral("There are no mp3-tracks in this folder!"), platform::MsgButtons::Ok,
                             QStringLiteral("File error"));
        return;
    }
    takeTrack(*first);
    FT_Tag2_Combo_Artist->setFocus();
}

const QAbstractItemModel* FilenameTag::libraryModel() const
{
    // With no library list set, a null model is passed on to Neighbour as it is.
    return LibraryList ? LibraryList->model() : nullptr;
}

void FilenameTag::FT_Command_Previous_Click()
{
    // -1 steps back; with no neighbour the present track stays shown.
    if (const std::optional<FtTrack> track = Tagger.Neighbour(-1, libraryModel()))
        takeTrack(*track);
}

void FilenameTag::FT_Command_Next_Click()
{
    if (const std::optional<FtTrack> track = Tagger.Neighbour(1, libraryModel()))
        takeTrack(*track);
}

// ---- Write ---------------------------------------------------------------------------------------------

FtFields FilenameTag::fields() const
{
    // An editable combo's currentText is the text in its edit box, whether typed or chosen; the
    // genre is passed both as its text and as the combo position.
    return FtFields{
        FT_Tag2_Combo_Artist->currentText(), FT_Tag2_Combo_Album->currentText(),  FT_Tag2_Combo_Title->currentText(),
        FT_Tag2_Text_Track->text(),          FT_Tag2_Text_Year->text(),           FT_Tag2_VA->isChecked(),
        FT_Tag2_Text_Genre->text(),          FT_Tag2_Combo_Genre->currentIndex(), FT_Tag2_Text_Comment->text()};
}

FtTagVersions FilenameTag::versions() const
{
    // Neither of the first two options checked means Both.
    if (FT_Option1[0]->isChecked())
        return FtTagVersions::V1Only;
    return FT_Option1[1]->isChecked() ? FtTagVersions::V2Only : FtTagVersions::Both;
}

void FilenameTag::FT_Command_Write_Tag_Click()
{
    // The write happens whether or not auto-select is on; with it off, the focus also stays where
    // it was.
    const FtWriteResult result = Tagger.Write(fields(), versions());
    if (!FT_Check_Autoselect->isChecked())
        return;
    // Only a track whose tags were all written is left behind; after a failure the track stays
    // for the user to try again.
    if (result == FtWriteResult::Written) {
        if (const std::optional<FtTrack> next = Tagger.Neighbour(1, libraryModel()))
            takeTrack(*next);
    }
    // Back to Artist, ready for the next track or a retry.
    FT_Tag2_Combo_Artist->setFocus();
}

// ---- keys and mouse ----------------------------------------------------------------------------------

bool FilenameTag::enterPressed(QWidget* control)
{
    // Enter follows a fixed chain through the fields; the return value tells the filter whether
    // Enter was used up.
    QWidget* next = nullptr;
    // From Year, Enter goes to the genre text only while it is enabled, otherwise to the genre
    // list; from Comment it goes to Write, whose autoDefault lets a second Enter press it.
    if (control == FT_Tag2_Combo_Artist)
        next = FT_Tag2_Combo_Album;
    else if (control == FT_Tag2_Combo_Album)
        next = FT_Tag2_Combo_Title;
    else if (control == FT_Tag2_Combo_Title)
        next = FT_Tag2_Text_Track;
    else if (control == FT_Tag2_Text_Track)
        next = FT_Tag2_Text_Year;
    else if (control == FT_Tag2_Text_Year)
        next = FT_Tag2_Text_Genre->isEnabled() ? static_cast<QWidget*>(FT_Tag2_Text_Genre) : FT_Tag2_Combo_Genre;
    else if (control == FT_Tag2_Text_Genre)
        next = FT_Tag2_Text_Comment;
    else if (control == FT_Tag2_Text_Comment)
        next = FT_Command_Write_Tag;
    else if (control == FT_Tag2_Combo_Genre) {
        // Enter on the genre list applies its choice as a click would, focus move included.
        applyGenreRule(true);
        return true;
    }
    // Any other control, such as the file-name box, lets Enter through.
    if (!next)
        return false;
    next->setFocus();
    return true;
}

void FilenameTag::keyPressEvent(QKeyEvent* event)
{
    // Escape is Cancel, once no control took it. A shortcut would go before an open drop-down
    // list; the Escape that folds one goes to the list, which holds the keyboard while it is open,
    // and never comes here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() emits clicked, so Escape runs Command2_Click just as the button would.
        Command2->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FilenameTag::eventFilter(QObject* watched, QEvent* event)
{
    // A combo box's own line edit stands for the combo box.
    QWidget* control = qobject_cast<QWidget*>(watched);
    // The genre combo is not editable and has no line edit, so it arrives as itself.
    if (control && control->parentWidget() && qobject_cast<QComboBox*>(control->parentWidget()))
        control = control->parentWidget();

    switch (event->type()) {
    case QEvent::FocusIn:
        // Only the four plain text boxes select all on focus; combo boxes keep their selection as
        // it is.
        if (control == FT_Tag2_Text_Track || control == FT_Tag2_Text_Year || control == FT_Tag2_Text_Genre
            || control == FT_Tag2_Text_Comment)
            static_cast<QLineEdit*>(control)->selectAll();
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter is swallowed whenever enterPressed used it, before the control sees it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return enterPressed(control);
        // In Track and Year, a key whose text holds any printable non-digit, such as "-" (45), is
        // dropped whole.
        if (control == FT_Tag2_Text_Track || control == FT_Tag2_Text_Year) {
            // Digits only; control characters such as backspace still work.
            for (QChar c : key->text())
                if (c.unicode() > 31 && (c < QLatin1Char('0') || c > QLatin1Char('9')))
                    return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Double-clicks on the file-name box and on the cover are used up here, so the box's own
        // word selection does not run.
        if (control == FilenameText) {
            FilenameText_DblClick();
            return true;
        }
        if (control == FT_Cover_Tag) {
            FT_Cover_Tag_DblClick();
            return true;
        }
        break;
    default:
        break;
    }
    // Every event not used above goes on to the watched control.
    return QWidget::eventFilter(watched, event);
}

}  // namespace songdeck::tagedit
