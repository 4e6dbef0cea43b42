// Base's handlers of the tag editing panels and the taggers; they hand the work to tagedit/.
#include "frame/Base.h"

#include "common/SharedTables.h"
#include "library/CoverPicture.h"
#include "library/LibraryRow.h"
#include "platform/EventHook.h"
#include "platform/GuiHelpers.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "playback/PlaylistModel.h"
#include "tagedit/CoverArt.h"
#include "tagedit/FieldKeys.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/LibraryTagger.h"
#include "tagedit/TagPanelEditor.h"
#include "tagedit/TrackRows.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace songdeck::frame {

namespace {

// Sets the object name and returns the same pointer, so a widget can be made and named in one
// expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The length limit defaults to WholeTextLength; the Tag1 boxes pass their own limits below.
QLineEdit* textBox(const char* name, int maxLength = WholeTextLength)
{
    auto* box = named(new QLineEdit, name);
    box->setMaxLength(maxLength);
    return box;
}

// A box of up to width digits.
QLineEdit* numberBox(const char* name, int width)
{
    // Worked example: a width of 4 measures "000000" in the box's font and adds 12 pixels, so the
    // box fits two more digits than it accepts, plus a margin.
    auto* box = named(new QLineEdit, name);
    // AcceptDigits gets the digit count; the width set below only sizes the box.
    tagedit::AcceptDigits(box, width);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(width + 2, QLatin1Char('0'))) + 12);
    return box;
}

QPushButton* button(const char* name, const char* caption)
{
    auto* b = named(new QPushButton(QString::fromLatin1(caption)), name);
    b->setAutoDefault(true);  // Enter presses the button that has the focus
    return b;
}

// A panel's rows, tightly packed: the panels have the fixed extent of the window's layout.
QGridLayout* panelGrid(QWidget* panel)
{
    // Children take the panel's 8-point font, so every box, caption and button in the panel is
    // small.
    QFont small = panel->font();
    small.setPointSize(8);
    panel->setFont(small);
    auto* grid = new QGridLayout(panel);
    // The margins and spacings are in pixels and are kept small so all rows fit the panel.
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    return grid;
}

QLabel* caption(const char* text)
{
    return new QLabel(QString::fromLatin1(text));
}

}  // namespace

// ---- the panels ----

