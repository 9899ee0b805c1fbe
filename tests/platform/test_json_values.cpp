// Hostile JSON: nesting limits, numbers out of range, short quotes of bad values.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Runner.h"
#include "platform/JsonValues.h"
#include "platform/Registry.h"
#include "platform/SceneLoader.h"
#include "platform/World.h"

using namespace platform;

namespace {

class NumberHolder : public Behaviour {
  public:
    float speed = 0.0f;
    int count = 0;
    std::uint8_t level = 0;
    std::vector<float> steps;
};
const BehaviourType<NumberHolder> numberHolderType{
    "TestNumberHolder",
    {field("speed", &NumberHolder::speed), field("count", &NumberHolder::count),
     field("level", &NumberHolder::level), field("steps", &NumberHolder::steps)}};

std::string nested(std::size_t depth, const std::string& inner = "0") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::string nestedChildren(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += R"({"name": "C", "children": [)";
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += "]}";
    }
    return text;
}

// The message of the SceneError a scene text fails with, or "" when it loads.
std::string sceneFault(const std::string& scene, std::string& path) {
    path = testing_support::writeTempFile("hostile.json", scene);
    World world;
    try {
        world.loadSceneFileNow(path);
    } catch (const SceneError& e) {
        EXPECT_TRUE(world.roots().empty()) << "a failed load leaves nothing behind";
        return e.what();
    }
    return "";
}

void expectMentions(const std::string& message, const std::vector<std::string>& mentions,
                    const std::string& context) {
    EXPECT_FALSE(message.empty()) << "no error for " << context.substr(0, 200);
    for (const std::string& m : mentions) {
        EXPECT_NE(message.find(m), std::string::npos) << "missing " << m << " in: " << message;
    }
}

TEST(JsonLimits, NestingAtTheLimitParsesAndOneLevelMoreIsRefused) {
    EXPECT_NO_THROW(parseJsonDocument(nested(kMaxJsonNesting), "limit"));
    try {
        parseJsonDocument(nested(kMaxJsonNesting + 1), "over-limit");
        ADD_FAILURE() << "a document over the nesting limit parsed";
    } catch (const JsonDocumentError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("over-limit: ", 0), 0u) << message;
        EXPECT_NE(message.find("nested more than 5000 levels deep"), std::string::npos) << message;
        EXPECT_LT(message.size(), 200u) << message;
    }
}

TEST(JsonLimits, DeepScenesFailWithAShortMessageNamingTheFileAndThePlace) {
    struct Case {
        std::string scene;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases{
        {R"({"objects": [{"name": "A", "position": )" + nested(100000) + "}]}",
         {"objects[0](A).position", "nested more than"}},
        {R"({"objects": [)" + nestedChildren(10000) + "]}",
         {"objects[0](C).children[0]...(", "levels)...(C).children[0]", "nested"}},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "TestNumberHolder", "fields": {"steps": )" +
             nested(kMaxJsonNesting - 6) + "}}]}]}",
         {"'A'", "TestNumberHolder field 'steps'", "item 0: expected a number, got [[[[["}},
    };
    for (const Case& c : cases) {
        std::string path;
        const std::string message = sceneFault(c.scene, path);
        expectMentions(message, c.mentions, c.scene);
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
        EXPECT_LT(message.size(), 300u) << message;
    }
}

TEST(JsonLimits, ADeepInputEventArgumentFailsBeforeTheRunStarts) {
    const std::string path = testing_support::writeTempFile(
        "deep-input.json",
        R"([{"frame": 1, "call": {"object": "A", "behaviour": "B", "operation": "C", "argument": )" +
            nested(1000000) + "}}]");
    try {
        fistfall::InputScript::fromFile(path);
        ADD_FAILURE() << "a script nested a million deep was read";
    } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        expectMentions(message, {path + ": ", "[0].call.argument[0]", "nested more than"}, "input");
        EXPECT_LT(message.size(), 300u) << message;
    }
}

TEST(JsonValues, ExcerptsOfBadValuesStayShort) {
    Json deep = 0;
    for (int i = 0; i < 100000; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    const std::string excerpt = describeJson(deep);
    EXPECT_LE(excerpt.size(), 60u);
    EXPECT_EQ(excerpt.substr(0, 5), "[[[[[");
    EXPECT_EQ(excerpt.substr(excerpt.size() - 3), "...");

    std::string path;
    const std::string message =
        sceneFault(R"({"objects": [{"name": "A", "tag": [")" + std::string(100000, 'x') + R"("]}]})", path);
    expectMentions(message, {"'A'", "'tag'", "expected a text, got [\"xxxx"}, "long text");
    EXPECT_LT(message.size(), 300u) << message;
    // A cut never splits a letter, so the excerpt of any text stays valid UTF-8.
    std::string letters;
    for (int i = 0; i < 100; ++i) {
        letters += "\xc3\xa9";
    }
    EXPECT_NO_THROW(Json(describeJson(Json(letters))).dump());
}

} // namespace
