// The main window's search panel: its controls' events handed to search::Searches, Play and Add
// handed to the playlist, and dragging the panel.
#include "frame/Base.h"

#include "frame/MainLayout.h"
#include "platform/EventHook.h"
#include "playback/Player.h"
#include "search/SearchBoxDrag.h"
#include "search/SearchPlay.h"

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace songdeck::frame {
namespace {

// The Button argument of the panel's mouse handlers: 1 left, 2 right, 4 middle, added up.
int ButtonState(Qt::MouseButtons buttons)
{
    // The three bits are distinct, so the OR equals the sum: left and right held together give 1 |
    // 2 = 3.
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
           | (buttons & Qt::MiddleButton ? 4 : 0);
}

// Entering a box selects its text, so that typing replaces it. A click places the cursor after
// the box got the focus: the selection is made again once the click is handled.
void selectWholeText(QLineEdit* box)
{
    box->selectAll();
    // The zero-delay single shot runs after the current events are handled. It selects again only
    // if the box still has the focus, and it is tied to the box, so it is dropped if the box is
    // gone.
    QTimer::singleShot(0, box, [box] {
        if (box->hasFocus())
            box->selectAll();
    });
}

QString pickedItem(const QListView* list)
{
    // This is the display text of the list's current item; an invalid current index gives an empty
    // string.
    return list->currentIndex().data().toString();
}

}  // namespace

void Base::buildSearchPanel()
{
    // SetLibrary runs before Build, which is given the same searches object.
    search::Searches& searches = ctx_.Searches;
    searches.SetLibrary(&ctx_.Library);
    search::SearchPanel& c = SearchControls;
    // Build gets a converter from twips to pixels at the window's logical DPI, because the panel's
    // geometry is given in twips.
    c.Build(SearchBox, searches,
            [this](const QRectF& twips) { return TwipsToPixels(twips, logicalDpiX(), logicalDpiY()); });
    FrameSearch = c.FrameSearch;
    Command1 = c.Command1;

    // Both callbacks capture this, and they are cleared when the window is destroyed, just below.
    searches.PanelChanged = [this] { SearchControls.Show(ctx_.Searches); };
    searches.ShowFoundRow = [this](int row) {
        ScrollToRow(row);
        ShowSelectedTrack();
    };
    // The connect has no context object, so the lambda still runs during destruction. It captures
    // searches by reference, because the searches object outlives the window.
    connect(this, &QObject::destroyed, [&searches] {  // the search outlives the window
        searches.PanelChanged = nullptr;
        searches.ShowFoundRow = nullptr;
    });

    // toggled also fires for the button being turned off. Only the one turned on is passed on, so
    // a change of option calls the handler once, with the new index.
    for (int i = 0; i < 3; ++i)
        connect(c.OptionSearchOn[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OptionSearchOn_Click(i);
        });
    for (int i = 0; i < 2; ++i)
        connect(c.OptionSearchOn2[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OptionSearchOn2_Click(i);
        });
    // The three tables are indexed by level - 1, so level 1 uses each table's first member.
    void (Base::*const changes[])() = {&Base::TextSearch_Change, &Base::TextSearch2_Change, &Base::TextSearch3_Change};
    void (Base::*const focus[])() = {&Base::TextSearch_GotFocus, &Base::TextSearch2_GotFocus,
                                     &Base::TextSearch3_GotFocus};
    void (Base::*const picks[])() = {&Base::ListSearchResult_Click, &Base::ListSearchResult2_Click,
                                     &Base::ListSearchResult3_Click};
    for (int level = 1; level <= 3; ++level) {
        QLineEdit* box = c.TextBox(level);
        auto change = changes[level - 1], enter = focus[level - 1], pick = picks[level - 1];
        connect(box, &QLineEdit::textChanged, this, [this, change] { (this->*change)(); });
        // Entering a box runs its GotFocus member, which goes through selectWholeText.
        platform::OnEvent(box, QEvent::FocusIn, [this, enter](QEvent*) { (this->*enter)(); });
        QListView* list = c.ResultList(level);
        connect(list, &QListView::clicked, this, [this, pick] { (this->*pick)(); });
        // Moving through a list with the keys picks as a click does.
        platform::OnEvent(list, QEvent::KeyRelease, [this, pick](QEvent* e) {
            // Any key other than these six leaves the pick unchanged.
            switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                (this->*pick)();
                break;
            default:
                break;
            }
        });
    }
    connect(c.Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(c.CommandPlay, &QPushButton::clicked, this, [this] { CommandPlay_Click(); });
    connect(c.CommandAdd, &QPushButton::clicked, this, [this] { CommandAdd_Click(); });

    // Each of the panel's mouse events goes to its handler with a button mask, the shift state and
    // the position in twips.
    const std::pair<QEvent::Type, void (Base::*)(int, int, float, float)> mouse[] = {
        {QEvent::MouseButtonPress, &Base::SearchBox_MouseDown},
        {QEvent::MouseMove, &Base::SearchBox_MouseMove},
        {QEvent::MouseButtonRelease, &Base::SearchBox_MouseUp}};
    for (auto [type, handler] : mouse) {
        platform::OnEvent(SearchBox, type, [this, type, handler](QEvent* e) {
            const auto* m = static_cast<QMouseEvent*>(e);
            // A press names the button pressed, a release the one released, a move those held.
            const int button = ButtonState(type == QEvent::MouseMove ? m->buttons() : m->button());
            // Worked example: dragging with the left button held gives 1 on each move, and
            // releasing the right button gives 2 whatever else is held.
            const QPointF at = m->position();
            (this->*handler)(button, platform::ShiftState(m->modifiers()), float(PixelsToTwips(at.x(), logicalDpiX())),
                             float(PixelsToTwips(at.y(), logicalDpiY())));
        });
    }
}

// ---- options, boxes and lists ----

void Base::OptionSearchOn_Click(int Index)
{
    ctx_.Searches.OptionSearchOn_Click(Index);
}
void Base::OptionSearchOn2_Click(int Index)
{
    ctx_.Searches.OptionSearchOn2_Click(Index);
}
void Base::TextSearch_Change()
{
    // Each box passes its level, 1 to 3, along with its whole text on every change.
    ctx_.Searches.SetSearchText(1, SearchControls.TextSearch->text());
}
void Base::TextSearch2_Change()
{
    ctx_.Searches.SetSearchText(2, SearchControls.TextSearch2->text());
}
void Base::TextSearch3_Change()
{
    ctx_.Searches.SetSearchText(3, SearchControls.TextSearch3->text());
}

void Base::TextSearch_GotFocus()
{
    selectWholeText(SearchControls.TextSearch);
}
void Base::TextSearch2_GotFocus()
{
    selectWholeText(SearchControls.TextSearch2);
}
void Base::TextSearch3_GotFocus()
{
    selectWholeText(SearchControls.TextSearch3);
}

void Base::ListSearchResult_Click()
{
    // Each list passes its picked item's text to the Searches member for its level.
    ctx_.Searches.ListSearchResult_Click(pickedItem(SearchControls.ListSearchResult));
}
void Base::ListSearchResult2_Click()
{
    ctx_.Searches.ListSearchResult2_Click(pickedItem(SearchControls.ListSearchResult2));
}
void Base::ListSearchResult3_Click()
{
    ctx_.Searches.ListSearchResult3_Click(pickedItem(SearchControls.ListSearchResult3));
}

void Base::Command1_Click()
{
    // Closing the panel hides it and turns the Find menu item back on.
    SearchBox->hide();
    MenuItem(QStringLiteral("mnu_Library_Find"))->setEnabled(true);
}

// ---- Play and Add ----

// Play and Add act on the deepest level with a picked value; nothing before the first pick.
void Base::CommandPlay_Click()
{
    // Level n runs members[n - 1]; level 2, for example, runs PlaySearchLevel2.
    void (Base::*const members[])() = {&Base::PlaySearchLevel1, &Base::PlaySearchLevel2, &Base::PlaySearchLevel3};
    if (const int level = ctx_.Search.SearchLevel; level >= 1 && level <= 3)
        (this->*members[level - 1])();
}

void Base::CommandAdd_Click()
{
    void (Base::*const members[])() = {&Base::AddSearchLevel1ToPlayList, &Base::AddSearchLevel2ToPlayList,
                                       &Base::AddSearchLevel3ToPlayList};
    if (const int level = ctx_.Search.SearchLevel; level >= 1 && level <= 3)
        (this->*members[level - 1])();
}

void Base::PlaySearchLevel1()
{
    // Play passes replace as true and Add passes false; all six level members end in
    // playSearchMatches.
    playSearchMatches(1, true);
}
void Base::PlaySearchLevel2()
{
    playSearchMatches(2, true);
}
void Base::PlaySearchLevel3()
{
    playSearchMatches(3, true);
}
void Base::AddSearchLevel1ToPlayList()
{
    playSearchMatches(1, false);
}
void Base::AddSearchLevel2ToPlayList()
{
    playSearchMatches(2, false);
}
void Base::AddSearchLevel3ToPlayList()
{
    playSearchMatches(3, false);
}

void Base::playSearchMatches(int level, bool replace)
{
    const library::LibraryListModel& list = ctx_.Library.List();
    // With an empty library nothing is queued, and MenusNeedUpdate stays as it was.
    if (list.Count() == 0)
        return;
    // The level's matching rows are looked up in the library list, and the result goes to the
    // player with the replace flag.
    search::EnqueueSearchMatches(*player_, ctx_.Player,
                                 search::SearchMatchesOf(list, ctx_.Searches.SearchMatchRows(level)), replace);
    MenusNeedUpdate = true;
}

// ---- dragging ----

void Base::SearchBox_MouseDown(int, int, float X, float Y)
{
    // The panel is raised so it stays above its siblings while dragged. The grab point is kept in
    // whole twips, rounded from the float position.
    SearchBox->raise();
    SearchBoxGrabX = qRound(X);
    SearchBoxGrabY = qRound(Y);
}

void Base::SearchBox_MouseMove(int Button, int, float X, float Y)
{
    // A move with no button held is not a drag and leaves the panel in place.
    if (Button == 0)
        return;
    const double dpiX = logicalDpiX(), dpiY = logicalDpiY();
    // The step comes from the pointer's position and the grab point, both in twips. A null step
    // leaves the panel where it is.
    const QPointF step = search::SearchBoxDragOffset(QPointF(X, Y), QPoint(SearchBoxGrabX, SearchBoxGrabY));
    if (step.isNull())
        return;
    // Each coordinate is converted to twips, has the step added, and is converted back to pixels
    // for move.
    SearchBox->move(TwipsToPixels(PixelsToTwips(SearchBox->x(), dpiX) + step.x(), dpiX),
                    TwipsToPixels(PixelsToTwips(SearchBox->y(), dpiY) + step.y(), dpiY));
}

void Base::SearchBox_MouseUp(int, int, float, float)
{
    // On release, the panel's rectangle and the central widget's size go, in twips, to
    // SearchBoxDropPosition. The panel is then moved to the point it returns.
    const double dpiX = logicalDpiX(), dpiY = logicalDpiY();
    const QRectF panel(PixelsToTwips(SearchBox->x(), dpiX), PixelsToTwips(SearchBox->y(), dpiY),
                       PixelsToTwips(SearchBox->width(), dpiX), PixelsToTwips(SearchBox->height(), dpiY));
    const QWidget* client = centralWidget();
    // The client size is converted to twips and passed through OuterSize before the drop position
    // is worked out.
    const QSizeF outer = OuterSize(QSizeF(PixelsToTwips(client->width(), dpiX), PixelsToTwips(client->height(), dpiY)));
    const QPointF at = search::SearchBoxDropPosition(panel, outer);
    SearchBox->move(TwipsToPixels(at.x(), dpiX), TwipsToPixels(at.y(), dpiY));
}

}  // namespace songdeck::frame
