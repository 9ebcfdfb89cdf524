// RippleFilter: one step of the water's ripple field as a shader pass: attached to the image of
// one field buffer, it computes the next state of every cell while that image is drawn into the
// other buffer, and collects the drops, dips and whole-cell shift that the step applies.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/display/FragmentFilter.h"

namespace rabbit {

class RippleFilter : public platform::FragmentFilter {
public:
    // A pit: its centre and half sizes in field coordinates (0 to 1 across the field).
    struct Pit {
        double x = 0, y = 0, halfWidth = 0, halfHeight = 0;
    };

    static constexpr int DROP_MAX = 2;
    static constexpr int DIP_MAX = 15;
    static constexpr int PIT_MAX = DROP_MAX + DIP_MAX;
    // Every channel is stored with this bias, so that 8 bits hold -A..A around it.
    static constexpr double BIAS = 127.0 / 255.0;
    static constexpr double FORCE_FACTOR_X = 0.6;
    static constexpr double FORCE_FACTOR_Y = 0.2;
    static constexpr double FORCE_FACTOR_ALTITUDE = 0.04;
    static constexpr double VELOCITY_FACTOR = 0.4;
    static constexpr double ALTITUDE_ATTENUATE = 0.98;
    // A raised cell sinks by at most this much a step, so that the field settles to flat.
    static constexpr double ALTITUDE_MIN = 0.004;
    // Deeper than the whole height range: a drop floors every cell inside it.
    static constexpr double DROP_DEPTH = 20.5;
    static constexpr double DIP_DEPTH = 13.2;
    static constexpr double INCLINATION_SCALE_X = 2;
    static constexpr double INCLINATION_SCALE_Y = 0.5;
    static constexpr const char* PROGRAM_NAME = "RippleFilter";

    // aspectRatio: the field's height over its width in world units; cellRatio: its height over
    // its width in cells.
    explicit RippleFilter(double aspectRatio, double cellRatio = 2);

    // Empties the pits and the shift held for the next step.
    void update();
    // A drop or a dip centred on (x, y) with the ellipse's full size, in field coordinates;
    // beyond the slots of one step it is ignored.
    void addDrop(double x, double y, double width, double height);
    void addDip(double x, double y, double width, double height);
    // Adds to the shift of the next step, in field coordinates (whole cells).
    void scroll(double dx, double dy);

    double aspectRatio() const { return aspectRatio_; }
    double scrollX() const { return scrollX_; }
    double scrollY() const { return scrollY_; }
    int dropCount() const { return dropCount_; }
    int dipCount() const { return dipCount_; }
    const Pit& pit(int slot) const { return pits_.at(static_cast<std::size_t>(slot)); }
    // The horizontal and vertical coupling of neighbouring cells.
    double kx() const { return FORCE_FACTOR_X * aspectRatio_; }
    double ky() const { return FORCE_FACTOR_Y * cellRatio_; }

protected:
    std::shared_ptr<platform::Program> program(int pass) override;
    void activate(const Pass& pass, platform::Program& program) override;

private:
    void addPit(int slot, double x, double y, double width, double height);
    void makeProgram();

    double aspectRatio_;
    double cellRatio_;
    double scrollX_ = 0;
    double scrollY_ = 0;
    int dropCount_ = 0;
    int dipCount_ = 0;
    std::array<Pit, PIT_MAX> pits_{};
    std::shared_ptr<platform::Program> program_;
    std::uint64_t programGeneration_ = 0;
};

}  // namespace rabbit
