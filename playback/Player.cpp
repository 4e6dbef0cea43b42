#include "playback/Player.h"

#include "library/LibraryRow.h"
#include "platform/GuiHelpers.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "playback/CoverWindowLink.h"
#include "playback/ListSelection.h"
#include "playback/MarqueeBox.h"
#include "playback/PlayClock.h"
#include "playback/PlayerControls.h"
#include "playback/TrackLength.h"
#include "playback/kivSlider.h"
#include "tagengine/Id3Module.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace songdeck::playback {
namespace {

using platform::MediaGraph;

const QString& StoppedCaption = CoverDesignCaption;

}  // namespace

Player::Player(PlayerState& state, tagengine::Id3Module& engine, const Global& global, PlaylistModel& model,
               PlayerWindowParts parts)
    : s_(state), engine_(engine), g_(global), list_(state, model), parts_(std::move(parts))
{
}

Player::~Player() = default;

void Player::StartUp()
{
    c_.mute->setPixmap(c_.sound->pixmap());
    c_.Balance_Slider->setToolTip(QString::number(c_.Balance_Slider->Value()));
    c_.Volume_Slider->setToolTip(QString::number(c_.Volume_Slider->Value()) + QLatin1Char('%'));
    s_.MuteVolume = PlayerState::VolumeOf(c_.Volume_Slider->Min());
    s_.PlayVolume = PlayerState::VolumeOf(c_.Volume_Slider->Value());
}

void Player::Release()
{
    dropGraph();
}

// Dropping the graph ends the wait of a start on it: that start is overtaken.
void Player::dropGraph()
{
    ++graphSerial_;
    if (waiting_)
        waiting_->quit();
    s_.Graph.reset();
    length_.reset();
}

// ---- playlist ----

bool Player::Add_To_PlayList(const QString& path, int libIndex)
{
    const QAbstractItemModel* library = libraryModel();
    const PlaylistRow row = library && libIndex >= 1 && libIndex <= library->rowCount()
                                ? PlaylistRowFromLibrary(*library, libIndex - 1)
                                : PlaylistRow{};
    list_.Append(path, row);
    return true;
}

void Player::Add_Track_To_Array(const QString& path)
{
    list_.AddTrackToArray(path);
}

void Player::Add_Entree_To_PlayList(const QString& path)
{
    list_.Append(path, PlaylistRowFromTag(engine_, path));
}

bool Player::PlayFind(int index)
{
    if (!parts_.Play_List || !list_.Model().HasRow(index))
        return false;
    SelectOnly(parts_.Play_List, index);
    return true;
}

void Player::Playlist_Track_Delete(int index)
{
    if (index < 1 || index > s_.PlayListCount)
        return;
    // Deleting the entry that plays moves playback on to the following entry first, while the
    // entry is still in the list. An entry that merely was played last is deleted quietly: the
    // player is stopped then, and deleting must not start it; nor does a track the library
    // plays stop for a playlist row of the same file.
    if (s_.IsPlaying && !s_.LibraryPlayMode && s_.PlayListPaths[index - 1] == s_.PlayingPath) {
        const int count = s_.PlayListCount;
        Stop();
        if (count > 1)
            Next();
    }
    list_.Remove(index);
}

void Player::DeleteSelectedTrack()
{
    const int row = SelectedRow(parts_.Play_List);
    if (row >= 1)
        Playlist_Track_Delete(row);
}

void Player::ClearPlaylist()
{
    if (!s_.LibraryPlayMode)
        Stop();
    list_.Clear();
    s_.PlaylistStreams.clear();
}

void Player::PlayListKeyUp(int key, int)
{
    if (key != Qt::Key_Delete)
        return;
    DeleteSelectedTrack();
    SendKeysViaShell(QStringLiteral(" "), false);
}

// ---- transport ----

MediaGraph::State Player::GraphState() const
{
    return s_.Graph ? s_.Graph->GetState(20) : MediaGraph::Stopped;
}

void Player::Play()
{
    const MediaGraph::State state = GraphState();
    if (state != MediaGraph::Stopped) {
        if (state == MediaGraph::Paused)
            s_.Graph->Run();
        return;
    }
    if (s_.PlayListCount == 0)
        return;
    startFromCurrent();
}

