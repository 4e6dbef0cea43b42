/*
 * The program's Options dialog. The constructor builds five tabs: two file-name patterns, two
 * folder patterns, the ID3 tag switches, general start-up settings and rip settings. The Show*
 * methods copy the stored values (g_, patterns_) into the controls, and the Accept* methods copy
 * the controls back. OK accepts and saves every group, while Cancel and Escape re-show the stored
 * values before closing. Detail lists are indexed 0 and 1 (file names) and 2 and 3 (folders).
 * Index 4 in CommandDefault_Click means the tag options. g_.OptionsLoading silences the separator
 * and start-up handlers while settings are loaded.
 */
#include "frame/Options.h"

#include "common/SharedTables.h"
#include "library/LibraryDatabase.h"
#include "platform/FileDialogs.h"
#include "platform/GuiHelpers.h"
#include "platform/Helpers.h"
#include "ripping/AudioEncoder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace songdeck::frame {
namespace {

// Returns the same pointer after naming it, so a widget can be created, named and stored in a
// member in one expression.
template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Builds "name_i" for a control array, e.g. indexed("Check1", 3) gives "Check1_3".
QString indexed(const char* name, int i)
{
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i);
}

// Selects a position of a list; a position the list does not hold selects the fallback entry
// (none in an empty list).
void setPosition(QComboBox* box, int position, int fallback)
{
    // With three entries, position 5 and fallback 0, entry 0 is selected. In an empty box,
    // fallback 0 fails 0 < 0, so the index becomes -1 and nothing is selected.
    if (position < 0 || position >= box->count())
        position = fallback < box->count() ? fallback : -1;
    box->setCurrentIndex(position);
}

// The position selected in a list, or the value kept when the list has no selection.
int positionOr(const QComboBox* box, int kept)
{
    // An empty WMA list (no encoder) has index -1, so the stored position survives an OK
    // unchanged.
    return box->currentIndex() >= 0 ? box->currentIndex() : kept;
}

// The Rip tab's fixed lists and the rip settings they show (the WMA lists depend on the codec).
struct RipList {
    // Pairs a combo-box member of Options with the int member of RipSettings it shows. Showing,
    // accepting and the rip defaults then loop over one table instead of naming each list.
    QComboBox* Options::*box;
    int RipSettings::*position;
};
// Seven fixed lists. The WMA codec and format lists are handled apart, because their contents are
// refilled from the encoder at show time.
const RipList FixedRipLists[] = {
    {&Options::cboConvertAs, &RipSettings::RipAs},
    {&Options::cboBitrateMP3, &RipSettings::RipMp3BitrateIndex},
    {&Options::cboVBRQualityMP3, &RipSettings::RipMp3VbrQuality},
    {&Options::cboMaxVBRBitrateMP3, &RipSettings::RipMp3MaxVbrIndex},
    {&Options::cboBitrateWAV, &RipSettings::RipWavRateIndex},
    {&Options::cboSamplesWAV, &RipSettings::RipWavBitsIndex},
    {&Options::cboChannelsWAV, &RipSettings::RipWavChannelsIndex},
};

}  // namespace

// Only builds the controls. The stored values reach them through the Show* methods, which the
// dialog's owner calls.
Options::Options(Global& global, library::NamingPatterns& patterns, ripping::RipperState& ripper, QWidget* parent)
    : QDialog(parent), g_(global), patterns_(patterns), ripper_(ripper)
{
    // With no WMA encoder the codec list is empty, which makes GetWMACodecs report false and
    // leaves both WMA lists empty.
    WmaCodecList = [] { return ripping::WmaEncoderAvailable() ? ripping::ListWmaCodecs() : QStringList(); };
    WmaFormatList = ripping::ListWmaFormats;

    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    // The size is given in twips and divided down to pixels: at 15 twips per pixel this is 715 by
    // 423.
    resize(10725 / TwipsPerPixel, 6345 / TwipsPerPixel);

    Tab_Details = named(new QTabWidget(this), QStringLiteral("Tab_Details"));
    const char* const captions[5] = {"Re&name Options", "Re&locate Options", "&ID3 Tag v2.3 Options",
                                     "&General Options", "&Rip Options"};
    // Pages are built in tab order. Tab 0 holds lists 0 and 1 and tab 1 holds lists 2 and 3, which
    // Tab_Details_Click relies on for focus.
    QWidget* pages[5] = {buildRenamePage(), buildRelocatePage(), buildTagPage(), buildGeneralPage(), buildRipPage()};
    for (int i = 0; i < 5; ++i) {
        OptionTab[i] = named(pages[i], indexed("OptionTab", i));
        Tab_Details->addTab(OptionTab[i], QString::fromLatin1(captions[i]));
    }
    // Each tab change moves the focus to the first detail list of a pattern tab.
    connect(Tab_Details, &QTabWidget::currentChanged, this, [this] { Tab_Details_Click(); });

    CommandOK = named(new QPushButton(QStringLiteral("OK")), QStringLiteral("CommandOK"));
    CommandCancel = named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("CommandCancel"));
    // Enter in the dialog presses OK.
    CommandOK->setDefault(true);
    connect(CommandOK, &QPushButton::clicked, this, [this] { CommandOK_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { CommandCancel_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CommandOK);
    buttons->addWidget(CommandCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tab_Details);
    layout->addLayout(buttons);
}

QWidget* Options::buildRenamePage()
{
    // The rename tab shows detail lists 0 and 1, which are the ones with a separator box.
    return buildPatternPage(
        0, QStringLiteral("Label1"),
        QStringLiteral("Select the details you want to include in the filename. "
                       "Click 'Move Up' or 'Move Down' buttons to arrange the "
                       "detail order."),
        {QStringLiteral("'Artist' album tracks"), QStringLiteral("'Various Artists' album tracks")});
}

QWidget* Options::buildRelocatePage()
{
    // The relocate tab shows detail lists 2 and 3. The frame of list 2 also carries CheckPrefix.
    return buildPatternPage(
        2, QStringLiteral("Label4"),
        QStringLiteral("Select the subfolders you want to include in the path. "
                       "Click 'Move Up' or 'Move Down' buttons to arrange the "
                       "detail order."),
        {QStringLiteral("'Artist' album folders"), QStringLiteral("'Various Artists' album folders")});
}

// A pattern tab: its help text above the frames of lists firstList and firstList + 1.
QWidget* Options::buildPatternPage(int firstList, const QString& helpName, const QString& help,
                                   const std::array<QString, 2>& captions)
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    auto* label = named(new QLabel(help), helpName);
    label->setWordWrap(true);
    // The help text spans both columns of row 0, and the two pattern frames sit side by side in
    // row 1.
    layout->addWidget(label, 0, 0, 1, 2);
    for (int i = 0; i < 2; ++i)
        layout->addWidget(buildPatternFrame(firstList + i, captions[i]), 1, i);
    return page;
}

