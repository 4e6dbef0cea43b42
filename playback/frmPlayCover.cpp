/*
 * Builds and runs the always-on-top cover window. It holds a scaled cover picture, a volume slider
 * mirrored with the main panel, menus that forward player and playlist commands, and four labels
 * that show the current and next lyric line with an offset shadow. State shared with the main
 * window lives in PlayerState (open flag, caption, volume busy flags, lyric index, graph) and in
 * the engine's lyric lists. Load resets the controls with designState and then copies the main
 * panel's state in Form_Load; closing runs Form_Unload, which stops both timers. Timer2 drives the
 * lyrics ten times a second, and Timer1 brings the caption back one second after a resize showed
 * the size in twips.
 */
#include "playback/frmPlayCover.h"

#include "common/Global.h"
#include "library/CoverPicture.h"
#include "platform/EventHook.h"
#include "platform/FileDialogs.h"
#include "platform/FileMoves.h"
#include "platform/GuiHelpers.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "playback/PlayerControls.h"
#include "playback/PlayerState.h"
#include "playback/kivSlider.h"
#include "tagedit/TagEditState.h"
#include "tagengine/Id3Module.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace songdeck::playback {
namespace {

// These point sizes bound LyricFontSize's search. LabelHeightFactor is the label height per font
// line height, used both when fitting the font and when laying out, so a fitted size fills the
// labels.
constexpr qreal LyricStartSize = 8;
constexpr qreal LyricMaxSize = 400;
constexpr double LabelHeightFactor = 1.11;

}  // namespace

// ---- the lyric display ----

int AdvanceLyricIndex(int index, qint64 positionMs, const QVector<qint32>& times)
{
    const int count = int(times.size());
    // Index 0 is the catch-up case: it skips every line whose time has already passed. With times
    // {1000, 5000, 9000} at 6000 ms, it gives 2.
    if (index == 0) {
        while (index < count && times[index] < positionMs)
            ++index;
    } else if (index < count && times[index] < positionMs) {
        ++index;
    }
    // The result is at most the number of times, which LyricTextsFor reads as past the last line.
    return index;
}

LyricTexts LyricTextsFor(int index, qint64 positionMs, const QStringList& lines, const QVector<qint32>& times)
{
    // Only lines that have both a text and a time count; an index outside 0..count gives two empty
    // texts.
    const int count = int(qMin(lines.size(), times.size()));
    if (count == 0 || index < 0 || index > count)
        return {};
    // Before the first line it shows as the next line from 1.8 s ahead: with times[0] = 5000, it
    // appears from 3201 ms on.
    if (index == 0)
        return {QString(), times[0] - 1800 < positionMs ? lines[0] : QString()};
    // After the last line starts, it stays as the current line with nothing below it.
    if (index == count)
        return {lines[index - 1], QString()};
    return {lines[index - 1], lines[index]};
}

// Searches upward from 8 points for the size at which the two lyric lines fill the band below 70%
// of the picture. It stops when two label heights would pass that band or the longest line passes
// 80% of the width, and never goes above 400 points.
qreal LyricFontSize(const QFont& face, const QString& longestLine, int width, int height)
{
    QFont font(face);
    const float widest = 0.8f * float(width);
    // With height 600, int(420) is 420 and room is 180, so a font line may be at most 180 / 2.22,
    // about 81 pixels high.
    const int room = height - int(0.7 * height);
    qreal size = LyricStartSize;
    int lastWhole = int(LyricStartSize);
    qreal step = 1;
    while (size < LyricMaxSize) {
        const qreal next = size + step;
        if (int(next) == lastWhole)
            step += 1;  // a size the font cannot take: larger steps
        else
            lastWhole = int(next);
        // Clamping makes the last step land on 400 exactly, which also ends the loop.
        font.setPointSizeF(qMin(next, LyricMaxSize));
        const QFontMetricsF metrics(font);
        // Height is tested before the size is taken, so a size that would overflow the band is
        // never returned.
        if (2 * LabelHeightFactor * metrics.height() > room)
            break;  // the two lines would not fit under the singer's line any more
        size = qMin(next, LyricMaxSize);
        // The width test runs after the size is taken, so the returned size is the first one whose
        // longest line passes 80% of the width.
        if (metrics.horizontalAdvance(longestLine) > widest)
            break;
    }
    return size;
}

