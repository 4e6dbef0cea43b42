#pragma once
// What a long job needs of the main window: the lock, the progress panel over the list and a
// chance for the window to handle pending events. The main window implements it; tests,
// benchmarks and jobs without a window use QuietJobUi.
#include <QString>

namespace songdeck::library {

class JobUi {
public:
    virtual ~JobUi() = default;

    virtual void Lock() = 0;    // the main-window lock: menus and panels off
    virtual void Unlock() = 0;  // everything the lock switched off on again

    // The shield with the progress panel over the library list.
    virtual void ShowProgress(bool visible) = 0;
    virtual void ShowProgressBar(bool visible) = 0;
    virtual void SetPhase(const QString& text) = 0;  // the panel's first line
    virtual void SetItem(const QString& text) = 0;   // its second line
    virtual void SetProgress(qint64 value, qint64 maximum) = 0;

    // Lets the window repaint and handle pending events. Cheap to call per item: the window
    // does the work at most every few tens of milliseconds.
    virtual void ProcessEvents() = 0;
};

// Shows nothing and locks nothing.
class QuietJobUi : public JobUi {
public:
    void Lock() override {}
    void Unlock() override {}
    void ShowProgress(bool) override {}
    void ShowProgressBar(bool) override {}
    void SetPhase(const QString&) override {}
    void SetItem(const QString&) override {}
    void SetProgress(qint64, qint64) override {}
    void ProcessEvents() override {}
};

// Locks the window for the length of a job. However the job ends, the progress panel is hidden
// and the window unlocked again, unless the job already did so with Release().
class JobLock {
public:
    explicit JobLock(JobUi& ui) : ui_(ui) { ui_.Lock(); }
    ~JobLock() { Release(); }
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;

    void Release()
    {
        if (!locked_)
            return;
        locked_ = false;
        ui_.ShowProgress(false);
        ui_.Unlock();
    }

private:
    JobUi& ui_;
    bool locked_ = true;
};

}  // namespace songdeck::library