// One pattern's frame: the detail list with its move and Defaults buttons, the separator (rename
// patterns) or the initial-folder switch (pattern C), and the preview.
QWidget* Options::buildPatternFrame(int Index, const QString& caption)
{
    // Group boxes are named Frame1 to Frame4 from the 0-based index.
    auto* frame = named(new QGroupBox(caption), QStringLiteral("Frame") + QString::number(Index + 1));
    auto* layout = new QGridLayout(frame);

    QTreeWidget* list = named(new QTreeWidget, indexed("Details_List", Index));
    list->setColumnCount(1);
    list->setHeaderLabels({QStringLiteral("FileName Details")});
    list->header()->setSectionsClickable(false);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    Details_List[Index] = list;
    // Selecting a detail enables the move buttons for its position; a cleared selection is ignored
    // by the handler.
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this, Index] { Details_List_Click(Index); });
    // Code fills and reorders the lists with their signals blocked: what arrives here is the user.
    connect(list, &QTreeWidget::itemChanged, this, [this, Index, list](QTreeWidgetItem* item, int) {
        // The row is turned into a 1-based position, the same counting used by selectedPosition,
        // checkedCount and SingleCheckedItem.
        Details_List_ItemCheck(Index, list->indexOfTopLevelItem(item) + 1);
    });
    layout->addWidget(list, 0, 0, 4, 2);

    CommandUp[Index] = named(new QPushButton(QStringLiteral("Move &Up")), indexed("CommandUp", Index));
    CommandDown[Index] = named(new QPushButton(QStringLiteral("Move &Down")), indexed("CommandDown", Index));
    CommandDefault[Index] = named(new QPushButton(QStringLiteral("De&faults")), indexed("CommandDefault", Index));
    // Both move buttons stay disabled until a detail is selected.
    CommandUp[Index]->setEnabled(false);
    CommandDown[Index]->setEnabled(false);
    connect(CommandUp[Index], &QPushButton::clicked, this, [this, Index] { CommandUp_Click(Index); });
    connect(CommandDown[Index], &QPushButton::clicked, this, [this, Index] { CommandDown_Click(Index); });
    connect(CommandDefault[Index], &QPushButton::clicked, this, [this, Index] { CommandDefault_Click(Index); });
    layout->addWidget(CommandUp[Index], 0, 2);
    layout->addWidget(CommandDown[Index], 1, 2);
    layout->addWidget(CommandDefault[Index], 2, 2);
    layout->setRowStretch(3, 1);

    // Lists 0 and 1 get a separator box and list 2 gets the artist-initial switch. List 3 gets
    // neither, so Combo_Separator is only used for 0 and 1.
    if (Index < 2) {
        // Selecting a separator, also from code, raises its click (nothing while loading).
        Combo_Separator[Index] = named(new QComboBox, indexed("Combo_Separator", Index));
        connect(Combo_Separator[Index], &QComboBox::currentIndexChanged, this,
                [this, Index] { Combo_Separator_Click(Index); });
        layout->addWidget(new QLabel(QStringLiteral("Separator:")), 4, 0);
        layout->addWidget(Combo_Separator[Index], 4, 1, 1, 2);
    } else if (Index == 2) {
        CheckPrefix =
            named(new QCheckBox(QStringLiteral("&Include 1st char from  'Artist' as subfolder (0-9, A, B, ...)")),
                  QStringLiteral("CheckPrefix"));
        // Checked by default, matching the factory folder patterns, which SetDefaultFolderPatterns
        // and CommandDefault_Click(2) also restore as on.
        CheckPrefix->setChecked(true);
        connect(CheckPrefix, &QCheckBox::toggled, this, [this] { CheckPrefix_Click(); });
        layout->addWidget(CheckPrefix, 4, 0, 1, 3);
    }

    Label_Preview[Index] = named(new QLabel, indexed("Label_Preview", Index));
    Label_Preview[Index]->setFrameShape(QFrame::StyledPanel);
    // The first preview comes from the factory pattern. Folder lists use factory folder pattern
    // Index - 2 with the initial-folder switch on.
    Label_Preview[Index]->setText(Index < 2
                                      ? library::FileNamePreview(library::FactoryFileNamePattern(Index))
                                      : library::FolderPreview(library::FactoryFolderPattern(Index - 2), Index, true));
    layout->addWidget(new QLabel(QStringLiteral("Preview:")), 5, 0);
    layout->addWidget(Label_Preview[Index], 5, 1, 1, 2);
    layout->setColumnStretch(1, 1);
    return frame;
}

QWidget* Options::buildTagPage()
{
    // clang-format off
    static const char* const captions[15] = {
        "Artist", "Title", "Album", "Tracknumber", "Year", "Genre", "'Various Artists' Flag",
        "Comment", "Cover Picture", "Number of Audio Frames", "Time", "Discard other Pictures",
        "Discard any tag that is not listed here", "Synced Lyrics", "Unsynchronisation"};
    // clang-format on
    for (int i = 0; i < 15; ++i) {
        // Fifteen switches start at their factory values. Always-on ones are disabled so the user
        // cannot change them, and ShowTagOptions never overwrites them.
        Check1[i] = named(new QCheckBox(QString::fromLatin1(captions[i])), indexed("Check1", i));
        Check1[i]->setChecked(FactoryTagOptions[i]);
        if (TagOptionAlwaysOn(i))
            Check1[i]->setEnabled(false);
    }
    // Moves the named switches into a titled box in the order given, top to bottom. Standard Tags
    // thus lists Genre, Album, Title, Artist.
    auto group = [this](const QString& caption, std::initializer_list<int> boxes) {
        auto* box = new QGroupBox(caption);
        auto* l = new QVBoxLayout(box);
        for (int i : boxes)
            l->addWidget(Check1[i]);
        return box;
    };
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    // Unsynchronisation sits alone above the groups. The two discard switches span all three
    // columns below them.
    layout->addWidget(Check1[14], 0, 0);
    layout->addWidget(group(QStringLiteral("Unofficial Tags"), {10, 9}), 1, 0);
    layout->addWidget(group(QStringLiteral("Optional Tags"), {13, 8, 7, 6, 4, 3}), 1, 1, 3, 1);
    layout->addWidget(group(QStringLiteral("Standard Tags"), {5, 2, 1, 0}), 1, 2, 3, 1);
    layout->addWidget(Check1[12], 4, 0, 1, 3);
    layout->addWidget(Check1[11], 5, 0, 1, 3);
    // The tag tab's defaults button shares the CommandDefault array with the pattern frames; index
    // 4 routes to SetDefaultTagOptions.
    CommandDefault[4] = named(new QPushButton(QStringLiteral("Set Defaults")), indexed("CommandDefault", 4));
    connect(CommandDefault[4], &QPushButton::clicked, this, [this] { CommandDefault_Click(4); });
    layout->addWidget(CommandDefault[4], 6, 2);
    return page;
}

