#pragma once
// The controls of the floating search panel (SearchBox): the title, the Close button, the three
// levels (field options, search box, count label, result list) and the Play and Add buttons,
// each with its name as objectName. The panel shows what Searches holds (Searches::Panel and
// the result models); the main window hands the controls' events to Searches.
#include <QRectF>
#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QWidget;

namespace songdeck::search {

class Searches;

struct SearchPanel {
    QLabel* Label32 = nullptr;        // the title, "Find..."
    QWidget* SubBox = nullptr;        // everything below the drag strip
    QPushButton* Command1 = nullptr;  // Close
    QGroupBox* FrameSearch = nullptr;
    QWidget* Picture1 = nullptr;
    std::array<QRadioButton*, 3> OptionSearchOn{};
    QLineEdit* TextSearch = nullptr;
    QLabel* LabelCount = nullptr;
    QListView* ListSearchResult = nullptr;
    QWidget* Picture4 = nullptr;
    std::array<QRadioButton*, 2> OptionSearchOn2{};
    QLineEdit* TextSearch2 = nullptr;
    QLabel* LabelCount2 = nullptr;
    QListView* ListSearchResult2 = nullptr;
    QWidget* Picture6 = nullptr;
    QRadioButton* OptionSearchOn3 = nullptr;
    QLineEdit* TextSearch3 = nullptr;
    QLabel* LabelCount3 = nullptr;
    QListView* ListSearchResult3 = nullptr;
    QPushButton* CommandPlay = nullptr;
    QPushButton* CommandAdd = nullptr;

    // Makes the controls inside searchBox at their design places (twips, turned into the
    // window's pixels by place), the result lists over the search's models.
    void Build(QWidget* searchBox, Searches& searches, const std::function<QRect(const QRectF&)>& place);
    // Shows what the search holds; the controls' own signals stay quiet meanwhile, since the
    // search ran the handling of its changes already.
    void Show(const Searches& searches);

    // A level's (1 to 3) search box and result list.
    QLineEdit* TextBox(int level) const;
    QListView* ResultList(int level) const;
};

}  // namespace songdeck::search
