#pragma once

// Identifiers under which the application's long-lived threads register with
// nbase::ThreadRegistry. Kept below app/ so that report/ (and install/) can post to the HTTP
// thread without depending on the application shell. 1, 3, 4 and 5 are not assigned.
enum ThreadId {
  kThreadUi = 0,          // "MainThread": every window and control
  kThreadGlobalMisc = 2,  // "Global Misc Thread": package download and package run
  kThreadHttp = 6,        // "http Thread": event report transfers
};
