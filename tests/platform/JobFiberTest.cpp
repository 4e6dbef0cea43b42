// A job on a stack of its own: it goes on under a modal window opened while it runs, keeps Qt's
// own loops in order, hands its exceptions to its caller and ends when the program closes.
#include "platform/JobFiber.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <stdexcept>

using songdeck::platform::JobFiber;

namespace {

// Generous: the machine may be slow and loaded. A test that waits this long has failed.
constexpr int BoundMs = 20000;

// Runs f every few milliseconds in the loop of the dialog until f says so, then closes it; or
// closes it after BoundMs.
void CloseWhen(QDialog& dialog, std::function<bool()> f)
{
    auto* look = new QTimer(&dialog);
    QObject::connect(look, &QTimer::timeout, &dialog, [&dialog, f] {
        if (f())
            dialog.accept();
    });
    look->start(5);
    QTimer::singleShot(BoundMs, &dialog, &QDialog::reject);
}

}  // namespace

TEST(JobFiber, AJobGoesOnUnderAModalWindowOpenedWhileItRuns)
{
    constexpr int Steps = 40;
    int steps = 0;
    bool done = false;
    bool doneUnderDialog = false;
    int dialogs = 0;
    // A click in the job's first event round opens a modal window, as the album dialog is.
    QTimer::singleShot(0, [&] {
        ++dialogs;
        QDialog dialog;
        CloseWhen(dialog, [&] { return done; });
        dialog.exec();
        doneUnderDialog = done;
    });
    JobFiber::Run([&] {
        for (int i = 0; i < Steps; ++i) {
            ++steps;
            JobFiber::ProcessEvents();
        }
        done = true;
    });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(steps, Steps);
    EXPECT_TRUE(doneUnderDialog) << "the job waited for the window";
}

TEST(JobFiber, WaitsOfAJobGoOnUnderAModalWindow)
{
    bool ready = false;
    bool waited = false;
    bool waitedUnderDialog = false;
    QTimer::singleShot(0, [&] {
        QDialog dialog;
        QTimer::singleShot(30, [&ready] { ready = true; });  // the worker's "done", as a rip's track
        CloseWhen(dialog, [&] { return waited; });
        dialog.exec();
        waitedUnderDialog = waited;
    });
    JobFiber::Run([&] { waited = JobFiber::WaitUntil([&] { return ready; }); });
    EXPECT_TRUE(waited);
    EXPECT_TRUE(waitedUnderDialog);
}

TEST(JobFiber, LoopsEnteredByTheJobItselfEndInOrder)
{
    // The job asks a question (a loop on its own stack); an event round inside it lets events run
    // and waits there, since leaving that stack would leave the question's loop half run.
    QThread* thread = QThread::currentThread();
    const int outside = thread->loopLevel();
    int levelInQuestion = -1;
    bool waitedInQuestion = false;
    bool insideQuestion = false;
    int stepsAfter = 0;
    JobFiber::Run([&] {
        JobFiber::ProcessEvents();
        QDialog question;
        QTimer::singleShot(0, &question, [&] {
            insideQuestion = JobFiber::Inside();
            levelInQuestion = thread->loopLevel();
            JobFiber::ProcessEvents();
            bool later = false;
            QTimer::singleShot(20, [&later] { later = true; });
            waitedInQuestion = JobFiber::WaitUntil([&later] { return later; });
            question.accept();
        });
        EXPECT_EQ(question.exec(), QDialog::Accepted);
        for (int i = 0; i < 5; ++i) {
            ++stepsAfter;
            JobFiber::ProcessEvents();
        }
    });
    EXPECT_TRUE(insideQuestion);
    EXPECT_GT(levelInQuestion, outside + 1);
    EXPECT_TRUE(waitedInQuestion);
    EXPECT_EQ(stepsAfter, 5);
    EXPECT_EQ(thread->loopLevel(), outside);
    EXPECT_FALSE(JobFiber::Inside());
}

TEST(JobFiber, AJobStartedInsideAJobRunsThereAndOneStartedBesideItRunsBeside)
{
    QStringList order;
    JobFiber::Run([&] {
        order << "outer";
        JobFiber::Run([&] {
            order << "inner";
            JobFiber::ProcessEvents();
        });
        order << "outer again";
    });
    EXPECT_EQ(order, (QStringList{"outer", "inner", "outer again"}));

    // A second job started from the window's side while the first waits: both finish, each in
    // its own steps.
    int first = 0;
    int second = 0;
    QTimer::singleShot(0, [&] {
        JobFiber::Run([&] {
            for (int i = 0; i < 10; ++i, ++second)
                JobFiber::ProcessEvents();
        });
    });
    JobFiber::Run([&] {
        for (int i = 0; i < 10; ++i, ++first)
            JobFiber::ProcessEvents();
        EXPECT_TRUE(JobFiber::WaitUntil([&] { return second == 10; }));
    });
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 10);
}

