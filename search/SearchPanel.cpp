/*
 * Creates the search panel's widgets at fixed twip geometry, converted to pixels by the caller's
 * place function, and mirrors the Searches' panel view onto them. Build creates, names and colours
 * each control, binds each result list to its level's model in Searches, and finally calls Show.
 * Show copies texts, captions, checks and enabled states from the view, writing only values that
 * differ. It blocks signals while writing texts and checks, so its own writes do not reach
 * handlers connected to those controls.
 */
#include "search/SearchPanel.h"

#include "search/Searches.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace songdeck::search {
namespace {

template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QString indexed(const char* name, int i)
{
    // For example, indexed("OptionSearchOn", 2) gives "OptionSearchOn_2".
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i);
}

void colour(QWidget* w, QPalette::ColorRole role, QColor c)
{
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
    // A Window colour shows only when the widget fills its own background; the other roles need no
    // fill.
    if (role == QPalette::Window)
        w->setAutoFillBackground(true);
}

void bold(QWidget* w, double points)
{
    QFont f = w->font();
    f.setBold(true);
    f.setPointSizeF(points);
    w->setFont(f);
}

// Enabled or disabled in its own right: while the main window is locked the panel's controls
// all look disabled, and they come back as the search left them.
void setIfChanged(QWidget* w, bool enabled)
{
    // WA_ForceDisabled is set only by a widget's own setEnabled(false), not by a disabled parent.
    // Wanting enabled with the attribute set, or disabled with it clear, calls setEnabled. A
    // widget disabled only through its parent keeps its own state, which shows again once the
    // parent is enabled.
    if (w->testAttribute(Qt::WA_ForceDisabled) == enabled)
        w->setEnabled(enabled);
}

void showText(QLineEdit* box, const QString& text)
{
    if (box->text() != text) {
        // Blocking keeps textChanged from firing, so showing the search's own text does not run
        // the box's change handling again.
        const QSignalBlocker quiet(box);
        box->setText(text);
    }
}

void showCaption(QAbstractButton* b, const QString& text)
{
    if (b->text() != text)
        b->setText(text);
}

}  // namespace

void SearchPanel::Build(QWidget* searchBox, Searches& searches, const std::function<QRect(const QRectF&)>& place)
{
    auto at = [&](QWidget* w, double left, double top, double width, double height) {
        // Every position below is in twips and reaches the widget only through place.
        w->setGeometry(place(QRectF(left, top, width, height)));
    };
    const QColor levelColour(128, 128, 255), levelText(0, 0, 192), box(0, 192, 192), count(192, 192, 192);
    colour(searchBox, QPalette::Window, QColor(0, 192, 192));

    Label32 = named(new QLabel(QStringLiteral("Find..."), searchBox), QStringLiteral("Label32"));
    bold(Label32, 9.75);
    colour(Label32, QPalette::WindowText, QColor(192, 0, 192));
    at(Label32, 120, 45, 855, 375);
    // Presses on the title and below the strip are not the panel's: only the strip drags it.
    Label32->setAttribute(Qt::WA_NoMousePropagation);

    SubBox = named(new QWidget(searchBox), QStringLiteral("SubBox"));
    colour(SubBox, QPalette::Window, QColor(255, 192, 128));
    SubBox->setAttribute(Qt::WA_NoMousePropagation);
    at(SubBox, 0, 360, 7095, 6460);
    Command1 = named(new QPushButton(QStringLiteral("Close"), SubBox), QStringLiteral("Command1"));
    at(Command1, 5520, 6000, 1455, 375);

    FrameSearch = named(new QGroupBox(SubBox), QStringLiteral("FrameSearch"));
    colour(FrameSearch, QPalette::Window, QColor(255, 192, 128));
    at(FrameSearch, 120, 0, 6855, 5895);
    // Children created in the group box inherit this smaller font unless they set their own. The
    // bold() calls set 8.25 explicitly anyway.
    QFont small = FrameSearch->font();
    small.setPointSizeF(8.25);
    FrameSearch->setFont(small);

    auto strip = [&](const char* name, double left, double top) {
        auto* w = named(new QWidget(FrameSearch), QString::fromLatin1(name));
        // Each level's option strip is 3255 wide, like the box, count and list below it.
        at(w, left, top, 3255, 255);
        return w;
    };
    auto option = [&](QWidget* parent, const QString& name, const QString& caption, double left, double width) {
        auto* o = named(new QRadioButton(caption, parent), name);
        bold(o, 8.25);
        colour(o, QPalette::Window, levelColour);
        colour(o, QPalette::WindowText, levelText);
        // Options are children of their strip, so left is relative to the strip and top is 0.
        at(o, left, 0, width, 255);
        return o;
    };
    auto text = [&](const char* name, double left, double top) {
        auto* t = named(new QLineEdit(FrameSearch), QString::fromLatin1(name));
        colour(t, QPalette::Base, box);
        at(t, left, top, 3255, 285);
        return t;
    };
    auto label = [&](const char* name, double left, double top) {
        auto* l = named(new QLabel(QStringLiteral("Match count: 0"), FrameSearch), QString::fromLatin1(name));
        bold(l, 8.25);
        colour(l, QPalette::Window, count);
        at(l, left, top, 3255, 255);
        return l;
    };
    auto list = [&](const char* name, double left, double top, double height, QColor background, int level) {
        auto* l = named(new QListView(FrameSearch), QString::fromLatin1(name));
        // level is 1-based and selects the matching result model from Searches.
        l->setModel(&searches.Results(level));
        l->setUniformItemSizes(true);  // a level can list tens of thousands of values
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setEditTriggers(QAbstractItemView::NoEditTriggers);
        colour(l, QPalette::Base, background);
        at(l, left, top, 3255, height);
        return l;
    };

    Picture1 = strip("Picture1", 120, 240);
    const char* fields[] = {"Artist", "Album", "Title"};
    // Artist at 0, Album at 1080 and Title at 2160, each 1095 wide, so neighbours overlap by 15
    // twips. The index i is the field number that OptionSearchOn_Click receives.
    for (int i = 0; i < 3; ++i)
        OptionSearchOn[i] =
            option(Picture1, indexed("OptionSearchOn", i), QString::fromLatin1(fields[i]), 1080 * i, 1095);
    OptionSearchOn[0]->setChecked(true);
    TextSearch = text("TextSearch", 120, 480);
    LabelCount = label("LabelCount", 120, 750);
    ListSearchResult = list("ListSearchResult", 120, 990, 3540, QColor(255, 255, 192), 1);

    Picture4 = strip("Picture4", 3480, 240);
    OptionSearchOn2[0] = option(Picture4, indexed("OptionSearchOn2", 0), QStringLiteral("Album"), 0, 1095);
    // These starting captions are replaced by Show with the view's Option2Captions.
    OptionSearchOn2[1] = option(Picture4, indexed("OptionSearchOn2", 1), QStringLiteral("Title"), 1080, 2175);
    OptionSearchOn2[0]->setChecked(true);
    TextSearch2 = text("TextSearch2", 3480, 480);
    LabelCount2 = label("LabelCount2", 3480, 750);
    // The level-2 list ends at 2385, just above level 3's strip at 2400.
    ListSearchResult2 = list("ListSearchResult2", 3480, 990, 1395, QColor(192, 255, 255), 2);

    Picture6 = strip("Picture6", 3480, 2400);
    OptionSearchOn3 = option(Picture6, indexed("OptionSearchOn3", 0), QStringLiteral("Title"), 0, 3255);
    OptionSearchOn3->setChecked(true);
    TextSearch3 = text("TextSearch3", 3480, 2640);
    LabelCount3 = label("LabelCount3", 3480, 2910);
    ListSearchResult3 = list("ListSearchResult3", 3480, 3150, 1395, QColor(192, 255, 192), 3);

    CommandPlay = named(new QPushButton(QStringLiteral("Play Artist"), FrameSearch), QStringLiteral("CommandPlay"));
    at(CommandPlay, 120, 4680, 6615, 495);
    CommandAdd =
        named(new QPushButton(QStringLiteral("Add Artist to PlayList"), FrameSearch), QStringLiteral("CommandAdd"));
    at(CommandAdd, 120, 5280, 6615, 495);
    // Brings the fresh controls into line with the search's current view.
    Show(searches);
}

