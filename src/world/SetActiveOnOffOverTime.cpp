/*
 * Cycles the referenced obstacle between active and inactive with a timed sequence. The frame tick
 * starts a cycle whenever isCoroutineOn is clear, and the sequence keeps that flag set through
 * both waits, so cycles follow one another without overlapping.
 */
#include "world/SetActiveOnOffOverTime.h"

#include "platform/World.h"

namespace fistfall {

void SetActiveOnOffOverTime::onCreate() {
    if (!isCoroutineOn) {
        startSequence(SetActive());
    }
}

void SetActiveOnOffOverTime::onFrameTick() {
    if (!isCoroutineOn) {
        startSequence(SetActive());
    }
}

platform::Sequence SetActiveOnOffOverTime::SetActive() {
    isCoroutineOn = true;
    obstacle->setActive(true);
    co_await platform::seconds(onDuration);
    obstacle->setActive(false);
    co_await platform::seconds(offDuration);
    // Cleared last: the next frame tick takes this as leave to start another cycle, so clearing it
    // before the off wait would cut that wait short.
    isCoroutineOn = false;
}

namespace {
using platform::field;
const platform::BehaviourType<SetActiveOnOffOverTime> type{
    "SetActiveOnOffOverTime",
    {
        field("onDuration", &SetActiveOnOffOverTime::onDuration),
        field("offDuration", &SetActiveOnOffOverTime::offDuration),
        platform::required(field("obstacle", &SetActiveOnOffOverTime::obstacle)),
        platform::state("isCoroutineOn", &SetActiveOnOffOverTime::isCoroutineOn),
    }};
} // namespace

} // namespace fistfall
