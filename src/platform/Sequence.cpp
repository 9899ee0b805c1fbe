/*
 * Runs coroutine sequences against a game clock. A co_await writes its wait condition into the
 * coroutine's promise, and resumeDue compares that with the current time and frame to decide whom
 * to resume. Entries sit behind unique_ptr, so one being run stays put while its step starts
 * others and entries_ grows. A stopped or finished entry loses its coroutine frame first and its
 * place in the list later, in compact.
 */
#include "platform/Sequence.h"

#include <algorithm>

#include "platform/Behaviour.h"

namespace platform {

namespace {
// Sums of frame times drift by a few ulps; a wait that is due "exactly" must resume.
constexpr double kTimeTolerance = 1e-6;
} // namespace

void SecondsWait::await_suspend(Sequence::Handle handle) const noexcept {
    auto& promise = handle.promise();
    promise.waitsForSeconds = true;
    // Waiting counts from the clock at the co_await: seconds(0.5f) at game time 2.0 is due at 2.5.
    promise.resumeAt = promise.scheduler->gameTime() + static_cast<double>(seconds);
    promise.waitStartFrame = promise.scheduler->frame();
}

void FrameWait::await_suspend(Sequence::Handle handle) const noexcept {
    auto& promise = handle.promise();
    promise.waitsForSeconds = false;
    promise.waitStartFrame = promise.scheduler->frame();
}

Scheduler::~Scheduler() {
    for (auto& entry : entries_) {
        if (entry->handle) {
            entry->handle.destroy();
        }
    }
}

SequenceHandle Scheduler::start(Behaviour* owner, Sequence sequence) {
    Sequence::Handle handle = sequence.release();
    if (!handle) {
        return {};
    }
    // The coroutine begins suspended, so the scheduler is in the promise before the first step can
    // reach a co_await and read it.
    handle.promise().scheduler = this;
    auto entry = std::make_unique<Entry>(Entry{nextId_++, owner, handle});
    Entry* raw = entry.get();
    entries_.push_back(std::move(entry));
    const SequenceHandle result{raw->id};
    run(*raw);
    return result;
}

void Scheduler::run(Entry& entry) {
    entry.running = true;
    ++resumeDepth_;
    entry.handle.resume();
    --resumeDepth_;
    entry.running = false;
    // Copied out first, because finish destroys the frame the promise lives in.
    std::exception_ptr error = entry.handle.promise().error;
    // A sequence that stops itself is only flagged by finish while it runs; its frame is destroyed
    // here, once resume has returned.
    if (entry.stopped || entry.handle.done()) {
        finish(entry);
    }
    if (error) {
        // The failed step ends its sequence; the caller and every other sequence play on.
        try {
            std::rethrow_exception(error);
        } catch (const MissingReference& missing) {
            if (entry.owner) {
                reportMissingReference(*entry.owner, Callback::Sequence, missing);
            }
        }
    }
}

void Scheduler::finish(Entry& entry) {
    entry.stopped = true;
    if (entry.handle && !entry.running) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void Scheduler::stop(Behaviour* owner, SequenceHandle handle) {
    for (auto& entry : entries_) {
        if (entry->id == handle.id && entry->owner == owner) {
            finish(*entry);
            return;
        }
    }
}

void Scheduler::stopAll(const Behaviour* owner) {
    for (auto& entry : entries_) {
        if (entry->owner == owner && !entry->stopped) {
            finish(*entry);
        }
    }
}

bool Scheduler::isRunning(SequenceHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e->id == handle.id && !e->stopped; });
}

void Scheduler::resumeDue(double gameTime, std::uint64_t frame) {
    setClock(gameTime, frame);
    // Sequences started while resuming have already run their first step and
    // wait for a later frame, so only the entries present now are visited.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = *entries_[i];
        if (entry.stopped || !entry.handle) {
            continue;
        }
        const auto& promise = entry.handle.promise();
        // A wait lasts at least until the next frame: seconds(0) begun in frame 7 resumes in frame
        // 8 at the earliest.
        if (frame <= promise.waitStartFrame) {
            continue;
        }
        if (promise.waitsForSeconds && gameTime + kTimeTolerance < promise.resumeAt) {
            continue;
        }
        run(entry);
    }
    compact();
}

void Scheduler::compact() {
    // During a resume, entries must keep their index and address for the loops and references
    // further up the stack.
    if (resumeDepth_ > 0) {
        return;
    }
    std::erase_if(entries_, [](const auto& e) { return e->stopped && !e->handle; });
}

std::size_t Scheduler::count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->stopped; }));
}

} // namespace platform
