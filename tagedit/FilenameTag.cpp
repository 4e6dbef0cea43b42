#include "tagedit/FilenameTag.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace songdeck::tagedit {

FilenameTag::FilenameTag(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FilenameTag"));
    setWindowFlag(Qt::Window);
    FT_Tag2_Combo_Genre = new QComboBox(this);
    FT_Tag2_Combo_Genre->setObjectName(QStringLiteral("FT_Tag2_Combo_Genre"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FT_Tag2_Combo_Genre);
}

}  // namespace songdeck::tagedit