TEST(JobFiber, AJobResumedInsideAnotherJobsQuestionGoesBackThere)
{
    // The second job starts while the first waits; then the first asks a question, and the
    // second takes its steps from inside that question's loop, on the first job's stack. Once
    // the question is answered the first job is still a job: a modal window opened after it
    // does not hold its remaining steps.
    int second = 0;
    bool secondDoneInQuestion = false;
    bool insideAfterQuestion = false;
    constexpr int StepsAfter = 20;
    int stepsAfter = 0;
    bool doneUnderDialog = false;
    QTimer::singleShot(0, [&] {
        JobFiber::Run([&] {
            for (; second < 10; ++second)
                JobFiber::ProcessEvents();
        });
    });
    JobFiber::Run([&] {
        JobFiber::ProcessEvents();
        QDialog question;
        CloseWhen(question, [&] { return second == 10; });
        secondDoneInQuestion = question.exec() == QDialog::Accepted;
        insideAfterQuestion = JobFiber::Inside();
        QTimer::singleShot(0, [&] {
            QDialog dialog;
            CloseWhen(dialog, [&] { return stepsAfter == StepsAfter; });
            dialog.exec();
            doneUnderDialog = stepsAfter == StepsAfter;
        });
        for (; stepsAfter < StepsAfter; ++stepsAfter)
            JobFiber::ProcessEvents();
    });
    EXPECT_TRUE(secondDoneInQuestion);
    EXPECT_EQ(second, 10);
    EXPECT_TRUE(insideAfterQuestion);
    EXPECT_TRUE(doneUnderDialog) << "the first job waited for the window";
    EXPECT_FALSE(JobFiber::Inside());
}

TEST(JobFiber, AnExceptionLeavesRunOnTheCallersStack)
{
    // Thrown at once, and thrown after the job switched away.
    EXPECT_THROW(JobFiber::Run([] { throw std::runtime_error("at once"); }), std::runtime_error);
    try {
        JobFiber::Run([] {
            JobFiber::ProcessEvents();
            throw std::runtime_error("later");
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "later");
    }
    EXPECT_FALSE(JobFiber::Inside());
    int steps = 0;
    JobFiber::Run([&] {
        JobFiber::ProcessEvents();
        ++steps;
    });
    EXPECT_EQ(steps, 1);
}

TEST(JobFiber, WhenTheProgramClosesAWaitEndsAndTheJobFinishesBeforeRunReturns)
{
    // As the main window's Exit during a rip: every loop is asked to end. The wait says so, the
    // job's remaining steps still run, and only then does the program's loop end.
    bool waited = true;
    int steps = 0;
    bool returned = false;
    bool bound = false;
    // The timers write into this frame: they end with it, not seconds after it is gone.
    QObject frame;
    QTimer::singleShot(0, &frame, [&] {
        JobFiber::Run([&] {
            QTimer::singleShot(10, &frame, [] { QCoreApplication::quit(); });
            QTimer::singleShot(BoundMs, &frame, [&bound] { bound = true; });
            waited = JobFiber::WaitUntil([&bound] { return bound; });
            for (int i = 0; i < 10; ++i, ++steps)
                JobFiber::ProcessEvents();
        });
        returned = true;
    });
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::exec();
    EXPECT_FALSE(waited);
    EXPECT_FALSE(bound);
    EXPECT_EQ(steps, 10);
    EXPECT_TRUE(returned);
    EXPECT_LT(clock.elapsed(), BoundMs);
}

TEST(JobFiber, AWindowClosedWhileTheJobWaitsIsGoneAndTheJobGoesOn)
{
    // The window the job shows its progress in closes (and is deleted) between two of its steps;
    // the job holds it through a guarded pointer only.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QPointer<QWidget> progress(window);
    QTimer::singleShot(0, window, &QWidget::close);
    int steps = 0;
    int shown = 0;
    JobFiber::Run([&] {
        for (; steps < 1000 && (steps < 10 || progress); ++steps) {
            if (progress) {
                progress->setWindowTitle(QString::number(steps));
                ++shown;
            }
            JobFiber::ProcessEvents();
        }
    });
    EXPECT_TRUE(progress.isNull());
    EXPECT_LT(shown, steps);
}
