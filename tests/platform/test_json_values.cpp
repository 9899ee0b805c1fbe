// Hostile JSON: nesting limits, numbers out of range, short quotes of bad values.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

// Gives the number tests one field for each kind of range: a float, a signed int, an 8-bit
// unsigned and a list of floats. The defaults are zero or empty, so a value read back as nonzero
// must have come from the scene.
class NumberHolder : public Behaviour {
  public:
    float speed = 0.0f;
    int count = 0;
    std::uint8_t level = 0;
    std::vector<float> steps;
};
// Ties the scene's field keys to the members. Scenes choose this type by the text
// "TestNumberHolder", so renaming it or a field key here means changing the JSON and the expected
// messages below too.
const BehaviourType<NumberHolder> numberHolderType{
    "TestNumberHolder",
    {field("speed", &NumberHolder::speed), field("count", &NumberHolder::count),
     field("level", &NumberHolder::level), field("steps", &NumberHolder::steps)}};

// Wraps inner in depth arrays, so nested(2) gives [[0]]. The innermost text itself adds no level
// when it is a plain number.
std::string nested(std::size_t depth, const std::string& inner = "0") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Each step opens an object and its children array, so the text nests 2 * depth levels. The last
// children array stays empty, and the second loop closes the pairs in reverse order.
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
    // The path is handed out before loading, so callers can check the message prefix against it.
    // Only SceneError is caught below; an exception of another type escapes and fails the test.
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
    // The context is cut to 200 characters because some scenes here run to hundreds of thousands.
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
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that doesn't scan the whole message.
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
    // The first two scenes exceed the limit and fail with a place in the document; the second
    // place is so long that its middle is replaced by a count of levels. The third sits exactly at
    // the limit: six levels surround the steps value (root, objects, object, behaviours,
    // behaviour, fields), and kMaxJsonNesting - 6 more fill the rest. It therefore parses and
    // fails later, when item 0 turns out to be an array and not a number.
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

TEST(JsonLimits, AChainOfObjectsJustWithinTheLimitLoadsAndRuns) {
    // 2,400 objects take 4,802 levels of nesting; the build walks them without recursion.
    constexpr int kDepth = 2400;
    std::string scene = R"({"objects": [)";
    for (int i = 0; i < kDepth; ++i) {
        scene += R"({"name": "L", "position": [0, 0.01, 0], "children": [)";
    }
    for (int i = 0; i < kDepth; ++i) {
        scene += "]}";
    }
    scene += "]}";
    const std::string path = testing_support::writeTempFile("chain.json", scene);
    World world;
    world.loadSceneFileNow(path);
    // Every object is called "L", so the walk relies on find returning the outermost one. Starting
    // any lower would run out of children before kDepth - 1 steps and leave a null pointer for the
    // assertion to catch.
    const GameObject* deepest = world.find("L");
    for (int i = 1; i < kDepth && deepest; ++i) {
        deepest = deepest->children().empty() ? nullptr : deepest->children().front();
    }
    ASSERT_NE(deepest, nullptr);
    // Each object is offset by 0.01 from its parent, so the deepest should stand at 2400 * 0.01 =
    // 24. The tolerance leaves room for rounding built up over the chain.
    EXPECT_NEAR(deepest->transform().position().y, 0.01f * kDepth, 0.01f);
    testing_support::runFrames(world, 2);
}

TEST(JsonLimits, ADeepInputEventArgumentFailsBeforeTheRunStarts) {
    const std::string path = testing_support::writeTempFile(
        "deep-input.json",
        R"([{"frame": 1, "call": {"object": "A", "behaviour": "B", "operation": "C", "argument": )" +
            nested(1000000) + "}}]");
    try {
        // Input scripts report a bad document as std::invalid_argument, where scenes use
        // SceneError. Reading the file alone must fail, as no world exists here.
        fistfall::InputScript::fromFile(path);
        ADD_FAILURE() << "a script nested a million deep was read";
    } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        expectMentions(message, {path + ": ", "[0].call.argument[0]", "nested more than"}, "input");
        EXPECT_LT(message.size(), 300u) << message;
    }
}