// ---- the window ----

frmPlayCover::frmPlayCover(PlayerState& state, PlayerControls& mainPanel, tagengine::Id3Module& engine, Global& global,
                           tagedit::TagEditState& tagEdit, CoverWindowCommands commands)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                               | Qt::WindowStaysOnTopHint),
      s_(state),
      main_(mainPanel),
      engine_(engine),
      g_(global),
      tagEdit_(tagEdit),
      commands_(std::move(commands))
{
    setObjectName(QStringLiteral("frmPlayCover"));
    // It stays above every window, so the program's windows opened while it is up come above it.
    KeepNewWindowsAbove(this);
    buildControls();
    designState();
}

// Only a loaded window clears the open flag, so destroying one that was never loaded leaves the
// shared state alone.
frmPlayCover::~frmPlayCover()
{
    if (loaded_)
        s_.CoverWindowOpen = false;
}

// A twip is 1/1440 inch: at 96 logical dpi, 7200 twips are 480 pixels and 10 twips round to 1
// pixel.
int frmPlayCover::pixels(double twips) const
{
    return int(std::lround(twips * logicalDpiX() / 1440.0));
}

// This is the inverse of pixels: 480 pixels at 96 dpi give 7200 twips.
int frmPlayCover::twips(int px) const
{
    return int(std::lround(px * 1440.0 / logicalDpiX()));
}

