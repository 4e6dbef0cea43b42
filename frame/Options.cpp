#include "frame/Options.h"

#include "platform/Helpers.h"
#include "platform/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace songdeck::frame {
namespace {

constexpr int Twips = 15;  // twips per pixel at 96 dpi

template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QString indexed(const char* name, int i)
{
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i);
}

}  // namespace

Options::Options(Global& global, QWidget* parent) : QDialog(parent), g_(global)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    resize(10725 / Twips, 6345 / Twips);

    Tab_Details = named(new QTabWidget(this), QStringLiteral("Tab_Details"));
    const char* const captions[5] = {"Re&name Options", "Re&locate Options",
                                     "&ID3 Tag v2.3 Options", "&General Options", "&Rip Options"};
    QWidget* pages[5] = {buildRenamePage(), new QWidget, buildTagPage(), buildGeneralPage(),
                         buildRipPage()};
    for (int i = 0; i < 5; ++i) {
        OptionTab[i] = named(pages[i], indexed("OptionTab", i));
        Tab_Details->addTab(OptionTab[i], QString::fromLatin1(captions[i]));
    }
    connect(Tab_Details, &QTabWidget::currentChanged, this, [this] { Tab_Details_Click(); });

    CommandOK = named(new QPushButton(QStringLiteral("OK")), QStringLiteral("CommandOK"));
    CommandCancel = named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("CommandCancel"));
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
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    for (int i = 0; i < 2; ++i) {
        Combo_Separator[i] = named(new QComboBox, indexed("Combo_Separator", i));
        layout->addWidget(new QLabel(i == 0 ? QStringLiteral("'Artist' album tracks")
                                            : QStringLiteral("'Various Artists' album tracks")),
                          i, 0);
        layout->addWidget(Combo_Separator[i], i, 1);
    }
    layout->setRowStretch(2, 1);
    return page;
}

QWidget* Options::buildTagPage()
{
    static const char* const captions[15] = {
        "Artist", "Title", "Album", "Tracknumber", "Year", "Genre", "'Various Artists' Flag",
        "Comment", "Cover Picture", "Number of Audio Frames", "Time", "Discard other Pictures",
        "Discard any tag that is not listed here", "Synced Lyrics", "Unsynchronisation"};
    for (int i = 0; i < 15; ++i) {
        Check1[i] = named(new QCheckBox(QString::fromLatin1(captions[i])), indexed("Check1", i));
        Check1[i]->setChecked(FactoryTagOptions[i]);
        if (TagOptionAlwaysOn(i))
            Check1[i]->setEnabled(false);
    }
    auto group = [this](const QString& caption, std::initializer_list<int> boxes) {
        auto* box = new QGroupBox(caption);
        auto* l = new QVBoxLayout(box);
        for (int i : boxes)
            l->addWidget(Check1[i]);
        return box;
    };
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->addWidget(Check1[14], 0, 0);
    layout->addWidget(group(QStringLiteral("Unofficial Tags"), {10, 9}), 1, 0);
    layout->addWidget(group(QStringLiteral("Optional Tags"), {13, 8, 7, 6, 4, 3}), 1, 1, 3, 1);
    layout->addWidget(group(QStringLiteral("Standard Tags"), {5, 2, 1, 0}), 1, 2, 3, 1);
    layout->addWidget(Check1[12], 4, 0, 1, 3);
    layout->addWidget(Check1[11], 5, 0, 1, 3);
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
    lblArtFolder = named(new QLabel, QStringLiteral("lblArtFolder"));
    lblArtFolder->setFrameShape(QFrame::StyledPanel);
    CommandFolder = named(new QPushButton(QStringLiteral("Browse...")), QStringLiteral("CommandFolder"));
    connect(CommandFolder, &QPushButton::clicked, this, [this] { CommandFolder_Click(); });
    auto* artRow = new QHBoxLayout;
    artRow->addWidget(lblArtFolder, 1);
    artRow->addWidget(CommandFolder);
    art->addLayout(artRow);
    layout->addLayout(art, 0, 0, 1, 3);

    auto* startup = new QGroupBox(
        QStringLiteral("On next program start, if command line library was omitted:"));
    auto* s = new QGridLayout(startup);
    const char* const startupCaptions[3] = {"Do nothing", "Load last used library",
                                            "Load specific library"};
    for (int i = 0; i < 3; ++i) {
        optStartupLib[i] = named(new QRadioButton(QString::fromLatin1(startupCaptions[i])),
                                 indexed("optStartupLib", i));
        s->addWidget(optStartupLib[i], i, 0, 1, 3);
        // Turning an option on raises its click, also when done by code (as the settings do).
        connect(optStartupLib[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optStartupLib_Click(i);
        });
    }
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

    auto pair = [](const QString& caption, std::array<QRadioButton*, 2>& options, const char* name,
                   const char* first, const char* second) {
        auto* box = new QGroupBox(caption);
        auto* l = new QVBoxLayout(box);
        options[0] = named(new QRadioButton(QString::fromLatin1(first)), indexed(name, 0));
        options[1] = named(new QRadioButton(QString::fromLatin1(second)), indexed(name, 1));
        l->addWidget(options[0]);
        l->addWidget(options[1]);
        return box;
    };
    layout->addWidget(pair(QStringLiteral("MPEG Info View"), optMpegView, "optMpegView", "On", "Off"), 2, 1);
    layout->addWidget(pair(QStringLiteral("Startup Form Format"), optFormFormat, "optFormFormat",
                           "Normal", "Maximized"),
                      2, 2);
    layout->setRowStretch(3, 1);
    return page;
}

