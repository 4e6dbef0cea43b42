#include "library/JobGate.h"

#include "platform/JobFiber.h"
#include "platform/MessageBox.h"

namespace songdeck::library {

JobGate::Job& JobGate::Job::operator=(Job&& other) noexcept
{
    if (this != &other) {
        Release();
        gate_ = other.gate_;
        other.gate_ = nullptr;
    }
    return *this;
}

void JobGate::Job::Release()
{
    if (!gate_)
        return;
    gate_->busy_ = false;
    gate_->running_.clear();
    gate_ = nullptr;
}

QString JobGate::BusyText(const QString& what)
{
    return platform::DefaultMessageTitle + QStringLiteral(" is busy ") + what
           + QStringLiteral(".\nTry again when that has finished.");
}

bool JobGate::Free() const
{
    if (!busy_)
        return true;
    // The click that asked may have been handled in an event round of a job that keeps its own
    // boxes quiet; this box answers the click, so it is shown. It is a notice: a modal box here
    // would run its loop inside that event round, and the job would wait until it was closed.
    platform::UncapturedMessages shown;
    platform::MessageNotice(BusyText(running_), QString(), platform::MsgIcon::Exclamation);
    return false;
}

JobGate::Job JobGate::Start(const QString& what)
{
    if (!Free())
        return Job();
    busy_ = true;
    running_ = what;
    return Job(this);
}

bool JobGate::Run(const QString& what, const std::function<void()>& body)
{
    Job job = Start(what);
    if (!job)
        return false;
    platform::JobFiber::Run([&] {
        const Job claim = std::move(job);  // goes with the job's last step, on its own stack
        body();
    });
    return true;
}

}  // namespace songdeck::library
