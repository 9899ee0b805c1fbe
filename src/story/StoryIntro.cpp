/*
 * Takes the page's text out of its widget at creation and lets a sequence put it back piece by
 * piece before handing over to the next page.
 */
#include "story/StoryIntro.h"

#include "platform/Utf8.h"
#include "platform/World.h"

namespace fistfall {

void StoryIntro::onCreate() {
    // Copy first: clearing the widget would otherwise lose the text that is to be typed.
    story = storyText->text;
    storyText->text.clear();
    startSequence(TypeSentence());
}

platform::Sequence StoryIntro::TypeSentence() {
    // The index counts bytes but moves by whole characters: é takes two bytes in UTF-8, so at goes
    // from 0 to 2 and no half character is shown.
    for (std::size_t at = 0; at < story.size(); at = platform::utf8::next(story, at)) {
        storyText->text += platform::utf8::characterAt(story, at);
        co_await platform::nextFrame();
    }
    co_await platform::seconds(5.0f);
    object().setActive(false);
    nextText->setActive(true);
}

namespace {
using platform::field;
using platform::required;
const platform::BehaviourType<StoryIntro> type{"StoryIntro",
                                               {
                                                   required(field("storyText", &StoryIntro::storyText)),
                                                   required(field("nextText", &StoryIntro::nextText)),
                                                   platform::state("story", &StoryIntro::story),
                                               }};
} // namespace

} // namespace fistfall
