#include "playback/PlayerControls.h"

#include "library/CoverPicture.h"
#include "playback/MarqueeBox.h"
#include "playback/kivSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace songdeck::playback {
namespace {

template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A small loudspeaker, crossed out for the muted state.
QPixmap speaker(bool crossed)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.moveTo(4, 12);
    body.lineTo(11, 12);
    body.lineTo(19, 5);
    body.lineTo(19, 27);
    body.lineTo(11, 20);
    body.lineTo(4, 20);
    body.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 60), 1.5));
    p.setBrush(QColor(90, 90, 140));
    p.drawPath(body);
    if (crossed) {
        p.setPen(QPen(QColor(200, 30, 30), 3));
        p.drawLine(22, 10, 30, 22);
        p.drawLine(30, 10, 22, 22);
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 40, 60), 2));
        p.drawArc(QRectF(14, 9, 12, 14), -60 * 16, 120 * 16);
        p.drawArc(QRectF(14, 5, 17, 22), -60 * 16, 120 * 16);
    }
    return picture;
}

// The application's style, except that a line edit's panel is drawn from a picture made once for
// its size, state and colours. The marquee moves five times a second and the clock once: the
// style's shaded, rounded frame cost most of each of those repaints, and it never changes while
// a track plays. The picture is composed as the style draws it, so the box looks the same.
class PanelPictureStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_PanelLineEdit || !frame || !painter || !painter->device() || option->rect.isEmpty()) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatio();
        const Key key{option->rect.size(),  ratio,
                      int(option->state),   option->palette.cacheKey(),
                      frame->lineWidth,     frame->midLineWidth,
                      int(frame->features), int(option->direction)};
        auto it = std::find_if(pictures_.begin(), pictures_.end(), [&](const auto& p) { return p.first == key; });
        if (it == pictures_.end()) {
            if (pictures_.size() >= 8)  // a few boxes in a few states: keep the newest
                pictures_.erase(pictures_.begin());
            QPixmap picture(option->rect.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QStyleOptionFrame at(*frame);
            at.rect = QRect(QPoint(0, 0), option->rect.size());
            QPainter p(&picture);
            QProxyStyle::drawPrimitive(element, &at, &p, widget);
            p.end();
            pictures_.emplace_back(key, picture);
            it = std::prev(pictures_.end());
        }
        painter->drawPixmap(option->rect.topLeft(), it->second);
    }

private:
    struct Key {
        QSize size;
        qreal ratio;
        int state;
        qint64 palette;
        int lineWidth;
        int midLineWidth;
        int features;
        int direction;
        bool operator==(const Key&) const = default;
    };
    mutable std::vector<std::pair<Key, QPixmap>> pictures_;
};

// One for the run: a widget does not own the style it is given, and the two boxes share it.
QStyle* panelPictureStyle()
{
    static QStyle* const style = [] {
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        return base ? static_cast<QStyle*>(new PanelPictureStyle(base)) : nullptr;  // the proxy owns base
    }();
    return style;
}

QLabel* hiddenPicture(const char* name, const QPixmap& picture, QWidget* parent)
{
    auto* label = named(new QLabel(parent), name);
    label->setPixmap(picture);
    label->hide();
    return label;
}

// The design values of a slider, read as a stored control is. Its design length is what it
// asks for; the panel's layout may give it less.
kivSlider* slider(const char* name, int length, const QVariantMap& design)
{
    auto* s = named(new kivSlider, name);
    s->resize(length, s->height());
    s->setMinimumWidth(std::min(length, 60));
    s->ReadProperties(design);
    return s;
}

