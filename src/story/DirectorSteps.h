#pragma once
#include <cstddef>

#include "core/KillSteps.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace fistfall {

// Starts the conversation held by the DialogueTrigger on `dialogue`: the way every
// level director hands a conversation to the dialogue box.
void triggerDialogue(platform::ObjectRef& dialogue);

// The writes of a win of `level`: its clear flag, then "killcount" and the level's
// key ("level1clear"...) in the save store, flushed to the file at once.
void recordWin(int level);

// A win of a level, written once: the closing steps of a level run in every tick
// of the 0.3 s interaction pulse, and the save wants only the first of them.
class WinRecord {
  public:
    void record(int level) {
        if (!recorded_) {
            recorded_ = true;
            recordWin(level);
        }
    }

  private:
    bool recorded_ = false;
};

// One row of a director's plan: at `kills`, the talk to show, the border to open
// and the wave to send in (or the button to show), each where the director has
// one. A row with a once-flag runs once; without one it runs in every tick at its
// value, which changes nothing after the first.
template <class Director> struct KillStep {
    using Object = platform::ObjectRef Director::*;
    int kills;
    Object talk = nullptr;
    Object open = nullptr;
    Object send = nullptr;
    bool Director::*once = nullptr;
};

// The shared step of every level director: its plan's rows in increasing order
// of kills, each in the tick its value is reached.
template <class Director, std::size_t Rows>
void runKillSteps(Director& director, const KillSteps& kills, const KillStep<Director> (&plan)[Rows]) {
    for (const KillStep<Director>& step : plan) {
        if (!kills.reached(step.kills) || (step.once && director.*step.once)) {
            continue;
        }
        if (step.once) {
            director.*step.once = true;
        }
        if (step.talk) {
            triggerDialogue(director.*step.talk);
        }
        if (step.open) {
            (director.*step.open)->setActive(false);
        }
        if (step.send) {
            (director.*step.send)->setActive(true);
        }
    }
}

} // namespace fistfall
