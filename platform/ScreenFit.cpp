#include "platform/ScreenFit.h"

#include "platform/GuiHelpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace songdeck {

namespace {

// The frame a window's window manager drew around it, as the window system reports it now: none
// while no window manager has framed it. (A widget's own frame geometry may still be the one it
// had before the window manager framed it anew, as on a restore from maximised.)
QMargins reportedFrame(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle && handle->handle() ? handle->frameMargins() : QMargins();
}

// A window manager draws a maximised or full-screen window without its borders.
bool drawnWhole(const QWidget* window)
{
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

QMargins widest(const QMargins& a, const QMargins& b)
{
    return QMargins(std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
                    std::max(a.bottom(), b.bottom()));
}

// The frame a window manager last put around a window of the program drawn whole.
QMargins& lastFrame()
{
    static QMargins frame;
    return frame;
}

void noteFrame(const QWidget* window)
{
    if (const QMargins frame = reportedFrame(window); !frame.isNull() && drawnWhole(window))
        lastFrame() = frame;
}

}  // namespace

QMargins WindowFrame(const QWidget* Window)
{
    if (Window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    // A maximised window's own frame is not the one it gets once restored.
    if (const QMargins own = reportedFrame(Window); !own.isNull() && drawnWhole(Window))
        return own;
    QMargins frame = lastFrame();
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != Window && other->isVisible() && drawnWhole(other))
            frame = widest(frame, reportedFrame(other));
    }
    if (!frame.isNull())
        return frame;
    const QStyle* style = Window->style();
    const int border = std::max(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, Window));
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Window);
    return QMargins(border, title + border, border, border);
}

QRect OuterFrame(const QWidget* Window)
{
    if (!Window->testAttribute(Qt::WA_WState_Created))
        return QRect(Window->pos(), Window->size().grownBy(WindowFrame(Window)));
    const QMargins own = reportedFrame(Window);
    return Window->geometry().marginsAdded(own.isNull() ? WindowFrame(Window) : own);
}

void MoveFrameTo(QWidget* Window, QPoint TopLeft)
{
    if (!Window->testAttribute(Qt::WA_WState_Created)) {
        Window->move(TopLeft);
        return;
    }
    const QRect frame = OuterFrame(Window);
    Window->setGeometry(Window->geometry().translated(TopLeft - frame.topLeft()));
}

QSize RoomOn(const QScreen* Screen, const QWidget* Window)
{
    return Screen->availableGeometry().size().shrunkBy(WindowFrame(Window)).expandedTo(QSize(0, 0));
}

namespace {

// The name of the scroll area a window's content was put into: a window is fitted so once.
const QString FittedContentName = QStringLiteral("songdeckFittedContent");

// A scroll area that asks for the whole of its content: the window it fills is as large as its
// content wants where the screen holds that, and scrolls only where it does not.
class ContentScroll : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return content->sizeHint().expandedTo(content->minimumSizeHint()).expandedTo(content->minimumSize())
               + QSize(frame, frame);
    }
};

bool holdsPushButton(QLayoutItem* item)
{
    if (QWidget* widget = item->widget())
        return qobject_cast<QPushButton*>(widget) || widget->findChild<QPushButton*>();
    if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (holdsPushButton(layout->itemAt(i)))
                return true;
        }
    }
    return false;
}

// Moves the first count items of a box layout into a box layout of the same direction on
// content; the rest (the button row) stays.
void moveBoxItems(QBoxLayout* from, int count, QWidget* content)
{
    auto* to = new QBoxLayout(from->direction(), content);
    to->setContentsMargins(0, 0, 0, 0);
    to->setSpacing(from->spacing());
    for (int i = 0; i < count; ++i) {
        const int stretch = from->stretch(0);
        QLayoutItem* item = from->takeAt(0);
        if (QWidget* widget = item->widget()) {
            to->addWidget(widget, stretch, item->alignment());
            delete item;
        } else if (QLayout* layout = item->layout()) {
            to->addLayout(layout, stretch);
        } else if (QSpacerItem* spacer = item->spacerItem()) {
            to->addSpacerItem(spacer);
            to->setStretch(to->count() - 1, stretch);
        } else {
            delete item;
        }
    }
}