QWidget* Options::buildRipPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The rip choices themselves come with the rip settings; the WMA frame is here already
    // because start-up hides it when WMA is not available.
    RipAsWMA = named(new QGroupBox(QStringLiteral("WMA")), QStringLiteral("RipAsWMA"));
    layout->addWidget(RipAsWMA);
    layout->addStretch();
    return page;
}

// ---- tag options ----

void Options::SetDefaultTagOptions()
{
    for (int i = 0; i < 15; ++i)
        Check1[i]->setChecked(FactoryTagOptions[i]);
}

void Options::ShowTagOptions()
{
    for (int i = 0; i < 15; ++i) {
        if (!TagOptionAlwaysOn(i))
            Check1[i]->setChecked(g_.TagOption[i]);
    }
}

void Options::AcceptTagOptions()
{
    for (int i = 0; i < 15; ++i)
        g_.TagOption[i] = Check1[i]->isChecked();
}

void Options::LoadTagOptions()
{
    if (!g_.LoadTagOptions())
        SetDefaultTagOptions();
}

// ---- General tab ----

void Options::SetDefaultGeneralOptionsOnForm()
{
    lblArtFolder->setText(AddBackslash(g_.AppFolder));
    Label5->setEnabled(false);
    Label5->clear();
    cmdBrowseStartup->setEnabled(false);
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
    switch (s.StartupMode) {
    case 0: optStartupLib[0]->setChecked(true); break;
    case 1: optStartupLib[1]->setChecked(true); break;
    case 2:
        if (FileExists(AddBackslash(s.StartupLibraryFolder) + QStringLiteral("Songdeck.mdb"))) {
            optStartupLib[2]->setChecked(true);
            Label5->setEnabled(true);
            Label5->setText(s.StartupLibraryFolder);
            cmdBrowseStartup->setEnabled(true);
        } else {
            optStartupLib[0]->setChecked(true);
        }
        break;
    default: break;  // an unknown mode leaves the options as they are
    }
    chkTagv1->setChecked(s.ShowTagV1);
    chkTagv2->setChecked(s.ShowTagV2);
    optMpegView[s.MpegViewOn ? 0 : 1]->setChecked(true);
    optFormFormat[s.StartMaximized ? 1 : 0]->setChecked(true);
}

void Options::AcceptGeneralOptions()
{
    GeneralSettings& s = g_.General;
    s.CoversFolder = AddBackslash(lblArtFolder->text());
    if (optStartupLib[0]->isChecked()) {
        s.StartupMode = 0;
    } else if (optStartupLib[1]->isChecked()) {
        s.StartupMode = 1;
    } else if (optStartupLib[2]->isChecked()) {
        s.StartupMode = 2;
        s.StartupLibraryFolder = AddBackslash(Label5->text());
    }
    s.ShowTagV1 = chkTagv1->isChecked();
    s.ShowTagV2 = chkTagv2->isChecked();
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
    // The pattern tabs put the focus on their first detail list; they come with the pattern work.
}

void Options::CommandOK_Click()
{
    // The rename and relocate patterns are taken over and saved here once the pattern tabs exist.
    AcceptTagOptions();
    g_.SaveTagOptions();
    AcceptGeneralOptions();
    g_.SaveGeneralSettings();
    // The rip choices are taken over and saved here once the Rip tab exists.
    QDialog::done(QDialog::Accepted);
}

void Options::CommandCancel_Click()
{
    // The rename and relocate patterns are shown again here once the pattern tabs exist.
    ShowTagOptions();
    ShowGeneralSettings();
    // The rip choices are shown again here once the Rip tab exists.
    QDialog::done(QDialog::Rejected);
}

void Options::CommandDefault_Click(int Index)
{
    // 0..3 (the pattern lists) come with the pattern tabs.
    if (Index == 4)
        SetDefaultTagOptions();
}

void Options::CommandFolder_Click()
{
    const QString folder = platform::BrowseForFolder();
    if (folder.isEmpty())
        return;
    BrowsedCoversFolder = AddBackslash(folder);
    lblArtFolder->setText(BrowsedCoversFolder);
}

void Options::cmdBrowseStartup_Click()
{
    const QString folder = platform::BrowseForFolder();
    if (folder.isEmpty())
        return;
    BrowsedStartupFolder = AddBackslash(folder);
    Label5->setText(BrowsedStartupFolder);
}

void Options::optStartupLib_Click(int Index)
{
    if (g_.OptionsLoading)
        return;
    const bool ownFolder = Index == 2;  // "Load specific library" needs its folder
    Label5->setEnabled(ownFolder);
    Label6->setEnabled(ownFolder);
    cmdBrowseStartup->setEnabled(ownFolder);
}

// The title bar's close and Escape end here: only OK and Cancel close the dialog.
void Options::reject() {}

}  // namespace songdeck::frame