// Starts the current entry; an entry that cannot start is skipped for the following one, in a
// loop rather than by Play and Next calling each other, so a long run of unplayable entries
// neither deepens the stack nor goes round for ever. The run ends at the end of the list (loop
// off) or once every entry has failed (loop on); when it ends with nothing playing, the user is
// told which track could not be played.
void Player::startFromCurrent()
{
    int failed = 0;
    QString lastFailed;
    QString reason;
    for (int attempts = 0; attempts <= s_.PlayListCount; ++attempts) {
        QString attempted, why;
        const Start started = startCurrentEntry(attempted, why);
        if (started != Start::Failed)
            return;
        if (!attempted.isEmpty()) {
            ++failed;
            lastFailed = attempted;
            // GStreamer's own words about this entry; a graph still held from an earlier one
            // says nothing about it.
            reason = why;
        }
        Stop();
        if (parts_.EnableTagFrames)
            parts_.EnableTagFrames();
        if (failed >= s_.PlayListCount || !advancePosition())
            break;
    }
    if (failed == 0)
        return;
    QString text = lastFailed;
    if (!reason.isEmpty())
        text += QStringLiteral("\n") + reason;
    if (failed > 1)
        text += QStringLiteral("\n\n%1 tracks in a row could not be played.").arg(failed);
    platform::MessageBox(text, platform::MsgButtons::Ok, QStringLiteral("Cannot play track"),
                         platform::MsgIcon::Exclamation);
}

// Next's step through the list: the following position, or with looping the first after the
// last; false at the end of the list without looping (the position stays on the last entry).
bool Player::advancePosition()
{
    if (s_.PlayListCount == 0)
        return false;
    ++s_.PlayListCurrent;
    if (s_.PlayListCurrent > s_.PlayListCount) {
        if (!s_.LoopMode) {
            s_.PlayListCurrent = s_.PlayListCount;
            return false;
        }
        s_.PlayListCurrent = 1;
    }
    return true;
}

Player::Start Player::startCurrentEntry(QString& attempted, QString& reason)
{
    const int entry = list_.CurrentEntry();
    const QString path = list_.PathOf(entry);
    attempted = path;
    const bool ownForm = IsWavOrWma(path);
    s_.HasLyrics = false;
    s_.LyricIndex = 0;
    showStartPosition();
    // What the scratch copy's failure stood for: an MP3 entry without MPEG audio (or no file).
    if (path.isEmpty() || (ownForm ? !FileExists(path) : !engine_.IsMpegAudio(path)))
        return Start::Failed;

    PlayFind(entry);
    if (list_.Model().HasRow(entry)) {
        const PlaylistRow& row = list_.Model().Row(entry);
        s_.PlayingArtist = row.Artist;
        s_.PlayingAlbum = row.Album;
    }
    s_.TickerText = TickerTextFor(path);

    // From here a failure skips the entry, recording it as the one attempted last.
    if (!ownForm) {
        s_.HasLyrics = engine_.LoadSyncedLyrics(path);
        if (s_.CoverWindowOpen && cover_)
            cover_->SetupLyricDisplay();
    }
    const Start started = startGraph(path, reason);
    if (started == Start::Overtaken)
        return started;
    if (started == Start::Failed) {
        s_.LastRenderedFile = path;
        s_.PlayingPath = path;
        return started;
    }
    s_.IsPlaying = true;
    if (!ownForm)
        Load_Play_Cover(path);  // a cover that cannot be shown leaves the default one
    if (s_.CoverWindowOpen && cover_) {
        s_.CoverCaption = TrackDisplayName(path);
        cover_->SetCaption(s_.CoverCaption);
    }
    s_.TrackEnded = false;
    s_.LastRenderedFile = path;
    s_.PlayingPath = path;
    return Start::Playing;
}

void Player::showStartPosition()
{
    c_.Time_Slider->SetValue(c_.Time_Slider->Min());
    c_.Timer_Text->clear();
    s_.ElapsedText = FormatMinSec(0);
    c_.Time_Slider->setToolTip(s_.ElapsedText);
}

