#include "tagedit/frmGenre.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace songdeck::tagedit {

frmGenre::frmGenre(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGenre"));
    setWindowFlag(Qt::Window);
    Tag2_Combo_Genre = new QComboBox(this);
    Tag2_Combo_Genre->setObjectName(QStringLiteral("Tag2_Combo_Genre"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tag2_Combo_Genre);
}

}  // namespace songdeck::tagedit
