/*
 * Keeps a sliding window of recent frame samples and turns it into three lines of text. Adding a
 * sample updates the running span and drops old ones; the averages and the worst frame are summed
 * up only when the lines are asked for.
 */
#include "platform/desktop/FrameMeter.h"

#include <algorithm>
#include <cstdio>

namespace platform::desktop {

void FrameMeter::add(const FrameSample& sample) {
    second_.push_back(sample);
    span_ += sample.frame;
    // The oldest goes only if the rest still fill a second: four 0.4 s frames drop to three,
    // spanning 1.2 s. The newest always stays, however long.
    while (second_.size() > 1 && span_ - second_.front().frame >= 1.0) {
        span_ -= second_.front().frame;
        second_.pop_front();
    }
}

std::vector<std::string> FrameMeter::lines() const {
    if (second_.empty()) {
        return {};
    }
    FrameSample sum;
    double worst = 0.0;
    for (const FrameSample& s : second_) {
        sum.game += s.game;
        sum.bot += s.bot;
        sum.physics += s.physics;
        sum.draw += s.draw;
        worst = std::max(worst, s.frame);
    }
    const double count = static_cast<double>(second_.size());
    const double perSecond = span_ > 0.0 ? count / span_ : 0.0;
    const auto ms = [count](double total) { return 1000.0 * total / count; };
    // Counts and resolution come from the newest frame alone, not averaged.
    const FrameSample& last = second_.back();
    char buffer[3][96];
    std::snprintf(buffer[0], sizeof buffer[0], "%.0f fps   worst %.1f ms", perSecond, 1000.0 * worst);
    std::snprintf(buffer[1], sizeof buffer[1], "game %.2f  bot %.2f  physics %.2f  draw %.2f ms",
                  ms(sum.game), ms(sum.bot), ms(sum.physics), ms(sum.draw));
    std::snprintf(buffer[2], sizeof buffer[2], "%d draw calls   %d state changes   %dx%d", last.drawCalls,
                  last.stateChanges, last.drawWidth, last.drawHeight);
    return {buffer[0], buffer[1], buffer[2]};
}

} // namespace platform::desktop
