#include "platform/ScreenFit.h"

#include "platform/GuiHelpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace songdeck {

namespace {

// The frame a window reports: none while no window manager has framed it.
QMargins reportedFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

}  // namespace

QMargins WindowFrame(const QWidget* Window)
{
    if (Window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (const QMargins own = reportedFrame(Window); !own.isNull())
        return own;
    QMargins widest;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == Window || !other->isVisible())
            continue;
        const QMargins frame = reportedFrame(other);
        widest = QMargins(std::max(widest.left(), frame.left()), std::max(widest.top(), frame.top()),
                          std::max(widest.right(), frame.right()), std::max(widest.bottom(), frame.bottom()));
    }
    if (!widest.isNull())
        return widest;
    const QStyle* style = Window->style();
    const int border = std::max(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, Window));
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Window);
    return QMargins(border, title + border, border, border);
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

// Whether Qt places a dialog as it shows (over its owner, on the screen), after the show event:
// one the program did not place.
bool placedByQt(const QWidget* window)
{
    return qobject_cast<const QDialog*>(window) && !window->testAttribute(Qt::WA_Moved);
}

// Fits a window that is showing to the free area of its screen (FitWindowsOnScreen).
void fitOnScreen(QWidget* window)
{
    if (window->windowState() != Qt::WindowNoState)
        return;  // a maximised or full-screen window is the screen's size already
    // The screen the window's middle is on (where it was just placed), or its owner's where Qt
    // is still to place it, else its own.
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen* screen = placedByQt(window) ? (owner ? owner->screen() : nullptr)
                                               : QGuiApplication::screenAt(window->frameGeometry().center());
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
    // A move now would keep a dialog Qt is still to place where it stands.
    if (!placedByQt(window))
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
        // Only what the program itself shows: not a window system's restore.
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (framedWindow(window))
            fitOnScreen(window);
        return false;
    }
};

}  // namespace

void FitWindowsOnScreen(QObject* Owner)
{
    new WindowsOnScreen(Owner);  // a child of Owner: the rule ends with it
}

}  // namespace songdeck