QWidget* Options::buildGeneralPage()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    auto* art = new QVBoxLayout;
    art->addWidget(new QLabel(QStringLiteral("'Album Art' Folder")));
    // Shows the covers folder; ShowGeneralSettings and the Browse button set it, and
    // AcceptGeneralOptions reads it back.
    lblArtFolder = named(new QLabel, QStringLiteral("lblArtFolder"));
    lblArtFolder->setFrameShape(QFrame::StyledPanel);
    CommandFolder = named(new QPushButton(QStringLiteral("Browse...")), QStringLiteral("CommandFolder"));
    connect(CommandFolder, &QPushButton::clicked, this, [this] { CommandFolder_Click(); });
    auto* artRow = new QHBoxLayout;
    artRow->addWidget(lblArtFolder, 1);
    artRow->addWidget(CommandFolder);
    art->addLayout(artRow);
    layout->addLayout(art, 0, 0, 1, 3);

    auto* startup = new QGroupBox(QStringLiteral("On next program start, if command line library was omitted:"));
    auto* s = new QGridLayout(startup);
    const char* const startupCaptions[3] = {"Do nothing", "Load last used library", "Load specific library"};
    for (int i = 0; i < 3; ++i) {
        optStartupLib[i] =
            named(new QRadioButton(QString::fromLatin1(startupCaptions[i])), indexed("optStartupLib", i));
        s->addWidget(optStartupLib[i], i, 0, 1, 3);
        // Turning an option on raises its click, also when done by code (as the settings do).
        connect(optStartupLib[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optStartupLib_Click(i);
        });
    }
    // The folder label, its value and its Browse button are enabled only for "Load specific
    // library".
    Label6 = named(new QLabel(QStringLiteral("Library Folder:")), QStringLiteral("Label6"));
    Label5 = named(new QLabel, QStringLiteral("Label5"));
    Label5->setFrameShape(QFrame::StyledPanel);
    cmdBrowseStartup = named(new QPushButton(QStringLiteral("Browse")), QStringLiteral("cmdBrowseStartup"));
    connect(cmdBrowseStartup, &QPushButton::clicked, this, [this] { cmdBrowseStartup_Click(); });
    s->addWidget(Label6, 3, 0);
    s->addWidget(Label5, 3, 1);
    s->addWidget(cmdBrowseStartup, 3, 2);
    s->setColumnStretch(1, 1);
    layout->addWidget(startup, 1, 0, 1, 3);

    auto* tagView = new QGroupBox(QStringLiteral("Tag Editor View"));
    auto* t = new QVBoxLayout(tagView);
    chkTagv1 = named(new QCheckBox(QStringLiteral("ID3 Tag v1.1")), QStringLiteral("chkTagv1"));
    chkTagv2 = named(new QCheckBox(QStringLiteral("ID3 Tag v2.3")), QStringLiteral("chkTagv2"));
    t->addWidget(chkTagv1);
    t->addWidget(chkTagv2);
    layout->addWidget(tagView, 2, 0);

    // Both buttons end up in the same group box, so Qt's auto-exclusion keeps one on. Position 0
    // is On/Normal and 1 is Off/Maximized, the mapping Show and Accept use.
    auto pair = [](const QString& caption, std::array<QRadioButton*, 2>& options, const char* name, const char* first,
                   const char* second) {
        auto* box = new QGroupBox(caption);
        auto* l = new QVBoxLayout(box);
        options[0] = named(new QRadioButton(QString::fromLatin1(first)), indexed(name, 0));
        options[1] = named(new QRadioButton(QString::fromLatin1(second)), indexed(name, 1));
        l->addWidget(options[0]);
        l->addWidget(options[1]);
        return box;
    };
    layout->addWidget(pair(QStringLiteral("MPEG Info View"), optMpegView, "optMpegView", "On", "Off"), 2, 1);
    layout->addWidget(
        pair(QStringLiteral("Startup Form Format"), optFormFormat, "optFormFormat", "Normal", "Maximized"), 2, 2);
    layout->setRowStretch(3, 1);
    return page;
}