void frmPlayCover::buildControls()
{
    auto* central = new QWidget;
    setCentralWidget(central);
    Image1 = new QLabel(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setToolTip(QStringLiteral("DoubleClick to close"));
    // A double click on the picture closes the window.
    platform::OnEvent(Image1, QEvent::MouseButtonDblClick, [this](QEvent*) { Image1_DblClick(); });

    // Labels 0 and 1 are black, 2 white and 3 grey; setLyricTexts gives 0 and 2 the current line,
    // and 1 and 3 the next one.
    const QColor colours[4] = {Qt::black, Qt::black, Qt::white, QColor(192, 192, 192)};
    for (int i = 0; i < 4; ++i) {
        Label1[i] = new QLabel(central);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setAlignment(Qt::AlignCenter);
        Label1[i]->setAttribute(Qt::WA_TransparentForMouseEvents);  // the picture takes the clicks
        QPalette p = Label1[i]->palette();
        p.setColor(QPalette::WindowText, colours[i]);
        Label1[i]->setPalette(p);
    }

    const QColor grey(192, 192, 192);
    lblVolume = new QLabel(QString(67, QLatin1Char(' ')) + QStringLiteral("Vol"), central);
    lblVolume->setObjectName(QStringLiteral("lblVolume"));
    lblVolume->setWordWrap(true);
    lblVolume->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    lblVolume->setAutoFillBackground(true);
    QPalette lp = lblVolume->palette();
    lp.setColor(QPalette::Window, grey);
    lblVolume->setPalette(lp);
    Volume_Slider = new kivSlider(central);
    Volume_Slider->setObjectName(QStringLiteral("Volume_Slider"));
    // The slider runs 0 to 100 and starts at 80 until Form_Load copies the main panel's value.
    Volume_Slider->ReadProperties({{"Orientation", kivSlider::Vertical},
                                   {"Min", 0},
                                   {"Max", 100},
                                   {"Value", 80},
                                   {"BackColor", grey},
                                   {"SliderIcon", SliderThumb(10, 16)}});
    // In twips, the grey label spans 75–330 by 120–2655 and surrounds the slider at 120–270 by
    // 240–2400.
    lblVolume->setGeometry(pixels(75), pixels(120), pixels(255), pixels(2535));
    Volume_Slider->setGeometry(pixels(120), pixels(240), pixels(150), pixels(2160));
    // Clicks and value changes both go through Volume_Slider_Click.
    connect(Volume_Slider, &kivSlider::Click, this, [this] { Volume_Slider_Click(); });
    connect(Volume_Slider, &kivSlider::ValueChanged, this, [this] { Volume_Slider_ValueChanged(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 acts once: Timer1_Timer stops it after restoring the caption. Timer2 is the 100 ms
    // lyric tick.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });

    // A menu command whose check mark the handler sets itself: Qt's own toggle is undone first.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (frmPlayCover::*handler)(),
                       bool checkable = false) {
        // With a null menu, the command sits directly on the menu bar, as the player commands do.
        QAction* a = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        // For an unchecked item, Qt checks it, this lambda unchecks it again, and the handler
        // reads false and sets it checked: one net change.
        connect(a, &QAction::triggered, this, [this, a, handler, checkable] {
            if (checkable)
                a->setChecked(!a->isChecked());
            (this->*handler)();
        });
        return a;
    };
    QMenu* image = menuBar()->addMenu(QStringLiteral("&Image"));
    image->setObjectName(QStringLiteral("mnu_image"));
    mnu_image_save = item(image, "mnu_image_save", QStringLiteral("&Save as..."), &frmPlayCover::mnu_image_save_Click);
    mnu_image_close = item(image, "mnu_image_close", QStringLiteral("&Close"), &frmPlayCover::mnu_image_close_Click);
    mnu_player_previous =
        item(nullptr, "mnu_player_previous", QStringLiteral("P&revious"), &frmPlayCover::mnu_player_previous_Click);
    mnu_player_play = item(nullptr, "mnu_player_play", QStringLiteral("&Play"), &frmPlayCover::mnu_player_play_Click);
    mnu_player_pause =
        item(nullptr, "mnu_player_pause", QStringLiteral("P&ause"), &frmPlayCover::mnu_player_pause_Click);
    mnu_player_stop = item(nullptr, "mnu_player_stop", QStringLiteral("&Stop"), &frmPlayCover::mnu_player_stop_Click);
    mnu_player_next = item(nullptr, "mnu_player_next", QStringLiteral("&Next"), &frmPlayCover::mnu_player_next_Click);
    QMenu* volume = menuBar()->addMenu(QStringLiteral("&Volume"));
    volume->setObjectName(QStringLiteral("mnu_Volume"));
    mnu_Volume_Show =
        item(volume, "mnu_Volume_Show", QStringLiteral("&Show"), &frmPlayCover::mnu_Volume_Show_Click, true);
    QMenu* playlist = menuBar()->addMenu(QStringLiteral("Play&List"));
    playlist->setObjectName(QStringLiteral("mnu_PlayList"));
    mnu_PlayList_Open =
        item(playlist, "mnu_PlayList_Open", QStringLiteral("&Open..."), &frmPlayCover::mnu_PlayList_Open_Click);
    playlist->addSeparator()->setObjectName(QStringLiteral("dummie"));
    mnu_PlayList_Random = item(playlist, "mnu_PlayList_Random", QStringLiteral("&Random"),
                               &frmPlayCover::mnu_PlayList_Random_Click, true);
    mnu_PlayList_Loop =
        item(playlist, "mnu_PlayList_Loop", QStringLiteral("&Loop"), &frmPlayCover::mnu_PlayList_Loop_Click, true);
    // The Lyrics menu is kept as a member so that it can be enabled or greyed as a whole for each
    // track.
    mnu_Lyrics = menuBar()->addMenu(QStringLiteral("L&yrics"));
    mnu_Lyrics->setObjectName(QStringLiteral("mnu_Lyrics"));
    mnu_Lyrics_On = item(mnu_Lyrics, "mnu_Lyrics_On", QStringLiteral("&On"), &frmPlayCover::mnu_Lyrics_On_Click, true);

    // The layout follows the picture's area: on the first showing and on every size change.
    platform::OnEvent(central, QEvent::Resize, [this](QEvent*) { Form_Resize(); });
}

// Every load starts from here.
void frmPlayCover::designState()
{
    // This sets the default caption and picture; Form_Load then takes the picture from the main
    // panel.
    setWindowTitle(CoverDesignCaption);
    Image1->setPixmap(library::DefaultCoverPicture());
    mnu_image_save->setEnabled(false);
    mnu_Volume_Show->setChecked(true);
    Volume_Slider->show();
    lblVolume->show();
    mnu_PlayList_Random->setChecked(false);
    mnu_PlayList_Loop->setChecked(false);
    mnu_Lyrics->menuAction()->setEnabled(false);
    mnu_Lyrics_On->setChecked(true);
    for (int i = 0; i < 4; ++i) {
        Label1[i]->clear();
        // At 96 dpi, labels 0 and 1 sit at x 16 px, y 416 and 432 px; labels 2 and 3 are about one
        // pixel further right and down.
        Label1[i]->setGeometry(pixels(i < 2 ? 240 : 250), pixels(i % 2 == 0 ? 6240 : 6480) + (i < 2 ? 0 : pixels(10)),
                               pixels(6735), pixels(255));
    }
    // Raising in order leaves labels 2 and 3 above the black 0 and 1, which show as their offset
    // shadow.
    Volume_Slider->raise();
    for (QLabel* l : Label1)
        l->raise();
    // The picture area is 7200 twips square (480 by 480 pixels at 96 dpi), plus the menu bar's
    // height.
    resize(pixels(7200), pixels(7200) + menuBar()->sizeHint().height());
}

// ---- CoverWindowLink ----

void frmPlayCover::Load()
{
    // While the window is loaded, repeated ShowCentredOver or SetLoopChecked calls keep its
    // current state.
    if (loaded_)
        return;
    designState();
    Form_Load();
}

void frmPlayCover::ShowCentredOver(QWidget* mainWindow)
{
    Load();
    // With no main window given, the window shows at its current place.
    if (mainWindow)
        CenterOver(this, mainWindow);
    show();
    raise();
    activateWindow();
}

void frmPlayCover::SetCover(const QPixmap& picture)
{
    Image1->setPixmap(picture);
}

void frmPlayCover::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void frmPlayCover::SetImageSaveEnabled(bool enabled)
{
    mnu_image_save->setEnabled(enabled);
}

// Without lyrics, the menu is greyed and the timer and labels are off. With lyrics, the On mark
// decides, and the labels are laid out again for the new longest line.
void frmPlayCover::SetupLyricDisplay()
{
    if (!s_.HasLyrics) {
        mnu_Lyrics->menuAction()->setEnabled(false);
        Timer2->stop();
        showLyricLabels(false);
        return;
    }
    mnu_Lyrics->menuAction()->setEnabled(true);
    if (mnu_Lyrics_On->isChecked()) {
        Timer2->start();
        showLyricLabels(true);
    } else {
        Timer2->stop();
        showLyricLabels(false);
    }
    layoutLyricLabels();
}

void frmPlayCover::SetVolume(int value, const QString& toolTip)
{
    Volume_Slider->SetValue(value);  // this window's handling does nothing meanwhile (BaseVolumeBusy)
    Volume_Slider->setToolTip(toolTip);
}

void frmPlayCover::SetRandomChecked(bool checked)
{
    mnu_PlayList_Random->setChecked(checked);
}

void frmPlayCover::SetLoopChecked(bool checked)
{
    Load();  // the loop box loads the window, hidden, when it is not loaded
    mnu_PlayList_Loop->setChecked(checked);
}

// ---- load, unload, layout ----

void frmPlayCover::Form_Load()
{
    Image1->setPixmap(main_.Cover_Play->pixmap());
    // The open flag and loaded_ are set together; Form_Unload and the destructor clear them.
    s_.CoverWindowOpen = true;
    loaded_ = true;
    mnu_image_save->setEnabled(FileExists(g_.DataFolder + QStringLiteral("Playing.jpg")));
    mnu_PlayList_Random->setChecked(main_.CheckRandom->isChecked());
    mnu_PlayList_Loop->setChecked(main_.CheckLoop->isChecked());
    // While BaseVolumeBusy is set, Volume_Slider_Click returns at once, so copying the main value
    // echoes back neither to the main slider nor to the player.
    s_.BaseVolumeBusy = true;
    Volume_Slider->SetValue(main_.Volume_Slider->Value());
    Volume_Slider->setToolTip(main_.Volume_Slider->toolTip());
    s_.BaseVolumeBusy = false;
    // The caption at load time is what Timer1 restores after a resize.
    s_.CoverCaption = windowTitle();
    if (s_.HasLyrics) {
        mnu_Lyrics->menuAction()->setEnabled(true);
        const bool on = mnu_Lyrics_On->isChecked();
        showLyricLabels(on);
        if (on)
            Timer2->start();
        else
            Timer2->stop();
    } else {
        mnu_Lyrics->menuAction()->setEnabled(false);
        showLyricLabels(false);
        Timer2->stop();
    }
}

void frmPlayCover::Form_Unload()
{
    s_.CoverWindowOpen = false;
    // With loaded_ false, the next Load starts again from designState.
    loaded_ = false;
    Timer1->stop();
    Timer2->stop();
}

void frmPlayCover::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

namespace {

// The open modal window that belongs to window (shown from it, or from a window of its own).
QWidget* ModalOf(const QWidget* window)
{
    // Walks the transient-parent chain of the active modal window. A dialog opened from a message
    // box that was opened from this window still counts as its own.
    QWidget* modal = QApplication::activeModalWidget();
    const QWindow* own = window->windowHandle();
    // The walk ends at the top of the chain, or at once when this window has no native window.
    for (const QWindow* w = modal ? modal->windowHandle() : nullptr; w && own; w = w->transientParent()) {
        if (w->transientParent() == own)
            return modal;
    }
    return nullptr;
}

}  // namespace

void frmPlayCover::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The window manager's menu iconifies the window even while a dialog of its own is open (its
    // close box and its double click wait for the dialog): the dialog would go with it, and the
    // main window stay blocked by a window no one can see. The window comes back, and the dialog
    // above it (KeepNewWindowsAbove raises a modal window over the window that comes back).
    if (event->type() == QEvent::WindowStateChange && isMinimized() && ModalOf(this)) {
        // The restore is deferred until the window system has finished the state change, and is
        // checked again in case the dialog closed meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized() && ModalOf(this))
                setWindowState(windowState() & ~Qt::WindowMinimized);
        });
    }
}

