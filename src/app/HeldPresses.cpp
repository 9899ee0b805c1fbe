/*
 * Gives early punches, shots and jumps a short second chance. Keys and gamepad buttons come in
 * through press and fingers through touched; both ask accepts whether the player can take the
 * action now, and put a refused one in the single slot held_. update then runs each frame,
 * delivering the held press through the input driver once accepts agrees, or dropping it when its
 * time is up.
 */
#include "app/HeldPresses.h"

#include <algorithm>

#include "core/GameControl.h"
#include "platform/InputDriver.h"
#include "platform/World.h"
#include "player/Joystick.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"

namespace fistfall {

namespace {

bool isHeldKind(Action action) {
    return action == Action::Punch || action == Action::Fire || action == Action::Jump;
}

// The operations a finger reaches for each held action (the jump key is a game key,
// its button an operation).
const std::vector<std::string>& operationsOf(Action action) {
    // Statics, because the function returns a reference. Jump is named here since its entry in the
    // controls table has a game key but no operations.
    static const std::vector<std::string> none;
    static const std::vector<std::string> jump{"Jump"};
    if (action == Action::Jump) {
        return jump;
    }
    const platform::ActionBinding* binding = controls().binding(static_cast<int>(action));
    return binding ? binding->operations : none;
}

bool boundTo(const platform::Widget& widget, const std::vector<std::string>& operations) {
    for (const auto* list : {&widget.onDown, &widget.onClick}) {
        for (const platform::UiBinding& b : *list) {
            if (std::find(operations.begin(), operations.end(), b.operation) != operations.end()) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Searches the world on each call, unlike the cached player() used by the other methods. For
// actions that are not held no search is made, as the null player is not looked at.
bool HeldPresses::accepts(platform::World& world, Action action) {
    return accepts(isHeldKind(action) ? world.findBehaviour<PlayerController>() : nullptr, action);
}

const PlayerController* HeldPresses::player(platform::World& world) {
    const platform::GameObject* found = playerObject_.get();
    // The raw pointer player_ is reused only while its object still resolves, is active, and the
    // world's population count is unchanged. With no player found, each call searches again.
    if (!found || population_ != world.populationChanges() || !found->activeInHierarchy()) {
        player_ = world.findBehaviour<PlayerController>();
        playerObject_ = player_ ? &player_->object() : nullptr;
        population_ = world.populationChanges();
    }
    return player_;
}

// The operations' own refusals, read the way they read them.
bool HeldPresses::accepts(const PlayerController* player, Action action) {
    if (!isHeldKind(action)) {
        return true;
    }
    // Must come before the switch, where the Jump case reads through player.
    if (!player || PlayerStatus::isDead || PlayerController::stopMoving) {
        return false;
    }
    switch (action) {
    case Action::Punch:
        return !GameControl::isPistol && !GameControl::isRifle && !PlayerController::isFalling &&
               !Joystick::isWalking && !PlayerController::isBlocking && !PlayerController::isAttacking;
    // Each gun needs its own ammunition: the isRifle flag goes with shotgunAmmo.
    case Action::Fire:
        return !Joystick::isWalking && !PlayerController::isAttacking &&
               ((GameControl::isPistol && GameControl::pistolAmmo > 0) ||
                (GameControl::isRifle && GameControl::shotgunAmmo > 0));
    case Action::Jump:
        return !GameControl::isRifle && !PlayerController::isFalling && !PlayerController::isBlocking &&
               !player->isJumping;
    default:
        return true;
    }
}

Action HeldPresses::heldActionOf(const platform::GameObject& widget) {
    const platform::Widget* w = widget.widget();
    if (!w) {
        return Action::None;
    }
    for (const Action action : {Action::Punch, Action::Fire, Action::Jump}) {
        if (boundTo(*w, operationsOf(action))) {
            return action;
        }
    }
    return Action::None;
}

void HeldPresses::hold(platform::World& world, Action action) {
    // A newer press replaces an older one: one press, one blow.
    held_ = Held{action, world.time().unscaledTime()};
}

// A refused press is kept from the driver and still returns true, since it may yet be delivered by
// update.
bool HeldPresses::press(platform::World& world, Action action) {
    if (isHeldKind(action) && !accepts(player(world), action)) {
        hold(world, action);
        return true;
    }
    if (isHeldKind(action)) {
        held_.reset(); // taken now: an older held press is spent with it
    }
    return driver_.press(static_cast<int>(action));
}

// The widget delivers the press itself, so an accepted one is not sent again here. Call this
// before the widget acts: if its punch had already set isAttacking, the press would look refused
// and be held for a second blow.
void HeldPresses::touched(platform::World& world, const platform::GameObject& widget) {
    const Action action = heldActionOf(widget);
    if (action == Action::None) {
        return;
    }
    if (accepts(player(world), action)) {
        held_.reset();
    } else {
        hold(world, action);
    }
}

void HeldPresses::update(platform::World& world) {
    if (!held_) {
        return;
    }
    // Age is checked before acceptance, so a stale press is dropped even if the player is ready.
    // Held at 10.0, a press can go out at 10.18 but not at 10.25.
    if (world.time().unscaledTime() - held_->since > kHoldSeconds) {
        held_.reset();
        return;
    }
    if (accepts(player(world), held_->action)) {
        // Copied first, because reset() destroys the held value.
        const Action action = held_->action;
        held_.reset();
        driver_.press(static_cast<int>(action));
        // Released at once: the key or finger behind the press may already be up, so no later
        // release can be counted on.
        driver_.release(static_cast<int>(action));
    }
}

} // namespace fistfall