// Moves the items of a grid layout above row footer into a grid layout on content, at the same
// places; the rows from footer on (the button row) stay.
void moveGridItems(QGridLayout* from, int footer, QWidget* content)
{
    auto* to = new QGridLayout(content);
    to->setContentsMargins(0, 0, 0, 0);
    to->setHorizontalSpacing(from->horizontalSpacing());
    to->setVerticalSpacing(from->verticalSpacing());
    for (int row = 0; row < footer; ++row)
        to->setRowStretch(row, from->rowStretch(row));
    for (int column = 0; column < from->columnCount(); ++column)
        to->setColumnStretch(column, from->columnStretch(column));
    for (int i = from->count() - 1; i >= 0; --i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        from->getItemPosition(i, &row, &column, &rows, &columns);
        if (row >= footer)
            continue;
        QLayoutItem* item = from->takeAt(i);
        if (QWidget* widget = item->widget()) {
            to->addWidget(widget, row, column, rows, columns, item->alignment());
            delete item;
        } else if (QLayout* layout = item->layout()) {
            to->addLayout(layout, row, column, rows, columns, item->alignment());
        } else {
            to->addItem(item, row, column, rows, columns, item->alignment());
        }
    }
}

// Puts a window's content into a scroll area that fills the window, but for its button row:
// the last row of its top layout (a vertical box or a grid) that holds a push button, and what
// follows, which stays below the scroll area in view. A window of no layout scrolls as a whole.
// False when its layout is of another kind (a main window's).
bool scrollContent(QWidget* window)
{
    auto* scroll = new ContentScroll;
    scroll->setObjectName(FittedContentName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    QLayout* top = window->layout();
    if (!top) {
        content->setMinimumSize(window->size());
        // Each child keeps its place, and shows with the content unless it was hidden.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->setParent(content);
        }
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
    } else if (auto* box = qobject_cast<QBoxLayout*>(top)) {
        int footer = box->count();
        if (box->direction() == QBoxLayout::TopToBottom) {
            for (int i = box->count() - 1; i > 0 && footer == box->count(); --i) {
                if (holdsPushButton(box->itemAt(i)))
                    footer = i;
            }
        }
        moveBoxItems(box, footer, content);
        box->insertWidget(0, scroll, 1);
    } else if (auto* grid = qobject_cast<QGridLayout*>(top)) {
        int footer = grid->rowCount();
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            if (row > 0 && holdsPushButton(grid->itemAt(i)) && (footer == grid->rowCount() || row > footer))
                footer = row;
        }
        moveGridItems(grid, footer, content);
        grid->addWidget(scroll, 0, 0, footer, grid->columnCount());
        grid->setRowStretch(0, 1);
    } else {
        delete content;
        delete scroll;
        return false;
    }
    scroll->setWidget(content);
    scroll->show();
    return true;
}

bool fitted(const QWidget* window)
{
    return window->findChild<QScrollArea*>(FittedContentName, Qt::FindDirectChildrenOnly);
}

