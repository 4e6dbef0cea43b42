// A notice through the GUI's presenter: it opens without a modal loop of its own, so the caller
// goes on while it is open, and a notice of the same text still open is not opened twice.
#include "platform/GuiPresenters.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>

using namespace songdeck::platform;

namespace {

QList<QMessageBox*> OpenBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

class GuiNotice : public ::testing::Test {
protected:
    void SetUp() override { InstallGuiPresenters(); }
    void TearDown() override
    {
        for (QMessageBox* box : OpenBoxes())
            box->close();
        SetMessagePresenter({});
        SetNoticePresenter({});
    }
};

}  // namespace

TEST_F(GuiNotice, OpensWithoutWaitingAndStaysUntilClosed)
{
    const QString busy = QStringLiteral("Songdeck is busy converting audio files.\nTry again when that has finished.");
    // A modal box would not return before it was closed; this one is open when the call returns.
    MessageNotice(busy, QString(), MsgIcon::Exclamation);
    QList<QMessageBox*> boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1);
    QMessageBox* box = boxes[0];
    EXPECT_EQ(box->text(), busy);
    EXPECT_EQ(box->windowTitle(), DefaultMessageTitle);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Asked again while it is open: the same box, not a second one.
    MessageNotice(busy, QString(), MsgIcon::Exclamation);
    EXPECT_EQ(OpenBoxes(), QList<QMessageBox*>{box});
    // Another text is a notice of its own.
    MessageNotice(QStringLiteral("Something else"));
    EXPECT_EQ(OpenBoxes().size(), 2);

    // Closed, it goes.
    bool gone = false;
    QObject::connect(box, &QObject::destroyed, [&gone] { gone = true; });
    box->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone);
    EXPECT_EQ(OpenBoxes().size(), 1);
}