QLineEdit* SearchPanel::TextBox(int level) const
{
    // Any level other than 1 or 2 gives level 3's box; ResultList does the same.
    return level == 1 ? TextSearch : level == 2 ? TextSearch2 : TextSearch3;
}

QListView* SearchPanel::ResultList(int level) const
{
    return level == 1 ? ListSearchResult : level == 2 ? ListSearchResult2 : ListSearchResult3;
}

void SearchPanel::Show(const Searches& searches)
{
    const SearchPanelView& v = searches.Panel();
    QLabel* const counts[3] = {LabelCount, LabelCount2, LabelCount3};
    for (int level = 1; level <= 3; ++level) {
        const SearchLevelView& l = v.Levels[level - 1];
        showText(TextBox(level), l.Text);
        setIfChanged(TextBox(level), l.Enabled);
        setIfChanged(ResultList(level), l.Enabled);
        // The count label follows its own CountEnabled, not the level's Enabled.
        setIfChanged(counts[level - 1], l.CountEnabled);
        if (counts[level - 1]->text() != l.CountCaption)
            counts[level - 1]->setText(l.CountCaption);
    }
    for (int i = 0; i < 3; ++i) {
        // Blocking keeps toggled from firing, so checking the option the search already chose does
        // not run click handling again.
        const QSignalBlocker quiet(OptionSearchOn[i]);
        OptionSearchOn[i]->setChecked(i == v.Option1);
    }
    for (int i = 0; i < 2; ++i) {
        const QSignalBlocker quiet(OptionSearchOn2[i]);
        OptionSearchOn2[i]->setChecked(i == v.Option2);
        showCaption(OptionSearchOn2[i], v.Option2Captions[i]);
        // The level-2 options follow level 2's Enabled, and the level-3 option follows level 3's.
        setIfChanged(OptionSearchOn2[i], v.Levels[1].Enabled);
    }
    showCaption(OptionSearchOn3, v.Option3Caption);
    setIfChanged(OptionSearchOn3, v.Levels[2].Enabled);
    showCaption(CommandPlay, v.PlayCaption);
    showCaption(CommandAdd, v.AddCaption);
    setIfChanged(CommandPlay, v.ButtonsEnabled);
    setIfChanged(CommandAdd, v.ButtonsEnabled);
}

}  // namespace songdeck::search
