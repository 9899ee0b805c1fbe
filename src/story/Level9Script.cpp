#include "story/Level9Script.h"

#include "core/GameControl.h"
#include "core/Vocabulary.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "player/PlayerController.h"
#include "story/DirectorSteps.h"

namespace fistfall {

namespace {
using S = Level9Script;
constexpr KillStep<S> kPlan[] = {
    {.kills = 3, .send = &S::wave2},
    {.kills = 8, .send = &S::wave3},
    {.kills = 18, .send = &S::wave4},
};
} // namespace

void Level9Script::onCreate() {
    GameControl::levelKillCount = 0;
    countHandled = 0;
    phase = 0;
    // The dialogue box is set up before any creation step, so this may talk at once.
    triggerDialogue(dialogueStart);
}

void Level9Script::onPhysicsTick() {
    const platform::Vec3 step = transform().right() * moveSpeed * time().deltaTime();
    transform().setPosition(transform().position() + step);
    // The player rides as the ferry's child. One who never stepped aboard (the closing
    // ride set off by key from the quay) is left ashore, where they stand, and held
    // there: the ferry is gone from the end of the quay.
    if (phase == 0 && moveSpeed != 0.0f) {
        for (platform::GameObject* child : object().children()) {
            if (child->compareTag(tags::Player)) {
                child->transform().setPosition(child->transform().position() - step);
                PlayerController::stopMoving = true;
            }
        }
    }
}

void Level9Script::onContactStay(const platform::Collision& collision) {
    // Contact is reported again while it lasts; phase leaves 0 here, so the ride starts once.
    if (collision.compareTag(tags::Player) && phase == 0) {
        triggerDialogue(dialogue2);
        startSequence(StartMoving());
        phase = 1;
    }
}

platform::Sequence Level9Script::StartMoving() {
    co_await platform::seconds(5.0f);
    moveSpeed = 12.0f;
    co_await platform::seconds(14.0f);
    moveSpeed = 0.0f;
    triggerDialogue(dialogue3);
    co_await platform::seconds(5.0f);
    // Counted from boarding, the ferry stops at 19 s, this wave arrives at 24 s and dialogue4
    // follows at 29 s.
    wave1->setActive(true);
    co_await platform::seconds(5.0f);
    triggerDialogue(dialogue4);
}

void Level9Script::onFrameTick() {
    // No guard: each press starts a closing ride of its own, and each repeats the same writes.
    if (input().keyDown(inputs::RideEndKey)) {
        startSequence(End());
    }
    const KillSteps kills(GameControl::levelKillCount, countHandled);
    runKillSteps(*this, kills, kPlan);
    if (kills.atLeast(kLastValue) && phase == 1) {
        phase = 3;
        triggerDialogue(dialogueEnd);
        startSequence(End());
    }
}

platform::Sequence Level9Script::End() {
    co_await platform::seconds(2.0f);
    // The win is recorded 2 s in, before the 8 s ride, so it does not depend on the ride
    // finishing.
    recordWin(9);
    moveSpeed = 26.0f;
    co_await platform::seconds(8.0f);
    triggerDialogue(dialogue5);
    moveSpeed = 0.0f;
    winMenu->setActive(true);
}

namespace {
using platform::field;
using platform::required;
using platform::state;
const platform::BehaviourType<Level9Script> type{
    "Level9Script",
    {
        field("moveSpeed", &Level9Script::moveSpeed),
        required(field("dialogueStart", &Level9Script::dialogueStart)),
        required(field("dialogue2", &Level9Script::dialogue2)),
        required(field("dialogue3", &Level9Script::dialogue3)),
        required(field("dialogue4", &Level9Script::dialogue4)),
        required(field("dialogueEnd", &Level9Script::dialogueEnd)),
        required(field("dialogue5", &Level9Script::dialogue5)),
        required(field("wave1", &Level9Script::wave1)),
        required(field("wave2", &Level9Script::wave2)),
        required(field("wave3", &Level9Script::wave3)),
        required(field("wave4", &Level9Script::wave4)),
        required(field("winMenu", &Level9Script::winMenu)),
        state("phase", &Level9Script::phase),
    },
    {},
    {platform::Part::Collider}};
} // namespace

} // namespace fistfall
