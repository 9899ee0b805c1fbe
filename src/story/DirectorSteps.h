#pragma once
#include "platform/Ref.h"

namespace fistfall {

// Starts the conversation held by the DialogueTrigger on `dialogue`: the way every
// level director hands a conversation to the dialogue box.
void triggerDialogue(platform::ObjectRef& dialogue);

// The writes of a win of `level`: its clear flag, then "killcount" and the level's
// key ("level1clear"...) in the save store, flushed to the file at once.
void recordWin(int level);

} // namespace fistfall
