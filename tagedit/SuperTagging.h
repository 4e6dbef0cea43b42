#pragma once
// The album-tagging dialog. For now it holds only its genre list, which start-up fills; the
// window's own controls and commands come with the tag editors.
#include <QDialog>

class QComboBox;

namespace songdeck::tagedit {

class SuperTagging : public QDialog {
    Q_OBJECT
public:
    explicit SuperTagging(QWidget* parent = nullptr);

    QComboBox* Combo_Genre = nullptr;
};

}  // namespace songdeck::tagedit
