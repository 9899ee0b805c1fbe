#pragma once
#include <deque>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Registry.h"
#include "story/Dialogue.h"

namespace fistfall {

// The scene's one dialogue box: plays one conversation at a time, each line's
// name at once and its sentence typed a character a frame, the next line after
// 5 s, and slides the box away after the last.
class DialogueManager : public platform::Behaviour {
  public:
    platform::Ref<platform::Widget> nameText;
    platform::Ref<platform::Widget> dialogueText;
    std::deque<std::string> names;
    std::deque<std::string> sentences;
    platform::Ref<platform::Animator> anim;

    void StartDialogue(const Dialogue& dialogue);
    // Also the box's advance button.
    void DisplayNextSentence();

  private:
    void EndDialogue();
    platform::Sequence NextOverTime();
    platform::Sequence TypeSentence(std::string sentence);
};

} // namespace fistfall

// The line queues show in dumps as lists.
template <class T> struct platform::FieldCodec<std::deque<T>> {
    static void load(std::deque<T>& v, const Json& j, const LoadContext& c) {
        std::vector<T> items;
        FieldCodec<std::vector<T>>::load(items, j, c);
        v.assign(items.begin(), items.end());
    }
    static Json dump(const std::deque<T>& v) {
        Json out = Json::array();
        for (const auto& item : v) {
            out.push_back(FieldCodec<T>::dump(item));
        }
        return out;
    }
    static void copy(std::deque<T>& d, const std::deque<T>& s, const RemapTable&) { d = s; }
};
