// The ripple field stepped on the GPU, checked cell by cell against the same step rule worked
// on the CPU, and the field's bookkeeping: pits held per step, whole-cell scrolls, buffer turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/actor/water/RippleFilter.h"
#include "game/actor/water/RippleSource.h"
#include "platform/display/RenderTexture.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"
#include "support/gpu/TargetPixels.h"

namespace rabbit {
namespace {

// One cell's four channels, 0 to 255.
using Cell = std::array<int, 4>;

// A field read back from a buffer, or worked on the CPU.
struct Field {
    int width = 0, height = 0;
    std::vector<Cell> cells;
    // Cells lie row by row: in a field 32 wide, (10, 20) is entry 650. There is no range check, so
    // callers clamp first.
    Cell& at(int x, int y) { return cells[static_cast<std::size_t>(y * width + x)]; }
    const Cell& at(int x, int y) const { return cells[static_cast<std::size_t>(y * width + x)]; }

    // Reads the texture back as four bytes a cell, red, green, blue, alpha. The result is a copy,
    // and later draws do not change it.
    static Field of(platform::RenderTexture& texture) {
        platform::BitmapData b = testsupport::targetPixels(texture);
        Field f{b.width(), b.height(), {}};
        for (int i = 0; i < b.width() * b.height(); ++i)
            f.cells.push_back({b.pixels()[static_cast<std::size_t>(i * 4)], b.pixels()[static_cast<std::size_t>(i * 4 + 1)],
                               b.pixels()[static_cast<std::size_t>(i * 4 + 2)], b.pixels()[static_cast<std::size_t>(i * 4 + 3)]});
        return f;
    }
};

// The step rule on the CPU, in the GPU's single precision, from the filter's own pits and shift.
Field referenceStep(const Field& in, const RippleFilter& filter) {
    // Height and velocity are signed but stored in unsigned bytes, so BIAS is taken off after
    // reading and added again before writing.
    const float A = float(RippleFilter::BIAS);
    // The copy only supplies the size. Everything below reads from `in`, so the order in which
    // cells are worked has no effect.
    Field out = in;
    const float sx = float(filter.scrollX()), sy = float(filter.scrollY());
    // Clamping makes a border cell its own neighbour. The difference there is zero, so nothing
    // flows in across the edge.
    const auto red = [&](int x, int y) {
        return float(in.at(std::clamp(x, 0, in.width - 1), std::clamp(y, 0, in.height - 1))[0]) / 255.0f;
    };
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            // The centre of the cell as a fraction of the field, which is also the unit the pits
            // and the shift use.
            const float u = (float(x) + 0.5f) / float(in.width), v = (float(y) + 0.5f) / float(in.height);
            const float su = u + sx, sv = v + sy;
            // The cell is read from where the shift points. With a shift of 3/32 in a field 32
            // wide, cell 0 reads at 3.5 / 32 and so takes the state of cell 3: the pattern moves
            // left.
            const int cx = int(std::floor(su * float(in.width))), cy = int(std::floor(sv * float(in.height)));
            const int qx = std::clamp(cx, 0, in.width - 1), qy = std::clamp(cy, 0, in.height - 1);
            const Cell& c = in.at(qx, qy);
            const float cr = float(c[0]) / 255.0f;
            const float l = red(qx - 1, qy), r = red(qx + 1, qy), a = red(qx, qy - 1), b = red(qx, qy + 1);
            float h = cr - A, w = float(c[1]) / 255.0f - A;
            float drops = 0, dips = 0;
            // Drops and dips share one array, with dips starting at slot DROP_MAX even when fewer
            // drops are held. The used slots can therefore have a gap between them.
            for (int slot = 0; slot < RippleFilter::PIT_MAX; ++slot) {
                const bool used = slot < filter.dropCount() ||
                                  (slot >= RippleFilter::DROP_MAX && slot < RippleFilter::DROP_MAX + filter.dipCount());
                if (!used) continue;
                const RippleFilter::Pit& p = filter.pit(slot);
                // Pits are measured from the unshifted position, so they land where they were
                // placed however far the field scrolls in the same step. The reciprocal is taken
                // in double and only then narrowed.
                const float dx = (u - float(p.x)) * float(1 / p.halfWidth), dy = (v - float(p.y)) * float(1 / p.halfHeight);
                // Ranges from -1 at the centre to 0 on the edge and beyond; halfway out it is
                // -0.75. A sum below zero therefore means that the cell lies strictly inside at
                // least one pit.
                const float e = std::min(dx * dx + dy * dy, 1.0f) - 1.0f;
                (slot < RippleFilter::DROP_MAX ? drops : dips) += e;
            }
            // The neighbours pull on the velocity first, and the height then moves by the new
            // velocity. Swapping the two would give another wave.
            w += float(filter.kx()) * ((l - cr) + (r - cr)) + float(filter.ky()) * ((a - cr) + (b - cr));
            w -= 0.04f * h;
            h += 0.4f * w;
            // Takes at most 0.004, about one 8-bit step, and only from heights above rest. This
            // lets small crests die out instead of lingering through rounding.
            h -= std::min(std::max(h, 0.0f), 0.004f);
            // Far more than the whole range, so the clamp below puts each cell inside a drop on
            // the floor, however near the edge it lies.
            if (drops < 0) h -= 20.5f;
            // A dip presses in proportion to its depth, but the factor is steep. With BIAS near
            // one half, the clamp is reached once the depth passes about 0.038, so only a thin rim
            // is pressed partway.
            h += 13.2f * dips;
            h = std::clamp(h, -A, A);
            w = std::clamp(w, -A, A);
            // Damping follows the clamp, so the lowest height that can be stored is 0.98 of the
            // way down and not zero.
            h *= 0.98f;
            // The slope comes from the heights before this step, with differences across weighted
            // four times as much as those along.
            float s = 2.0f * (std::abs(l - cr) + std::abs(r - cr)) + 0.5f * (std::abs(a - cr) + std::abs(b - cr));
            int alpha = c[3];
            // Without a shift each centre lies strictly between 0 and 1, so this concerns only
            // cells scrolled in from outside. The comma keeps both assignments under the
            // condition.
            if (su <= 0 || su >= 1 || sv <= 0 || sv >= 1) h = w = s = 0, alpha = 0;
            const auto byte = [](float value) { return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
            out.at(x, y) = {byte(h + A), byte(w + A), byte(s), alpha};
        }
    return out;
}

// Cells that differ by more than the 8-bit rounding, as "x,y: got want" lines (at most a few).
std::string differences(const Field& got, const Field& want) {
    // Stays empty when the fields agree, which is what callers compare with. Both fields must have
    // the same size, since the loops follow `got`.
    std::string out;
    int count = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            for (int k = 0; k < 4; ++k)
                if (std::abs(got.at(x, y)[static_cast<std::size_t>(k)] - want.at(x, y)[static_cast<std::size_t>(k)]) > 1) {
                    // Only five lines are written out, but counting goes on, so the total still
                    // tells a stray cell from a field that is wrong throughout.
                    if (++count <= 5)
                        out += std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(k) + ": " +
                               std::to_string(got.at(x, y)[static_cast<std::size_t>(k)]) + " want " +
                               std::to_string(want.at(x, y)[static_cast<std::size_t>(k)]) + "\n";
                }
    return count ? std::to_string(count) + " cells differ\n" + out : out;
}

// Exact, without the rounding allowance of differences(), so it suits two results that both come
// from the GPU.
bool sameField(const Field& a, const Field& b) { return a.cells == b.cells; }

class RippleSourceTest : public ::testing::Test {
protected:
    // The play's field: the 714-wide view and a quarter of it on every side, 512 × 1024 cells.
    static std::unique_ptr<RippleSource> playField() {
        // The margins make the bounds 1071 × 1920 world units, starting at (-535.5, -320).
        return std::make_unique<RippleSource>(-357, 0, 714, 1280, 512, 1024, 0.25, 0.25);
    }
    // A small field of 32 × 64 cells over a 64 × 128 world rectangle, without margins.
    static std::unique_ptr<RippleSource> smallField() {
        // Cells of exactly 2 × 2 units let the expected cells and residues be worked out in the
        // head.
        return std::make_unique<RippleSource>(0, 0, 64, 128, 32, 64, 0, 0);
    }
    // One drawn step followed by the fixed step's swap; returns the new state.
    static Field stepped(RippleSource& source) {
        source.draw();
        // Read before update(), because the turn makes this buffer the current one and
        // targetTexture() then means the other.
        Field f = Field::of(source.targetTexture());
        source.update();
        return f;
    }