void frmPlayCover::Form_Resize()
{
    // Restarting Timer1 brings the caption back one second after the last size change.
    Timer1->stop();
    const QSize area = centralWidget()->size();
    Image1->setGeometry(0, 0, area.width(), area.height());
    // The labels are 64 twips narrower than the picture and start at 27 twips; the shadow offset
    // is at least one pixel.
    const int width = area.width() - pixels(64);
    const int shadow = qMax(1, pixels(10));
    for (int i = 0; i < 4; ++i)
        Label1[i]->setGeometry(pixels(27) + (i < 2 ? 0 : shadow), Label1[i]->y(), width, Label1[i]->height());
    if (s_.HasLyrics)
        layoutLyricLabels();
    // A 480 by 480 area at 96 dpi shows "7200 X 7200".
    setWindowTitle(QStringLiteral("%1 X %2").arg(twips(area.width())).arg(twips(area.height())));
    Timer1->start();
}

void frmPlayCover::layoutLyricLabels()
{
    const int w = Image1->width();
    const int h = Image1->height();
    // LyricLongestLine is 1-based; out of range, an empty string is measured, so only the height
    // limits the size.
    const int longest = engine_.LyricLongestLine;
    const QString line =
        longest >= 1 && longest <= engine_.LyricLines.size() ? engine_.LyricLines[longest - 1] : QString();
    QFont f = font();
    f.setPointSizeF(LyricFontSize(f, line, w, h));
    // Label height is rounded up from 1.11 font lines, the same factor LyricFontSize fits with.
    const int height = int(std::ceil(LabelHeightFactor * QFontMetricsF(f).height()));
    // The lyric rows start at 70% of the picture height, for example 420 for a picture 600 pixels
    // high.
    const int y0 = int(0.7 * h);
    const int shadow = qMax(1, pixels(10));
    const int left = pixels(27);
    const int width = w - pixels(64);
    for (QLabel* l : Label1)
        l->setFont(f);
    Label1[0]->setGeometry(left, y0, width, height);
    Label1[1]->setGeometry(left, y0 + height, width, height);
    // The shadow labels 2 and 3 are offset down and right by the same amount.
    Label1[2]->setGeometry(left + shadow, y0 + shadow, width, height);
    Label1[3]->setGeometry(left + shadow, y0 + height + shadow, width, height);
}