// Fits a window that is showing to the free area of its screen (FitWindowsOnScreen). A dialog Qt
// is still to place (one the program did not place, as it shows) keeps its place: a move now
// would keep it where it stands.
void fitOnScreen(QWidget* window, bool placedByQt)
{
    if (window->windowState() != Qt::WindowNoState)
        return;  // a maximised or full-screen window is the screen's size already
    // The screen the window's middle is on (where it was just placed), or its owner's where Qt
    // is still to place it, else its own.
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen* screen =
        placedByQt ? (owner ? owner->screen() : nullptr) : QGuiApplication::screenAt(OuterFrame(window).center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QSize room = RoomOn(screen, window);
    const QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        QSize fit = size.boundedTo(room);
        QLayout* layout = window->layout();
        QSize least = layout ? layout->totalMinimumSize() : size;
        if (layout && layout->hasHeightForWidth())
            least.setHeight(std::max(least.height(), layout->totalMinimumHeightForWidth(fit.width())));
        if ((least.width() > fit.width() || least.height() > fit.height()) && !fitted(window)
            && scrollContent(window)) {
            // The scroll bar that shows takes room beside the content, not from it, where there is.
            const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
            if (size.height() > room.height())
                fit.setWidth(std::min(room.width(), size.width() + bar));
            if (size.width() > room.width())
                fit.setHeight(std::min(room.height(), size.height() + bar));
            window->layout()->activate();
        }
        // A fixed size (min = max) stays fixed, at the size that fits.
        const QSize most = window->maximumSize();
        window->setMaximumSize(most.width() < QWIDGETSIZE_MAX ? std::min(most.width(), fit.width()) : most.width(),
                               most.height() < QWIDGETSIZE_MAX ? std::min(most.height(), fit.height()) : most.height());
        if (window->minimumWidth() > fit.width() || window->minimumHeight() > fit.height())
            window->setMinimumSize(window->minimumSize().boundedTo(fit));
        window->resize(fit);
    }
    if (!placedByQt)
        KeepOnScreen(window);
}

// A window the window manager places and frames: not a menu, a drop-down list or a tool tip,
// which place themselves.
bool framedWindow(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return window->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
           && type != Qt::Desktop;
}

class WindowsOnScreen : public QObject {
public:
    explicit WindowsOnScreen(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::WindowStateChange) && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (!framedWindow(window))
                return false;
            // Only what the program itself shows: not a window system's restore.
            if (type == QEvent::Show && !event->spontaneous()) {
                fitOnScreen(window, qobject_cast<const QDialog*>(window) && !window->testAttribute(Qt::WA_Moved));
                if (reportedFrame(window).isNull() && !WindowFrame(window).isNull())
                    awaitFrame(window);
            } else if (type == QEvent::WindowStateChange && window->windowState() == Qt::WindowNoState
                       && (static_cast<const QWindowStateChangeEvent*>(event)->oldState()
                           & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
                awaitFrame(window);  // restored: the window manager draws its borders again
            }
        } else if ((type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize) && !awaited_.isEmpty()
                   && std::any_of(awaited_.cbegin(), awaited_.cend(), [watched](const Awaited& a) {
                          return a.window == watched || (a.window && a.window->windowHandle() == watched);
                      })) {
            // Its window manager shows it: once Qt has heard of the frame, it is known.
            QTimer::singleShot(0, this, [this] { fitFramed(); });
        }
        return false;
    }

private:
    struct Awaited {
        QPointer<QWidget> window;
        QMargins frame;  // the one it had: none, or its frame as a maximised window
    };
    void awaitFrame(QWidget* window)
    {
        awaited_.removeIf([window](const Awaited& a) { return !a.window || a.window == window; });
        awaited_.append({window, reportedFrame(window)});
    }
    // Fits again each window shown before it was framed, or restored from maximised, once its
    // window manager has framed it: the frame it was taken to get may differ from the one drawn.
    void fitFramed()
    {
        for (qsizetype i = awaited_.size() - 1; i >= 0; --i) {
            QWidget* window = awaited_[i].window;
            if (window && window->isVisible() && reportedFrame(window) == awaited_[i].frame)
                continue;
            awaited_.removeAt(i);
            if (window && window->isVisible()) {
                noteFrame(window);
                fitOnScreen(window, false);
            }
        }
    }

    QList<Awaited> awaited_;
};

}  // namespace

void FitWindowsOnScreen(QObject* Owner)
{
    new WindowsOnScreen(Owner);  // a child of Owner: the rule ends with it
}

}  // namespace songdeck
