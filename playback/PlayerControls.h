#pragma once
// The controls of the main window's player panel (Player_Frame): the transport buttons, the
// marquee and the clock, the position, volume and balance sliders, the mute switch, the random
// and loop boxes and the playing track's cover. Built into the frame the main window gives;
// each control carries its name as objectName.
#include <QPixmap>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace songdeck::playback {

class kivSlider;
class MarqueeBox;

struct PlayerControls {
    QToolButton* Previous_Track = nullptr;
    QToolButton* Play_Track = nullptr;
    QToolButton* Pause_Track = nullptr;
    QToolButton* Stop_Track = nullptr;
    QToolButton* Next_Track = nullptr;
    MarqueeBox* song = nullptr;       // the marquee
    QLineEdit* Timer_Text = nullptr;  // the clock
    kivSlider* Time_Slider = nullptr;
    kivSlider* Volume_Slider = nullptr;
    kivSlider* Balance_Slider = nullptr;
    QCheckBox* CheckRandom = nullptr;
    QCheckBox* CheckLoop = nullptr;
    QLabel* mute = nullptr;          // shows the picture of sound or of nosound
    QLabel* sound = nullptr;         // hidden: the picture while not muted
    QLabel* nosound = nullptr;       // hidden: the picture while muted
    QLabel* Cover_Play = nullptr;    // the playing track's cover
    QLabel* Cover_Pict = nullptr;    // hidden: the current cover picture
    QLabel* DefaultCover = nullptr;  // hidden: the picture used where no cover exists

    // Makes the controls inside frame (which gets its layout here) with their design values.
    void Build(QWidget* frame);

    // The mute switch's state: which of the two pictures `mute` shows (told apart by the
    // pictures themselves, as the switch has no state of its own).
    bool ShowsSound() const;
    bool ShowsNoSound() const;
};

}  // namespace songdeck::playback
