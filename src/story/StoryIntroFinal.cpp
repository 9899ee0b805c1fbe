/*
 * Retypes the widget's own text from a saved copy, one character a frame, then swaps the intro for
 * the object that carries on.
 */
#include "story/StoryIntroFinal.h"

#include "platform/Utf8.h"
#include "platform/World.h"

namespace fistfall {

void StoryIntroFinal::onCreate() {
    story = storyText->text;
    storyText->text.clear();
    startSequence(TypeSentence());
}

platform::Sequence StoryIntroFinal::TypeSentence() {
    // Typing time follows the frame rate: 120 characters take about 2 s at 60 frames a second. An
    // empty story goes straight to the hold.
    for (std::size_t at = 0; at < story.size(); at = platform::utf8::next(story, at)) {
        storyText->text += platform::utf8::characterAt(story, at);
        co_await platform::nextFrame();
    }
    co_await platform::seconds(5.0f);
    scriptLocation->setActive(true);
    introObject->setActive(false);
}

namespace {
using platform::field;
using platform::required;
const platform::BehaviourType<StoryIntroFinal> type{
    "StoryIntroFinal",
    {
        required(field("storyText", &StoryIntroFinal::storyText)),
        required(field("introObject", &StoryIntroFinal::introObject)),
        required(field("scriptLocation", &StoryIntroFinal::scriptLocation)),
        platform::state("story", &StoryIntroFinal::story),
    }};
} // namespace

} // namespace fistfall