// A new graph on the file, its volume and balance in place before it runs (so a muted start is
// never heard), then running; it has started once the track's length is known, which becomes
// the position slider's maximum and the clock's total: a track under half a second has none and
// fails. The program's count of the frames (TrackLength) runs while the graph prerolls.
Player::Start Player::startGraph(const QString& file, QString& reason)
{
    dropGraph();
    length_ = std::make_unique<TrackLength>(file, [this] { lengthCounted(); });
    s_.Graph = std::make_unique<MediaGraph>();
    MediaGraph& graph = *s_.Graph;
    if (!graph.RenderFile(file)) {
        reason = graph.ErrorText();
        return Start::Failed;
    }
    if (c_.ShowsNoSound())
        graph.SetVolume(s_.MuteVolume);
    else if (c_.ShowsSound())
        graph.SetVolume(s_.PlayVolume);
    graph.SetBalance(c_.Balance_Slider->Value() * 200);
    if (!graph.Run()) {
        reason = graph.ErrorText();
        if (reason.isEmpty())
            reason = QStringLiteral("The file cannot be played.");
        return Start::Failed;
    }
    double duration = 0;
    Start started = waitForLength(duration, reason);
    if (started == Start::Overtaken)
        return started;  // the graph may be gone
    if (started == Start::Playing && !takeDuration(duration)) {
        reason = QStringLiteral("The track is shorter than half a second.");
        started = Start::Failed;
    }
    if (started == Start::Failed)
        graph.Stop();  // silent while the failure is told
    else
        showClock(0);  // shown from the start: a track under a second may end before a tick
    return started;
}

// A file that states its length (a Xing/Info frame, a WAV file) has it as soon as it is
// prerolled; for an MP3 file without, the program's count or GStreamer's first estimate, after
// some parsed audio, ends the wait, whichever comes first. The wait ends at the graph's next
// report or the count's arrival, so nothing polls; the window is still drawn and its timers run,
// while input waits for the start to be decided (for a real file well under a second). A Stop or
// another start meanwhile (from a timer) overtakes this one, which then leaves everything to it.
Player::Start Player::waitForLength(double& seconds, QString& reason)
{
    MediaGraph* graph = s_.Graph.get();
    if (graph->Failed()) {
        reason = graph->ErrorText();
        return Start::Failed;
    }
    if (currentLength(seconds))
        return Start::Playing;
    const quint64 serial = graphSerial_;
    QEventLoop loop;
    QEventLoop* outer = std::exchange(waiting_, &loop);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(DurationBoundMs);
    graph->SetReportHandler([&loop] { loop.quit(); });
    Start outcome = Start::Failed;
    for (;;) {
        const bool quitAll = loop.exec(QEventLoop::ExcludeUserInputEvents) != 0;
        if (serial != graphSerial_ || quitAll) {
            outcome = Start::Overtaken;
            break;
        }
        if (graph->Failed()) {
            reason = graph->ErrorText();
            break;
        }
        if (currentLength(seconds)) {
            outcome = Start::Playing;
            break;
        }
        if (graph->Ended()) {
            reason = QStringLiteral("The track ended before its length was known.");
            break;
        }
        if (!bound.isActive()) {
            reason = QStringLiteral("GStreamer did not tell the track's length within %1 seconds.")
                         .arg(DurationBoundMs / 1000);
            break;
        }
    }
    waiting_ = outer;
    if (serial == graphSerial_)
        graph->SetReportHandler({});
    return outcome;
}

bool Player::currentLength(double& seconds) const
{
    if (!length_)
        return false;
    if (const std::optional<double> counted = length_->Counted()) {
        seconds = *counted;
        return true;
    }
    double graphSeconds = 0;
    if (!s_.Graph || !s_.Graph->Duration(graphSeconds))
        return false;
    seconds = graphSeconds;
    return true;
}

void Player::lengthCounted()
{
    if (waiting_)
        waiting_->quit();
    else
        UpdatePlayPosition();
}

bool Player::takeDuration(double seconds)
{
    const qint64 whole = WholeSeconds(seconds);
    if (!c_.Time_Slider->SetMax(int(std::min<qint64>(whole, std::numeric_limits<int>::max()))))
        return false;
    s_.TotalTimeText = tagengine::Id3Module::FormatTime(whole);
    return true;
}

void Player::Pause()
{
    const MediaGraph::State state = GraphState();
    if (state == MediaGraph::Paused)
        s_.Graph->Run();
    else if (state == MediaGraph::Running)
        s_.Graph->Pause();
}

void Player::Stop()
{
    s_.LibraryPlayMode = false;
    // A graph that broke off while playing may no longer report a running state; it is stopped
    // all the same.
    if (GraphState() == MediaGraph::Stopped && !s_.IsPlaying)
        return;
    if (s_.Graph)
        s_.Graph->Stop();
    s_.TickerText.clear();
    c_.song->clear();
    c_.Timer_Text->clear();
    dropGraph();
    s_.IsPlaying = false;
    c_.Cover_Pict->setPixmap(c_.DefaultCover->pixmap());
    c_.Cover_Play->setPixmap(c_.Cover_Pict->pixmap());
    s_.PlayVolume = PlayerState::VolumeOf(c_.Volume_Slider->Value());
    if (s_.CoverWindowOpen && cover_) {
        cover_->SetCover(c_.Cover_Play->pixmap());
        s_.CoverCaption = StoppedCaption;
        cover_->SetCaption(StoppedCaption);
    }
    s_.PlayingArtist.clear();
    s_.PlayingAlbum.clear();
}