    // Sources are locals of the tests, so they are gone before the context is destroyed.
    std::unique_ptr<platform::GpuContext> gpu = platform::GpuContext::createHeadless(64, 64);
};

TEST_F(RippleSourceTest, TheGpuStepMatchesTheStepRuleCellByCell) {
    auto source = smallField();
    Field current = Field::of(source->texture(0));
    // Drops, dips and shifts over several steps, so that waves spread, meet the edges and move.
    struct Step {
        std::vector<std::array<double, 4>> drops, dips;
        double scrollX, scrollY;
    };
    // The 4.5 amounts to two whole cells with 0.5 left over, and the -6 to three cells the other
    // way in the same step as new pits, so both are tested together.
    const std::vector<Step> steps = {
        {{{20, 40, 18, 14}}, {}, 0, 0},
        {{}, {{40, 90, 16, 24}, {10, 10, 8, 8}}, 0, 0},
        {{}, {}, 4.5, 0},
        {{{50, 30, 10, 10}, {12, 100, 12, 20}}, {{32, 64, 30, 30}}, 0, -6},
        {{}, {}, 0, 0},
        {{}, {}, -2, 2},
        {{}, {}, 0, 0},
        {{}, {}, 0, 0},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (const auto& d : steps[i].drops) source->addDrop(d[0], d[1], d[2], d[3]);
        for (const auto& d : steps[i].dips) source->addDip(d[0], d[1], d[2], d[3]);
        source->scroll(steps[i].scrollX, steps[i].scrollY);
        // Worked before update(), which puts another filter in place of the one holding this
        // step's pits and shift.
        const Field want = referenceStep(current, source->currentFilter());
        source->draw();
        const Field got = Field::of(source->targetTexture());
        EXPECT_EQ(differences(got, want), "") << "step " << i;
        source->update();
        // The next step starts from the GPU's own result. Each step is then judged alone, and the
        // allowance of one in 255 cannot add up over the run.
        current = got;
    }
    // The waves did spread: the field is not at rest anywhere near the first drop.
    EXPECT_NE(current.at(10, 20)[0], 127);
}

TEST_F(RippleSourceTest, AFreshFieldStaysFlatAndItsSlopeGoesToZero) {
    auto source = playField();
    const Field fresh = Field::of(source->texture(0));
    EXPECT_EQ(fresh.at(100, 200), (Cell{127, 128, 127, 255})) << "the rest colour";
    // Both buffers must start alike, since either may be read once they begin to turn.
    EXPECT_TRUE(sameField(fresh, Field::of(source->texture(1))));
    Field f;
    for (int i = 0; i < 3; ++i) f = stepped(*source);
    // The stored velocity of 1/255 raises the height by 0.4/255, about 0.0016. That is less than
    // the 0.004 taken from positive heights, so the height comes back to 0 at each step.
    for (const Cell& c : f.cells) {
        ASSERT_EQ(c, (Cell{127, 128, 0, 255})) << "height 0, velocity +1/255, no slope";
    }
}

TEST_F(RippleSourceTest, OnlyTheFirstTwoDropsAndFifteenDipsOfAStepAct) {
    struct Case {
        const char* name;
        int drops, dips;
        int moreDrops, moreDips;
        int pressedX, pressedY;  // a cell inside the first pit
    };
    for (const Case& c : {Case{"a third drop", 2, 0, 1, 0, 4, 10}, Case{"a sixteenth dip", 0, 15, 0, 1, 2, 4}}) {
        Field without, with;
        // The same pits are pressed twice, the second time with one more than a step can hold.
        for (int extra = 0; extra < 2; ++extra) {
            auto source = smallField();
            // The third drop would fall at x = 40, clear of those at 8 and 24, so it would show if
            // it acted.
            for (int i = 0; i < c.drops + extra * c.moreDrops; ++i) source->addDrop(8 + 16 * i, 20, 10, 10);
            // The sixteenth dip starts a new round at x = 4 but lies at y = 113, far below the
            // first at y = 8, so its mark could not hide in another pit.
            for (int i = 0; i < c.dips + extra * c.moreDips; ++i) source->addDip(4 + 4 * (i % 15), 8 + 7 * i, 6, 6);
            (extra ? with : without) = stepped(*source);
        }
        EXPECT_TRUE(sameField(with, without)) << c.name << " changes nothing";
        // Without this, two fields left untouched would also count as equal.
        EXPECT_NE(without.at(c.pressedX, c.pressedY)[0], 127) << c.name << ": the first ones pressed their pits";
    }
}

TEST_F(RippleSourceTest, ADropFloorsExactlyTheCellsStrictlyInsideItsEllipse) {
    auto source = playField();
    const double cx = 0, cy = 640, hw = 45, hh = 30;
    // addDrop takes the full width and height, while the test below works with the half axes.
    source->addDrop(cx, cy, 2 * hw, 2 * hh);
    const Field f = stepped(*source);
    const platform::Rectangle b = source->bounds();
    // The clamped height after damping. With BIAS near one half, 0.02 × BIAS × 255 rounds to 3.
    const int floor = int(std::lround((1 - 0.98) * RippleFilter::BIAS * 255));
    int inside = 0;
    // The centre lies at cell (256, 512) and the half axes span about 21.5 and 16 cells, so this
    // window holds the whole pit with a margin of untouched cells around it.
    for (int y = 480; y < 544; ++y)
        for (int x = 220; x < 292; ++x) {
            const double wx = b.x + (x + 0.5) * b.width / 512, wy = b.y + (y + 0.5) * b.height / 1024;
            const double d = ((wx - cx) / hw) * ((wx - cx) / hw) + ((wy - cy) / hh) * ((wy - cy) / hh);
            if (std::abs(d - 1) < 1e-3) continue;  // on the edge, within single precision
            const Cell& cell = f.at(x, y);
            if (d < 1) {
                ++inside;
                EXPECT_LE(std::abs(cell[0] - floor), 1) << x << "," << y << " lies at the lowest height";
            } else {
                // The neighbours are read from the state before the drop, so its waves cannot
                // leave the pit until the next step.
                EXPECT_EQ(cell[0], 127) << x << "," << y << " outside keeps its height";
            }
            // Holds inside the pit as well: the velocity is worked out before the drop lowers the
            // height.
            EXPECT_EQ(cell[1], 128) << x << "," << y << " keeps its velocity";
        }
    // 90 × 60 world units over cells of 2.09 × 1.875: about 1080 cells.
    EXPECT_GT(inside, 1000);
    EXPECT_LT(inside, 1200);
}

TEST_F(RippleSourceTest, ScrollsMoveTheFieldByWholeCellsAndKeepTheRest) {
    // The small field's cells are 2 × 2 world units; shifts are read in cells.
    struct Case {
        const char* name;
        std::vector<double> scrolls;
        double cells, residue;
    };
    // Whole cells are cut towards zero: -3 is -1.5 cells, so -1 moves and -1 unit remains. For 3
    // then -5, one cell goes and 1 unit stays, then -4 makes two cells back, -1 in total with
    // nothing left.
    const std::vector<Case> cases = {
        {"less than a cell", {1.5}, 0, 1.5},
        {"adding up past a cell", {1.5, 1.5}, 1, 1},
        {"several cells at once", {7}, 3, 1},
        {"minus one and a half cells", {-3}, -1, -1},
        {"back and forth", {3, -5}, -1, 0},
    };
    for (const Case& c : cases) {
        auto source = smallField();
        for (double s : c.scrolls) {
            // The axes are scrolled in separate calls, so a zero on one axis must leave its shift
            // and residue alone. Nothing is drawn in between, and the shifts add up in one filter.
            source->scroll(s, 0);
            source->scroll(0, s);
        }
        EXPECT_NEAR(source->currentFilter().scrollX() * 32, c.cells, 1e-9) << c.name;
        EXPECT_NEAR(source->currentFilter().scrollY() * 64, c.cells, 1e-9) << c.name;
        EXPECT_NEAR(source->scrollResidueX(), c.residue, 1e-9) << c.name;
        EXPECT_NEAR(source->scrollResidueY(), c.residue, 1e-9) << c.name;
    }
}

TEST_F(RippleSourceTest, AShiftMovesThePatternAndCellsFromOutsideComeInAtRest) {
    auto source = smallField();
    source->addDrop(32, 64, 12, 12);
    const Field before = stepped(*source);
    source->scroll(6, -4);  // three cells right, two up: the pattern moves left and down
    const Field after = stepped(*source);
    // Built by hand from 6 / 2 = 3 and -4 / 2 = -2 cells, so the expected field does not rest on
    // the source's own scroll bookkeeping.
    RippleFilter shift(2, 2);
    shift.scroll(3.0 / 32, -2.0 / 64);
    const Field want = referenceStep(before, shift);
    EXPECT_EQ(differences(after, want), "");
    // The pit's trough moved by (-3, +2) cells.
    const auto trough = [](const Field& f) {
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (f.at(x, y)[0] < 60) sx += x, sy += y, ++n;
        return std::array<double, 3>{sx / n, sy / n, n};
    };
    ASSERT_GT(trough(before)[2], 10);
    // Half a cell of tolerance, because the trough also changes shape during the step that moves
    // it.
    EXPECT_NEAR(trough(after)[0], trough(before)[0] - 3, 0.5);
    EXPECT_NEAR(trough(after)[1], trough(before)[1] + 2, 0.5);
    // Cell x reads from x + 3, so the last three columns fall outside the field. They come in with
    // velocity 127 and alpha 0, unlike the 128 and 255 of a fresh cell.
    for (int y = 0; y < 64; ++y)
        for (int x = 29; x < 32; ++x) EXPECT_EQ(after.at(x, y), (Cell{127, 127, 0, 0})) << x << "," << y << " came from outside";
    for (int x = 0; x < 32; ++x) EXPECT_EQ(after.at(x, 0), (Cell{127, 127, 0, 0})) << x << ",0 came from outside";
}

TEST_F(RippleSourceTest, TwoDrawsWithoutAFixedStepShowTheSameField) {
    auto source = smallField();
    source->addDrop(20, 20, 16, 16);
    stepped(*source);
    source->addDip(40, 80, 20, 20);
    // Both draws read the same current buffer and write the same target, so repeating one does not
    // advance the waves.
    source->draw();
    const Field first = Field::of(source->targetTexture());
    source->draw();
    EXPECT_TRUE(sameField(first, Field::of(source->targetTexture())));
    EXPECT_EQ(source->currentIndex(), 1);
    EXPECT_TRUE(source->isDrawn());
    source->update();
    EXPECT_EQ(source->currentIndex(), 0) << "the newest state becomes the current one";
    EXPECT_FALSE(source->isDrawn());
    // The filters turn together with the buffers, so the dip just used is not pressed again in the
    // next step.
    EXPECT_EQ(source->currentFilter().dipCount(), 0) << "the filter that becomes current starts empty";
    source->update();
    EXPECT_EQ(source->currentIndex(), 0) << "no turn without a drawn step";
}

TEST_F(RippleSourceTest, WithoutFixedStepsTheFieldStandsStillButFollowsTheScroll) {
    // Frozen water draws every frame but takes no fixed step: the same current state is stepped
    // again, moved by the scroll that still adds up.
    auto source = smallField();
    source->addDrop(30, 60, 14, 14);
    // stepped() has already turned the buffers, so this is the current state that the draws below
    // start from.
    const Field frozen = stepped(*source);
    source->draw();
    const Field still = Field::of(source->targetTexture());
    source->scroll(2, 0);
    source->draw();
    const Field moved = Field::of(source->targetTexture());
    // One cell of scroll makes cell x equal to its right-hand neighbour. Column 31 is left out
    // because it comes from outside.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 31; ++x) ASSERT_EQ(moved.at(x, y), still.at(x + 1, y)) << x << "," << y;
    // Drawing does not use up the shift. Only a fixed step changes the filter, so this second cell
    // adds to the first and the result is two cells from `still`.
    source->scroll(2, 0);
    source->draw();
    const Field twice = Field::of(source->targetTexture());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(twice.at(x, y), still.at(x + 2, y)) << x << "," << y;
    EXPECT_FALSE(sameField(frozen, still)) << "each draw is one step on from the frozen state";
}

TEST_F(RippleSourceTest, ABufferThatCannotBeMadeIsNamedInTheError) {
    // Larger than any texture the driver makes.
    try {
        RippleSource huge(0, 0, 100, 100, 1 << 17, 4, 0, 0);
        // Reached only if the constructor did not throw. An exception of another type would pass
        // the handler by and fail the test too.
        FAIL() << "made a buffer of 131072 cells across";
    } catch (const platform::Error& e) {
        EXPECT_NE(std::string(e.what()).find("ripple buffer 0 (131072 x 4 RGBA8)"), std::string::npos) << e.what();
    }
    // The second half needs the context gone, so that even a buffer of 8 × 8 cells fails, this
    // time with the missing GPU as the reason.
    gpu.reset();
    try {
        RippleSource none(0, 0, 100, 100, 8, 8, 0, 0);
        FAIL() << "made a buffer without a GPU";
    } catch (const platform::Error& e) {
        EXPECT_NE(std::string(e.what()).find("ripple buffer 0"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("no GPU context"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace rabbit
