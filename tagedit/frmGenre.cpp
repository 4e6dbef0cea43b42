/*
 * Builds the modal genre chooser and wires its list, text box and buttons. A list choice goes
 * through ApplyGenreRule, which sets the box's text and whether it can be edited, and OK packs the
 * list position and the text into Tag through GenreAnswer. Cancel, Escape and the close box all
 * pass through reject, so Tag reads "Cancel" however the window was left.
 */
#include "tagedit/frmGenre.h"

#include "tagedit/FieldKeys.h"
#include "tagedit/FilenameTagger.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace songdeck::tagedit {

QString GenreAnswer(int position, const QString& text)
{
    // Adding 1000 and keeping the last three digits pads the position to three digits: position 7
    // gives "1007" and then "007"; a negative position becomes 999, then "1999", then "999".
    return QString::number((position < 0 ? 999 : position) + 1000).right(3) + text;
}

frmGenre::frmGenre(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGenre"));
    setWindowTitle(QStringLiteral("Select Genre"));
    setModal(true);
    auto named = [](QWidget* w, const char* name) { w->setObjectName(QString::fromLatin1(name)); };
    Label14 = new QLabel(QStringLiteral("Genre"));
    named(Label14, "Label14");
    Tag2_Combo_Genre = new QComboBox;
    named(Tag2_Combo_Genre, "Tag2_Combo_Genre");
    Tag2_Text_Genre = new QLineEdit;
    named(Tag2_Text_Genre, "Tag2_Text_Genre");
    // The box starts disabled; only a list choice, through ApplyGenreRule, can enable it.
    Tag2_Text_Genre->setEnabled(false);
    Command1 = new QPushButton(QStringLiteral("OK"));
    named(Command1, "Command1");
    Command2 = new QPushButton(QStringLiteral("Cancel"));
    named(Command2, "Command2");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label14, 0, 0);
    grid->addWidget(Tag2_Combo_Genre, 0, 1);
    grid->addWidget(Tag2_Text_Genre, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(Tag2_Combo_Genre, &QComboBox::activated, this, [this] { Tag2_Combo_Genre_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    OnGotFocus(Tag2_Text_Genre, [this] { Tag2_Text_Genre_GotFocus(); });
    OnKeyPress(Tag2_Text_Genre, [this](int& key) { Tag2_Text_Genre_KeyPress(key); });
    // Enter in the list chooses nothing: neither button is pressed by it.
    OnKeyPress(Tag2_Combo_Genre, [](int& key) { EnterMovesFocus(key, nullptr); });
}

void frmGenre::Tag2_Combo_Genre_Click()
{
    const int position = Tag2_Combo_Genre->currentIndex();
    // The rule is handed the chosen position and the box's present text and state; its answer
    // replaces both the box's text and whether it can be edited.
    const GenreChoice genre =
        ApplyGenreRule(position, {position, Tag2_Text_Genre->text(), Tag2_Text_Genre->isEnabled()});
    Tag2_Text_Genre->setText(genre.Text);
    Tag2_Text_Genre->setEnabled(genre.TextEnabled);
}

void frmGenre::Tag2_Text_Genre_GotFocus()
{
    SelectAll(Tag2_Text_Genre);
}

void frmGenre::Tag2_Text_Genre_KeyPress(int& KeyAscii)
{
    // Enter in the text box goes to EnterMovesFocus with the list as the next widget.
    EnterMovesFocus(KeyAscii, Tag2_Combo_Genre);
}

void frmGenre::Command1_Click()
{
    Tag = GenreAnswer(Tag2_Combo_Genre->currentIndex(), Tag2_Text_Genre->text());
    accept();
}

void frmGenre::Command2_Click()
{
    reject();
}

void frmGenre::reject()
{
    Tag = QStringLiteral("Cancel");
    QDialog::reject();
}

}  // namespace songdeck::tagedit
