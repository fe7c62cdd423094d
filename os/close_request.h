#pragma once
// Close requests from outside the window: Ctrl+C in the terminal (SIGINT), a termination
// request (SIGTERM) or the terminal going away (SIGHUP).
//
// The first such signal marks the request and starts a deadline of kCloseDeadlineSeconds,
// counted from the signal itself. The main loop asks for the request with TakeCloseRequest at
// its top and closes the game as the window's close button does, so the normal shutdown runs
// and the settings are saved. Whatever the game is doing meanwhile (an update that never
// returns, a write to a full pipe, a file that blocks), once the deadline passes the process
// ends with status 128 + signal number and the line
//   "Kelvaris: the game did not close within 5 seconds of the close request; it ends now"
// on standard error. A second signal within 1 s of the first is the same request (a session
// manager may send TERM twice); a later one ends the process at once, with the same status and
// the line "Kelvaris: a second close request; the game ends at once".
//
// The first signal also interrupts the main thread (main_thread_interrupt.h), wherever the
// signal was handled, so that code running there long learns of the request at once.

namespace os {

constexpr int kCloseDeadlineSeconds = 5;

// Installs the handlers for SIGINT, SIGTERM, SIGHUP and the deadline's SIGALRM, and clears any
// earlier request and its deadline.
void InstallCloseRequestHandlers();

// Gives the four signals their default actions again and clears a request and its deadline,
// for a program (a test) that goes on after a game it ran has closed.
void RemoveCloseRequestHandlers();

// True once, for each request that arrived since the last call.
bool TakeCloseRequest();

// True while a request has arrived and not been taken yet. Safe to ask at any moment and as
// often as wanted.
bool CloseRequestPending();

// True once a request has arrived, taken or not, until the handlers are installed again or
// removed. Safe to ask at any moment: code that may run for long (a script) asks it, so that it
// gives way to the main loop in every update up to the loop's end, the last one (which runs
// after the request was taken) included.
bool CloseRequested();

}  // namespace os