TEST(JsonValues, NamesInMessagesAreQuotedEscapedAndCutWithTheirLength) {
    EXPECT_EQ(quotedName("Crate"), "'Crate'");
    EXPECT_EQ(quotedName("lava", '"'), "\"lava\"");
    EXPECT_EQ(quotedName("bad\xff"), "'bad\\xFF'");
    // Only the first 60 bytes are kept, and the full length follows the closing quote so that the
    // reader knows how much was cut.
    EXPECT_EQ(quotedName(std::string(102400, 'N')), "'" + std::string(60, 'N') + "...' (102400 bytes)");
}

TEST(JsonValues, ADumpEscapesTextsThatAreNoUtf8InsteadOfFailing) {
    Json plain{{"file", "/levels/odd-\xff/level1.json"}, {"ok", "fine"}};
    // The bad byte first becomes the visible text \xFF, then JSON escapes that backslash, which is
    // why the raw string shows two.
    EXPECT_EQ(dumpJson(plain), R"({"file":"/levels/odd-\\xFF/level1.json","ok":"fine"})");
    EXPECT_THROW(static_cast<void>(plain.dump()), Json::type_error); // what the plain dump does
    // An ordered document keeps its order, and keys are escaped too.
    nlohmann::ordered_json ordered;
    ordered["z"] = 1;
    // Both texts are broken UTF-8: 0xFE never occurs in it, and 0xC3 must be followed by a second
    // byte.
    ordered["a\xfe"] = Json::array({"\xc3"});
    EXPECT_EQ(dumpJson(ordered), R"({"z":1,"a\\xFE":["\\xC3"]})");
    const Json good{{"b", 1}, {"a", 2}};
    // With valid text the result must equal the library's own dump, indentation included.
    EXPECT_EQ(dumpJson(good, 2), good.dump(2));
}

TEST(JsonValues, ExcerptsOfBadValuesStayShort) {
    // Built in memory because the parser would refuse 100000 levels. Moving the value at each step
    // avoids copying the whole nest every time round.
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
        // These two bytes encode one letter, so a cut at an arbitrary byte could leave half of it
        // behind.
        letters += "\xc3\xa9";
    }
    // The library's dump throws on invalid UTF-8, so not throwing shows that the excerpt is still
    // valid.
    EXPECT_NO_THROW(Json(describeJson(Json(letters))).dump());
}

TEST(JsonNumbers, OutOfRangeNumbersFailNamingTheFileTheObjectAndTheField) {
    struct Case {
        std::string objectKeys;
        std::vector<std::string> mentions;
    };
    // Left open on purpose: each case appends the fields object, then }] to close the behaviour
    // and the array.
    const std::string holder = R"("behaviours": [{"type": "TestNumberHolder", "fields": )";
    // Two stages are covered. 1e39 fits a double but not a float (about 3.4e38 at most), so it
    // parses and is refused when the field is read. 1e400 exceeds even a double, so parsing itself
    // fails and the message gives a line, column and place. For integers, 3000000000 is above the
    // int maximum, the 20-digit value is beyond 64 bits, and 256 is one past the 8-bit maximum.
    const std::vector<Case> cases{
        {R"("position": [0, 1e39, 0])", {"'position'", "within float range", "1e+39"}},
        {R"("position": [0, 1e400, 0])",
         {"line 1, column", "objects[0](A).position[1]", "number 1e400 is out of range"}},
        {R"("scale": [0, -1e400, 0])", {"objects[0](A).scale[1]", "number -1e400 is out of range"}},
        {R"("rigidbody": {"mass": 1e39})", {"'rigidbody'", "'mass'", "within float range"}},
        {R"("animator": {"parameters": {"Speed": -1e39}})", {"'animator'", "'Speed'", "within float range"}},
        {R"("look": {"color": [1e39, 0, 0]})", {"'look'", "'color'", "within float range"}},
        {holder + R"({"speed": 1e39}}])", {"TestNumberHolder field 'speed'", "within float range"}},
        {holder + R"({"count": 3000000000}}])",
         {"field 'count'", "expected a whole number from -2147483648 to 2147483647, got 3000000000"}},
        {holder + R"({"count": -99999999999999999999}}])", {"field 'count'", "expected a whole number"}},
        {holder + R"({"level": 256}}])", {"field 'level'", "from 0 to 255, got 256"}},
        {holder + R"({"steps": [1, 1e39]}}])",
         {"field 'steps'", "item 1: expected a number within float range"}},
    };
    for (const Case& c : cases) {
        const std::string scene = R"({"objects": [{"name": "A", )" + c.objectKeys + "}]}";
        std::string path;
        const std::string message = sceneFault(scene, path);
        expectMentions(message, c.mentions, scene);
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
        // The 1e400 cases fail before any object is built, so they name the place, such as
        // objects[0](A).scale[1], and are exempt from the object 'A' wording.
        if (message.find("number 1e400") == std::string::npos &&
            message.find("-1e400") == std::string::npos) {
            EXPECT_NE(message.find("object 'A'"), std::string::npos) << message;
        }
    }
}

