/*
 * Plays a conversation line by line, typing each one out and moving on by itself. StartDialogue
 * fills two queues, and DisplayNextSentence takes one entry from each and starts a typing and a
 * timer sequence. The timer calls DisplayNextSentence again, until no sentences remain and the box
 * closes.
 */
#include "story/DialogueManager.h"

#include "core/Vocabulary.h"
#include "platform/Utf8.h"
#include "platform/World.h"

namespace fistfall {

void DialogueManager::StartDialogue(const Dialogue& dialogue) {
    anim->setBool(params::IsOpen, true);
    // Drops whatever an interrupted conversation left in the queues.
    sentences.clear();
    names.clear();
    for (const std::string& name : dialogue.names) {
        names.push_back(name);
    }
    for (const std::string& sentence : dialogue.sentences) {
        sentences.push_back(sentence);
    }
    DisplayNextSentence();
}

void DialogueManager::DisplayNextSentence() {
    // Sentences alone decide the end; surplus names are never shown.
    if (sentences.empty()) {
        EndDialogue();
        return;
    }
    std::string sentence = std::move(sentences.front());
    sentences.pop_front();
    // A line without a speaker shows no name rather than failing.
    std::string name;
    if (!names.empty()) {
        name = std::move(names.front());
        names.pop_front();
    }
    nameText->text = name;
    // Without this, the previous line's timer would cut the new line short and its typing would
    // mix into the text.
    stopAllSequences();
    startSequence(NextOverTime());
    startSequence(TypeSentence(std::move(sentence)));
}

void DialogueManager::EndDialogue() {
    anim->setBool(params::IsOpen, false);
}

platform::Sequence DialogueManager::NextOverTime() {
    // Counts from the start of the line, not from the end of its typing.
    co_await platform::seconds(5.0f);
    DisplayNextSentence();
}

// Taken by value so the sequence owns the text after DisplayNextSentence has returned.
platform::Sequence DialogueManager::TypeSentence(std::string sentence) {
    dialogueText->text.clear();
    // Steps by whole UTF-8 characters, so a multi-byte one is never shown in part.
    for (std::size_t at = 0; at < sentence.size(); at = platform::utf8::next(sentence, at)) {
        dialogueText->text += platform::utf8::characterAt(sentence, at);
        // One character per frame: 120 characters take 2 seconds at 60 frames per second.
        co_await platform::nextFrame();
    }
}

namespace {
using platform::field;
using platform::required;
using platform::state;
const platform::BehaviourType<DialogueManager> type{
    "DialogueManager",
    {
        required(field("nameText", &DialogueManager::nameText)),
        required(field("dialogueText", &DialogueManager::dialogueText)),
        state("names", &DialogueManager::names),
        state("sentences", &DialogueManager::sentences),
        required(field("anim", &DialogueManager::anim)),
    },
    {platform::operation("DisplayNextSentence", &DialogueManager::DisplayNextSentence)}};
} // namespace

} // namespace fistfall