QWidget* Options::buildRipPage()
{
    // A combo box named for lookup and filled with fixed entries; the rip code selects entries by
    // position.
    auto list = [](const char* name, const QStringList& entries) {
        auto* box = named(new QComboBox, QString::fromLatin1(name));
        box->addItems(entries);
        return box;
    };
    auto label = [](const char* caption, const char* name = nullptr) {
        auto* l = new QLabel(QString::fromLatin1(caption));
        if (name)
            l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // Rows of a caption and its control, from row `first` on.
    auto labelled = [](QGridLayout* grid, int first, std::initializer_list<std::pair<QWidget*, QWidget*>> rows) {
        for (auto [caption, field] : rows) {
            grid->addWidget(caption, first, 0);
            grid->addWidget(field, first++, 1);
        }
    };
    // Places the caption and text box on `row` and the Browse button right-aligned on `row + 1`.
    // The button calls the given member handler on this dialog.
    auto folderRow = [this, labelled](QGridLayout* grid, int row, QLineEdit*& text, const char* textName,
                                      QPushButton*& browse, const char* browseName, QLabel* caption,
                                      void (Options::*click)()) {
        text = named(new QLineEdit, QString::fromLatin1(textName));
        browse = named(new QPushButton(QStringLiteral("Browse...")), QString::fromLatin1(browseName));
        labelled(grid, row, {{caption, text}});
        grid->addWidget(browse, row + 1, 1, Qt::AlignRight);
        connect(browse, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
    };

    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    auto* top = new QHBoxLayout;
    // The kinds of rip. Entry 2 is the one ShowRipSettings disables when no WMA encoder is
    // present.
    cboConvertAs = list("cboConvertAs", RipKindNames());
    cmdSetDefaults = named(new QPushButton(QStringLiteral("Set Defaults")), QStringLiteral("cmdSetDefaults"));
    connect(cmdSetDefaults, &QPushButton::clicked, this, [this] { cmdSetDefaults_Click(); });
    top->addWidget(label("Rip As:"));
    top->addWidget(cboConvertAs);
    top->addStretch();
    top->addWidget(cmdSetDefaults);
    layout->addLayout(top, 0, 0, 1, 2);

    RipAsMP3 = named(new QGroupBox(QStringLiteral("MP3")), QStringLiteral("RipAsMP3"));
    auto* mp3 = new QGridLayout(RipAsMP3);
    cboBitrateMP3 = list("cboBitrateMP3", Mp3BitrateNames());
    chkVBRMP3 = named(new QCheckBox(QStringLiteral("VBR")), QStringLiteral("chkVBRMP3"));
    lblVBRQualityMP3 = label("VBR Quality:", "lblVBRQualityMP3");
    cboVBRQualityMP3 = list("cboVBRQualityMP3", Mp3VbrQualityNames());
    lblMaxVBRBitrateMP3 = label("Max VBR:", "lblMaxVBRBitrateMP3");
    cboMaxVBRBitrateMP3 = list("cboMaxVBRBitrateMP3", Mp3BitrateNames());
    chkDestLibrary = named(new QCheckBox(QStringLiteral("Rip to Library or >>>")), QStringLiteral("chkDestLibrary"));
    lblTargetMP3 = label("Rip To:", "lblTargetMP3");
    labelled(mp3, 0, {{label("Bitrate:"), cboBitrateMP3}});
    mp3->addWidget(chkVBRMP3, 1, 0, 1, 2);
    labelled(mp3, 2, {{lblVBRQualityMP3, cboVBRQualityMP3}, {lblMaxVBRBitrateMP3, cboMaxVBRBitrateMP3}});
    mp3->addWidget(chkDestLibrary, 4, 0, 1, 2);
    folderRow(mp3, 5, txtDestMP3, "txtDestMP3", cmdBrowseMP3, "cmdBrowseMP3", lblTargetMP3,
              &Options::cmdBrowseMP3_Click);
    // Row 7, below the folder row and its button, takes the spare height.
    mp3->setRowStretch(7, 1);
    // Checking a box, also from code, raises its click, which sets the controls it governs.
    connect(chkVBRMP3, &QCheckBox::toggled, this, [this] { chkVBRMP3_Click(); });
    connect(chkDestLibrary, &QCheckBox::toggled, this, [this] { chkDestLibrary_Click(); });
    // MP3 spans both rows of the left column; WAV and WMA are stacked in the right one.
    layout->addWidget(RipAsMP3, 1, 0, 2, 1);

    RipAsWAV = named(new QGroupBox(QStringLiteral("WAV")), QStringLiteral("RipAsWAV"));
    auto* wav = new QGridLayout(RipAsWAV);
    cboBitrateWAV = list("cboBitrateWAV", WavRateNames());
    cboSamplesWAV = list("cboSamplesWAV", WavBitsNames());
    cboChannelsWAV = list("cboChannelsWAV", WavChannelNames());
    labelled(
        wav, 0,
        {{label("Bitrate:"), cboBitrateWAV}, {label("Samples:"), cboSamplesWAV}, {label("Channels:"), cboChannelsWAV}});
    folderRow(wav, 3, txtDestWAV, "txtDestWAV", cmdBrowseWAV, "cmdBrowseWAV", label("Rip To:"),
              &Options::cmdBrowseWAV_Click);
    layout->addWidget(RipAsWAV, 1, 1);

    // Start-up hides this frame when no WMA encoder is there.
    RipAsWMA = named(new QGroupBox(QStringLiteral("WMA")), QStringLiteral("RipAsWMA"));
    auto* wma = new QGridLayout(RipAsWMA);
    cboCodecsWMA = named(new QComboBox, QStringLiteral("cboCodecsWMA"));
    cboFormatWMA = named(new QComboBox, QStringLiteral("cboFormatWMA"));
    // A codec change refills the format list. Code that fills the codec list blocks this signal
    // and refills the formats itself.
    connect(cboCodecsWMA, &QComboBox::currentIndexChanged, this, [this] { cboCodecsWMA_Click(); });
    labelled(wma, 0, {{label("Codec:"), cboCodecsWMA}, {label("Format:"), cboFormatWMA}});
    folderRow(wma, 2, txtDestWMA, "txtDestWMA", cmdBrowseWMA, "cmdBrowseWMA", label("Rip To:"),
              &Options::cmdBrowseWMA_Click);
    layout->addWidget(RipAsWMA, 2, 1);

    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);
    return page;
}

// ---- rip settings ----

void Options::ShowRipSettings()
{
    // A default-constructed RipSettings gives the factory positions used as fallback. A stored WAV
    // bits position of 7 in a two-entry list falls back to the factory entry.
    const RipSettings& r = g_.Rip;
    const RipSettings factory;
    for (const RipList& l : FixedRipLists)
        setPosition(this->*l.box, r.*l.position, factory.*l.position);
    // setChecked emits toggled only when the state changes. The explicit click makes the governed
    // controls match even when the box already had that state.
    chkVBRMP3->setChecked(r.RipMp3Vbr);
    chkVBRMP3_Click();
    chkDestLibrary->setChecked(r.RipMp3ToLibrary);
    chkDestLibrary_Click();
    txtDestMP3->setText(r.RipMp3Folder);
    txtDestWAV->setText(r.RipWavFolder);
    // The WMA folder is the stored one even without WMA, so that OK stores it back unchanged.
    txtDestWMA->setText(r.RipWmaFolder);

    // Refills the codec list (first codec, its formats) and records whether any WMA codec exists.
    g_.WmaAvailable = GetWMACodecs();
    if (g_.WmaAvailable) {
        {
            // Blocked so that choosing the stored codec does not refill the formats through the
            // signal; the refill follows once, explicitly.
            const QSignalBlocker quiet(cboCodecsWMA);
            setPosition(cboCodecsWMA, r.RipWmaCodecIndex, factory.RipWmaCodecIndex);
        }
        GetWMAFormats();
        // The stored format position is applied to the formats of the codec just selected, with
        // the factory position as fallback.
        setPosition(cboFormatWMA, r.RipWmaFormatIndex, factory.RipWmaFormatIndex);
    }
    // WMA is not offered as a kind when nothing can write it.
    if (auto* kinds = qobject_cast<QStandardItemModel*>(cboConvertAs->model()))
        kinds->item(2)->setEnabled(g_.WmaAvailable);
}

// The reverse of ShowRipSettings. Any list without a selection keeps the stored position, so an
// empty WMA list never changes the WMA indices.
void Options::AcceptRipOptions()
{
    RipSettings& r = g_.Rip;
    for (const RipList& l : FixedRipLists)
        r.*l.position = positionOr(this->*l.box, r.*l.position);
    r.RipMp3Vbr = chkVBRMP3->isChecked();
    r.RipMp3ToLibrary = chkDestLibrary->isChecked();
    r.RipMp3Folder = txtDestMP3->text();
    r.RipWavFolder = txtDestWAV->text();
    r.RipWmaCodecIndex = positionOr(cboCodecsWMA, r.RipWmaCodecIndex);
    r.RipWmaFormatIndex = positionOr(cboFormatWMA, r.RipWmaFormatIndex);
    r.RipWmaFolder = txtDestWMA->text();

    // The ripper window, when open and given a callback, shows the new caption at once.
    showRipCaption(r.RipButtonCaption());
    const QString status = r.RipTargetStatus();
    // A status goes to the ripper only when open, with a callback and non-empty text; an empty
    // status leaves its line as it was.
    if (ripper_.RipperOpen && ripper_.SetRipStatus && !status.isEmpty())
        ripper_.SetRipStatus(status);
}

void Options::showRipCaption(const QString& caption)
{
    if (ripper_.RipperOpen && ripper_.SetRipCaption)
        ripper_.SetRipCaption(caption);
}

bool Options::GetWMACodecs()
{
    // An unset list function counts as no codecs.
    const QStringList codecs = WmaCodecList ? WmaCodecList() : QStringList();
    {
        const QSignalBlocker quiet(cboCodecsWMA);
        cboCodecsWMA->clear();
        cboCodecsWMA->addItems(codecs);
        // The first codec is selected, or none. Signals are blocked so the formats are filled
        // once, below.
        cboCodecsWMA->setCurrentIndex(codecs.isEmpty() ? -1 : 0);
    }
    GetWMAFormats();
    return !codecs.isEmpty();
}

void Options::GetWMAFormats()
{
    // Formats depend on the codec's position. With no codec selected the format list stays empty
    // and its selection is -1.
    const int codec = cboCodecsWMA->currentIndex();
    cboFormatWMA->clear();
    if (codec >= 0 && WmaFormatList)
        cboFormatWMA->addItems(WmaFormatList(codec));
    cboFormatWMA->setCurrentIndex(cboFormatWMA->count() > 0 ? 0 : -1);
}

void Options::cboCodecsWMA_Click()
{
    GetWMAFormats();
}

void Options::chkVBRMP3_Click()
{
    // The VBR quality and maximum bitrate matter only with VBR, so they follow its check box.
    const bool on = chkVBRMP3->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblVBRQualityMP3, cboVBRQualityMP3, lblMaxVBRBitrateMP3, cboMaxVBRBitrateMP3})
        w->setEnabled(on);
}

