#include "platform/JobFiber.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <cstddef>
#include <exception>
#include <memory>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define SONGDECK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SONGDECK_ASAN 1
#endif
#endif
#ifdef SONGDECK_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace songdeck::platform {
namespace {

// A job's stack: as large as the main thread's usual one (four times that under
// AddressSanitizer, whose frames are larger). Only the pages a job touches take memory.
#ifdef SONGDECK_ASAN
constexpr std::size_t StackBytes = std::size_t(32) << 20;
#else
constexpr std::size_t StackBytes = std::size_t(8) << 20;
#endif

struct Fiber {
    const std::function<void()>* body = nullptr;
    ucontext_t context{};
    ucontext_t* resumer = nullptr;  // where a switch away goes: the stack that resumed the job last
    char* stack = nullptr;
    bool started = false;
    bool running = false;
    bool finished = false;
    bool closing = false;   // every event loop was asked to end while the job ran
    int loopLevel = 0;      // the thread's loop level when the job was resumed last
    int resumeAfterMs = 0;  // when the timer resumes the job after it switched away
    QTimer* timer = nullptr;
    Fiber* outer = nullptr;  // the job whose stack ran when this one was resumed
    std::exception_ptr failure;
    // For AddressSanitizer: the job's own fake frames, and the stack that resumed it last.
    void* fakeStack = nullptr;
    const void* resumerBottom = nullptr;
    std::size_t resumerSize = 0;
};

thread_local Fiber* running = nullptr;   // the job whose stack runs now
thread_local Fiber* starting = nullptr;  // the job whose entry runs at the next switch

// Tells AddressSanitizer which stack the code runs on from the next switch on: it keeps a shadow
// for each stack and must not take one for the other.
void startSwitch([[maybe_unused]] void** fakeStack, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] std::size_t size)
{
#ifdef SONGDECK_ASAN
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#endif
}
void finishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** oldBottom,
                  [[maybe_unused]] std::size_t* oldSize)
{
#ifdef SONGDECK_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldSize);
#endif
}

void entry()
{
    Fiber& f = *std::exchange(starting, nullptr);
    finishSwitch(nullptr, &f.resumerBottom, &f.resumerSize);
    // Nothing thrown may unwind past this frame: there is no caller below it on this stack.
    try {
        (*f.body)();
    } catch (...) {
        f.failure = std::current_exception();
    }
    f.finished = true;
    startSwitch(nullptr, f.resumerBottom, f.resumerSize);  // this stack is done with
    setcontext(f.resumer);
}

void switchAway(Fiber& f)
{
    startSwitch(&f.fakeStack, f.resumerBottom, f.resumerSize);
    swapcontext(&f.context, f.resumer);
    finishSwitch(f.fakeStack, &f.resumerBottom, &f.resumerSize);
}

void resume(Fiber& f)
{
    if (f.running || f.finished)
        return;
    f.timer->stop();
    f.running = true;
    f.loopLevel = QThread::currentThread()->loopLevel();
    f.outer = std::exchange(running, &f);
    ucontext_t here;
    f.resumer = &here;
    if (!f.started) {  // the first switch starts the entry
        f.started = true;
        starting = &f;
    }
    void* fakeStack = nullptr;
    startSwitch(&fakeStack, f.stack, StackBytes);
    swapcontext(&here, &f.context);
    finishSwitch(fakeStack, nullptr, nullptr);
    running = f.outer;
    f.running = false;
    if (!f.finished)
        f.timer->start(f.resumeAfterMs);
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

// The stack of one job: its pages, with a guard page below them, so that an overflow faults
// instead of writing over other memory.
class Stack {
public:
    Stack()
    {
        page_ = std::size_t(sysconf(_SC_PAGESIZE));
        void* m = mmap(nullptr, page_ + StackBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (m == MAP_FAILED)
            return;
        mapping_ = static_cast<char*>(m);
        mprotect(mapping_, page_, PROT_NONE);
    }
    ~Stack()
    {
        if (!mapping_)
            return;
        Clean();
        munmap(mapping_, page_ + StackBytes);
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    char* Bottom() const { return mapping_ ? mapping_ + page_ : nullptr; }
    // After a job: the entry's frame never returned, and its poisoned guards must not stay on
    // memory that another job or the system uses next.
    void Clean()
    {
#ifdef SONGDECK_ASAN
        ASAN_UNPOISON_MEMORY_REGION(mapping_ + page_, StackBytes);
#endif
    }

private:
    std::size_t page_ = 0;
    char* mapping_ = nullptr;
};

// The stack of the job that ended last, kept for the next one: its pages are in memory already,
// and the first touch of fresh pages is most of what a short job's stack costs.
thread_local std::unique_ptr<Stack> spare;

std::unique_ptr<Stack> takeStack()
{
    if (spare)
        return std::move(spare);
    auto stack = std::make_unique<Stack>();
    return stack->Bottom() ? std::move(stack) : nullptr;
}

void giveBack(std::unique_ptr<Stack> stack)
{
    stack->Clean();
    if (!spare)
        spare = std::move(stack);
}

}  // namespace

void JobFiber::Run(const std::function<void()>& body)
{
    // On a job's stack already (a job started from inside another), away from the window's
    // thread, or without an event loop to drive it: a plain call.
    if (running || !onGuiThread()) {
        body();
        return;
    }
    std::unique_ptr<Stack> stack = takeStack();
    if (!stack) {
        body();  // no memory for a stack: the job runs as it did before it had one
        return;
    }
    Fiber f;
    f.body = &body;
    f.stack = stack->Bottom();
    getcontext(&f.context);
    f.context.uc_stack.ss_sp = f.stack;
    f.context.uc_stack.ss_size = StackBytes;
    f.context.uc_link = nullptr;
    makecontext(&f.context, entry, 0);

    QTimer timer;
    timer.setSingleShot(true);
    f.timer = &timer;
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&f, &loop] {
        resume(f);
        if (f.finished)
            loop.quit();
    });
    resume(f);
    while (!f.finished) {
        if (!f.closing) {
            loop.exec();
            // Only a request to end every loop (the program closing) ends this one early: then
            // every new loop would end at once, so the job is driven by plain event rounds.
            f.closing = !f.finished;
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    timer.stop();
    giveBack(std::move(stack));
    if (f.failure)
        std::rethrow_exception(f.failure);
}

bool JobFiber::Inside()
{
    return running != nullptr;
}

void JobFiber::ProcessEvents()
{
    Fiber* f = running;
    if (f && QThread::currentThread()->loopLevel() == f->loopLevel) {
        f->resumeAfterMs = 0;
        switchAway(*f);
        return;
    }
    QCoreApplication::processEvents();
}

bool JobFiber::WaitUntil(const std::function<bool()>& done)
{
    Fiber* f = running;
    if (f && QThread::currentThread()->loopLevel() == f->loopLevel) {
        while (!done()) {
            if (f->closing)
                return false;
            f->resumeAfterMs = WaitIntervalMs;
            switchAway(*f);
        }
        return true;
    }
    if (done())
        return true;
    // Without a job stack to leave (or inside a loop entered on it): a loop of its own.
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&loop, &done] {
        if (done())
            loop.quit();
    });
    look.start(WaitIntervalMs);
    loop.exec();
    return done();
}

}  // namespace songdeck::platform