void Base::buildTagPanels()
{
    // The Tag1 limits are 30 characters for artist, album and title, 2 digits for track, 4 for
    // year and 28 for comment. FillTag1Panel may raise the comment limit to 30.
    Tag1_Text_Artist = textBox("Tag1_Text_Artist", 30);
    Tag1_Text_Album = textBox("Tag1_Text_Album", 30);
    Tag1_Text_Track = numberBox("Tag1_Text_Track", 2);
    Tag1_Text_Year = numberBox("Tag1_Text_Year", 4);
    Tag1_Text_Title = textBox("Tag1_Text_Title", 30);
    Tag1_Combo_Genre = named(new QComboBox, "Tag1_Combo_Genre");
    Tag1_Text_Comment = textBox("Tag1_Text_Comment", 28);
    Command_Write_Tag1 = button("Command_Write_Tag1", "Write");
    CommandCopyTagv2 = button("CommandCopyTagv2", "Copy from Tag v2.3");

    QGridLayout* g1 = panelGrid(FrameTag1);
    int row = 0;
    // The nullptr entry marks the Track row, which holds the track box, a Year caption and the
    // year box in one cell.
    const std::pair<const char*, QWidget*> rows1[] = {{"Artist", Tag1_Text_Artist}, {"Album", Tag1_Text_Album},
                                                      {"Track", nullptr},           {"Title", Tag1_Text_Title},
                                                      {"Genre", Tag1_Combo_Genre},  {"Comment", Tag1_Text_Comment}};
    // row goes up once per entry, so the six entries fill rows 0 to 5 and the buttons take row 6.
    for (auto [text, field] : rows1) {
        g1->addWidget(caption(text), row, 0);
        if (field) {
            g1->addWidget(field, row++, 1);
            continue;
        }
        auto* trackYear = new QHBoxLayout;
        trackYear->addWidget(Tag1_Text_Track);
        trackYear->addWidget(caption("Year"));
        trackYear->addWidget(Tag1_Text_Year);
        trackYear->addStretch();
        g1->addLayout(trackYear, row++, 1);
    }
    auto* commands1 = new QHBoxLayout;
    commands1->addWidget(Command_Write_Tag1);
    commands1->addWidget(CommandCopyTagv2);
    // The button row spans both columns, caption and field.
    g1->addLayout(commands1, row, 0, 1, 2);

    // The Tag2 text boxes keep the default WholeTextLength limit.
    Tag2_Text_Artist = textBox("Tag2_Text_Artist");
    Tag2_Text_Album = textBox("Tag2_Text_Album");
    Tag2_Text_Track = numberBox("Tag2_Text_Track", 2);
    Tag2_Text_Year = numberBox("Tag2_Text_Year", 4);
    Tag2_Combo_VA = named(new QComboBox, "Tag2_Combo_VA");
    // Index 0 is "No" and index 1 is "Yes". FillTag2Panel and tag2Panel both rely on that order
    // for VA.
    Tag2_Combo_VA->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    Tag2_Text_Time = named(new QLineEdit, "Tag2_Text_Time");
    Tag2_Text_Time->setEnabled(false);  // shown, never edited
    Tag2_Text_Time->setMaximumWidth(Tag2_Text_Time->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 16);
    Tag2_Text_Title = textBox("Tag2_Text_Title");
    Tag2_Text_Genre = textBox("Tag2_Text_Genre");
    // The genre text box starts disabled; setTag2Genre turns it on or off with each genre shown.
    Tag2_Text_Genre->setEnabled(false);
    Tag2_Combo_Genre = named(new QComboBox, "Tag2_Combo_Genre");
    // The genre names arrive after the panels are laid out: the lists take the room of their
    // longest name whenever they are filled, and never less, so every name reads whole.
    for (QComboBox* genres : {Tag1_Combo_Genre, Tag2_Combo_Genre}) {
        genres->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        genres->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    Tag2_Text_Comment = textBox("Tag2_Text_Comment");
    // The comment box starts with DefaultTagComment, and clearTagPanels keeps whatever text it
    // holds.
    Tag2_Text_Comment->setText(tagengine::DefaultTagComment);
    Command_Write_Tag2 = button("Command_Write_Tag2", "Write");
    // The Writes are on only while the panels show a track.
    Command_Write_Tag1->setEnabled(false);
    Command_Write_Tag2->setEnabled(false);
    CommandCopyTagv1 = button("CommandCopyTagv1", "Copy from Tag v1.1");
    CommandSuperTag = button("CommandSuperTag", "Tag selection as Album...");
    cmdAlbumTag = button("cmdAlbumTag", "Tag Album...");
    CommandCover = button("CommandCover", "Browse Cover Art...");
    // The cover is a fixed 128 by 128 pixel square in a box frame, and it starts with the default
    // picture.
    Cover_Tag = named(new QLabel, "Cover_Tag");
    Cover_Tag->setFixedSize(128, 128);
    Cover_Tag->setScaledContents(true);  // the picture is stretched to the square
    Cover_Tag->setFrameShape(QFrame::Box);
    Cover_Tag->setPixmap(library::DefaultCoverPicture());

    QGridLayout* g2 = panelGrid(FrameTag2);
    row = 0;
    // Artist and Album span columns 1 and 2; column 3 belongs to the cover.
    for (auto [text, field] :
         {std::pair<const char*, QWidget*>{"Artist", Tag2_Text_Artist}, {"Album", Tag2_Text_Album}}) {
        g2->addWidget(caption(text), row, 0);
        g2->addWidget(field, row++, 1, 1, 2);
    }
    auto* numbers = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Tag2_Text_Track), static_cast<QWidget*>(caption("Year")),
                       static_cast<QWidget*>(Tag2_Text_Year), static_cast<QWidget*>(caption("VA")),
                       static_cast<QWidget*>(Tag2_Combo_VA), static_cast<QWidget*>(caption("Time")),
                       static_cast<QWidget*>(Tag2_Text_Time)})
        numbers->addWidget(w);
    numbers->addStretch();
    // Track, Year, VA and Time share one row, packed to the left by the stretch.
    g2->addWidget(caption("Track"), row, 0);
    g2->addLayout(numbers, row++, 1, 1, 2);
    g2->addWidget(caption("Title"), row, 0);
    g2->addWidget(Tag2_Text_Title, row++, 1, 1, 2);
    g2->addWidget(caption("Genre"), row, 0);
    // The genre text box and the genre list share a row, in columns 1 and 2.
    g2->addWidget(Tag2_Text_Genre, row, 1);
    g2->addWidget(Tag2_Combo_Genre, row++, 2);
    g2->addWidget(caption("Comment"), row, 0);
    g2->addWidget(Tag2_Text_Comment, row++, 1, 1, 2);
    auto* commands2 = new QHBoxLayout;
    for (QPushButton* b : {Command_Write_Tag2, CommandCopyTagv1, CommandSuperTag, cmdAlbumTag})
        commands2->addWidget(b);
    commands2->addStretch();
    g2->addLayout(commands2, row, 0, 1, 3);
    auto* coverColumn = new QVBoxLayout;
    coverColumn->addWidget(Cover_Tag, 0, Qt::AlignHCenter);
    coverColumn->addWidget(CommandCover);
    coverColumn->addStretch();
    // The cover column starts at row 0 in column 3 and spans row + 1 rows, down to and including
    // the button row.
    g2->addLayout(coverColumn, 0, 3, row + 1, 1);
    // Only column 1 stretches, so any extra width goes to the text boxes.
    g2->setColumnStretch(1, 1);

    // Tab moves through each array in order, and the two panels form two separate chains.
    QWidget* const order1[] = {Tag1_Text_Artist,  Tag1_Text_Album,    Tag1_Text_Track,
                               Tag1_Text_Year,    Tag1_Text_Title,    Tag1_Combo_Genre,
                               Tag1_Text_Comment, Command_Write_Tag1, CommandCopyTagv2};
    QWidget* const order2[] = {Tag2_Text_Artist, Tag2_Text_Album,   Tag2_Text_Track,    Tag2_Text_Year,
                               Tag2_Combo_VA,    Tag2_Text_Time,    Tag2_Text_Title,    Tag2_Text_Genre,
                               Tag2_Combo_Genre, Tag2_Text_Comment, Command_Write_Tag2, CommandCopyTagv1,
                               CommandSuperTag,  cmdAlbumTag,       CommandCover};
    // Starting at 1 links each widget to the one after it, so n widgets make n - 1 links.
    for (size_t i = 1; i < std::size(order1); ++i)
        setTabOrder(order1[i - 1], order1[i]);
    for (size_t i = 1; i < std::size(order2); ++i)
        setTabOrder(order2[i - 1], order2[i]);

    // trackRows_ is made first because the panel editor and the tagger both take it by reference.
    trackRows_ = std::make_unique<tagedit::TrackRows>(ctx_.Library, ctx_.Engine, ctx_.Player, *PlaylistModel);
    tagPanels_ = std::make_unique<tagedit::TagPanelEditor>(ctx_.Engine, g_, ctx_.TagEdit, *trackRows_, ctx_.Jobs);
    tagger_ = std::make_unique<tagedit::LibraryTagger>(ctx_.Engine, g_, ctx_.TagEdit, *trackRows_, ctx_.Library);
    tagger_->SetJobUi(this);
    // A Tag Selection run shows the written tracks again before it reports what failed.
    tagger_->ShowWritten = [this](const QStringList& written) { afterTagging(written); };
}