void Options::chkDestLibrary_Click()
{
    const bool folder = !chkDestLibrary->isChecked();  // rips into the library need no folder
    for (QWidget* w : std::initializer_list<QWidget*>{lblTargetMP3, txtDestMP3, cmdBrowseMP3})
        w->setEnabled(folder);
}

void Options::browseRipFolder(QLineEdit* box)
{
    // An empty result means the browse was cancelled; the folder typed before stays.
    const QString folder = platform::BrowseForFolder();
    if (!folder.isEmpty())
        box->setText(folder);
}

void Options::cmdBrowseMP3_Click()
{
    browseRipFolder(txtDestMP3);
}
void Options::cmdBrowseWAV_Click()
{
    browseRipFolder(txtDestWAV);
}
void Options::cmdBrowseWMA_Click()
{
    browseRipFolder(txtDestWMA);
}

// The factory rip choices into the controls only (the folders stay); nothing reaches the settings
// before OK.
void Options::cmdSetDefaults_Click()
{
    // Positions are set without the fallback used when showing settings; each list's factory
    // position selects directly.
    const RipSettings factory;
    for (const RipList& l : FixedRipLists)
        (this->*l.box)->setCurrentIndex(factory.*l.position);
    // The ripper's caption shows the factory kind at once, although the settings change only on
    // OK.
    showRipCaption(factory.RipButtonCaption());
    chkVBRMP3->setChecked(factory.RipMp3Vbr);
    // Into the library when one is open.
    chkDestLibrary->setChecked(!g_.LibraryFolder.isEmpty());
    // Choosing the first codec refills the formats through the signal when the selection changes.
    // Then the first format is selected.
    if (cboCodecsWMA->count() > 0)
        cboCodecsWMA->setCurrentIndex(0);
    if (cboFormatWMA->count() > 0)
        cboFormatWMA->setCurrentIndex(0);
}

// ---- tag options ----

void Options::SetDefaultTagOptions()
{
    // Covers every switch, always-on ones included.
    for (int i = 0; i < 15; ++i)
        Check1[i]->setChecked(FactoryTagOptions[i]);
}

void Options::ShowTagOptions()
{
    for (int i = 0; i < 15; ++i) {
        // Always-on switches are skipped, so they keep the state they were given at construction
        // or by the defaults.
        if (!TagOptionAlwaysOn(i))
            Check1[i]->setChecked(g_.TagOption[i]);
    }
}

void Options::AcceptTagOptions()
{
    // All fifteen are stored, the disabled always-on ones taken from their boxes too.
    for (int i = 0; i < 15; ++i)
        g_.TagOption[i] = Check1[i]->isChecked();
}

