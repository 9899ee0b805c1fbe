#pragma once
// A level director's scene under test: frames run, objects looked up by path,
// kills counted and the interaction button pressed as the game does.
#include <string>

#include "SceneFixture.h"
#include "core/KillTally.h"
#include "platform/GameObject.h"

namespace testing_support {

class DirectorScene : public SceneTest {
  protected:
    // The store forgets its table before the folder goes.
    void TearDown() override;

    void frames(int count);
    platform::GameObject& at(const std::string& path) const;
    bool active(const std::string& path) const { return at(path).activeSelf(); }
    // `count` counted deaths of `kind` before the next frame tick.
    void kills(int count, fistfall::KillKind kind = fistfall::KillKind::OrdinaryLevel5);
    // The interaction button's press.
    void interact();
};

} // namespace testing_support