void Base::connectTagEditCommands()
{
    connect(MenuItem(QStringLiteral("mnu_Extra_Filename_Tag")), &QAction::triggered, this,
            [this] { mnu_Extra_Filename_Tag_Click(); });
    // A single click in the library list shows that row's tags through MP3_List_Click.
    connect(MP3_List, &QAbstractItemView::clicked, this, [this] { MP3_List_Click(); });
    // Remove, Erase, Refresh and another library's rows take tracks out of the list.
    connect(LibraryModel, &QAbstractItemModel::rowsRemoved, this, [this] { followShownTrack(); });
    connect(LibraryModel, &QAbstractItemModel::modelReset, this, [this] { followShownTrack(); });
    // Key releases drive the panels from the keyboard. MP3_List_KeyUp ignores keys that leave the
    // current row unchanged and turns Delete into Remove Track.
    platform::OnEvent(MP3_List, QEvent::KeyRelease, [this](QEvent* e) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // A held key repeats its release here: the panels follow a held arrow key, but a held
        // Delete removes one track, not one per repeat.
        if (k->isAutoRepeat() && k->key() == Qt::Key_Delete)
            return;
        MP3_List_KeyUp(k->key(), platform::ShiftState(k->modifiers()));
    });

    // Each button is paired with its Base handler, and the loop captures the member pointer by
    // value.
    const std::pair<QPushButton*, void (Base::*)()> commands[] = {{Command_Write_Tag2, &Base::Command_Write_Tag2_Click},
                                                                  {CommandCover, &Base::CommandCover_Click},
                                                                  {Command_Write_Tag1, &Base::Command_Write_Tag1_Click},
                                                                  {CommandCopyTagv2, &Base::CommandCopyTagv2_Click},
                                                                  {CommandCopyTagv1, &Base::CommandCopyTagv1_Click}};
    for (auto [b, handler] : commands)
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    // activated fires only when the user picks an entry, so the setCurrentIndex in setTag2Genre
    // does not call this handler again.
    connect(Tag2_Combo_Genre, &QComboBox::activated, this, [this] { Tag2_Combo_Genre_Click(); });

    // The three combo boxes have no GotFocus member (nullptr), so only their key press is hooked.
    struct Field {
        QWidget* control;
        void (Base::*gotFocus)();
        void (Base::*keyPress)(int&);
    };
    const Field fields[] = {
        {Tag1_Text_Artist, &Base::Tag1_Text_Artist_GotFocus, &Base::Tag1_Text_Artist_KeyPress},
        {Tag1_Text_Album, &Base::Tag1_Text_Album_GotFocus, &Base::Tag1_Text_Album_KeyPress},
        {Tag1_Text_Track, &Base::Tag1_Text_Track_GotFocus, &Base::Tag1_Text_Track_KeyPress},
        {Tag1_Text_Year, &Base::Tag1_Text_Year_GotFocus, &Base::Tag1_Text_Year_KeyPress},
        {Tag1_Text_Title, &Base::Tag1_Text_Title_GotFocus, &Base::Tag1_Text_Title_KeyPress},
        {Tag1_Combo_Genre, nullptr, &Base::Tag1_Combo_Genre_KeyPress},
        {Tag1_Text_Comment, &Base::Tag1_Text_Comment_GotFocus, &Base::Tag1_Text_Comment_KeyPress},
        {Tag2_Text_Artist, &Base::Tag2_Text_Artist_GotFocus, &Base::Tag2_Text_Artist_KeyPress},
        {Tag2_Text_Album, &Base::Tag2_Text_Album_GotFocus, &Base::Tag2_Text_Album_KeyPress},
        {Tag2_Text_Track, &Base::Tag2_Text_Track_GotFocus, &Base::Tag2_Text_Track_KeyPress},
        {Tag2_Text_Year, &Base::Tag2_Text_Year_GotFocus, &Base::Tag2_Text_Year_KeyPress},
        {Tag2_Combo_VA, nullptr, &Base::Tag2_Combo_VA_KeyPress},
        {Tag2_Text_Title, &Base::Tag2_Text_Title_GotFocus, &Base::Tag2_Text_Title_KeyPress},
        {Tag2_Text_Genre, &Base::Tag2_Text_Genre_GotFocus, &Base::Tag2_Text_Genre_KeyPress},
        {Tag2_Combo_Genre, nullptr, &Base::Tag2_Combo_Genre_KeyPress},
        {Tag2_Text_Comment, &Base::Tag2_Text_Comment_GotFocus, &Base::Tag2_Text_Comment_KeyPress},
    };
    for (const Field& f : fields) {
        if (f.gotFocus)
            tagedit::OnGotFocus(f.control, [this, h = f.gotFocus] { (this->*h)(); });
        // The key is passed by reference, so each handler may change it.
        tagedit::OnKeyPress(f.control, [this, h = f.keyPress](int& key) { (this->*h)(key); });
    }
    connectTaggingCommands();
}