void frmPlayCover::showLyricLabels(bool shown)
{
    for (QLabel* l : Label1)
        l->setVisible(shown);
}

void frmPlayCover::setLyricTexts(const QString& current, const QString& next)
{
    Label1[0]->setText(current);
    Label1[2]->setText(current);
    Label1[1]->setText(next);
    Label1[3]->setText(next);
}

void frmPlayCover::Timer1_Timer()
{
    setWindowTitle(s_.CoverCaption);
    Timer1->stop();
}

// The lyrics tick: the play position decides the line shown; without a graph (after Stop) or
// without lines the labels are empty.
void frmPlayCover::Timer2_Timer()
{
    double seconds = 0;
    const int count = int(qMin(engine_.LyricLines.size(), engine_.LyricLineTimes.size()));
    // Without a graph, a readable position or any timed line, the labels are cleared and
    // s_.LyricIndex is left as it is.
    if (!s_.Graph || !s_.Graph->CurrentPosition(seconds) || count == 0) {
        setLyricTexts(QString(), QString());
        return;
    }
    // 12.3456 s becomes 12345 ms.
    const qint64 position = qint64(std::floor(seconds * 1000));
    // Only the lines that have both text and time are stepped over; the index is kept in s_
    // between ticks.
    s_.LyricIndex = AdvanceLyricIndex(s_.LyricIndex, position, engine_.LyricLineTimes.mid(0, count));
    const LyricTexts texts = LyricTextsFor(s_.LyricIndex, position, engine_.LyricLines, engine_.LyricLineTimes);
    setLyricTexts(texts.Current, texts.Next);
}

