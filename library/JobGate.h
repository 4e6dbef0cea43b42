#pragma once
// The program's one "a job is running" state.
//
// A job is a command that writes track files or library rows, or that lets the windows handle
// events in the middle of its work: opening and loading a library, Refresh, Import, the file
// commands of the Tracks menu, the taggers and the tag panels' Writes, printing, the ripper's
// rips, the converter's runs and the file-name tagger's writes. Only one runs at a time. Each
// starts by claiming the gate; while another holds it the claim is refused and the user is told
// what runs, so nothing is done. The main-window lock keeps the main window's own commands out of
// reach during its jobs, but the ripper, the converter, the file-name tagger, the album dialog and
// the cover window stay usable, and the tag writer handles events while it copies audio: without
// the gate a job started in such an event round would run in the middle of the other and change
// what it works on (the engine's tag records, the library rows).
//
// The run has one gate (AppContext::Jobs); the library and the windows hold it by reference.
//
// A job runs on a stack of its own (platform/JobFiber.h), so that a window opened while it runs
// (a modal one too) never holds it up; Run claims the gate and runs the job so:
//
//   jobs.Run(QStringLiteral("re-tagging tracks"), [&] { retag(rows); });  // false: refused
#include <QString>
#include <functional>

namespace songdeck::library {

class JobGate {
public:
    JobGate() = default;
    JobGate(const JobGate&) = delete;
    JobGate& operator=(const JobGate&) = delete;

    // The claim of one job. The gate is free again when the claim goes, on every way out, or at
    // Release(). A refused claim is empty and converts to false.
    class Job {
    public:
        Job() = default;
        Job(Job&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
        Job& operator=(Job&& other) noexcept;
        ~Job() { Release(); }
        explicit operator bool() const { return gate_ != nullptr; }
        void Release();

    private:
        friend class JobGate;
        explicit Job(JobGate* gate) : gate_(gate) {}
        JobGate* gate_ = nullptr;
    };

    // True while a job runs.
    bool Busy() const { return busy_; }
    // What runs, as the user's message names it; "" while nothing does.
    const QString& Running() const { return running_; }

    // True when no job runs; otherwise the user is told which one does, and false. The telling is
    // a notice (platform::MessageNotice): the running job goes on while it is open. For a window
    // that asks before it offers what would start a job.
    bool Free() const;
    // Claims the gate for a job that the message names as what ("ripping tracks from the CD")
    // while it runs. Refused (an empty claim, after the message) while another job runs.
    [[nodiscard]] Job Start(const QString& what);
    // Claims the gate as Start does and runs body as the job on a stack of its own
    // (platform::JobFiber::Run); the claim goes when body ends, even while the caller's wait is
    // held by a window opened meanwhile. Returns once body has finished; false (body not run)
    // when the claim was refused.
    bool Run(const QString& what, const std::function<void()>& body);

    // The message's text while the job named what runs.
    static QString BusyText(const QString& what);

private:
    bool busy_ = false;
    QString running_;
};

}  // namespace songdeck::library