tagedit::FilenameTag* Base::FilenameTagWindow()
{
    // The window is made on first use, given this window, and kept in filenameTag_; later calls
    // return the same window.
    if (!filenameTag_) {
        filenameTag_ = new tagedit::FilenameTag(ctx_.Engine, g_, ctx_.TagEdit, this);
        filenameTag_->LibraryList = MP3_List;
        filenameTag_->Tagger.Jobs = &ctx_.Jobs;
        filenameTag_->Tagger.Library = &ctx_.Library;
        // Tracks the window writes reach the shared track rows through FilenameTagTrackWritten.
        filenameTag_->Tagger.TrackWritten = [this](const tagedit::WrittenTrack& track) {
            FilenameTagTrackWritten(track);
        };
        // Closing the window turns its menu item back on; mnu_Extra_Filename_Tag_Click turns it
        // off.
        connect(filenameTag_, &tagedit::FilenameTag::Closed, this,
                [this] { MenuItem(QStringLiteral("mnu_Extra_Filename_Tag"))->setEnabled(true); });
    }
    return filenameTag_;
}

void Base::mnu_Extra_Filename_Tag_Click()
{
    MenuItem(QStringLiteral("mnu_Extra_Filename_Tag"))->setEnabled(false);
    FilenameTagWindow()->Open();
}

