// The C++ runtime's default reaction to an uncaught exception prints the exception's demangled
// type to stderr before aborting. The program raises no exceptions of its own, a GUI process has
// no stderr anyone reads, and the demangler behind that message is over 40 KiB of the download.
// Defining the handler here keeps the runtime's version, and the demangler, out of the link; an
// uncaught exception still ends the process the same way, through abort().

#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
