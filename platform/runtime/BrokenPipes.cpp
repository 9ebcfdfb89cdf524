/*
 * Changes how SIGPIPE is treated, for the whole process or for the calling thread, and throws an
 * Error with the system's reason if that fails.
 */
#include "platform/runtime/BrokenPipes.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/runtime/Error.h"

namespace platform {

void BrokenPipes::ignore() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGPIPE, &action, nullptr) != 0)
        throw Error(std::string("[BrokenPipes] SIGPIPE could not be ignored: ") + std::strerror(errno));
}

void BrokenPipes::blockOnThisThread() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    // pthread_sigmask returns its error number instead of setting errno, so the text is made from
    // e.
    if (int e = ::pthread_sigmask(SIG_BLOCK, &set, nullptr); e != 0)
        throw Error(std::string("[BrokenPipes] SIGPIPE could not be blocked: ") + std::strerror(e));
}

}  // namespace platform