// ---- showing a track ----

void Base::MP3_List_Click()
{
    // With no current row, nothing changes and no message shows.
    const QModelIndex current = MP3_List->currentIndex();
    if (!current.isValid())
        return;
    const QAbstractItemModel* list = MP3_List->model();
    const int row = current.row();
    // listShownRow_ is set before the checks, so even a missing file counts as shown, and
    // MP3_List_KeyUp then skips keys that leave the row unmoved. panelRow_ changes only after the
    // track is shown.
    listShownRow_ = list->index(row, 0);
    const QString folder = list->data(list->index(row, library::ColFolder)).toString();
    const QString file = list->data(list->index(row, library::ColFileName)).toString();
    // The path joins AddBackslash of the row's folder column with its file name column.
    const QString path = AddBackslash(folder) + file;
    if (!FileExists(path)) {
        platform::MessageBox(path, platform::MsgButtons::Ok, QStringLiteral("File not found"));
        return;
    }
    if (!platform::IsRegularFile(path)) {  // a FIFO, say: nothing to read in it
        platform::MessageBox(path, platform::MsgButtons::Ok, QStringLiteral("Not a file"));
        return;
    }
    const qint64 id = list->data(list->index(row, library::ColID)).toLongLong();
    // The editor gets a one-based row (row + 1) and the row's library ID, and it returns what
    // showTrack puts into both panels.
    showTrack(tagPanels_->ShowTrack(path, row + 1, id));
    panelRow_ = listShownRow_;
    ShowMpegInfo(path);
    // While the filename tagger is active, it follows the shown track and takes the focus.
    if (ctx_.TagEdit.FilenameTagActive) {
        tagedit::FilenameTag* window = FilenameTagWindow();
        window->InitFilenameTag(path, folder, file, true, row + 1);
        window->activateWindow();
        window->setFocus();
    }
}

void Base::MP3_List_KeyUp(int KeyCode, int)
{
    if (KeyCode == Qt::Key_Delete) {
        // Remove Track, without asking.
        if (QAction* remove = MenuItem(QStringLiteral("mnu_Remove_Track")))
            remove->trigger();
        return;
    }
    const QModelIndex current = MP3_List->currentIndex();
    // The rows are compared by number only; listShownRow_ is a persistent index, which the model
    // keeps in step as rows move.
    if (current.isValid() && listShownRow_.isValid() && current.row() == listShownRow_.row())
        return;  // the key did not move: what shows (or the box about a missing file) stays
    MP3_List_Click();
}

void Base::showTrack(const tagedit::ShownTrack& shown)
{
    // Filling the panels turns both Write buttons on; clearTagPanels turns them off again.
    FillTag1Panel(shown.Tag1);
    FillTag2Panel(shown.Tag2, shown.Cover);
    Command_Write_Tag1->setEnabled(true);
    Command_Write_Tag2->setEnabled(true);
}

void Base::FillTag1Panel(const tagedit::Tag1Panel& panel)
{
    SetTextFromStart(Tag1_Text_Artist, panel.Artist);
    SetTextFromStart(Tag1_Text_Album, panel.Album);
    Tag1_Text_Track->setText(panel.Track);
    Tag1_Text_Year->setText(panel.Year);
    SetTextFromStart(Tag1_Text_Title, panel.Title);
    // The genre list's index comes straight from the panel, and -1 leaves no genre chosen.
    Tag1_Combo_Genre->setCurrentIndex(panel.Genre);
    // An ID3v1.0 trailer's comment has 30 characters; one written anew, 28.
    Tag1_Text_Comment->setMaxLength(panel.Comment.size() > 28 ? 30 : 28);
    // Worked example: a 30-character comment gives 30 > 28, so the limit becomes 30 and the box
    // can hold it whole; a 12-character comment gives 28. The limit is set before the text goes
    // in.
    SetTextFromStart(Tag1_Text_Comment, panel.Comment);
}

