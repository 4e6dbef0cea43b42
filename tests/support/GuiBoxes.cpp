/*
 * Sets each of the four platform presenters to an empty one, so boxes that are not scripted stay
 * unshown.
 */
#include "support/GuiBoxes.h"

#include "platform/FileDialogs.h"
#include "platform/InputBox.h"
#include "platform/MessageBox.h"

namespace songdeck::test {

void RemoveGuiPresenters()
{
    platform::SetMessagePresenter({});
    platform::SetNoticePresenter({});
    platform::SetInputPresenter({});
    platform::SetDialogPresenter({});
}

}  // namespace songdeck::test
