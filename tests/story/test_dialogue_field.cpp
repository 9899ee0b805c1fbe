// The conversation record read from scene data, copied by clones and dumped.
#include <gtest/gtest.h>

#include "../platform/TestSupport.h"
#include "platform/SceneLoader.h"
#include "platform/StateDump.h"
#include "story/Dialogue.h"

namespace {

// Takes a record of two string lists through a behaviour's registered field: built from JSON in a
// temporary file, cloned with instantiate, then dumped by field name. The second test gives the
// same type a record with a wrong key and expects the load to throw.
class Talker : public platform::Behaviour {
  public:
    fistfall::Dialogue dialogue;
};
// The string must match "type" in the JSON below, because the scene names its behaviour only by
// that text.
const platform::BehaviourType<Talker> talkerType{"TestTalker",
                                                 {platform::field("dialogue", &Talker::dialogue)}};

TEST(DialogueField, ReadsClonesAndDumps) {
    const std::string path = testing_support::writeTempFile("talk.json", R"({"objects": [{"name": "Npc",
        "behaviours": [{"type": "TestTalker", "fields": {"dialogue":
            {"names": ["Ana", "Bo"], "sentences": ["Hi.", "Run!"]}}}]}]})");
    platform::World world;
    world.loadSceneFileNow(path);
    platform::GameObject* npc = world.find("Npc");
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->getBehaviour<Talker>()->dialogue.sentences, (std::vector<std::string>{"Hi.", "Run!"}));
    platform::GameObject* copy = world.instantiate(*npc);
    EXPECT_EQ(copy->getBehaviour<Talker>()->dialogue.names, (std::vector<std::string>{"Ana", "Bo"}));
    // Dumping the clone, not the loaded object, makes a field lost in copying fail here too.
    const auto dump = platform::dumpObject(*copy);
    EXPECT_EQ(dump["behaviours"]["TestTalker"]["dialogue"]["names"][1], "Bo");
}

TEST(DialogueField, RejectsAMisshapenRecord) {
    const std::string path = testing_support::writeTempFile("talk-bad.json", R"({"objects": [{"name": "Npc",
        "behaviours": [{"type": "TestTalker", "fields": {"dialogue": {"names": ["Ana"], "lines": []}}}]}]})");
    platform::World world;
    try {
        world.loadSceneFileNow(path);
        FAIL() << "loaded";
    } catch (const platform::SceneError& e) {
        // Looking for the key's name keeps an unrelated SceneError from passing.
        EXPECT_NE(std::string(e.what()).find("not 'lines'"), std::string::npos) << e.what();
    }
}

} // namespace