void Base::FillTag2Panel(const tagedit::Tag2Panel& panel, const QString& cover)
{
    SetTextFromStart(Tag2_Text_Artist, panel.Artist);
    SetTextFromStart(Tag2_Text_Album, panel.Album);
    Tag2_Text_Track->setText(panel.Track);
    Tag2_Text_Year->setText(panel.Year);
    // VA true selects "Yes" (index 1); false selects "No".
    Tag2_Combo_VA->setCurrentIndex(panel.VA ? 1 : 0);
    Tag2_Text_Time->setText(panel.Time);
    SetTextFromStart(Tag2_Text_Title, panel.Title);
    setTag2Genre(panel.Genre);
    SetTextFromStart(Tag2_Text_Comment, panel.Comment);
    // An empty cover string shows the default picture. Any other value loads the picture from the
    // engine's CoverExtractFile, not from the string itself.
    if (cover.isEmpty())
        Cover_Tag->setPixmap(library::DefaultCoverPicture());
    else
        Load_Tag_Cover();
}

void Base::clearTagPanels()
{
    FillTag1Panel(tagedit::Tag1Panel());        // every box empty, no genre chosen
    tagedit::Tag2Panel empty;                   // VA "No", no genre chosen
    empty.Comment = Tag2_Text_Comment->text();  // the comment box keeps its text
    FillTag2Panel(empty, QString());
    // The editor forgets the track and panelRow_ is emptied, so followShownTrack finds nothing
    // shown.
    tagPanels_->ForgetShownTrack();
    panelRow_ = QPersistentModelIndex();
    // Nothing to write: a Write would otherwise do nothing and say nothing.
    Command_Write_Tag1->setEnabled(false);
    Command_Write_Tag2->setEnabled(false);
}

void Base::followShownTrack()
{
    const QString shown = tagPanels_->ShownPath();
    // There is nothing to follow when no track is shown. While panelRow_ is valid, the model has
    // kept that row, so the panels still match it.
    if (shown.isEmpty() || panelRow_.isValid())
        return;
    // A list filled anew (another library, many rows removed at once) keeps no row index: the
    // track is looked for by its ID, and the path tells it from another library's row.
    const int row = LibraryModel->FindID(ctx_.TagEdit.TagPanelID);
    // Worked example: after a reset, the ID might be found at row 17. panelRow_ points at row 17
    // only if that row's path equals the shown path; otherwise the panels are cleared.
    if (row >= 0 && LibraryModel->Row(row).Path() == shown) {
        panelRow_ = LibraryModel->index(row, 0);
        return;
    }
    // Nothing of the track stays: its comment goes with it (the box shows what it shows at
    // start-up), and MPEG info shows its captions alone.
    clearTagPanels();
    // clearTagPanels kept the old comment, so the default is put back here afterwards.
    SetTextFromStart(Tag2_Text_Comment, tagengine::DefaultTagComment);
    showMpegDisplay(tagengine::MpegDisplay());
}

void Base::setTag2Genre(const tagedit::GenreChoice& genre)
{
    // The genre text box takes the choice's text and is enabled only when TextEnabled is set.
    Tag2_Combo_Genre->setCurrentIndex(genre.Position);
    SetTextFromStart(Tag2_Text_Genre, genre.Text);
    Tag2_Text_Genre->setEnabled(genre.TextEnabled);
}

tagedit::Tag1Panel Base::tag1Panel() const
{
    // The braces fill Tag1Panel in its member order: artist, album, track, year, title, genre
    // index, comment.
    return {Tag1_Text_Artist->text(), Tag1_Text_Album->text(), Tag1_Text_Track->text(),
            Tag1_Text_Year->text(),   Tag1_Text_Title->text(), Tag1_Combo_Genre->currentIndex(),
            Tag1_Text_Comment->text()};
}

