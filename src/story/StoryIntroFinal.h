#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// The last story page: types its text, holds it 5 s, then starts what the
// scene runs next and hides the whole intro.
class StoryIntroFinal : public platform::Behaviour {
  public:
    platform::Ref<platform::Widget> storyText;
    platform::ObjectRef introObject;
    platform::ObjectRef scriptLocation;
    std::string story;

    void onCreate() override;

    platform::Sequence TypeSentence();
};

} // namespace fistfall
