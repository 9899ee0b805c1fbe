// One way to register: what every behaviour table promises about its fields and parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/PreferenceStore.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/World.h"

using namespace platform;

namespace {

// Checks the registered behaviour types through the type registry: first their field tables, then
// fields read and written on live objects, then each behaviour running in a small world. The tests
// loop over the registry's names, so a newly registered type is covered without being listed here.
// This helper reduces a type's table to pairs of name and authored flag, in table order, so that
// whole tables can be compared with ==. An unknown type fails the expectation but does not stop
// the test, and gives an empty table.
std::vector<std::pair<std::string, bool>> tableOf(const std::string& type) {
    const TypeInfo* info = TypeRegistry::instance().find(type);
    EXPECT_NE(info, nullptr) << type;
    std::vector<std::pair<std::string, bool>> out;
    for (const FieldInfo& f : info ? info->fields : std::vector<FieldInfo>{}) {
        out.emplace_back(f.name, f.authored);
    }
    return out;
}

TEST(Registration, RequiredFieldsAreAuthoredReferencesAndNamesAreUnique) {
    for (const std::string& name : TypeRegistry::instance().names()) {
        const TypeInfo& type = *TypeRegistry::instance().find(name);
        const auto fresh = TypeRegistry::instance().create(name);
        std::vector<std::string> names;
        for (const FieldInfo& f : type.fields) {
            // Counted before the name is added, so the first occurrence gives 0 and a repeat gives
            // 1 or more.
            EXPECT_EQ(std::count(names.begin(), names.end(), f.name), 0) << name << "." << f.name << " twice";
            names.push_back(f.name);
            if (f.required) {
                EXPECT_TRUE(f.authored)
                    << name << "." << f.name << ": only an authored value can be required";
                // The kind of field is judged from what a new object dumps: null for a single
                // unset reference, an empty array for a list of them. A number or flag dumps a
                // value even when new, so it fails here if marked required.
                const Json dumped = f.dump(*fresh);
                EXPECT_TRUE(dumped.is_null() || (dumped.is_array() && dumped.empty()))
                    << name << "." << f.name << ": a required field must be a reference, unset when new";
            }
        }
    }
}

// Every float and flag of every type, each set to a value of its own: read in place,
// each is the value its own dump shows, and it reads as no other type.
TEST(Registration, AFieldReadInPlaceIsItsOwnValue) {
    int floats = 0;
    int flags = 0;
    for (const std::string& name : TypeRegistry::instance().names()) {
        const TypeInfo& type = *TypeRegistry::instance().find(name);
        const auto fresh = TypeRegistry::instance().create(name);
        // All fields are loaded before any is read back, so a load that wrote into another field's
        // storage would show up in the second loop.
        for (std::size_t i = 0; i < type.fields.size(); ++i) {
            const FieldInfo& f = type.fields[i];
            if (f.valueIn<float>(*fresh)) {
                // Quarters are exact in binary, so float and double agree and the later
                // comparisons need no tolerance: index 0 gets 0.25, index 2 gets 0.75.
                f.load(*fresh, Json(0.25 * static_cast<double>(i + 1)), LoadContext{});
            } else if (f.valueIn<bool>(*fresh)) {
                // Flags alternate by index, true at even ones, so two flags next to each other in
                // the table never hold the same value.
                f.load(*fresh, Json(i % 2 == 0), LoadContext{});
            }
        }
        for (std::size_t i = 0; i < type.fields.size(); ++i) {
            const FieldInfo& f = type.fields[i];
            if (const float* value = f.valueIn<float>(*fresh)) {
                ++floats;
                EXPECT_EQ(*value, 0.25f * static_cast<float>(i + 1)) << name << "." << f.name;
                EXPECT_EQ(Json(*value), f.dump(*fresh)) << name << "." << f.name;
                // Asking for a type other than the field's own must give null, even for a near one
                // such as double for a float.
                EXPECT_EQ(f.valueIn<bool>(*fresh), nullptr) << name << "." << f.name;
                EXPECT_EQ(f.valueIn<double>(*fresh), nullptr) << name << "." << f.name;
            } else if (const bool* flag = f.valueIn<bool>(*fresh)) {
                ++flags;
                EXPECT_EQ(*flag, i % 2 == 0) << name << "." << f.name;
                EXPECT_EQ(Json(*flag), f.dump(*fresh)) << name << "." << f.name;
                EXPECT_EQ(f.valueIn<int>(*fresh), nullptr) << name << "." << f.name;
            }
        }
    }
    // Without these floors the test would pass when valueIn returned null for every field, as no
    // expectation in the loop would run.
    EXPECT_GT(floats, 100);
    EXPECT_GT(flags, 100);
}

TEST(Registration, RunTimeValuesAreStateAndTwinTablesMatch) {
    struct Case {
        std::string type;
        std::string field;
        bool authored;
    };
    const std::vector<Case> cases{
        {"PlayerController", "isJumping", false},
        {"PlayerController", "attackCombo", false},
        {"PlayerController", "isGettingHit", false},
        {"PlayerController", "rb", false},
        {"PlayerController", "anim", false},
        {"PlayerController", "sound", false},
        {"PlayerController", "attackSpawner", true},
        {"PlayerController", "jumpTime", true},
        {"PlayerAttackTrigger", "coll", false},
        {"PlayerControllerMovement", "controller", false},
        {"PlayerControllerMovement", "moveSpeed", true},
    };
    for (const Case& c : cases) {
        const auto table = tableOf(c.type);
        auto it = std::find_if(table.begin(), table.end(), [&](const auto& f) { return f.first == c.field; });
        // An assertion rather than an expectation, because the next line dereferences the
        // iterator. A missing field therefore ends the whole test, including the table comparisons
        // below.
        ASSERT_NE(it, table.end()) << c.type << "." << c.field;
        EXPECT_EQ(it->second, c.authored) << c.type << "." << c.field;
    }
    // Vector equality covers order and length as well as names and authored flags, so a field
    // added to or moved in one table must be changed in the other too.
    EXPECT_EQ(tableOf("AttackSpawnerPlayer"), tableOf("AttackSpawner"));
    const std::vector<std::pair<std::string, bool>> joystick{{"MovementRange", true},
                                                             {"axesToUse", true},
                                                             {"horizontalAxisName", true},
                                                             {"verticalAxisName", true},
                                                             {"m_StartPos", false},
                                                             {"m_UseX", false},
                                                             {"m_UseY", false},
                                                             {"m_HorizontalVirtualAxis", false},
                                                             {"m_VerticalVirtualAxis", false}};
    EXPECT_EQ(tableOf("Joystick"), joystick);
}

// Every behaviour alone on a bare object: any part of its own object that it
// reaches for must be in its list of needs, so the scene check can name it.
TEST(Registration, APartABehaviourReachesForOnItsOwnObjectIsInItsNeeds) {
    // The keys are the part names as they appear in the logged error, and are matched as text
    // further down.
    const std::map<std::string, Part> parts{{"Collider", Part::Collider},
                                            {"RigidBody", Part::RigidBody},
                                            {"CharacterMover", Part::CharacterMover},
                                            {"Animator", Part::Animator},
                                            {"AudioSource", Part::AudioSource},
                                            {"Widget", Part::Widget}};
    fistfall::PreferenceStore::setDataFolder(testing_support::freshFolder("registration").string());
    for (const std::string& name : TypeRegistry::instance().names()) {
        // True only when the name starts with Test, since the search is limited to position 0.
        if (name.rfind("Test", 0) == 0) {
            continue; // the test suites' own types
        }
        std::vector<std::string> errors;
        // The sink holds a reference to this iteration's errors, so the previous one must be put
        // back before that vector goes out of scope. Messages are copied into strings because a
        // string_view does not own its text.
        const LogSink previous = setLogSink([&](LogLevel level, std::string_view message) {
            if (level == LogLevel::Error) {
                errors.emplace_back(message);
            }
        });
        {
            // The inner scope destroys the world while the sink is still in place, so errors
            // logged during teardown are collected as well.
            World world;
            GameObject& probe = world.createObject("Probe");
            probe.addBehaviour(name);
            world.addToScene(probe);
            testing_support::runFrames(world, 3);
            world.quit();
        }
        setLogSink(previous);
        // Runs after each type, so that static values changed by one behaviour do not carry over
        // into the next one's run.
        StaticRegistry::instance().restoreStartValues();
        const TypeInfo& type = *TypeRegistry::instance().find(name);
        for (const auto& line : errors) {
            for (const auto& [partName, part] : parts) {
                // The text must follow both the log wording and the name given to the object
                // above; if either changes, nothing matches and no expectation runs. For example,
                // "object 'Probe' has no Animator" requires Part::Animator in the needs. The check
                // goes one way: a listed need that is never reached for is not reported.
                if (line.find("object 'Probe' has no " + partName) != std::string::npos) {
                    EXPECT_NE(std::find(type.needs.begin(), type.needs.end(), part), type.needs.end())
                        << name << " reaches for its " << partName << " but does not list it: " << line;
                }
            }
        }
    }
}

} // namespace