tagedit::Tag2Panel Base::tag2Panel() const
{
    // VA is true only when "Yes" (index 1) is chosen. The genre carries the list position, the
    // text, and whether the text box is enabled.
    return {Tag2_Text_Artist->text(),
            Tag2_Text_Album->text(),
            Tag2_Text_Track->text(),
            Tag2_Text_Year->text(),
            Tag2_Combo_VA->currentIndex() == 1,
            Tag2_Text_Time->text(),
            Tag2_Text_Title->text(),
            {Tag2_Combo_Genre->currentIndex(), Tag2_Text_Genre->text(), Tag2_Text_Genre->isEnabled()},
            Tag2_Text_Comment->text()};
}

void Base::Load_Tag_Cover()
{
    // Both cover pictures are read from files named in the engine's Tag2Info: the extracted cover
    // here, and the newly picked one in Load_New_Cover.
    Cover_Tag->setPixmap(tagedit::LoadCoverPicture(ctx_.Engine.Tag2Info.CoverExtractFile));
}

void Base::Load_New_Cover()
{
    Cover_Tag->setPixmap(tagedit::LoadCoverPicture(ctx_.Engine.Tag2Info.NewCoverFile));
}

// ---- the panels' commands ----

void Base::Command_Write_Tag2_Click()
{
    // Writing needs a current row in the library list; with none, the click does nothing.
    if (!MP3_List->currentIndex().isValid())
        return;
    // Failed shows the file again as it still is, Written updates only the time box, and Nothing
    // changes nothing. MPEG info is refreshed for every outcome except Nothing.
    const tagedit::TagPanelEditor::Tag2Result result = tagPanels_->WriteTag2(tag2Panel());
    using Outcome = tagedit::TagPanelEditor::Outcome;
    if (result.Result == Outcome::Failed)
        showTrack(result.Shown);  // the file as it still is
    else if (result.Result == Outcome::Written)
        Tag2_Text_Time->setText(result.Shown.Tag2.Time);
    if (result.Result != Outcome::Nothing)
        ShowMpegInfo(tagPanels_->ShownPath());
}

void Base::CommandCover_Click()
{
    // The new cover shows only when BrowseCover returns a non-empty result.
    if (!tagPanels_->BrowseCover(this).isEmpty())
        Load_New_Cover();
}

void Base::Command_Write_Tag1_Click()
{
    if (!MP3_List->currentIndex().isValid())
        return;
    // Focus returns to the library list unless the write was declined.
    if (tagPanels_->WriteTag1(tag1Panel()) != tagedit::TagPanelEditor::Outcome::Declined)
        MP3_List->setFocus();
}

void Base::CommandCopyTagv2_Click()
{
    // The Tag1 panel is refilled from the Tag2 fields; the current Tag1 fields and the engine's
    // Id3v1Record are passed as well.
    FillTag1Panel(tagedit::CopyToTag1(tag2Panel(), tag1Panel(), ctx_.Engine.Id3v1Record));
}

void Base::CommandCopyTagv1_Click()
{
    // Only artist, album, year, title, track and genre are copied back; VA, time and comment stay
    // as they are.
    const tagedit::Tag2Panel panel = tagedit::CopyToTag2(tag1Panel(), tag2Panel(), ctx_.Engine.Id3v1Record);
    SetTextFromStart(Tag2_Text_Artist, panel.Artist);
    SetTextFromStart(Tag2_Text_Album, panel.Album);
    Tag2_Text_Year->setText(panel.Year);
    SetTextFromStart(Tag2_Text_Title, panel.Title);
    Tag2_Text_Track->setText(panel.Track);
    setTag2Genre(panel.Genre);
}

void Base::Tag2_Combo_Genre_Click()
{
    const tagedit::Tag2Panel panel = tag2Panel();
    // The rule takes the chosen position and the current genre choice, and its result refills both
    // genre controls.
    setTag2Genre(tagedit::ApplyGenreRule(panel.Genre.Position, panel.Genre));
}

// ---- the fields' keys ----

using tagedit::DigitsOnly;
using tagedit::EnterMovesFocus;
using tagedit::SelectAll;