void Options::LoadTagOptions()
{
    // When stored tag options cannot be loaded, only the switches get factory values; g_.TagOption
    // changes on OK.
    if (!g_.LoadTagOptions())
        SetDefaultTagOptions();
}

// ---- naming patterns ----

void Options::fillDetails(int Index, const QString* details, const bool* on, int count)
{
    // Blocked so that setting each check state does not reach Details_List_ItemCheck. Items are
    // checkable and selectable but not editable, so order changes only through the move buttons.
    QTreeWidget* list = Details_List[Index];
    const QSignalBlocker quiet(list);
    list->clear();
    for (int i = 0; i < count; ++i) {
        auto* item = new QTreeWidgetItem(list, QStringList{details[i]});
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
        item->setCheckState(0, on[i] ? Qt::Checked : Qt::Unchecked);
    }
}

library::FileNamePattern Options::fileNamePatternOnForm(int Index) const
{
    library::FileNamePattern p;
    const QTreeWidget* list = Details_List[Index];
    // Bounded by both the pattern's slots and the list's rows; with fewer rows the remaining slots
    // keep their defaults.
    for (int i = 0; i < library::FileNameDetailCount && i < list->topLevelItemCount(); ++i) {
        p.FileNameDetail[i] = list->topLevelItem(i)->text(0);  // untrimmed: saving trims
        p.FileNameDetailOn[i] = list->topLevelItem(i)->checkState(0) == Qt::Checked;
    }
    // Called only for lists 0 and 1, the ones that have a separator box.
    p.SeparatorIndex = Combo_Separator[Index]->currentIndex();
    return p;
}

library::FolderPattern Options::folderPatternOnForm(int Index) const
{
    library::FolderPattern p;
    const QTreeWidget* list = Details_List[Index];
    for (int i = 0; i < library::FolderDetailCount && i < list->topLevelItemCount(); ++i) {
        p.FolderDetail[i] = list->topLevelItem(i)->text(0);
        p.FolderDetailOn[i] = list->topLevelItem(i)->checkState(0) == Qt::Checked;
    }
    return p;
}

// 1-based position of the selected detail, 0 when nothing is selected.
int Options::selectedPosition(int Index) const
{
    const QList<QTreeWidgetItem*> selected = Details_List[Index]->selectedItems();
    return selected.isEmpty() ? 0 : Details_List[Index]->indexOfTopLevelItem(selected.first()) + 1;
}

// Checks at positions 2 and 4 return 2 and set *lastChecked to 4. With none checked, *lastChecked
// is left untouched.
int Options::checkedCount(int Index, int* lastChecked) const
{
    const QTreeWidget* list = Details_List[Index];
    int count = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked) {
            ++count;
            if (lastChecked)
                *lastChecked = i + 1;
        }
    }
    return count;
}

// Both the controls and the in-memory patterns get the factory values, so a failed load still
// leaves usable patterns.
void Options::SetDefaultFilenamePatterns()
{
    for (int i = 0; i < 2; ++i) {
        CommandDefault_Click(i);
        patterns_.FileName[i] = library::FactoryFileNamePattern(i);
    }
}

void Options::SetDefaultFolderPatterns()
{
    for (int i = 0; i < 2; ++i) {
        CommandDefault_Click(i + 2);
        patterns_.Folder[i] = library::FactoryFolderPattern(i);
    }
    // Matches the check that CommandDefault_Click(2) puts on CheckPrefix.
    patterns_.ArtistInitialFolder = true;
}

void Options::LoadFilenamePatterns()
{
    if (!library::LoadFilenamePatterns(patterns_, g_))
        SetDefaultFilenamePatterns();
}

void Options::LoadFolderPatterns()
{
    if (!library::LoadFolderPatterns(patterns_, g_))
        SetDefaultFolderPatterns();
}

void Options::ShowFilenamePatterns()
{
    // The separator boxes are indexed by SeparatorIndex, so they must hold exactly this list.
    const QStringList& names = SeparatorNames();
    for (int i = 0; i < 2; ++i) {
        const library::FileNamePattern& p = patterns_.FileName[i];
        fillDetails(i, p.FileNameDetail.data(), p.FileNameDetailOn.data(), library::FileNameDetailCount);
        // On a refill both boxes are cleared with signals blocked. Both selections are then
        // restored from the stored patterns, not only the current one.
        if (Combo_Separator[i]->count() != names.size()) {
            // The boxes are filled at start-up; should they not hold the list, fill them here.
            for (QComboBox* box : Combo_Separator) {
                const QSignalBlocker quiet(box);
                box->clear();
                box->addItems(names);
            }
            for (int j = 0; j < 2; ++j)
                Combo_Separator[j]->setCurrentIndex(patterns_.FileName[j].SeparatorIndex);
        }
        // Selecting the separator raises its click, which previews unless settings are loading;
        // MakePreview follows in any case.
        Combo_Separator[i]->setCurrentIndex(p.SeparatorIndex);
        MakePreview(i);
    }
}

void Options::ShowFolderPatterns()
{
    for (int i = 0; i < 2; ++i) {
        const library::FolderPattern& p = patterns_.Folder[i];
        fillDetails(i + 2, p.FolderDetail.data(), p.FolderDetailOn.data(), library::FolderDetailCount);
    }
    // Toggling CheckPrefix previews list 2; list 3's preview follows below with the switch's new
    // state.
    CheckPrefix->setChecked(patterns_.ArtistInitialFolder);
    MakePreview(2);
    MakePreview(3);
}

void Options::AcceptRenameOptions()
{
    // Lists 0 and 1 become file-name patterns 0 and 1.
    for (int i = 0; i < 2; ++i)
        patterns_.FileName[i] = fileNamePatternOnForm(i);
}

void Options::AcceptRelocateOptions()
{
    // Lists 2 and 3 become folder patterns 0 and 1.
    for (int i = 0; i < 2; ++i)
        patterns_.Folder[i] = folderPatternOnForm(i + 2);
    patterns_.ArtistInitialFolder = CheckPrefix->isChecked();
}

// The preview is made by the same code as the names, from what the controls show.
void Options::MakePreview(int Index)
{
    // Indices outside 0 to 3, such as the tag defaults' 4, leave every preview as it is.
    if (Index == 0 || Index == 1)
        Label_Preview[Index]->setText(library::FileNamePreview(fileNamePatternOnForm(Index)));
    else if (Index == 2 || Index == 3)
        Label_Preview[Index]->setText(
            library::FolderPreview(folderPatternOnForm(Index), Index, CheckPrefix->isChecked()));
}

