#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/Registry.h"

namespace fistfall {

// A story page: types its text a character a frame, holds it 5 s, then hides
// itself and shows the next page.
class StoryIntro : public platform::Behaviour {
  public:
    platform::Ref<platform::Widget> storyText;
    platform::ObjectRef nextText;
    std::string story;

    void onCreate() override;

    platform::Sequence TypeSentence();
};

} // namespace fistfall
