#pragma once
// The modeless file-name tagging window. For now it holds only its genre list, which start-up fills; the
// window's own controls and commands come with the tag editors.
#include <QWidget>

class QComboBox;

namespace songdeck::tagedit {

class FilenameTag : public QWidget {
    Q_OBJECT
public:
    explicit FilenameTag(QWidget* parent = nullptr);

    QComboBox* FT_Tag2_Combo_Genre = nullptr;
};

}  // namespace songdeck::tagedit
