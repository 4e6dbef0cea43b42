#pragma once
// Installs the presenters that show message boxes (QMessageBox; a notice as one that is not
// modal and goes when closed), input boxes (QInputDialog) and file dialogs (QFileDialog).
//
// When the environment variable SONGDECK_MESSAGEBOX_LOG names a file, message boxes are not shown:
// each (and each notice) is appended to that file as one line "title: text" and answered with its
// first button; an input box is logged the same way and answered as cancelled.
// This lets a test watch a program it started as a separate process.

namespace songdeck::platform {

void InstallGuiPresenters();

}  // namespace songdeck::platform
