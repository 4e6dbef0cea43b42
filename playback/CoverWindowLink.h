#pragma once
// What the player asks of the cover and lyrics window. The window implements it and is handed
// to the Player; without one the player simply has no cover window to keep in step.
#include <QPixmap>
#include <QString>

class QWidget;

namespace songdeck::playback {

// The cover window's caption while no track plays.
inline const QString CoverDesignCaption = QStringLiteral("Cover Image (current playing track)");

class CoverWindowLink {
public:
    virtual ~CoverWindowLink() = default;

    // Loads the window hidden when it is not loaded (its own load handling sets
    // PlayerState::CoverWindowOpen).
    virtual void Load() = 0;
    // Loads it when needed, centres it over the main window and shows it, modeless.
    virtual void ShowCentredOver(QWidget* mainWindow) = 0;

    // The big cover picture (Image1).
    virtual void SetCover(const QPixmap& picture) = 0;
    // The window caption (the player has put the same text into PlayerState::CoverCaption, the
    // caption the window returns to after a resize).
    virtual void SetCaption(const QString& caption) = 0;
    // Whether the cover can be saved (a track with its own cover plays).
    virtual void SetImageSaveEnabled(bool enabled) = 0;
    // Sets up the lyric display for the track that starts (HasLyrics and the engine's lyric
    // lines say what there is).
    virtual void SetupLyricDisplay() = 0;
    // Keeps its volume slider, random and loop menu items in step with the main window's
    // (the player sets PlayerState::BaseVolumeBusy around the volume).
    virtual void SetVolume(int value, const QString& toolTip) = 0;
    virtual void SetRandomChecked(bool checked) = 0;
    virtual void SetLoopChecked(bool checked) = 0;
};

}  // namespace songdeck::playback
