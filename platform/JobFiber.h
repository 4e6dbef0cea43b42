#pragma once
// Runs a job on a stack of its own on the user-interface thread, so that a window opened while it
// runs never holds it up.
//
// A job that lets the windows handle events between its steps used to call
// QCoreApplication::processEvents: a modal window that such an event opened (the album dialog,
// an About page, a folder picker, a message box) then ran its event loop on top of the job's
// stack, and the job could take its next step only once that window was closed. A job run
// through JobFiber::Run lives on a stack of its own (a fiber). Where it lets events run
// (ProcessEvents, WaitUntil) it switches back to the stack it was started from, and a timer
// switches to it again in the next round of whatever event loop runs then, a modal window's
// included: the event loop drives the job's steps as it drives a timer.
//
//   platform::JobFiber::Run([&] {
//       for (const Item& item : items) {
//           step(item);
//           platform::JobFiber::ProcessEvents();
//       }
//   });
//
// Run returns once the job has finished, as a plain call of body would; its first steps run
// before Run waits. The caller waits in an event loop of its own, which a window opened meanwhile
// holds until that window closes: whatever the job must do to be complete (rows, files, the
// window unlocked, its end report, the job gate released) belongs inside body.
//
// The rules of a job stack:
// - It lets events run only through ProcessEvents and WaitUntil. A plain processEvents on it
//   would run the events there, below every loop they start, as before.
// - It never switches away from inside an event loop entered on it (a question the job asks, the
//   print dialog): Qt's loops must end in the order they began. Inside such a loop ProcessEvents
//   and WaitUntil process events as a call without a job stack does.
// - Whatever its suspended stack refers to must outlive it: a window whose member function runs a
//   job refuses to close while it runs.
// - An exception that leaves body is thrown again by Run, on the caller's stack.
// - A job started while another job's stack runs (from inside body) runs there directly.
#include <functional>

namespace songdeck::platform {

class JobFiber {
public:
    // Runs body as a job and returns when it has finished (see above).
    static void Run(const std::function<void()>& body);

    // True while the code runs on a job's stack.
    static bool Inside();

    // Lets the windows handle their pending events: on a job's stack by going back to the event
    // loop until its next round; elsewhere by processing them here.
    static void ProcessEvents();

    // Lets the windows handle events until done() holds (it is asked again every few
    // milliseconds) and returns true; or returns false once the program has asked every event
    // loop to end (it is closing) while done() still does not hold.
    static bool WaitUntil(const std::function<bool()>& done);

    // Every WaitUntil looks at its condition again after at most this long.
    static constexpr int WaitIntervalMs = 10;
};

}  // namespace songdeck::platform