void Player::Next()
{
    if (s_.LibraryPlayMode) {
        libraryWalk(true);
        return;
    }
    if (GraphState() != MediaGraph::Stopped) {
        if (!s_.LoopMode && !s_.TrackEnded && s_.PlayListCurrent == s_.PlayListCount)
            return;  // the last entry goes on playing
        Stop();
    }
    if (parts_.EnableTagFrames)
        parts_.EnableTagFrames();
    if (s_.PlayListCount != 0 && advancePosition())
        Play();
}

void Player::Previous()
{
    if (s_.LibraryPlayMode) {
        libraryWalk(false);
        return;
    }
    if (GraphState() != MediaGraph::Stopped)
        Stop();
    if (s_.PlayListCount == 0)
        return;
    if (--s_.PlayListCurrent < 1)
        s_.PlayListCurrent = s_.LoopMode ? s_.PlayListCount : 1;
    Play();
}

QAbstractItemModel* Player::libraryModel() const
{
    return parts_.MP3_List ? parts_.MP3_List->model() : nullptr;
}

QString Player::libraryRowPath(int row) const
{
    const QAbstractItemModel* m = libraryModel();
    if (!m || row < 1 || row > m->rowCount())
        return {};
    const QString folder = m->data(m->index(row - 1, library::ColFolder)).toString();
    return AddBackslash(folder) + m->data(m->index(row - 1, library::ColFileName)).toString();
}

// The library walk: the next (or previous, or in random play a random) row of MP3_List that
// holds a playable MPEG 1 Layer III file. Each row is examined at most once per walk; in random
// play each draw is among the rows not yet examined, which gives every candidate the same chance
// as drawing among all rows until an unexamined one comes up.
void Player::libraryWalk(bool forward)
{
    const QAbstractItemModel* m = libraryModel();
    const int rows = m ? m->rowCount() : 0;
    std::vector<int> unexamined;
    if (s_.RandomMode) {
        unexamined.resize(size_t(rows));
        for (int i = 0; i < rows; ++i)
            unexamined[size_t(i)] = i + 1;
    }
    for (int examined = 0; examined < rows; ++examined) {
        int row = 0;
        if (s_.RandomMode) {
            const size_t pick = size_t(list_.Draw(int(unexamined.size())) - 1);
            row = unexamined[pick];
            unexamined[pick] = unexamined.back();
            unexamined.pop_back();
        } else {
            row = s_.LibraryPlayIndex + (forward ? 1 : -1);
            if (row > rows || row < 1) {
                if (!s_.LoopMode)
                    break;
                row = forward ? 1 : rows;
            }
        }
        s_.LibraryPlayIndex = row;
        const QString path = libraryRowPath(row);
        if (path.right(4).toLower() == QLatin1String(".mp3") && FileExists(path) && engine_.IsMpeg1Layer3(path)) {
            s_.LibraryPlayPath = path;
            PlayLibraryTrack(path);
            return;
        }
    }
    // Nothing playable: back to the playlist.
    s_.LibraryPlayMode = false;
    Stop();
    Next();
}

void Player::PlayLibraryTrack(const QString& path)
{
    Stop();
    s_.LibraryPlayMode = true;
    showStartPosition();
    if (!engine_.IsMpegAudio(path)) {
        libraryFailed(path, {});
        return;
    }
    s_.TickerText = TickerTextFor(path);
    s_.HasLyrics = false;
    s_.LyricIndex = 0;
    s_.HasLyrics = engine_.LoadSyncedLyrics(path);
    if (s_.CoverWindowOpen && cover_)
        cover_->SetupLyricDisplay();
    QString reason;
    const Start started = startGraph(path, reason);
    if (started == Start::Overtaken)
        return;
    if (started == Start::Failed) {
        libraryFailed(path, reason);
        return;
    }
    s_.LastRenderedFile = path;
    s_.PlayingPath = path;
    s_.IsPlaying = true;
    Load_Play_Cover(path);
    s_.TrackEnded = false;
}