// With 5 details at position 5, Up is enabled and Down disabled; at position 1 it is the other way
// round.
void Options::setMoveButtons(int Index, int Position)
{
    const int n = Details_List[Index]->topLevelItemCount();
    CommandUp[Index]->setEnabled(Position > 1);
    CommandDown[Index]->setEnabled(Position < n);
}

void Options::Details_List_Click(int Index)
{
    const int p = selectedPosition(Index);
    // A cleared selection leaves the move buttons and preview as they were.
    if (p == 0)
        return;
    setMoveButtons(Index, p);
    MakePreview(Index);
}

void Options::Details_List_ItemCheck(int Index, int Position)
{
    if (Index >= 2) {  // a folder pattern may have no level at all
        MakePreview(Index);
        return;
    }
    // A file name keeps at least one detail. SingleCheckedItem remembers where the only checked
    // detail was. With only detail 3 checked it holds 3, and unchecking 3 brings count to 0 and
    // checks 3 again.
    int last = 0;
    const int count = checkedCount(Index, &last);
    if (count == 1)
        SingleCheckedItem[Index] = last;
    if (count == 0) {
        // The user unchecked the last detail of a file name: it is checked again.
        QTreeWidget* list = Details_List[Index];
        int keep = SingleCheckedItem[Index];
        // A remembered position outside the list falls back to the detail just unchecked.
        if (keep < 1 || keep > list->topLevelItemCount())
            keep = Position;
        // Blocked so that re-checking does not call this handler again. The preview is not redone
        // because the pattern is back as before.
        const QSignalBlocker quiet(list);
        list->topLevelItem(keep - 1)->setCheckState(0, Qt::Checked);
        return;
    }
    MakePreview(Index);
}

// Swaps the details at positions `from` and `to` (neighbours) and selects the moved one.
void Options::moveDetail(int Index, int from, int to)
{
    QTreeWidget* list = Details_List[Index];
    if (Index < 2) {
        int only = 0;
        // With one detail checked at position 2, moving 2 to 3 leaves SingleCheckedItem at 3,
        // where that detail now is.
        if (checkedCount(Index, &only) == 1) {  // the remembered detail follows the swap
            if (only == from)
                SingleCheckedItem[Index] = to;
            else if (only == to)
                SingleCheckedItem[Index] = from;
        }
    }
    {
        const QSignalBlocker quiet(list);
        // The rows stay in place; only their text and check states are exchanged. Signals are
        // blocked, so neither ItemCheck nor the selection handler runs, and the buttons and
        // preview are updated explicitly after.
        QTreeWidgetItem* a = list->topLevelItem(from - 1);
        QTreeWidgetItem* b = list->topLevelItem(to - 1);
        const QString text = a->text(0);
        const Qt::CheckState state = a->checkState(0);
        a->setText(0, b->text(0));
        a->setCheckState(0, b->checkState(0));
        b->setText(0, text);
        b->setCheckState(0, state);
        // The row at `to` now holds the moved detail and becomes current, so repeated presses keep
        // moving it.
        list->setCurrentItem(b);
    }
    setMoveButtons(Index, to);
    MakePreview(Index);
    list->setFocus();
}

void Options::CommandUp_Click(int Index)
{
    const int p = selectedPosition(Index);
    if (p > 1)  // the first detail has nothing above it
        moveDetail(Index, p, p - 1);
}

void Options::CommandDown_Click(int Index)
{
    const int p = selectedPosition(Index);
    // Down needs a selection that is not the last detail.
    if (p >= 1 && p < Details_List[Index]->topLevelItemCount())
        moveDetail(Index, p, p + 1);
}

void Options::Combo_Separator_Click(int Index)
{
    // While loading, the preview is left for Form_Activate, which runs on every show.
    if (g_.OptionsLoading)
        return;
    MakePreview(Index);
    Details_List[Index]->setFocus();  // harmless while the dialog is hidden
}

void Options::CheckPrefix_Click()
{
    MakePreview(2);
}

// Runs on each showing of the dialog. It refreshes the remembered single checked detail of lists 0
// and 1 and all four previews from the controls.
void Options::Form_Activate()
{
    for (int i = 0; i < 2; ++i) {
        int last = 0;
        if (checkedCount(i, &last) == 1)
            SingleCheckedItem[i] = last;
    }
    for (int i = 0; i < 4; ++i)
        MakePreview(i);
}

void Options::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

// ---- General tab ----

void Options::SetDefaultGeneralOptionsOnForm()
{
    // The default covers folder is the program's folder, passed through AddBackslash as
    // AcceptGeneralOptions does with any folder.
    lblArtFolder->setText(AddBackslash(g_.AppFolder));
    Label5->setEnabled(false);
    Label5->clear();
    cmdBrowseStartup->setEnabled(false);
    // Turning option 0 on raises its click, which disables the start-up folder controls unless
    // settings are loading.
    optStartupLib[0]->setChecked(true);
    chkTagv1->setChecked(true);
    chkTagv2->setChecked(true);
    optMpegView[0]->setChecked(true);
    optFormFormat[0]->setChecked(true);
}

void Options::ShowGeneralSettings()
{
    const GeneralSettings& s = g_.General;
    lblArtFolder->setText(s.CoversFolder);
    Label5->setEnabled(false);
    Label5->clear();
    cmdBrowseStartup->setEnabled(false);
    // Modes 0 and 1 select their option. Mode 2 is shown only when its folder is set and holds the
    // library database, and otherwise appears as "Do nothing".
    switch (s.StartupMode) {
    case 0:
        optStartupLib[0]->setChecked(true);
        break;
    case 1:
        optStartupLib[1]->setChecked(true);
        break;
    case 2:
        if (!s.StartupLibraryFolder.isEmpty()
            && FileExists(AddBackslash(s.StartupLibraryFolder) + library::LibraryDatabaseName)) {
            optStartupLib[2]->setChecked(true);
            // Enabled directly, because the option's click returns early while settings are
            // loading.
            Label5->setEnabled(true);
            Label5->setText(s.StartupLibraryFolder);
            cmdBrowseStartup->setEnabled(true);
        } else {
            optStartupLib[0]->setChecked(true);
        }
        break;
    default:
        break;  // an unknown mode leaves the options as they are
    }
    chkTagv1->setChecked(s.ShowTagV1);
    chkTagv2->setChecked(s.ShowTagV2);
    // Position 0 is On and Normal, 1 is Off and Maximized, as built by the pair helper.
    optMpegView[s.MpegViewOn ? 0 : 1]->setChecked(true);
    optFormFormat[s.StartMaximized ? 1 : 0]->setChecked(true);
}