// ---- commands ----

void frmPlayCover::afterCommand()
{
    // Focus comes back to this window after each command.
    activateWindow();
    setFocus();
}

void frmPlayCover::Image1_DblClick()
{
    close();
}
void frmPlayCover::mnu_image_close_Click()
{
    close();
}

void frmPlayCover::mnu_image_save_Click()
{
    // Playing.jpg in the data folder is the picture saved, the same file whose presence enables
    // this item in Form_Load.
    const QString source = g_.DataFolder + QStringLiteral("Playing.jpg");
    QString& covers = g_.General.CoversFolder;
    // covers refers to the stored settings value, so an empty folder is filled with the Pictures
    // folder and kept.
    if (covers.isEmpty())
        covers = GetSpecialFolderPath(FolderPictures);
    // The suggested name is "Artist - Album.jpg", taken from the playing track.
    const QString path =
        platform::ShowFileDialog(this, platform::FileDialogSave, QStringLiteral("Save As"),
                                 s_.PlayingArtist + QStringLiteral(" - ") + s_.PlayingAlbum + QStringLiteral(".jpg"),
                                 QStringLiteral("JPEG Image Files (*.jpg)"), covers, QStringLiteral("jpg"), 0);
    // A cancelled dialog changes nothing.
    if (path.isEmpty())
        return;
    tagEdit_.LastCoverFile = path;
    tagEdit_.LastCoverFileName = GetFileNamePart(path);
    covers = GetFolderPart(path);
    // The chosen folder is stored under Folders/Covers even when the copy then fails.
    g_.Store.Set(QStringLiteral("Folders"), QStringLiteral("Covers"), covers);
    QString error;
    // Choosing Playing.jpg itself skips the copy; any other path is overwritten, and a failure
    // shows the error text.
    if (path != source
        && platform::CopyTrackFile(source, path, platform::Overwrite::Yes, &error) != platform::FileMove::Done) {
        platform::MessageBox(
            QStringLiteral("The cover could not be saved to ") + path + QStringLiteral(".\r\n") + error,
            platform::MsgButtons::Ok, QStringLiteral("Save As"), platform::MsgIcon::Exclamation);
    }
}

