// Requests to end the program that come from outside its windows: signals
// on a POSIX system (EndRequestsPosix.cpp), a console's Ctrl+C, Ctrl+Break or
// close on Windows (EndRequestsWindows.cpp). Each ends every running loop as
// a loop ended without a close: a modal box closes as cancelled, the main
// loop ends, and the main block saves without asking.
#pragma once

class QObject;

// First thing in main, so that no request finds the system's default,
// which would end the process without the save.
void catchEndRequests();

// Once the application exists: each request, the first or a later one,
// ends every running loop.
void endLoopsOnRequests(QObject* owner);

// Whether a request has come.
bool endRequested();
