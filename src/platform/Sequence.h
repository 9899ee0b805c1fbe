#pragma once
// Timed sequences as C++20 coroutines:
//   Sequence Interacting() { isInteracting = true; co_await seconds(0.3f); isInteracting = false; }
// A sequence belongs to the behaviour that starts it; its first step runs at
// once inside the caller, up to its first wait.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace platform {

class Behaviour;
class Scheduler;

class Sequence {
  public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        bool waitsForSeconds = false;
        double resumeAt = 0.0; // game time
        std::uint64_t waitStartFrame = 0;
        std::exception_ptr error; // a step threw: the scheduler ends this sequence alone

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle handle) : handle_(handle) {}
    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            if (handle_) {
                handle_.destroy();
            }
            handle_ = other.handle_;
            other.handle_ = {};
        }
        return *this;
    }
    ~Sequence() {
        if (handle_) {
            handle_.destroy();
        }
    }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    Handle handle_;
};

// Identifies a running sequence so its owner can stop it. 0 = none.
struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

struct SecondsWait {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

struct FrameWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

// Waits this many seconds of game time (scaled; stands still at time scale 0).
inline SecondsWait seconds(float s) {
    return SecondsWait{s};
}
// Waits for the next frame, whatever the time scale.
inline FrameWait nextFrame() {
    return FrameWait{};
}

class Scheduler {
  public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    SequenceHandle start(Behaviour* owner, Sequence sequence);
    void stop(Behaviour* owner, SequenceHandle handle);
    void stopAll(const Behaviour* owner);
    bool isRunning(SequenceHandle handle) const;
    // Resumes every sequence whose wait has ended, then drops the finished ones.
    void resumeDue(double gameTime, std::uint64_t frame);
    std::size_t count() const;

    double gameTime() const { return gameTime_; }
    std::uint64_t frame() const { return frame_; }
    void setClock(double gameTime, std::uint64_t frame) {
        gameTime_ = gameTime;
        frame_ = frame;
    }

  private:
    struct Entry {
        std::uint64_t id;
        const Behaviour* owner;
        Sequence::Handle handle;
        bool running = false;
        bool stopped = false;
    };
    void run(Entry& entry);
    void finish(Entry& entry);
    void compact();
    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 1;
    double gameTime_ = 0.0;
    std::uint64_t frame_ = 0;
    int resumeDepth_ = 0;
};

} // namespace platform