namespace {
void run(const std::function<void()>& command)
{
    // An empty command is skipped, and the menu item still returns focus to this window.
    if (command)
        command();
}
}  // namespace

void frmPlayCover::mnu_player_previous_Click()
{
    run(commands_.Previous);
    afterCommand();
}
void frmPlayCover::mnu_player_play_Click()
{
    run(commands_.Play);
    afterCommand();
}
void frmPlayCover::mnu_player_pause_Click()
{
    run(commands_.Pause);
    afterCommand();
}
void frmPlayCover::mnu_player_stop_Click()
{
    run(commands_.Stop);
    afterCommand();
}
void frmPlayCover::mnu_player_next_Click()
{
    run(commands_.Next);
    afterCommand();
}
void frmPlayCover::mnu_PlayList_Open_Click()
{
    // When a job object is given and is not free, the click is ignored without focusing the
    // window.
    if (commands_.Jobs && !commands_.Jobs->Free())
        return;
    run(commands_.OpenPlaylist);
    afterCommand();
}

void frmPlayCover::mnu_PlayList_Random_Click()
{
    const bool on = !mnu_PlayList_Random->isChecked();
    mnu_PlayList_Random->setChecked(on);
    main_.CheckRandom->setChecked(on);  // runs the main window's random handling
    afterCommand();
}

void frmPlayCover::mnu_PlayList_Loop_Click()
{
    const bool on = !mnu_PlayList_Loop->isChecked();
    mnu_PlayList_Loop->setChecked(on);
    main_.CheckLoop->setChecked(on);  // runs the main window's loop handling
    // LoopMode is set after the main window's loop handling has run.
    s_.LoopMode = on;
    afterCommand();
}

void frmPlayCover::mnu_Volume_Show_Click()
{
    // The slider and its grey label are shown or hidden together.
    const bool shown = !mnu_Volume_Show->isChecked();
    mnu_Volume_Show->setChecked(shown);
    Volume_Slider->setVisible(shown);
    lblVolume->setVisible(shown);
}

void frmPlayCover::mnu_Lyrics_On_Click()
{
    const bool on = !mnu_Lyrics_On->isChecked();
    mnu_Lyrics_On->setChecked(on);
    showLyricLabels(on);
    if (on)
        Timer2->start();
    else
        Timer2->stop();
}

void frmPlayCover::Volume_Slider_Click()
{
    // This returns while the main window is setting this slider, so that setting is not echoed
    // back.
    if (s_.BaseVolumeBusy)
        return;
    // CoverVolumeBusy marks this window as the origin while the main slider is set.
    s_.CoverVolumeBusy = true;
    const int value = Volume_Slider->Value();
    s_.PlayVolume = PlayerState::VolumeOf(value);
    // The player's volume changes only while playing with a graph and while main_.ShowsSound()
    // holds; otherwise only PlayVolume is stored.
    if (s_.IsPlaying && s_.Graph && main_.ShowsSound())
        s_.Graph->SetVolume(s_.PlayVolume);
    // A value of 80 gives the tip "80%" on both sliders.
    const QString tip = QString::number(value) + QLatin1Char('%');
    Volume_Slider->setToolTip(tip);
    main_.Volume_Slider->SetValue(value);  // the main window's handling does nothing meanwhile
    main_.Volume_Slider->setToolTip(tip);
    s_.CoverVolumeBusy = false;
    afterCommand();
}

void frmPlayCover::Volume_Slider_ValueChanged()
{
    // Value changes take the same path as clicks.
    Volume_Slider_Click();
}

}  // namespace songdeck::playback