void Options::AcceptGeneralOptions()
{
    GeneralSettings& s = g_.General;
    // The covers folder is stored with AddBackslash applied.
    s.CoversFolder = AddBackslash(lblArtFolder->text());
    if (optStartupLib[0]->isChecked()) {
        s.StartupMode = 0;
    } else if (optStartupLib[1]->isChecked()) {
        s.StartupMode = 1;
    } else if (optStartupLib[2]->isChecked()) {
        s.StartupMode = 2;
        // No folder shown is no folder: never the root folder "/".
        s.StartupLibraryFolder = Label5->text().isEmpty() ? QString() : AddBackslash(Label5->text());
    }
    s.ShowTagV1 = chkTagv1->isChecked();
    s.ShowTagV2 = chkTagv2->isChecked();
    // With neither option on, the stored value is kept.
    if (optMpegView[0]->isChecked())
        s.MpegViewOn = true;
    else if (optMpegView[1]->isChecked())
        s.MpegViewOn = false;
    if (optFormFormat[0]->isChecked())
        s.StartMaximized = false;
    else if (optFormFormat[1]->isChecked())
        s.StartMaximized = true;
}

// ---- handlers ----

void Options::Tab_Details_Click()
{
    // Tab 0 focuses the first file-name list and tab 1 the first folder list; other tabs leave the
    // focus alone.
    if (Tab_Details->currentIndex() == 0)
        Details_List[0]->setFocus();
    else if (Tab_Details->currentIndex() == 1)
        Details_List[2]->setFocus();
}

void Options::CommandOK_Click()
{
    // When Jobs is set and its Free() returns false, OK does nothing: no setting is accepted and
    // the dialog stays open.
    if (Jobs && !Jobs->Free())
        return;
    platform::SettingsStore::Batch settings(g_.Store);  // the five groups in one write
    // Each group is accepted from the controls and then saved. Rip comes last because it also
    // updates the open ripper's caption and status.
    AcceptRenameOptions();
    library::SaveFilenamePatterns(patterns_, g_);
    AcceptRelocateOptions();
    library::SaveFolderPatterns(patterns_, g_);
    AcceptTagOptions();
    g_.SaveTagOptions();
    AcceptGeneralOptions();
    g_.SaveGeneralSettings();
    AcceptRipOptions();
    g_.SaveRipSettings();
    QDialog::done(QDialog::Accepted);
}

void Options::CommandCancel_Click()
{
    // The controls go back to the stored values, so the next opening shows them and not the
    // abandoned edits.
    ShowFilenamePatterns();
    ShowFolderPatterns();
    ShowTagOptions();
    ShowGeneralSettings();
    ShowRipSettings();
    QDialog::done(QDialog::Rejected);
}

// The factory values of one pattern (0..3) or of the tag options (4) into the controls only;
// nothing reaches the settings before OK.
void Options::CommandDefault_Click(int Index)
{
    // The separator selection raises its click, which previews unless loading; the preview is made
    // explicitly anyway.
    if (Index == 0 || Index == 1) {
        const library::FileNamePattern p = library::FactoryFileNamePattern(Index);
        fillDetails(Index, p.FileNameDetail.data(), p.FileNameDetailOn.data(), library::FileNameDetailCount);
        Combo_Separator[Index]->setCurrentIndex(p.SeparatorIndex);
        MakePreview(Index);
    } else if (Index == 2 || Index == 3) {
        const library::FolderPattern p = library::FactoryFolderPattern(Index - 2);
        fillDetails(Index, p.FolderDetail.data(), p.FolderDetailOn.data(), library::FolderDetailCount);
        // Only list 2's frame carries the artist-initial switch.
        if (Index == 2)
            CheckPrefix->setChecked(true);
        MakePreview(Index);
    } else if (Index == 4) {
        SetDefaultTagOptions();
    }
}

void Options::CommandFolder_Click()
{
    const QString folder = platform::BrowseForFolder();
    if (folder.isEmpty())
        return;
    // Kept in BrowsedCoversFolder as well as shown. AcceptGeneralOptions reads the label, not this
    // member.
    BrowsedCoversFolder = AddBackslash(folder);
    lblArtFolder->setText(BrowsedCoversFolder);
}

void Options::cmdBrowseStartup_Click()
{
    const QString folder = platform::BrowseForFolder();
    if (folder.isEmpty())
        return;
    // Kept in BrowsedStartupFolder as well as shown. AcceptGeneralOptions stores the label's text
    // for mode 2.
    BrowsedStartupFolder = AddBackslash(folder);
    Label5->setText(BrowsedStartupFolder);
}

void Options::optStartupLib_Click(int Index)
{
    // During loading ShowGeneralSettings sets these controls' enabled state itself.
    if (g_.OptionsLoading)
        return;
    const bool ownFolder = Index == 2;  // "Load specific library" needs its folder
    Label5->setEnabled(ownFolder);
    Label6->setEnabled(ownFolder);
    cmdBrowseStartup->setEnabled(ownFolder);
}

void Options::Form_QueryUnload(bool& Cancel, int UnloadMode)
{
    // Cancel is set only for a close from the control menu; other unload modes let the dialog go.
    Cancel = UnloadMode == FormControlMenu;
}

// Escape presses Cancel, as in any dialog with one: the unconfirmed changes are undone.
void Options::reject()
{
    // Goes through Cancel's restore before done(Rejected), so Escape never leaves edited but
    // unsaved values in the controls.
    CommandCancel_Click();
}

// The title bar's close box ends here.
void Options::closeEvent(QCloseEvent* event)
{
    // The close box always counts as a control-menu close, so it is refused. The dialog is left by
    // OK, Cancel or Escape.
    bool cancel = false;
    Form_QueryUnload(cancel, FormControlMenu);
    if (cancel)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

}  // namespace songdeck::frame