// A library file that cannot be played: the user is told why, and the player goes back to the
// playlist.
void Player::libraryFailed(const QString& path, const QString& reason)
{
    const QString text = reason.isEmpty() ? path : path + QLatin1Char('\n') + reason;
    platform::MessageBox(text, platform::MsgButtons::Ok, QStringLiteral("Cannot play Library track"));
    Stop();
    s_.LibraryPlayMode = false;
    Next();
}

void Player::Load_Play_Cover(const QString& path)
{
    const QString target = g_.DataFolder + QStringLiteral("Playing.jpg");
    if (QFile::exists(target))
        QFile::remove(target);
    QPixmap picture;
    const bool loaded = engine_.ExtractCover(path, target) && QFile::exists(target) && picture.load(target);
    if (loaded)
        c_.Cover_Pict->setPixmap(picture.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        c_.Cover_Pict->setPixmap(c_.DefaultCover->pixmap());
    if (s_.CoverWindowOpen && cover_) {
        cover_->SetImageSaveEnabled(loaded);
        cover_->SetCover(c_.Cover_Pict->pixmap());
        s_.CoverCaption = TrackDisplayName(path);
        cover_->SetCaption(s_.CoverCaption);
    }
    c_.Cover_Play->setPixmap(c_.Cover_Pict->pixmap());
}

void Player::LibraryListMouseUp(Qt::MouseButton button)
{
    if (button != Qt::RightButton || s_.PlaylistLoading)
        return;
    const int row = SelectedRow(parts_.MP3_List);
    if (row < 1)
        return;
    const QString path = libraryRowPath(row);
    if (!FileExists(path)) {
        platform::MessageBox(path, platform::MsgButtons::Ok, QStringLiteral("File not found"));
    } else if (!engine_.IsMpeg1Layer3(path)) {
        platform::MessageBox(path, platform::MsgButtons::Ok, QStringLiteral("Not Mpeg 1/Layer 3"));
    } else {
        s_.LibraryPlayIndex = row;
        s_.LibraryPlayPath = path;
        PlayLibraryTrack(path);
    }
}

void Player::PlayListDblClick()
{
    if (GraphState() != MediaGraph::Stopped)
        Stop();
    if (s_.PlayListCount == 0)
        return;
    const int row = SelectedRow(parts_.Play_List);
    if (row >= 1) {
        if (s_.RandomMode) {
            const int position = int(s_.PlayOrder.indexOf(row));
            s_.PlayListCurrent = position >= 0 ? position + 1 : s_.PlayListCount + 1;
        } else {
            s_.PlayListCurrent = row;
        }
    }
    s_.LibraryPlayMode = false;
    Play();
}

void Player::SongDblClick()
{
    QAbstractItemModel* m = libraryModel();
    // The list may have become shorter since the file started: then there is nothing to show.
    if (!s_.LibraryPlayMode || !m || s_.LibraryPlayIndex < 1 || s_.LibraryPlayIndex > m->rowCount())
        return;
    parts_.MP3_List->clearSelection();
    SelectOnly(parts_.MP3_List, s_.LibraryPlayIndex);
    if (parts_.ShowLibraryRow)
        parts_.ShowLibraryRow();
}

// ---- main timer ----

void Player::ScrollSongTitle()
{
    if (!s_.IsPlaying)
        return;
    RotateTicker(s_.TickerText);
    c_.song->setText(s_.TickerText);
}

void Player::UpdatePlayPosition()
{
    double position = 0;
    if (waiting_ || !s_.IsPlaying || !s_.Graph)
        return;
    // The length may change while the track plays: GStreamer revises its estimate until the
    // program's count of the frames arrives. The slider's maximum and the clock follow.
    double length = 0;
    if (currentLength(length) && WholeSeconds(length) != c_.Time_Slider->Max())
        takeDuration(length);
    if (!s_.Graph->CurrentPosition(position))
        return;
    // One second exactly ahead of the slider: the slider waits, so it does not jump by two.
    if (position - c_.Time_Slider->Value() != 1.0)
        c_.Time_Slider->SetValue(int(WholeSeconds(position)));  // beyond Max it stays put
    showClock(WholeSeconds(position));
}

void Player::showClock(qint64 seconds)
{
    s_.ElapsedText = FormatMinSec(seconds);
    // The clock is asked twice a second and changes once: a box set to the text it shows would
    // still lay it out and draw it again.
    const QString clock = s_.ElapsedText + QLatin1Char('/') + s_.TotalTimeText;
    if (c_.Timer_Text->text() != clock)
        c_.Timer_Text->setText(clock);
    if (c_.Time_Slider->toolTip() != s_.ElapsedText)
        c_.Time_Slider->setToolTip(s_.ElapsedText);
}

void Player::CheckTrackEnd()
{
    if (waiting_ || !s_.IsPlaying || !s_.Graph || !s_.Graph->Ended())
        return;
    if (s_.PlayListCount < 1 && !s_.LibraryPlayMode)
        return;  // nothing to go on with: the track stays at its end
    s_.TrackEnded = true;
    Next();
}

// ---- panel controls ----

bool Player::Muted() const
{
    return c_.ShowsNoSound();
}

void Player::setVolume(int hundredthsDb)
{
    if (s_.Graph)
        s_.Graph->SetVolume(hundredthsDb);
}

void Player::VolumeChanged()
{
    if (s_.CoverVolumeBusy)
        return;
    s_.BaseVolumeBusy = true;
    s_.PlayVolume = PlayerState::VolumeOf(c_.Volume_Slider->Value());
    if (s_.IsPlaying && !Muted())
        setVolume(s_.PlayVolume);
    const QString tip = QString::number(c_.Volume_Slider->Value()) + QLatin1Char('%');
    c_.Volume_Slider->setToolTip(tip);
    if (s_.CoverWindowOpen && cover_)
        cover_->SetVolume(c_.Volume_Slider->Value(), tip);
    s_.BaseVolumeBusy = false;
}

void Player::BalanceChanged()
{
    if (s_.IsPlaying && s_.Graph)
        s_.Graph->SetBalance(c_.Balance_Slider->Value() * 200);
    c_.Balance_Slider->setToolTip(QString::number(c_.Balance_Slider->Value()));
}

void Player::MuteClicked()
{
    if (c_.ShowsSound()) {
        c_.mute->setPixmap(c_.nosound->pixmap());
        if (s_.IsPlaying) {
            s_.PlayVolume = PlayerState::VolumeOf(c_.Volume_Slider->Value());
            setVolume(s_.MuteVolume);
        }
    } else if (c_.ShowsNoSound()) {
        c_.mute->setPixmap(c_.sound->pixmap());
        if (s_.IsPlaying)
            setVolume(s_.PlayVolume);
    }
    FocusBack();
}

void Player::TimeSliderPressed()
{
    if (!Muted() && s_.IsPlaying) {  // silent while the thumb is held
        s_.PlayVolume = PlayerState::VolumeOf(c_.Volume_Slider->Value());
        setVolume(s_.MuteVolume);
    }
    s_.TimeSliderDragging = 1;
}

void Player::TimeSliderValueChanged()
{
    if (s_.TimeSliderDragging == 1)  // the clock's own moves never seek
        TimeSliderSeek();
}

void Player::TimeSliderSeek()
{
    if (s_.IsPlaying && s_.Graph)
        s_.Graph->SetCurrentPosition(double(c_.Time_Slider->Value()));
    c_.Time_Slider->setToolTip(s_.ElapsedText);
}

void Player::TimeSliderReleased()
{
    if (!Muted() && s_.IsPlaying)
        setVolume(s_.PlayVolume);
    s_.TimeSliderDragging = 0;
    FocusBack();
}

void Player::RandomClicked()
{
    const bool on = c_.CheckRandom->isChecked();
    if (s_.CoverWindowOpen && cover_)
        cover_->SetRandomChecked(on);
    s_.RandomMode = on;
    // The same entry stays current: a list position becomes its place in the shuffle order and
    // back.
    int& current = s_.PlayListCurrent;
    if (current >= 1 && current <= s_.PlayListCount) {
        if (on) {
            const int position = int(s_.PlayOrder.indexOf(current));
            if (position >= 0)
                current = position + 1;
        } else {
            current = s_.PlayOrder[current - 1];
        }
    }
    FocusBack();
}

void Player::LoopClicked()
{
    s_.LoopMode = c_.CheckLoop->isChecked();
    if (cover_)
        cover_->SetLoopChecked(s_.LoopMode);  // loads the cover window hidden when needed
    FocusBack();
}

void Player::FocusBack()
{
    QWidget* target = parts_.FrameLibrary && parts_.FrameLibrary->isVisible() ? static_cast<QWidget*>(parts_.MP3_List)
                                                                              : static_cast<QWidget*>(parts_.Play_List);
    if (target)
        target->setFocus();
}

void Player::OpenCoverWindow()
{
    if (cover_)
        cover_->ShowCentredOver(c_.Cover_Play->window());
}

}  // namespace songdeck::playback
