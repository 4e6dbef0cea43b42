#include "platform/GuiPresenters.h"

#include "platform/FileDialogs.h"
#include "platform/GuiHelpers.h"
#include "platform/InputBox.h"
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>
#include <QTextStream>
#include <algorithm>
#include <climits>

namespace songdeck::platform {
namespace {

QMessageBox::StandardButtons standardButtons(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(MsgIcon i)
{
    switch (i) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MsgAnswer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    default:
        return MsgAnswer::Ok;
    }
}

QMessageBox::StandardButton defaultButtonOf(const MessageRecord& r)
{
    switch (DefaultAnswer(r)) {
    case MsgAnswer::Cancel:
        return QMessageBox::Cancel;
    case MsgAnswer::Yes:
        return QMessageBox::Yes;
    case MsgAnswer::No:
        return QMessageBox::No;
    case MsgAnswer::Retry:
        return QMessageBox::Retry;
    case MsgAnswer::Abort:
        return QMessageBox::Abort;
    case MsgAnswer::Ignore:
        return QMessageBox::Ignore;
    case MsgAnswer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// A window manager cuts a title that does not fit its bar beside the bar's icon and buttons
// ("Refre...eport" over a box of a short text): a box is made wide enough for its whole title
// in a bold face of the application's font (title bars mostly use one) and that much besides.
constexpr int TitleBarRoom = 160;

void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont font = QApplication::font();
    font.setBold(true);
    int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + TitleBarRoom;
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() * 3 / 4);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// The free area of the screen a box opens on: its owner's, else the primary one.
QRect screenArea(const QMessageBox& box)
{
    const QWidget* owner = box.parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// The height of a text in the box's label as the box will show it: a shown box is half the
// screen wide, at most 500 pixels, or as wide as its widest part needs, and its label has that
// less the margins and the icon beside it, where long lines wrap. Measured on the label itself,
// in its font and form, laid out in the box at that width.
int textHeight(QMessageBox& box, const QString& text, const QRect& area)
{
    const int least = std::min(area.width() / 2, 500);
    box.setText(text);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QLayout* layout = box.layout();
    if (!label || !layout)
        return QFontMetrics(box.font()).boundingRect(QRect(0, 0, least, INT_MAX), Qt::TextWordWrap, text).height();
    label->setWordWrap(true);
    layout->activate();
    const int width = std::max(least, layout->totalMinimumSize().width());
    layout->setGeometry(QRect(0, 0, width, area.height()));
    return label->heightForWidth(label->width());
}

// A box taller than the screen would leave its buttons below the screen's edge, out of reach. Of a
// text too tall for half the screen the first paragraph stays the box's text; the rest goes into
// the details area, open from the start and scrolling within a bounded height.
void fitScreen(QMessageBox& box)
{
    const QRect area = screenArea(box);
    const int room = area.height() / 2;
    const QString text = box.text();
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n\\r|\\n|\\r"));
    const QStringList lines = text.split(lineBreak);
    // Every line takes a line's height at least: a report of thousands of lines is known to be
    // too tall without laying it out in the label, which takes seconds (bench/ReportBoxBench).
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const int lineHeight = (label ? label->fontMetrics() : QFontMetrics(box.font())).lineSpacing();
    const auto taller = [&](const QString& part, qsizetype partLines) {
        return partLines * lineHeight > room || textHeight(box, part, area) > room;
    };
    if (!taller(text, lines.size()))
        return;
    qsizetype headLines = lines.indexOf(QString());  // the first paragraph
    if (headLines <= 0)
        headLines = 1;
    QString head = lines.mid(0, headLines).join(QLatin1Char('\n'));
    QStringList rest = lines.mid(headLines);
    while (!rest.isEmpty() && rest.first().trimmed().isEmpty())
        rest.removeFirst();
    if (taller(head, headLines)) {
        // Even the first paragraph is too tall: its start stands for it, the whole text is below.
        head = QFontMetrics(box.font()).elidedText(lines.first(), Qt::ElideRight, area.width() / 2);
        rest = lines;
    }
    box.setText(head);
    box.setDetailedText(rest.join(QLatin1Char('\n')));
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click();  // the details button: the list is what the user needs to read
    }
    if (auto* details = box.findChild<QTextEdit*>()) {
        details->setFixedHeight(std::min(room, details->fontMetrics().lineSpacing() * (int(rest.size()) + 2)));
        // Qt's details area takes no focus, and a keyboard alone could read only the lines in view:
        // Tab reaches it, where the keys page through its lines and select them; it stays read-only.
        details->setFocusPolicy(Qt::StrongFocus);
        details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

MsgAnswer showBox(const MessageRecord& r)
{
    QMessageBox box(standardIcon(r.icon), r.title, r.text, standardButtons(r.buttons), QApplication::activeWindow());
    if (r.defaultButton == MsgDefault::Second)
        box.setDefaultButton(defaultButtonOf(r));
    fitTitle(box);
    fitScreen(box);
    return answerOf(box.exec());
}

// A notice's box names itself so that the same notice still open is found again.
const QString NoticeName = QStringLiteral("songdeckNotice");

void showNotice(const MessageRecord& r)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<QMessageBox*>(window);
        if (open && open->objectName() == NoticeName && open->isVisible() && open->text() == r.text
            && open->windowTitle() == r.title) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    // Owned by the modal dialog that is open, if any: a window outside it could not be closed.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    auto* box = new QMessageBox(standardIcon(r.icon), r.title, r.text, QMessageBox::Ok, owner);
    box->setObjectName(NoticeName);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    fitTitle(*box);
    fitScreen(*box);
    box->show();
}

MsgAnswer logBox(const QString& logPath, const MessageRecord& r)
{
    QFile f(logPath);
    if (f.open(QIODevice::Append | QIODevice::Text))
        QTextStream(&f) << r.title << ": " << r.text << '\n';
    return DefaultAnswer(r);
}

QStringList showDialog(const DialogRecord& r)
{
    QWidget* owner = qobject_cast<QWidget*>(r.owner);
    if (!owner)
        owner = QApplication::activeWindow();
    QFileDialog dialog(owner, r.title, r.initDir, r.filter);
    switch (r.kind) {
    case DialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(r.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (!r.fileName.isEmpty())
            dialog.selectFile(r.fileName);
        break;
    case DialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(r.defExt);
        if (!r.fileName.isEmpty())
            dialog.selectFile(r.fileName);
        break;
    case DialogKind::Folder:
    case DialogKind::FolderEx:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (!r.initDir.isEmpty())
            dialog.selectFile(r.initDir);  // the start folder itself is the preselected choice
        break;
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString showInput(const InputRecord& r)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(r.title);
    dialog.setLabelText(r.prompt);
    // The box's line edit cuts a text at 32,767 characters unless told: a longer value pasted
    // would be taken cut without a word.
    dialog.setInputMode(QInputDialog::TextInput);
    if (auto* box = dialog.findChild<QLineEdit*>())
        box->setMaxLength(WholeTextLength);
    dialog.setTextValue(r.defaultText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

}  // namespace

void InstallGuiPresenters()
{
    const QString logPath = qEnvironmentVariable("SONGDECK_MESSAGEBOX_LOG");
    if (logPath.isEmpty()) {
        SetMessagePresenter(showBox);
        SetNoticePresenter(showNotice);
        SetInputPresenter(showInput);
    } else {
        SetMessagePresenter([logPath](const MessageRecord& r) { return logBox(logPath, r); });
        SetNoticePresenter([logPath](const MessageRecord& r) { logBox(logPath, r); });
        // Nobody is there to type: the box is logged as a message box is, and cancelled.
        SetInputPresenter([logPath](const InputRecord& r) {
            logBox(logPath, {r.prompt, r.title, MsgButtons::OkCancel, MsgIcon::None});
            return QString();
        });
    }
    SetDialogPresenter(showDialog);
}

}  // namespace songdeck::platform
