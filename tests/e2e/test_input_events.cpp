// Every input event checks its arguments when the script is read: a bad one
// fails with the event's index, its frame and the field at fault.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "platform/Registry.h"

namespace {

using Json = nlohmann::json;

// Gives the reader's error text, or an empty string when the script is accepted; both table tests
// below rest on that. Only std::invalid_argument counts as a refusal. Text that is not JSON at all
// makes Json::parse throw a type outside that family, so a typing slip in a test's script fails
// the test instead of passing for a refused event.
std::string errorOf(const std::string& script) {
    try {
        // The second argument is the name each expected message opens with. The script that comes
        // back is dropped, as only the reading is under test.
        fistfall::InputScript::fromJson(Json::parse(script), "script.json");
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

TEST(InputEvents, BadEventsFailNamingTheEventAndTheField) {
    struct Case {
        std::string script;
        // Being only a beginning, it may stop early: the "release" case ends at "expects" and so
        // leaves the rest of the wording free to change.
        std::string message; // what the error must say, from its start
    };
    // Indices count from 0, and the frame joins the message only once it has been read as valid: a
    // bad "frame" gives "event 0:", while the bad second event of the "press" case gives "event 1
    // (frame 3):". Some values are well-formed JSON yet out of range: 1e39 is above the largest
    // float, about 3.4e38, and 1e12 is above a 32-bit int. Key names are case-sensitive, so "j"
    // passes and "J" does not.
    const std::vector<Case> cases{
        {R"({"frame": 1, "key": "j"})", "script.json: expected a list of events"},
        {R"([3])", "script.json: event 0: expected an object"},
        {R"([{"key": "j"}])", "script.json: event 0: \"frame\" expects a whole number of 1 or more"},
        {R"([{"frame": 0, "key": "j"}])",
         "script.json: event 0: \"frame\" expects a whole number of 1 or more"},
        {R"([{"frame": -3, "key": "j"}])",
         "script.json: event 0: \"frame\" expects a whole number of 1 or more"},
        {R"([{"frame": 1.5, "key": "j"}])",
         "script.json: event 0: \"frame\" expects a whole number of 1 or more"},
        {R"([{"frame": "2", "key": "j"}])",
         "script.json: event 0: \"frame\" expects a whole number of 1 or more"},
        {R"([{"frame": 1}])", "script.json: event 0 (frame 1): event needs one of joystick"},
        {R"([{"frame": 1, "jump": true}])",
         "script.json: event 0 (frame 1): \"jump\" is not a kind of event"},
        {R"([{"frame": 1, "key": "j", "press": "Canvas/PunchButton"}])",
         "script.json: event 0 (frame 1): \"press\" cannot go with \"key\""},
        {R"([{"frame": 2, "key": "j"}, {"frame": 3, "press": ""}])",
         "script.json: event 1 (frame 3): \"press\" expects a non-empty text"},
        {R"([{"frame": 1, "press": 5}])",
         "script.json: event 0 (frame 1): \"press\" expects a non-empty text, got 5"},
        {R"([{"frame": 1, "down": null}])",
         "script.json: event 0 (frame 1): \"down\" expects a non-empty text"},
        {R"([{"frame": 1, "release": ["joystick"]}])", "script.json: event 0 (frame 1): \"release\" expects"},
        {R"([{"frame": 1, "joystick": [1, "a"]}])",
         "script.json: event 0 (frame 1): \"joystick\" expects [x, y]"},
        {R"([{"frame": 1, "joystick": [1]}])", "script.json: event 0 (frame 1): \"joystick\" expects [x, y]"},
        {R"([{"frame": 1, "joystick": [1e39, 0]}])",
         "script.json: event 0 (frame 1): \"joystick\" expects [x, y]"},
        {R"([{"frame": 1, "key": "jump"}])", "script.json: event 0 (frame 1): \"key\" 'jump' is not a key"},
        {R"([{"frame": 1, "key": "J"}])", "script.json: event 0 (frame 1): \"key\" 'J' is not a key"},
        {R"([{"frame": 1, "key": 74}])", "script.json: event 0 (frame 1): \"key\" expects a non-empty text"},
        {R"([{"frame": 1, "keyDown": "f11"}])",
         "script.json: event 0 (frame 1): \"keyDown\" 'f11' is the window's"},
        {R"([{"frame": 1, "keyUp": "tab"}])", "script.json: event 0 (frame 1): \"keyUp\" 'tab' is not a key"},
        {R"([{"frame": 1, "pointer": {"id": 1, "phase": "down", "at": [1]}}])",
         "script.json: event 0 (frame 1): \"pointer\".\"at\" expects [x, y]"},
        {R"([{"frame": 1, "pointer": {"id": 1, "phase": "down", "at": []}}])",
         "script.json: event 0 (frame 1): \"pointer\".\"at\" expects [x, y]"},
        {R"([{"frame": 1, "pointer": {"id": 1, "phase": "down"}}])",
         "script.json: event 0 (frame 1): \"pointer\" needs \"at\""},
        {R"([{"frame": 1, "pointer": {"id": "one", "at": [1, 2]}}])",
         "script.json: event 0 (frame 1): \"pointer\".\"id\" expects a whole number"},
        {R"([{"frame": 1, "pointer": {"id": 1e12, "at": [1, 2]}}])",
         "script.json: event 0 (frame 1): \"pointer\".\"id\" expects a whole number"},
        {R"([{"frame": 1, "pointer": {"phase": "hover", "at": [1, 2]}}])",
         "script.json: event 0 (frame 1): \"pointer\".\"phase\" expects \"down\", \"drag\" or \"up\""},
        {R"([{"frame": 1, "pointer": {"at": [1, 2], "size": 3}}])",
         "script.json: event 0 (frame 1): \"pointer\".\"size\" is not a field of this event"},
        {R"([{"frame": 1, "pointer": [1, 2]}])",
         "script.json: event 0 (frame 1): \"pointer\" expects an object"},
        {R"([{"frame": 1, "call": {"object": "Player", "behaviour": "PlayerController"}}])",
         "script.json: event 0 (frame 1): \"call\" needs \"operation\""},
        {R"([{"frame": 1, "call": {"object": 3, "behaviour": "PlayerController", "operation": "Jump"}}])",
         "script.json: event 0 (frame 1): \"call\".\"object\" expects a non-empty text"},
        {R"([{"frame": 1, "call": {"object": "Player", "behaviour": "Nobody", "operation": "Jump"}}])",
         "script.json: event 0 (frame 1): \"call\".\"behaviour\" 'Nobody' is not a behaviour type"},
        {R"([{"frame": 1, "call": {"object": "Player", "behaviour": "PlayerController", "operation": "Fly"}}])",
         "script.json: event 0 (frame 1): \"call\".\"operation\" 'Fly' is not an operation of "
         "PlayerController"},
        {R"([{"frame": 1, "call": {"object": "M", "behaviour": "Menu", "operation": "MoveScene", "argument": [1]}}])",
         "script.json: event 0 (frame 1): \"call\".\"argument\" expects a flag, a number or a text"},
        {R"([{"frame": 1, "set": {"name": "BossLevel2.isFlying"}}])",
         "script.json: event 0 (frame 1): \"set\" needs \"value\""},
        {R"([{"frame": 1, "set": {"name": "Boss.isFlying", "value": true}}])",
         "script.json: event 0 (frame 1): \"set\" Boss.isFlying: no class-wide value named 'Boss.isFlying'"},
        {R"([{"frame": 1, "set": {"name": "BossLevel2.isFlying", "value": 1}}])",
         "script.json: event 0 (frame 1): \"set\" BossLevel2.isFlying: expected true or false, got 1"},
        {R"([{"frame": 1, "set": {"name": "GameControl.killCount", "value": 2.5}}])",
         "script.json: event 0 (frame 1): \"set\" GameControl.killCount: expected a whole number, got 2.5"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(c.script);
        // Searching backwards from position 0 can match only at position 0, so this is a "starts
        // with" test. A script that was wrongly accepted gives an empty error, the search returns
        // npos, and the case fails with its script printed. EXPECT lets the remaining cases run.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.script << "\n  gave: " << error;
    }
}

TEST(InputEvents, GoodEventsOfEveryKindAreAccepted) {
    // Covers what the table above leaves open: two events may share a frame (both at 6), a
    // negative or fractional joystick value is fine, "argument" may be left out of a call, and
    // "id" and "phase" may be left out of a pointer. "f11" is accepted here under "key" although
    // "keyDown" refuses it, so the two fields must not be given one common check.
    const char* script = R"([
        {"frame": 1, "joystick": [30, -40.5]}, {"frame": 2, "release": "joystick"},
        {"frame": 3, "press": "Canvas/PunchButton"}, {"frame": 4, "down": "Canvas/BlockButton"},
        {"frame": 5, "up": "Canvas/BlockButton"}, {"frame": 6, "key": "escape"}, {"frame": 6, "key": "f11"},
        {"frame": 7, "keyDown": "left"}, {"frame": 8, "keyUp": "left"}, {"frame": 9, "key": "keypad 2"},
        {"frame": 10, "call": {"object": "Player", "behaviour": "PlayerController", "operation": "Jump"}},
        {"frame": 11, "call": {"object": "Door", "behaviour": "GameObject", "operation": "SetActive",
                               "argument": false}},
        {"frame": 12, "set": {"name": "BossLevel2.phase", "value": 2}},
        {"frame": 13, "pointer": {"at": [640, 360]}},
        {"frame": 14, "pointer": {"id": 3, "phase": "drag", "at": [1, 2]}}
    ])";
    // Comparing with the empty text, not just testing for success, makes a failure print which
    // event was refused and why.
    EXPECT_EQ(errorOf(script), "");
}

// The registry is one instance shared by the whole process, so the test restores the start values
// before and after its writes. Without the first call it would depend on the tests run earlier,
// and without the last it would leave BossLevel2 changed for later ones.
TEST(StaticRegistrySet, WritesOnlyAKnownNameWithAValueOfItsType) {
    auto& statics = platform::StaticRegistry::instance();
    statics.restoreStartValues();
    statics.set("BossLevel2.isFlying", true);
    statics.set("BossLevel2.health", 12.5);
    // Each check takes a new dump, so it sees the state after the latest call.
    EXPECT_EQ(statics.dump()["BossLevel2.isFlying"], true);
    EXPECT_EQ(statics.dump()["BossLevel2.health"], 12.5);
    // Three refusals: a text for a flag, a text for a number, and a name that is not registered.
    // The values written above are true and 12.5, so a partial write or a reset to the start value
    // would show in the two checks that follow.
    EXPECT_THROW(statics.set("BossLevel2.isFlying", "yes"), platform::FieldError);
    EXPECT_THROW(statics.set("BossLevel2.health", "high"), platform::FieldError);
    EXPECT_THROW(statics.set("BossLevel2.flying", true), platform::FieldError);
    EXPECT_EQ(statics.dump()["BossLevel2.isFlying"], true) << "a refused value writes nothing";
    EXPECT_EQ(statics.dump()["BossLevel2.health"], 12.5);
    // The checked value is a valid one and differs from the stored true. Had it been true as well,
    // a check that wrote by mistake would go unnoticed.
    statics.check("BossLevel2.isFlying", false);
    EXPECT_EQ(statics.dump()["BossLevel2.isFlying"], true) << "a check writes nothing";
    statics.restoreStartValues();
    // The flag was true just before, so false here proves that restoring really resets it.
    EXPECT_EQ(statics.dump()["BossLevel2.isFlying"], false);
}

} // namespace
