// BrokenPipes: keeps a write to a closed connection an I/O error (EPIPE) instead of the SIGPIPE
// that ends the process by default.
#pragma once

namespace platform {

class BrokenPipes {
public:
    BrokenPipes() = delete;

    // Ignores SIGPIPE for the whole process; the program calls it first thing at start, before any
    // socket or thread exists.
    static void ignore();

    // Blocks SIGPIPE on the calling thread only (threads it starts inherit the block): for code
    // that shares a process with others and may not change its disposition, such as servers on
    // their own threads. A write that would raise it fails with EPIPE instead.
    static void blockOnThisThread();
};

}  // namespace platform
