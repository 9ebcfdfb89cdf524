// FrameClock: the clocks a screen benchmark reads for a stretch of a frame: the main thread's
// CPU time, the whole process's CPU time (the software driver's threads included) and the wall
// clock, in milliseconds.
#pragma once

namespace benchsupport {

struct Span {
    double cpu = 0, process = 0, wall = 0;
    Span operator-(const Span& o) const { return {cpu - o.cpu, process - o.process, wall - o.wall}; }
    Span& operator+=(const Span& o) {
        cpu += o.cpu;
        process += o.process;
        wall += o.wall;
        return *this;
    }
};

class FrameClock {
public:
    FrameClock() : start_(now()) {}
    Span elapsed() const { return now() - start_; }
    static Span now();

private:
    Span start_;
};

}  // namespace benchsupport