QToolButton* button(const char* name, const QString& text, QStyle::StandardPixmap icon)
{
    auto* b = named(new QToolButton, name);
    b->setText(text);
    b->setToolTip(text);
    b->setIcon(QApplication::style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

QLineEdit* readOnlyText(const char* name)
{
    auto* t = named(new QLineEdit, name);
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    return t;
}

}  // namespace

void PlayerControls::Build(QWidget* frame)
{
    const QColor back(0x80, 0x80, 0xFF);  // design colour 0x00FF8080 (blue, green, red)
    Time_Slider = slider("Time_Slider", 265,
                         {{"Orientation", 0},
                          {"Min", 0},
                          {"Max", 10},
                          {"Value", 0},
                          {"RailStyle", 2},
                          {"BackColor", back},
                          {"SliderIcon", SliderThumb(16, 10)},
                          {"RailPicture", QPixmap(222, 12)}});
    Volume_Slider = slider("Volume_Slider", 105,
                           {{"Orientation", 0},
                            {"Min", 0},
                            {"Max", 100},
                            {"Value", 80},
                            {"BackColor", back},
                            {"SliderIcon", SliderThumb(10, 16)}});
    Balance_Slider = slider("Balance_Slider", 104,
                            {{"Orientation", 0},
                             {"Min", -50},
                             {"Max", 50},
                             {"Value", 0},
                             {"BackColor", back},
                             {"SliderIcon", SliderThumb(10, 16)}});

    Previous_Track = button("Previous_Track", QStringLiteral("Previous"), QStyle::SP_MediaSkipBackward);
    Play_Track = button("Play_Track", QStringLiteral("Play"), QStyle::SP_MediaPlay);
    Pause_Track = button("Pause_Track", QStringLiteral("Pause"), QStyle::SP_MediaPause);
    Stop_Track = button("Stop_Track", QStringLiteral("Stop"), QStyle::SP_MediaStop);
    Next_Track = button("Next_Track", QStringLiteral("Next"), QStyle::SP_MediaSkipForward);

    song = named(new MarqueeBox, "song");
    Timer_Text = readOnlyText("Timer_Text");
    // The marquee moves five times a second and the clock once: each repaints its own box and
    // nothing beneath it (the panel's frame was drawn again with every move), and takes its
    // frame from a kept picture.
    for (QWidget* text : std::initializer_list<QWidget*>{song, Timer_Text}) {
        text->setAttribute(Qt::WA_OpaquePaintEvent);
        if (QStyle* style = panelPictureStyle())
            text->setStyle(style);
    }
    Timer_Text->setAlignment(Qt::AlignCenter);
    Timer_Text->setFixedWidth(Timer_Text->fontMetrics().horizontalAdvance(QStringLiteral("000:00/000:00")) + 12);

    CheckRandom = named(new QCheckBox(QStringLiteral("Mix")), "CheckRandom");
    CheckRandom->setChecked(true);
    CheckLoop = named(new QCheckBox(QStringLiteral("Loop")), "CheckLoop");

    sound = hiddenPicture("sound", speaker(false), frame);
    nosound = hiddenPicture("nosound", speaker(true), frame);
    DefaultCover = hiddenPicture("DefaultCover", library::DefaultCoverPicture(), frame);
    Cover_Pict = hiddenPicture("Cover_Pict", library::DefaultCoverPicture(), frame);
    mute = named(new QLabel, "mute");
    mute->setFixedSize(16, 16);
    mute->setScaledContents(true);
    Cover_Play = named(new QLabel, "Cover_Play");
    Cover_Play->setFixedSize(120, 120);
    Cover_Play->setScaledContents(true);
    Cover_Play->setPixmap(DefaultCover->pixmap());
    Cover_Play->setToolTip(QStringLiteral("DoubleClick for larger image"));

    auto* transport = new QHBoxLayout;
    for (QToolButton* b : {Previous_Track, Play_Track, Pause_Track, Stop_Track, Next_Track})
        transport->addWidget(b);
    transport->addStretch();

    auto* grid = new QGridLayout(frame);
    grid->addWidget(song, 0, 0, 1, 5);
    grid->addWidget(Timer_Text, 1, 0);
    grid->addWidget(Time_Slider, 1, 1, 1, 4);
    grid->addLayout(transport, 2, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Volume")), 3, 0);
    grid->addWidget(Volume_Slider, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mute")), 3, 2);
    grid->addWidget(mute, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("Balance")), 4, 0);
    grid->addWidget(Balance_Slider, 4, 1);
    grid->addWidget(CheckRandom, 4, 2);
    grid->addWidget(CheckLoop, 4, 3);
    grid->addWidget(Cover_Play, 5, 0, 1, 5, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(6, 1);
}

bool PlayerControls::ShowsSound() const
{
    return mute->pixmap().cacheKey() == sound->pixmap().cacheKey();
}

bool PlayerControls::ShowsNoSound() const
{
    return mute->pixmap().cacheKey() == nosound->pixmap().cacheKey();
}

}  // namespace songdeck::playback