void Base::Tag1_Text_Artist_GotFocus()
{
    SelectAll(Tag1_Text_Artist);
}
void Base::Tag1_Text_Artist_KeyPress(int& KeyAscii)
{
    // Each field names its successor for EnterMovesFocus. In Tag1 the chain matches the tab order,
    // from artist down to the Write button.
    EnterMovesFocus(KeyAscii, Tag1_Text_Album);
}
void Base::Tag1_Text_Album_GotFocus()
{
    SelectAll(Tag1_Text_Album);
}
void Base::Tag1_Text_Album_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Tag1_Text_Track);
}
void Base::Tag1_Text_Track_GotFocus()
{
    SelectAll(Tag1_Text_Track);
}
void Base::Tag1_Text_Track_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Tag1_Text_Year);
    // EnterMovesFocus runs first, and DigitsOnly then gets the key as EnterMovesFocus left it.
    DigitsOnly(KeyAscii);
}
void Base::Tag1_Text_Year_GotFocus()
{
    SelectAll(Tag1_Text_Year);
}
void Base::Tag1_Text_Year_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Tag1_Text_Title);
    DigitsOnly(KeyAscii);
}
void Base::Tag1_Text_Title_GotFocus()
{
    SelectAll(Tag1_Text_Title);
}
void Base::Tag1_Text_Title_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Tag1_Combo_Genre);
}
void Base::Tag1_Combo_Genre_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Tag1_Text_Comment);
}
void Base::Tag1_Text_Comment_GotFocus()
{
    SelectAll(Tag1_Text_Comment);
}
void Base::Tag1_Text_Comment_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Command_Write_Tag1);
}

void Base::Tag2_Text_Artist_GotFocus()
{
    SelectAll(Tag2_Text_Artist);
}
void Base::Tag2_Text_Artist_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Tag2_Text_Album);
}
void Base::Tag2_Text_Album_GotFocus()
{
    SelectAll(Tag2_Text_Album);
}
void Base::Tag2_Text_Album_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Tag2_Text_Track);
}
void Base::Tag2_Text_Track_GotFocus()
{
    SelectAll(Tag2_Text_Track);
}
void Base::Tag2_Text_Track_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Tag2_Text_Year);
    DigitsOnly(KeyAscii);
}
void Base::Tag2_Text_Year_GotFocus()
{
    SelectAll(Tag2_Text_Year);
}
void Base::Tag2_Text_Year_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Tag2_Combo_VA);
    DigitsOnly(KeyAscii);
}
void Base::Tag2_Combo_VA_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Tag2_Text_Title);
}
void Base::Tag2_Text_Title_GotFocus()
{
    SelectAll(Tag2_Text_Title);
}
void Base::Tag2_Text_Title_KeyPress(int& KeyAscii)
{
    // After Title, the next field is the genre text box when it is enabled, and the genre list
    // otherwise.
    EnterMovesFocus(KeyAscii, Tag2_Text_Genre->isEnabled() ? static_cast<QWidget*>(Tag2_Text_Genre) : Tag2_Combo_Genre);
}
void Base::Tag2_Text_Genre_GotFocus()
{
    SelectAll(Tag2_Text_Genre);
}
void Base::Tag2_Text_Genre_KeyPress(int& KeyAscii)
{
    // An empty genre text leads back to the genre list; any text moves on to the comment.
    EnterMovesFocus(KeyAscii,
                    Tag2_Text_Genre->text().isEmpty() ? static_cast<QWidget*>(Tag2_Combo_Genre) : Tag2_Text_Comment);
}
void Base::Tag2_Combo_Genre_KeyPress(int& KeyAscii)
{
    // With no genre chosen (-1) there is no next field. The user-defined entry leads to the genre
    // text box, and any other entry leads to the comment.
    const int position = Tag2_Combo_Genre->currentIndex();
    QWidget* next = position < 0                   ? nullptr
                    : position == GenreUserDefined ? static_cast<QWidget*>(Tag2_Text_Genre)
                                                   : Tag2_Text_Comment;
    EnterMovesFocus(KeyAscii, next);
}
void Base::Tag2_Text_Comment_GotFocus()
{
    SelectAll(Tag2_Text_Comment);
}
void Base::Tag2_Text_Comment_KeyPress(int& KeyAscii)
{
    EnterMovesFocus(KeyAscii, Command_Write_Tag2);
}

// ---- the taggers ----

void Base::FilenameTagTrackWritten(const tagedit::WrittenTrack& Track)
{
    // Tracks written by the filename tagger update the track rows that the panel editor and the
    // library tagger share.
    trackRows_->TrackWritten(Track);
}

}  // namespace songdeck::frame
