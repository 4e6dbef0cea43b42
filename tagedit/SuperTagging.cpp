#include "tagedit/SuperTagging.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace songdeck::tagedit {

SuperTagging::SuperTagging(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SuperTagging"));
    setWindowFlag(Qt::Window);
    Combo_Genre = new QComboBox(this);
    Combo_Genre->setObjectName(QStringLiteral("Combo_Genre"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Combo_Genre);
}

}  // namespace songdeck::tagedit
