#pragma once
// What a test that meets the boxes as the user does (platform::InstallGuiPresenters) undoes.

namespace songdeck::test {

// Takes away the presenters platform::InstallGuiPresenters put in (boxes, notices, input boxes,
// file dialogs): a box not scripted is then not shown.
void RemoveGuiPresenters();

}  // namespace songdeck::test
