#pragma once
// The genre chooser: a modal window in which the user picks one genre for a whole selection of
// tracks, a name of the genre list or, with "User Defined", a text of their own. Its buttons hide
// it, never close it, so it shows the last choice again; the answer is left in Tag.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace songdeck::tagedit {

// The answer of an OK: the position of the genre list as three digits (the last three of
// position + 1000, so "999" for none) followed by the genre text as it stands.
QString GenreAnswer(int position, const QString& text);

class frmGenre : public QDialog {
    Q_OBJECT
public:
    explicit frmGenre(QWidget* parent = nullptr);

    // "Cancel", or a GenreAnswer, once a button (or the close box) has hidden the window.
    QString Tag;

    void Tag2_Combo_Genre_Click();
    void Tag2_Text_Genre_GotFocus();
    void Tag2_Text_Genre_KeyPress(int& KeyAscii);
    void Command1_Click();  // OK
    void Command2_Click();  // Cancel
    // The close box and Escape answer "Cancel" as the Cancel button does.
    void reject() override;

    QLabel* Label14 = nullptr;
    QComboBox* Tag2_Combo_Genre = nullptr;
    QLineEdit* Tag2_Text_Genre = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

}  // namespace songdeck::tagedit
