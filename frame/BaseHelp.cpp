// The main window's Help menu (the help page and the information windows) and the CD Ripper
// command of the Extra menu.
#include "frame/Base.h"

#include "frame/About.h"
#include "platform/GuiHelpers.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"

#include <QAction>

namespace songdeck::frame {
namespace {

using platform::MessageBox;
using platform::MsgButtons;
using platform::MsgIcon;

// An information window, centred over the main window and shown modal; it is made afresh for
// each opening and gone once OK closed it.
void showAbout(AboutTopic topic, QWidget* owner)
{
    AboutWindow window(topic, owner);
    window.adjustSize();
    CenterOver(&window, owner);
    window.exec();
}

}  // namespace

void Base::connectHelpCommands()
{
    const std::pair<const char*, void (Base::*)()> commands[] = {
        {"mnu_Extra_Help", &Base::mnu_Extra_Help_Click},
        {"mnu_Extra_AboutMP3", &Base::mnu_Extra_AboutMP3_Click},
        {"mnu_Extra_AboutTag1", &Base::mnu_Extra_AboutTag1_Click},
        {"mnu_Extra_AboutTag2", &Base::mnu_Extra_AboutTag2_Click},
    };
    for (auto [name, command] : commands) {
        connect(MenuItem(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, command] { (this->*command)(); });
    }
}

QString Base::HelpPagePath() const
{
    return AddBackslash(g_.AppFolder) + QStringLiteral("help/index.html");
}

// The help page opens in the user's browser. A page that is not there would leave the browser
// with nothing to show (or start nothing at all), so the user is told instead. The desktop's
// opener says afterwards whether a browser took the page; when none did, the user is told.
void Base::mnu_Extra_Help_Click()
{
    const QString page = HelpPagePath();
    if (!FileExists(page)) {
        MessageBox(QStringLiteral("The help page ") + page + QStringLiteral(" is missing."), MsgButtons::Ok,
                   QStringLiteral("Help Not Found"), MsgIcon::Exclamation);
        return;
    }
    platform::OpenUrl(QUrl::fromLocalFile(page), this, [](platform::UrlOpen result) {
        if (result == platform::UrlOpen::NoProgram) {
            MessageBox(QStringLiteral("Could not find associated Browser"), MsgButtons::Ok,
                       QStringLiteral("Browser Not Found"), MsgIcon::Exclamation);
        } else if (result == platform::UrlOpen::Failed) {
            MessageBox(QStringLiteral("Web Page not Opened"), MsgButtons::Ok, QStringLiteral("URL Failed"),
                       MsgIcon::Exclamation);
        }
    });
}

void Base::mnu_Extra_AboutMP3_Click()
{
    showAbout(AboutTopic::Mp3, this);
}
void Base::mnu_Extra_AboutTag1_Click()
{
    showAbout(AboutTopic::Tag1, this);
}
void Base::mnu_Extra_AboutTag2_Click()
{
    showAbout(AboutTopic::Tag2, this);
}

}  // namespace songdeck::frame
