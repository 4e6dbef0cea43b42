#pragma once
// The modeless file-name tagging window: it offers the words of a track's file name as artist,
// album and title beside the values already in the track's ID3v2.3 tag, and writes what the user
// picks as ID3v1.1, ID3v2.3 or both. A track comes from a folder the user picks (double-click the
// file name) or from a click in the library list while the window is open. The logic lives in
// FilenameTagger; the window holds the controls.
#include "tagedit/FilenameTagger.h"

#include <QWidget>
#include <array>

class QAbstractItemModel;
class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace songdeck {
class Global;
}

namespace songdeck::tagedit {

class FilenameTag : public QWidget {
    Q_OBJECT
public:
    FilenameTag(tagengine::Id3Module& engine, Global& settings, TagEditState& state, QWidget* parent = nullptr);

    FilenameTagger Tagger;
    // The library list whose rows the window walks in library mode (its model is read at each use).
    QAbstractItemView* LibraryList = nullptr;

    // Opening by the menu: resets the fields, marks the window active and shows it.
    void Open();
    // Hands a track to the window: its file name's word runs and its tag's values are shown.
    void InitFilenameTag(const QString& Path, const QString& Folder, const QString& FileName, bool FromLibrary,
                         int Index);
    // Shows the picture of the current cover choice.
    void Load_FT_Cover();

    void FilenameText_DblClick();
    void FT_Cover_Tag_DblClick();
    void FT_CommandCover_Click();
    void FT_Tag2_Combo_Genre_Click();
    void FT_Command_Write_Tag_Click();
    void FT_Command_Previous_Click();
    void FT_Command_Next_Click();
    void Command2_Click();
    // The window's close box (UnloadMode 0) keeps it open; any other unload goes ahead.
    void Form_QueryUnload(bool& Cancel, int UnloadMode);

    // ---- controls ----
    QGroupBox* FrameFilenameTag = nullptr;
    QFrame* SubTagBox = nullptr;
    QFrame* TagUpdateBox = nullptr;
    QComboBox* FT_Tag2_Combo_Artist = nullptr;
    QComboBox* FT_Tag2_Combo_Album = nullptr;
    QComboBox* FT_Tag2_Combo_Title = nullptr;
    QLineEdit* FT_Tag2_Text_Track = nullptr;
    QLineEdit* FT_Tag2_Text_Year = nullptr;
    QCheckBox* FT_Tag2_VA = nullptr;
    QLineEdit* FT_Tag2_Text_Genre = nullptr;
    QComboBox* FT_Tag2_Combo_Genre = nullptr;
    QLineEdit* FT_Tag2_Text_Comment = nullptr;
    QPushButton* FT_CommandCover = nullptr;
    QPushButton* FT_Command_Write_Tag = nullptr;
    QCheckBox* FT_Check_Autoselect = nullptr;
    QPushButton* FT_Command_Previous = nullptr;
    QPushButton* FT_Command_Next = nullptr;
    std::array<QRadioButton*, 3> FT_Option1{};
    QPushButton* Command2 = nullptr;
    QLineEdit* FilenameText = nullptr;
    QLabel* FT_Cover_Tag = nullptr;

signals:
    // The window was closed with Close or Escape.
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void showTags(const FtShownTags& shown);
    void setGenre(const GenreChoice& genre);
    // The genre rule for the genre list's position; from the user, the focus moves on.
    void applyGenreRule(bool moveFocus);
    void takeTrack(const FtTrack& track);
    bool enterPressed(QWidget* control);
    FtFields fields() const;
    FtTagVersions versions() const;
    const QAbstractItemModel* libraryModel() const;

    Global& settings_;
    TagEditState& state_;
    bool genreSet_ = false;  // until a position is set, the genre list shows none
};

}  // namespace songdeck::tagedit
