#pragma once
// The genre chooser. For now it holds only its genre list, which start-up fills; the
// window's own controls and commands come with the tag editors.
#include <QDialog>

class QComboBox;

namespace songdeck::tagedit {

class frmGenre : public QDialog {
    Q_OBJECT
public:
    explicit frmGenre(QWidget* parent = nullptr);

    QComboBox* Tag2_Combo_Genre = nullptr;
};

}  // namespace songdeck::tagedit