TEST(JsonNumbers, NumbersAtTheEdgeOfTheirRangeStillLoad) {
    // The values sit at or just inside their limits: 3.4e38 is slightly below the largest float,
    // 1e-40 is too small for a normal float but not for a subnormal one, and -2147483648 and 255
    // are the exact ends of int and the 8-bit type.
    const std::string path = testing_support::writeTempFile("edge.json", R"({"objects": [{"name": "A",
        "position": [3.4e38, -3.4e38, 1e-40], "behaviours": [{"type": "TestNumberHolder",
        "fields": {"count": -2147483648, "level": 255, "speed": 1e38}}]}]})");
    World world;
    world.loadSceneFileNow(path);
    const GameObject* a = world.find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->transform().position().x, 3.4e38f);
    const auto* numbers = a->getBehaviour<NumberHolder>();
    EXPECT_EQ(numbers->count, -2147483648);
    EXPECT_EQ(numbers->level, 255);
    EXPECT_FLOAT_EQ(numbers->speed, 1e38f);
}

TEST(JsonNumbers, AnInputScriptNumberBeyondRangeNamesTheFileAndTheEvent) {
    const std::string path =
        testing_support::writeTempFile("huge-input.json", "[{\"frame\": 1, \"press\": \"X\"},\n"
                                                          " {\"frame\": 2, \"joystick\": [1e400, 0]}]");
    try {
        fistfall::InputScript::fromFile(path);
        ADD_FAILURE() << "a script with 1e400 was read";
    } catch (const std::invalid_argument& e) {
        expectMentions(e.what(), {path + ": line 2, column", "[1].joystick[0]", "1e400 is out of range"},
                       "input");
    }
}

TEST(JsonLimits, TemplatesThatContainEachOtherAreRefused) {
    const auto assets = testing_support::freshFolder("template-cycle");
    std::filesystem::create_directories(assets / "templates");
    // Outer places Inner, and Inner places Outer again through its child Back, so expansion would
    // never end. Each temporary stream closes at the end of its statement, so the files are
    // complete before the world loads them.
    std::ofstream(assets / "templates" / "Outer.json")
        << R"({"name": "Outer", "children": [{"name": "In", "template": "Inner"}]})";
    std::ofstream(assets / "templates" / "Inner.json")
        << R"({"name": "Inner", "children": [{"name": "Back", "template": "Outer"}]})";
    const std::string scene = (assets / "scene.json").string();
    std::ofstream(scene) << R"({"objects": [{"name": "A", "template": "Outer"}]})";
    WorldOptions options;
    // Set before the world is constructed, since the options are passed to its constructor; the
    // template files lie in the templates folder beneath this one.
    options.assetsDir = assets.string();
    World world(options);
    try {
        world.loadSceneFileNow(scene);
        ADD_FAILURE() << "templates placed inside each other loaded";
    } catch (const SceneError& e) {
        // The message must lead from the scene's object 'A' to the place that closes the loop,
        // which is Back in Inner.json and not the first use of Outer.
        expectMentions(
            e.what(),
            {scene, "object 'A'", "Inner.json", "object 'Inner/Back'", "template 'Outer' contains itself"},
            "cycle");
    }
}

} // namespace
