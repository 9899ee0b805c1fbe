/*
 * Turns JSON scene and template files into objects in the world, and reports mistakes with the
 * file and object they belong to. Loading runs in two passes. The first builds the object trees,
 * attaching parts and behaviours while queueing field values and widget calls; the second, in
 * resolve, loads those values and finds their targets, since a path may name an object that comes
 * later in the file. Templates are read on first use and kept by name, along with which templates
 * they place or clone. Finished trees are then checked for missing needs before the scene is
 * handed to the world.
 */
#include "platform/SceneLoader.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <string_view>

#include "platform/FileReading.h"
#include "platform/Log.h"
#include "platform/Utf8.h"
#include "platform/World.h"

namespace platform {

namespace {

// Turns the JSON reader's error into SceneError, the type that the catch blocks in checkSceneFile,
// checkTemplate and buildOne deal with.
Json parseFile(const std::string& path) {
    try {
        return readJsonFile(path);
    } catch (const JsonDocumentError& e) {
        throw SceneError(e.what());
    }
}

// Ends by throwing, and the noreturn mark tells the compiler so. Callers lean on that:
// readBehaviours, for one, uses a looked-up field right after an "if (!field)" that only calls
// this.
[[noreturn]] void fail(const std::string& file, const std::string& objectPath, const std::string& what) {
    throw SceneError(file + ": object " + quotedName(objectPath) + ": " + what);
}

// The known keys as a plain list: a set built for every object read cost more than the
// object itself.
void checkKeys(const std::string& file, const std::string& path, const Json& j,
               std::initializer_list<std::string_view> known, const std::string& where) {
    // This test has to come before the loop, because items() also walks arrays, giving their
    // indexes as keys. A list would then be reported as having the unknown key "0" rather than as
    // the wrong kind of value.
    if (!j.is_object()) {
        fail(file, path, where + "expected an object {...}, got " + describeJson(j));
    }
    for (const auto& [key, value] : j.items()) {
        // The linear search stops the load at the first key not on the list, so a misspelt key is
        // an error and not a setting quietly left at its default. A key that a reader learns to
        // use must therefore be added to its list too.
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            fail(file, path, where + "unknown key " + quotedName(key));
        }
    }
}

ShapeDesc readShape(const Json& j) {
    ShapeDesc shape;
    const std::string type = textAt(j, "shape", "box");
    if (type == "box") {
        shape.type = ShapeType::Box;
    } else if (type == "sphere") {
        shape.type = ShapeType::Sphere;
    } else if (type == "capsule") {
        shape.type = ShapeType::Capsule;
    } else {
        throw FieldError("'shape': expected box, sphere or capsule, got " + quotedName(type, '"'));
    }
    shape.center = vec3At(j, "center", Vec3(0.0f));
    shape.size = vec3At(j, "size", Vec3(1.0f));
    shape.radius = numberAt(j, "radius", 0.5f);
    shape.height = numberAt(j, "height", 2.0f);
    const std::string direction = textAt(j, "direction", "y");
    // Axis as an index: "x" gives 0, "z" gives 2, and "y" or any other text gives 1.
    shape.direction = direction == "x" ? 0 : direction == "z" ? 2 : 1;
    return shape;
}

Look::Shape readLookShape(const std::string& name) {
    static const std::map<std::string, Look::Shape> shapes{
        {"box", Look::Shape::Box},         {"sphere", Look::Shape::Sphere},
        {"capsule", Look::Shape::Capsule}, {"cylinder", Look::Shape::Cylinder},
        {"plane", Look::Shape::Plane},     {"burst", Look::Shape::Burst}};
    auto it = shapes.find(name);
    if (it == shapes.end()) {
        // The names in this message are written out by hand, so a new entry in the map above needs
        // its word added here as well.
        throw FieldError("'shape': expected box, sphere, capsule, cylinder, plane or burst, got " +
                         quotedName(name, '"'));
    }
    return it->second;
}

LookMaterial readLookMaterial(const std::string& name) {
    if (const std::optional<LookMaterial> material = lookMaterialNamed(name)) {
        return *material;
    }
    // Here the accepted names come from lookMaterialNames(), so the message needs no change when a
    // material is added.
    throw FieldError("'material': expected " + lookMaterialNames() + ", got " + quotedName(name, '"'));
}

Widget::Kind readWidgetKind(const std::string& name) {
    static const std::map<std::string, Widget::Kind> kinds{
        {"canvas", Widget::Kind::Canvas}, {"image", Widget::Kind::Image},   {"text", Widget::Kind::Text},
        {"button", Widget::Kind::Button}, {"toggle", Widget::Kind::Toggle}, {"slider", Widget::Kind::Slider}};
    auto it = kinds.find(name);
    if (it == kinds.end()) {
        throw FieldError("'type': expected canvas, image, text, button, toggle or slider, got " +
                         quotedName(name, '"'));
    }
    return it->second;
}

// Reads three per-axis flags into target. Without the key the array is left as it was, so the
// defaults of BodyDesc stand.
void readFreeze(const Json& r, const char* key, bool (&target)[3]) {
    if (!r.contains(key)) {
        return;
    }
    const Json& f = r[key];
    // The array and size tests come first so that f[0] to f[2] exist when they are looked at. The
    // whole value is checked before anything is written, so a bad third entry doesn't leave the
    // first two changed.
    if (!f.is_array() || f.size() != 3 || !f[0].is_boolean() || !f[1].is_boolean() || !f[2].is_boolean()) {
        throw FieldError(std::string("'") + key + "': expected [x, y, z] of true or false");
    }
    for (std::size_t i = 0; i < 3; ++i) {
        target[i] = f[i].get<bool>();
    }
}

// The article is part of the text because checkTree puts it into a sentence such as "needs a
// collider on its object". Without a default case, compilers can warn when a new Part has no case
// here; the last return covers such a value at run time.
const char* partName(Part part) {
    switch (part) {
    case Part::Collider:
        return "a collider";
    case Part::RigidBody:
        return "a rigid body";
    case Part::CharacterMover:
        return "a character mover";
    case Part::Animator:
        return "an animator";
    case Part::AudioSource:
        return "an audio source";
    case Part::Widget:
        return "a UI widget";
    }
    return "a part";
}

// A Part without a case here counts as absent, so checkTree would report it as missing on an
// object that has it. Extend this switch together with partName.
bool hasPart(const GameObject& object, Part part) {
    switch (part) {
    case Part::Collider:
        return object.collider() != nullptr;
    case Part::RigidBody:
        return object.rigidBody() != nullptr;
    case Part::CharacterMover:
        return object.characterMover() != nullptr;
    case Part::Animator:
        return object.animator() != nullptr;
    case Part::AudioSource:
        return object.audioSource() != nullptr;
    case Part::Widget:
        return object.widget() != nullptr;
    }
    return false;
}

// A reference dumps as null when unset; a list of them is unset when empty or holding a gap.
bool isUnset(const Json& dumped) {
    if (dumped.is_null()) {
        return true;
    }
    if (dumped.is_array()) {
        // For example [] and [a, null] are unset, while [a, b] is set. Values of other kinds, such
        // as a number or a text, count as set even when zero or empty.
        return dumped.empty() ||
               std::any_of(dumped.begin(), dumped.end(), [](const Json& item) { return item.is_null(); });
    }
    return false;
}

} // namespace

// Collects faults for missing parts, missing companion behaviours and, if asked, unset required
// references. It adds to the list instead of throwing, so one load can report several mistakes.
// Run it after resolve: before that, references from the file are not filled in yet and would look
// unset.
void SceneLoader::checkTree(const std::string& file, const GameObject& root, bool withRequired,
                            std::vector<std::string>& faults) {
    // Depth first in tree order, on a list rather than the call stack: a chain as deep as
    // the loader allows must not run out of stack here.
    std::vector<const GameObject*> pending{&root};
    while (!pending.empty()) {
        const GameObject& object = *pending.back();
        pending.pop_back();
        for (const auto& behaviour : object.behaviours()) {
            const TypeInfo& type = behaviour->type();
            const std::string where = file + ": object " + quotedName(object.path()) + ": " + type.name;
            for (const Part part : type.needs) {
                if (!hasPart(object, part)) {
                    faults.push_back(where + " needs " + partName(part) + " on its object");
                }
            }
            for (const std::string& other : type.needsBehaviours) {
                const auto& all = object.behaviours();
                // Companions are matched by exact type name among the behaviours of the same
                // object; one on a parent or child does not count.
                if (std::none_of(all.begin(), all.end(),
                                 [&](const auto& b) { return b->type().name == other; })) {
                    faults.push_back(where + " needs the behaviour " + other + " on its object");
                }
            }
            // checkTemplate passes false, because a template may leave a required reference open
            // for the scene that places it to fill in through "fields".
            if (withRequired) {
                for (const FieldInfo& field : type.fields) {
                    if (field.required && isUnset(field.dump(*behaviour))) {
                        faults.push_back(where + " field '" + field.name +
                                         "': a required reference is unset");
                    }
                }
            }
        }
        // Children go on in reverse because the list is taken from its end. With children A and B,
        // B is pushed first, so A and everything below it are reported before B.
        pending.insert(pending.end(), object.children().rbegin(), object.children().rend());
    }
}

// Walks from the scene's own placed and cloned templates to those they use in turn. If a scene
// places A and A clones B, A is only passed through, while B is checked by itself with its
// required references. The flag in the queue tells the two apart: true means cloned at run time.
void SceneLoader::checkClonedTemplates(const Build& build, std::vector<std::string>& faults) {
    // A placed template was checked through its placement, with the scene's overrides;
    // a clone made at run time gets none, so such a template must be complete by itself.
    std::set<std::string> visited;
    std::set<std::string> reported;
    std::vector<std::pair<std::string, bool>> queue;
    for (const auto& name : build.placed) {
        queue.emplace_back(name, false);
    }
    for (const auto& name : build.cloned) {
        queue.emplace_back(name, true);
    }
    while (!queue.empty()) {
        // Taken as a copy, because pop_back destroys the entry on the next line.
        const auto [name, clonedAtRunTime] = queue.back();
        queue.pop_back();
        auto use = templateUses_.find(name);
        auto found = templates_.find(name);
        if (use == templateUses_.end() || found == templates_.end()) {
            continue;
        }
        // Each template is walked once as placed and once as cloned at most.
        if (!(clonedAtRunTime ? reported : visited).insert(name).second) {
            continue;
        }
        if (clonedAtRunTime) {
            checkTree(use->second.file, *found->second.get(), true, faults);
        }
        // A template placed inside another is queued as placed, not cloned: its copy is part of
        // the outer tree and is checked there, with the overrides given to it. It is still
        // followed, since it may clone further templates.
        for (const auto& placed : use->second.placed) {
            queue.emplace_back(placed, false);
        }
        for (const auto& cloned : use->second.cloned) {
            queue.emplace_back(cloned, true);
        }
    }
}

// Reads the list of scenes on first use and keeps it for later calls; the methods that use the
// table call this first. An entry's place in the list is its build index.
void SceneLoader::loadBuildTable() {
    if (buildTableLoaded_) {
        return;
    }
    const std::string path = world_.assetsDir() + "/scenes/build.json";
    const Json j = parseFile(path);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        throw SceneError(path + ": expected {\"scenes\": [file, ...]}");
    }
    for (const Json& entry : j["scenes"]) {
        // A null entry holds an index open for a scene still to come.
        if (entry.is_null()) {
            // The empty text keeps the later indexes in place. With "a.json", null, "b.json" the
            // count is 3, index 1 is open and "b.json" stays at index 2. An empty file name is
            // refused below, so an empty entry can only mean null.
            buildTable_.emplace_back();
            continue;
        }
        if (!entry.is_string() || entry.get<std::string>().empty()) {
            throw SceneError(path + ": every scene entry must be a file name or null");
        }
        buildTable_.push_back(entry.get<std::string>());
    }
    buildTableLoaded_ = true;
}

int SceneLoader::sceneCount() {
    loadBuildTable();
    return static_cast<int>(buildTable_.size());
}

// Throws both for an index outside the table and for an open one, with different messages, so
// callers get a path only for an entry that names a file. isOpenIndex tells an open index apart
// without throwing.
std::string SceneLoader::scenePath(int index) {
    loadBuildTable();
    // The negative test has to come first, as the index is converted to an unsigned type below.
    if (index < 0 || index >= static_cast<int>(buildTable_.size())) {
        throw SceneError("no scene has build index " + std::to_string(index) + " (there are " +
                         std::to_string(buildTable_.size()) + ")");
    }
    const std::string& file = buildTable_[static_cast<std::size_t>(index)];
    if (file.empty()) {
        throw SceneError("no scene has build index " + std::to_string(index) + " (its entry is null)");
    }
    return world_.assetsDir() + "/scenes/" + file;
}

bool SceneLoader::isOpenIndex(int index) {
    loadBuildTable();
    return index >= 0 && index < static_cast<int>(buildTable_.size()) &&
           buildTable_[static_cast<std::size_t>(index)].empty();
}

void SceneLoader::checkBuildIndex(int index) {
    // The parsed result is dropped; the call matters for its SceneError when the index has no file
    // or the file can't be read as JSON. Objects are neither built nor checked here, and the world
    // is not touched.
    parseFile(scenePath(index));
}

void SceneLoader::loadBuildIndex(int index) {
    loadSceneFile(scenePath(index), index);
}

void SceneLoader::loadSceneFile(const std::string& path, int buildIndex) {
    loadScene(path, buildIndex, nullptr);
}

// Loads the scene in full to find its faults, so it builds in the loader's own world and clears
// that world afterwards. The flag in SceneFault is true when an error stopped the load, and false
// for faults found in a scene that could be built. An error that stops the load is the only entry,
// since checking comes after building.
std::vector<SceneFault> SceneLoader::checkSceneFile(const std::string& path) {
    std::vector<SceneFault> faults;
    try {
        // The -1 is not recorded: loadScene returns in check mode before it sets the scene index.
        loadScene(path, -1, &faults);
    } catch (const SceneError& e) {
        faults.push_back(SceneFault{true, e.what()});
    }
    return faults;
}

std::vector<SceneFault> SceneLoader::checkTemplate(const std::string& name) {
    std::vector<SceneFault> faults;
    try {
        // Has to come before the lookup in templateUses_ below, because reading the template is
        // what makes its entry. It throws FieldError for a name that can't be a template and
        // SceneError for a bad file, hence the two catch blocks.
        const TemplateRef ref = templateNamed(name);
        std::vector<std::string> found;
        checkTree(templateUses_[name].file, *ref.get(), false, found);
        for (auto& text : found) {
            faults.push_back(SceneFault{false, std::move(text)});
        }
    } catch (const SceneError& e) {
        faults.push_back(SceneFault{true, e.what()});
    } catch (const FieldError& e) {
        faults.push_back(SceneFault{true, e.what()});
    }
    return faults;
}

// Validates the top level, builds the root objects, resolves references, checks the trees and only
// then adds the roots to the scene. With check set, the faults go to that list and the world is
// cleared again; without it, they are thrown or logged depending on strictScenes.
void SceneLoader::loadScene(const std::string& path, int buildIndex, std::vector<SceneFault>* check) {
    const Json j = parseFile(path);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        throw SceneError(path + ": expected an object with an \"objects\" list");
    }
    for (const auto& [key, value] : j.items()) {
        if (key != "name" && key != "gravity" && key != "objects") {
            throw SceneError(path + ": unknown key " + quotedName(key) +
                             " at the top level (a scene has \"name\", \"gravity\" and \"objects\")");
        }
    }
    if (j.contains("name") && !j["name"].is_string()) {
        throw SceneError(path + ": 'name': expected a text, got " + describeJson(j["name"]));
    }
    Build build{path, {}, {}, {}, {}};
    if (j.contains("gravity")) {
        try {
            world_.physics().setGravity(readVec3(j["gravity"]));
        } catch (const FieldError& e) {
            throw SceneError(path + ": 'gravity': " + e.what());
        }
    } else {
        // Set even when the file says nothing, so gravity from the scene loaded before does not
        // carry over.
        world_.physics().setGravity({0.0f, -9.81f, 0.0f});
    }
    std::vector<GameObject*> roots;
    try {
        // The roots get no parent and no scope, so their references are looked up in the whole
        // world. resolve must wait until this loop is done, because the first root may refer to
        // the last.
        for (const Json& object : j["objects"]) {
            roots.push_back(&buildObject(build, object, nullptr, "", nullptr));
        }
        resolve(build);
    } catch (const SceneError&) {
        // Whatever was half built goes, so the world is left empty rather than broken.
        world_.clearScene();
        world_.freeDestroyed();
        throw;
    }
    std::vector<std::string> faults;
    for (GameObject* root : roots) {
        checkTree(path, *root, true, faults);
    }
    checkClonedTemplates(build, faults);
    if (check) {
        for (auto& text : faults) {
            check->push_back(SceneFault{false, std::move(text)});
        }
        world_.clearScene();
        world_.freeDestroyed();
        return;
    }
    if (!faults.empty()) {
        // Strict loading refuses the scene and puts the faults into one error, one per line.
        // Otherwise they become warnings and the scene is added as it stands.
        if (world_.options_.strictScenes) {
            world_.clearScene();
            world_.freeDestroyed();
            std::string all;
            for (const auto& text : faults) {
                all += (all.empty() ? "" : "\n") + text;
            }
            throw SceneError(all);
        }
        for (const auto& text : faults) {
            logWarning(text);
        }
    }
    // Reached only by a scene that is being kept, so a failed or merely checked load leaves the
    // recorded index and file name as they were.
    world_.sceneIndex_ = buildIndex;
    world_.sceneFile_ = path;
    for (GameObject* root : roots) {
        world_.addToScene(*root);
    }
}

// Returns the kept template or reads its file, including the templates it places or clones, which
// come back here through buildOne and resolve. A bad name or a template inside itself throws
// FieldError; a bad file or a copy cycle throws SceneError. Callers catch both kinds and add their
// own place to the message.
TemplateRef SceneLoader::templateNamed(const std::string& name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) {
        return it->second;
    }
    // The name becomes part of a file path, so separators and ".." are refused to keep the lookup
    // inside the templates folder. This also rules out a plain name with two dots in a row, such
    // as "a..b".
    if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
        name.find("..") != std::string::npos) {
        throw FieldError(quotedName(name) + " is not a template name");
    }
    const std::string path = world_.assetsDir() + "/templates/" + name + ".json";
    // A template placed inside itself, however indirectly, would be read for ever.
    const bool outermost = templatesBeingRead_.empty();
    // insert reports false when the name is already being read further up the calls. With A
    // placing B and B placing A, the second request for A ends here, because A is not in
    // templates_ until its tree is built.
    if (!templatesBeingRead_.insert(name).second) {
        throw FieldError("template " + quotedName(name) + " contains itself");
    }
    // The templates read along with a failed outermost one are forgotten too: they
    // were never checked for cycles, and the next use reads and checks them anew.
    struct Finished {
        SceneLoader& loader;
        const std::string& name;
        bool outermost;
        // Counting exceptions at the start and again in the destructor shows whether this very
        // call is being left by an error. Asking only whether any exception is in flight would
        // give the wrong answer if a template were read during the unwinding of another one.
        int exceptionsBefore = std::uncaught_exceptions();
        ~Finished() {
            // Runs on return and on error alike, so a failed read does not leave the name behind
            // and make the next attempt claim that the template contains itself.
            loader.templatesBeingRead_.erase(name);
            if (!outermost) {
                return;
            }
            if (std::uncaught_exceptions() > exceptionsBefore) {
                for (const std::string& read : loader.readThisTime_) {
                    loader.templates_.erase(read);
                    loader.templateUses_.erase(read);
                }
            }
            loader.readThisTime_.clear();
        }
    } finished{*this, name, outermost};
    const Json j = parseFile(path);
    Build build{path, {}, {}, {}, {}};
    GameObject& root = buildObject(build, j, nullptr, "", nullptr);
    world_.markAsTemplate(root);
    TemplateRef ref(name, &root);
    templates_[name] = ref; // before resolving, so a template may refer to itself
    // The cloned names stay empty for now, because they are gathered while resolve loads the
    // fields that refer to templates. They are filled in below.
    templateUses_[name] = TemplateUse{path, build.placed, {}};
    // The root did not exist when these entries were queued, so their scope was null. Setting it
    // now makes paths in the template's fields and widget calls resolve inside its own tree; left
    // null, they would be looked up among the objects of the world.
    for (auto& pending : build.fields) {
        pending.scope = &root;
    }
    for (auto& pending : build.bindings) {
        pending.scope = &root;
    }
    try {
        resolve(build);
    } catch (...) {
        // The entry has to go here, because the name joins readThisTime_ only after resolve
        // succeeds and the cleanup above would not find it.
        templates_.erase(name);
        templateUses_.erase(name);
        throw;
    }
    templateUses_[name].cloned = build.cloned;
    // Must come before the cycle check, so that a refused template is itself among those the
    // cleanup removes.
    readThisTime_.push_back(name);
    // Only once the outermost template is read are all the uses it leads to known.
    if (outermost) {
        refuseCopyCycles(name);
    }
    return ref;
}

void SceneLoader::refuseCopyCycles(const std::string& name) {
    // Depth first over what each template places or clones; a template met again
    // while still on the way down leads back to itself.
    std::vector<std::string> way;
    std::set<std::string> done;
    std::set<std::string> onTheWay;
    std::vector<std::string> cycle;
    // Returns true once a cycle is found, which ends the search at each level. The lambda receives
    // itself as an argument because it can't name itself. way keeps the order of the descent for
    // the message, while onTheWay holds the same names for quick lookup.
    auto visit = [&](auto& self, const std::string& at) -> bool {
        if (onTheWay.count(at)) {
            // Only the loop itself is kept. If A leads to B, B to C and C back to B, way is A, B,
            // C and the cycle becomes B, C, B, leaving A out.
            const auto from = std::find(way.begin(), way.end(), at);
            cycle.assign(from, way.end());
            cycle.push_back(at);
            return true;
        }
        const auto use = templateUses_.find(at);
        // A template already walked to its end without a cycle need not be walked again, which
        // saves repeated work when several templates share one.
        if (done.count(at) || use == templateUses_.end()) {
            return false;
        }
        way.push_back(at);
        onTheWay.insert(at);
        for (const auto* next : {&use->second.placed, &use->second.cloned}) {
            for (const std::string& other : *next) {
                if (self(self, other)) {
                    return true;
                }
            }
        }
        onTheWay.erase(at);
        way.pop_back();
        done.insert(at);
        return false;
    };
    if (!visit(visit, name)) {
        return;
    }
    std::string chain;
    for (const std::string& step : cycle) {
        chain += (chain.empty() ? "" : " -> ") + quotedName(step);
    }
    const std::string file = templateUses_[cycle.front()].file;
    // None of what was read with it stays (see templateNamed): each may lead into the cycle.
    throw SceneError(file + ": template " + quotedName(cycle.front()) +
                     " can make copies of itself without end (" + chain +
                     "): no template may lead back to itself through the templates it places or clones");
}

// Builds one object with everything below it and returns the top one. Parents are built before
// their children because buildOne needs the parent to attach to. The pending entries point into
// the JSON, so the document must stay unchanged during the walk.
GameObject& SceneLoader::buildObject(Build& build, const Json& j, GameObject* parent,
                                     const std::string& parentPath, GameObject* scope) {
    // Depth first in file order, without recursion, so a deep chain of children
    // costs heap, never stack. One path string serves the whole walk: it holds
    // the path of the object last built, and the next one's parent is on it.
    struct Pending {
        const Json* json;
        GameObject* parent;
        std::size_t parentPathLength;
    };
    std::string path = parentPath;
    std::vector<Pending> pending{{&j, parent, path.size()}};
    GameObject* root = nullptr;
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        // Cuts the path back to the parent's. After "Room/A" is built, its sibling B resizes the
        // text to 4 characters, "Room", and buildOne makes it "Room/B". This works because in
        // depth-first order the next parent is an ancestor of the object last built, or that
        // object itself.
        path.resize(next.parentPathLength);
        GameObject& object = buildOne(build, *next.json, next.parent, path, scope);
        root = root ? root : &object;
        if (next.json->contains("children")) {
            const Json& children = (*next.json)["children"];
            // Pushed in reverse so that the first child in the file is built first. The length
            // stored is that of the object just built, as buildOne has added its name to the path.
            // buildOne has also made sure that "children" is a list.
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                pending.push_back(Pending{&*child, &object, path.size()});
            }
        }
    }
    return *root;
}

// Builds a single object without its children. It extends path from the parent's to the object's
// own, and buildObject relies on that for the children. Errors leave here as SceneError with that
// path in them.
GameObject& SceneLoader::buildOne(Build& build, const Json& j, GameObject* parent, std::string& path,
                                  GameObject* scope) {
    const std::size_t parentLength = path.size();
    if (!j.is_object()) {
        throw SceneError(build.file + ": below " + quotedName(path) + ": every object must be a JSON object");
    }
    // A name that is not a text is treated like a missing one, so both end in the same message
    // below.
    const std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    // A root has no slash in front of its name: "Room" at the top, then "Room/Door" for its child.
    path += parentLength == 0 ? name : "/" + name;
    if (name.empty()) {
        // For a nameless root the path is empty, so the message shows "/?"; for a nameless child
        // of "Room" it shows "Room/".
        fail(build.file, path.empty() ? path.substr(0, parentLength) + "/?" : path, "needs a \"name\"");
    }
    if (name.find('/') != std::string::npos) {
        // The slash separates names in a path, so a name with one in it would be confused with a
        // parent and child.
        fail(build.file, path, "a name may not contain '/'");
    }
    checkKeys(build.file, path, j,
              {"name", "tag", "active", "position", "rotation", "scale", "template", "colliders", "rigidbody",
               "characterMover", "animator", "audio", "ui", "look", "camera", "behaviours", "children",
               "fields"},
              "");

    GameObject* objectPtr = nullptr;
    if (j.contains("template")) {
        // An instance of a template, placed and optionally overridden.
        TemplateRef source;
        // Both kinds of error are wrapped with the placing object's path. When templates are
        // nested this happens at each level, so the message leads from the scene down to the
        // template that failed.
        try {
            source = templateNamed(textAt(j, "template", ""));
        } catch (const FieldError& e) {
            fail(build.file, path, std::string("'template': ") + e.what());
        } catch (const SceneError& e) {
            fail(build.file, path, std::string("'template': ") + e.what());
        }
        // Recorded so that checkClonedTemplates can follow the template's own uses, and so that
        // refuseCopyCycles can when the placing file is itself a template.
        build.placed.insert(source.name());
        objectPtr = world_.instantiateDetached(*source.get(), parent);
        objectPtr->setName(name);
    } else {
        objectPtr = &world_.createObject(name, parent);
    }
    GameObject& object = *objectPtr;
    try {
        // The keys below are applied only if present, so an instance keeps the template's tag,
        // active flag and transform where the file doesn't mention them.
        if (j.contains("tag")) {
            object.setTag(textAt(j, "tag", "Untagged"));
        }
        if (j.contains("active")) {
            object.activeSelf_ = flagAt(j, "active", true);
        }
        if (j.contains("position")) {
            object.transform_.localPosition_ = vec3At(j, "position", Vec3(0.0f));
        }
        if (j.contains("rotation")) {
            object.transform_.localRotation_ = quatFromEuler(vec3At(j, "rotation", Vec3(0.0f)));
        }
        if (j.contains("scale")) {
            object.transform_.localScale_ = vec3At(j, "scale", Vec3(1.0f));
        }
        // The local values are written straight to the fields, so the world transform has to be
        // marked as out of date by hand, once for the three of them.
        object.transform_.invalidateWorld();
    } catch (const FieldError& e) {
        fail(build.file, path, e.what());
    }
    readComponents(build, object, j, path, scope);
    readBehaviours(build, object, j, path, scope);
    if (j.contains("children") && !j["children"].is_array()) {
        fail(build.file, path, "'children': expected a list of objects");
    }
    return object;
}

// Where a part is read: the file and object for messages, the object that gets
// the part, and how a widget's calls are bound once every object is built.
struct SceneLoader::PartSite {
    // These are references, so a site must not outlive the values it was made from. readComponents
    // creates one per object and uses it only during its own loop.
    const std::string& file;
    const std::string& path;
    GameObject& object;
    const std::string& assetsDir;
    std::function<void(UiBinding& binding, std::string target)> bind;
};

// One reader per part kind; each throws FieldError (or SceneError for a key) on a bad value.
void SceneLoader::readColliders(const PartSite& site, const Json& list) {
    if (!list.is_array()) {
        throw FieldError("expected a list");
    }
    for (const Json& c : list) {
        checkKeys(
            site.file, site.path, c,
            {"shape", "center", "size", "radius", "height", "direction", "trigger", "enabled", "material"},
            "'colliders': ");
        Collider& collider =
            site.object.addCollider(readShape(c), flagAt(c, "trigger", false), flagAt(c, "enabled", true));
        if (c.contains("material")) {
            const Json& m = c["material"];
            if (!m.is_object()) {
                throw FieldError("'material': expected {\"friction\", \"bounciness\"}");
            }
            checkKeys(site.file, site.path, m, {"friction", "bounciness"}, "'colliders': 'material': ");
            PhysicsMaterial& material = collider.material;
            // The fallback is the collider's present value, so a "material" that gives only one of
            // the two numbers leaves the other at its default.
            material.friction = numberAt(m, "friction", material.friction);
            material.bounciness = numberAt(m, "bounciness", material.bounciness);
            // Written as "not at least 0" so that a NaN is refused as well: any comparison with
            // NaN is false, and a plain "less than 0" would let it through. The bounciness test
            // works the same way.
            if (!(material.friction >= 0.0f)) {
                throw FieldError("'material': 'friction' must be 0 or more");
            }
            if (!(material.bounciness >= 0.0f && material.bounciness <= 1.0f)) {
                throw FieldError("'material': 'bounciness' must be between 0 and 1");
            }
        }
    }
}

void SceneLoader::readRigidBody(const PartSite& site, const Json& r) {
    checkKeys(site.file, site.path, r,
              {"kinematic", "mass", "drag", "useGravity", "freezeRotation", "freezePosition"},
              "'rigidbody': ");
    BodyDesc desc;
    desc.kinematic = flagAt(r, "kinematic", false);
    desc.mass = numberAt(r, "mass", 1.0f);
    desc.drag = numberAt(r, "drag", 0.0f);
    desc.useGravity = flagAt(r, "useGravity", true);
    readFreeze(r, "freezeRotation", desc.freezeRotation);
    readFreeze(r, "freezePosition", desc.freezePosition);
    site.object.addRigidBody(desc);
}

void SceneLoader::readCharacterMover(const PartSite& site, const Json& m) {
    checkKeys(site.file, site.path, m, {"radius", "height", "center"}, "'characterMover': ");
    CharacterMover& mover = site.object.addCharacterMover();
    mover.radius = numberAt(m, "radius", 0.5f);
    mover.height = numberAt(m, "height", 2.0f);
    mover.center = vec3At(m, "center", Vec3(0.0f));
}

void SceneLoader::readAnimator(const PartSite& site, const Json& a) {
    checkKeys(site.file, site.path, a, {"speed", "parameters"}, "'animator': ");
    // An instance may already have an animator from its template, and that one is then used again.
    // Speed is still set either way, so a block without "speed" gives 1. Parameters not listed
    // here are left alone.
    Animator& animator = site.object.animator() ? *site.object.animator() : site.object.addAnimator();
    animator.speed = numberAt(a, "speed", 1.0f);
    if (!a.contains("parameters")) {
        return;
    }
    if (!a["parameters"].is_object()) {
        throw FieldError("'parameters': expected {\"Name\": number or bool}, got " +
                         describeJson(a["parameters"]));
    }
    for (const auto& [name, value] : a["parameters"].items()) {
        // The JSON type picks the kind of parameter: true sets a bool, while 1 sets a float.
        if (value.is_boolean()) {
            animator.setBool(name, value.get<bool>());
        } else if (value.is_number()) {
            try {
                // Caught and thrown again only to add the parameter's name, which readFloat does
                // not know.
                animator.setFloat(name, readFloat(value));
            } catch (const FieldError& e) {
                throw FieldError("parameter " + quotedName(name) + ": " + e.what());
            }
        } else {
            throw FieldError("parameter " + quotedName(name) + ": expected true, false or a number, got " +
                             describeJson(value));
        }
    }
}

void SceneLoader::readAudio(const PartSite& site, const Json& a) {
    checkKeys(site.file, site.path, a, {"clip", "volume", "loop"}, "'audio': ");
    // As with the animator, a source that came with a template is used again, and keys left out of
    // this block are set to the defaults below.
    AudioSource& audio =
        site.object.audioSource() ? *site.object.audioSource() : site.object.addAudioSource();
    audio.clip.name = textAt(a, "clip", "");
    audio.volume = numberAt(a, "volume", 1.0f);
    audio.loop = flagAt(a, "loop", false);
}

void SceneLoader::readLook(const PartSite& site, const Json& l) {
    checkKeys(site.file, site.path, l, {"shape", "size", "center", "color", "model", "tint", "material"},
              "'look': ");
    Look look;
    look.shape = readLookShape(textAt(l, "shape", "box"));
    look.size = vec3At(l, "size", Vec3(1.0f));
    look.center = vec3At(l, "center", Vec3(0.0f));
    look.material = readLookMaterial(textAt(l, "material", "plain"));
    // The fallback colour belongs to the chosen material, so the material has to be read before
    // this line.
    look.color = colorAt(l, "color", lookMaterialInfo(look.material).colour);
    look.model = textAt(l, "model", "");
    look.tint = colorAt(l, "tint", look.tint);
    if (l.contains("model")) {
        // Checked while loading, so that a wrong model name is reported with the object that uses
        // it. Without a "model" key there is no file to look for.
        if (const auto why = whyNotUsableRegularFile(site.assetsDir + "/models/" + look.model + ".glb")) {
            throw FieldError("'look': unknown model " + quotedName(look.model) + " (assets/models/" +
                             utf8::excerpt(look.model, 60) + ".glb: " + *why + ")");
        }
    }
    site.object.addLook(look);
}

void SceneLoader::readCamera(const PartSite& site, const Json& c) {
    checkKeys(site.file, site.path, c,
              {"fieldOfView", "near", "far", "background", "keepWidth", "maxFieldOfView", "focusDistance"},
              "'camera': ");
    // The fallbacks are the values a new Camera starts with, so its defaults are kept in that type
    // and not repeated here.
    Camera camera;
    camera.fieldOfView = numberAt(c, "fieldOfView", camera.fieldOfView);
    camera.keepWidth = numberAt(c, "keepWidth", camera.keepWidth);
    camera.maxFieldOfView = numberAt(c, "maxFieldOfView", camera.maxFieldOfView);
    camera.focusDistance = numberAt(c, "focusDistance", camera.focusDistance);
    camera.nearPlane = numberAt(c, "near", camera.nearPlane);
    camera.farPlane = numberAt(c, "far", camera.farPlane);
    camera.background = colorAt(c, "background", camera.background);
    site.object.addCamera(camera);
}

// A widget's calls of one event; each is bound to its object once the scene is built.
void SceneLoader::readCalls(const PartSite& site, const Json& u, const char* key,
                            std::vector<UiBinding>& out) {
    if (!u.contains(key)) {
        return;
    }
    if (!u[key].is_array()) {
        throw FieldError(std::string("'") + key + "': expected a list of calls");
    }
    // The room is needed up front because bind keeps the address of each stored call until resolve
    // fills in its target. If push_back had to move the elements, those addresses would dangle.
    // The count covers this list only, so out is expected to be empty, and it must not grow or be
    // replaced before resolve has run.
    out.reserve(u[key].size());
    for (const Json& b : u[key]) {
        checkKeys(site.file, site.path, b, {"object", "behaviour", "operation", "argument"},
                  std::string("'ui' '") + key + "': ");
        UiBinding binding;
        binding.behaviour = textAt(b, "behaviour", "");
        binding.operation = textAt(b, "operation", "");
        binding.argument = b.contains("argument") ? b["argument"] : Json();
        if (binding.behaviour.empty() || binding.operation.empty()) {
            throw FieldError(std::string("'") + key + "': every call needs a behaviour and an operation");
        }
        // "GameObject" stands for the object itself and not for a registered type, so the lookup
        // is skipped and its operation name is not checked here. For other names both the type and
        // the operation must exist, so a misspelt call fails at load and not when the widget is
        // used.
        if (binding.behaviour != "GameObject") {
            const TypeInfo* type = TypeRegistry::instance().find(binding.behaviour);
            if (!type) {
                throw FieldError(std::string("'") + key + "': unknown behaviour type " +
                                 quotedName(binding.behaviour));
            }
            if (!type->operation(binding.operation)) {
                throw FieldError(std::string("'") + key + "': " + binding.behaviour + " has no operation " +
                                 quotedName(binding.operation));
            }
        }
        out.push_back(std::move(binding));
        // Must follow the push, since what is queued is the address of the element in out and not
        // that of the local variable, which has just been moved from.
        site.bind(out.back(), textAt(b, "object", ""));
    }
}

void SceneLoader::readWidget(const PartSite& site, const Json& u) {
    checkKeys(site.file, site.path, u,
              {"type",          "size",         "anchor",  "color",   "text",  "fontSize",       "textColor",
               "raycastTarget", "interactable", "onClick", "onDown",  "onUp",  "onValueChanged", "isOn",
               "min",           "max",          "value",   "enabled", "align", "stretch"},
              "'ui': ");
    Widget& w = site.object.addWidget(readWidgetKind(textAt(u, "type", "image")));
    // Where the widget's own value is passed as the fallback, as here, a missing key keeps what
    // addWidget gave the widget. Other keys have fixed defaults.
    w.size = vec2At(u, "size", w.size);
    w.anchor = vec2At(u, "anchor", w.anchor);
    w.stretch = flagAt(u, "stretch", false);
    w.color = colorAt(u, "color", w.color);
    w.textColor = colorAt(u, "textColor", w.textColor);
    w.text = textAt(u, "text", "");
    w.fontSize = numberAt(u, "fontSize", w.fontSize);
    const std::string align = textAt(u, "align", "centre");
    // "centre" is accepted without setting anything, so it leaves the alignment the widget already
    // has.
    if (align == "topLeft") {
        w.textAlign = Widget::TextAlign::TopLeft;
    } else if (align != "centre") {
        throw FieldError("'align': expected \"centre\" or \"topLeft\", got " + quotedName(align, '"'));
    }
    // Text does not take pointer hits unless the file asks for it; the other kinds do by default.
    w.raycastTarget = flagAt(u, "raycastTarget", w.kind != Widget::Kind::Text);
    w.interactable = flagAt(u, "interactable", true);
    w.isOn_ = flagAt(u, "isOn", false);
    w.minValue = numberAt(u, "min", 0.0f);
    w.maxValue = numberAt(u, "max", 1.0f);
    // Falls back to the minimum, so min has to be read first: with "min" 2 and no "value", the
    // widget starts at 2.
    w.value_ = numberAt(u, "value", w.minValue);
    w.canvasEnabled = flagAt(u, "enabled", true);
    readCalls(site, u, "onClick", w.onClick);
    readCalls(site, u, "onDown", w.onDown);
    readCalls(site, u, "onUp", w.onUp);
    readCalls(site, u, "onValueChanged", w.onValueChanged);
}

void SceneLoader::readComponents(Build& build, GameObject& object, const Json& j, const std::string& path,
                                 GameObject* scope) {
    // The bind function only queues the call with its target path, since the target may be an
    // object that has not been built yet. resolve looks it up later, within the same scope that
    // fields use.
    const PartSite site{
        build.file, path, object, world_.assetsDir(), [&](UiBinding& binding, std::string target) {
            build.bindings.push_back(PendingBinding{&binding, std::move(target), path, scope});
        }};
    // The parts an object may have, in the order they are read.
    struct PartKind {
        const char* key;
        void (*read)(const PartSite& site, const Json& value);
    };
    // The table fixes the order in which parts are read, whatever the order of keys in the file. A
    // new part needs a row here and its key in the list that buildOne passes to checkKeys, or it
    // is refused as unknown.
    static constexpr PartKind kPartKinds[] = {
        {"colliders", readColliders}, {"rigidbody", readRigidBody}, {"characterMover", readCharacterMover},
        {"animator", readAnimator},   {"audio", readAudio},         {"look", readLook},
        {"camera", readCamera},       {"ui", readWidget},
    };
    for (const PartKind& kind : kPartKinds) {
        if (!j.contains(kind.key)) {
            continue;
        }
        try {
            kind.read(site, j[kind.key]);
        } catch (const FieldError& e) {
            // Adds the file, object and part key to a reader's message. A SceneError from
            // checkKeys passes by, because it already names them.
            fail(build.file, path, "'" + std::string(kind.key) + "': " + e.what());
        }
    }
}

void SceneLoader::readBehaviours(Build& build, GameObject& object, const Json& j, const std::string& path,
                                 GameObject* scope) {
    // Checks right away that the field exists and may be written in a file, but leaves loading the
    // value to resolve, when the objects and templates it may refer to can be found.
    auto queueFields = [&](Behaviour& behaviour, const Json& fields) {
        if (!fields.is_object()) {
            fail(build.file, path, behaviour.type().name + ": 'fields' must be an object");
        }
        for (const auto& [name, value] : fields.items()) {
            const FieldInfo* field = behaviour.type().field(name);
            if (!field) {
                fail(build.file, path, behaviour.type().name + " has no field " + quotedName(name));
            }
            if (!field->authored) {
                fail(build.file, path,
                     behaviour.type().name + " field '" + name + "' is set at run time, not authored");
            }
            // The entry points at the value inside the JSON document instead of copying it, so the
            // document must stay alive and unchanged until resolve is done. loadScene and
            // templateNamed both hold it in a local variable across that call.
            build.fields.push_back(Pending{&behaviour, field, &value, path, name, scope});
        }
    };
    if (j.contains("behaviours")) {
        if (!j["behaviours"].is_array()) {
            fail(build.file, path, "'behaviours': expected a list");
        }
        for (const Json& b : j["behaviours"]) {
            if (!b.is_object() || !b.contains("type") || !b["type"].is_string()) {
                fail(build.file, path, "'behaviours': every behaviour needs a \"type\"");
            }
            checkKeys(build.file, path, b, {"type", "enabled", "fields"}, "behaviour: ");
            const std::string type = b["type"].get<std::string>();
            auto created = TypeRegistry::instance().create(type);
            if (!created) {
                fail(build.file, path, "unknown behaviour type " + quotedName(type));
            }
            if (b.contains("enabled")) {
                if (!b["enabled"].is_boolean()) {
                    fail(build.file, path, type + ": 'enabled': expected true or false");
                }
                // Set before the behaviour is attached, so the world receives it with its enabled
                // state already in place.
                created->enabled_ = b["enabled"].get<bool>();
            }
            // Ownership moves to the world here and created is empty afterwards; the code below
            // goes through the returned reference.
            Behaviour& behaviour = world_.attachBehaviour(object, std::move(created));
            if (b.contains("fields")) {
                queueFields(behaviour, b["fields"]);
            }
        }
    }
    // Overrides on a template instance: {"Type": {"field": value}}.
    if (j.contains("fields")) {
        if (!j["fields"].is_object()) {
            fail(build.file, path, "'fields': expected {\"Type\": {\"field\": value}}");
        }
        for (const auto& [type, fields] : j["fields"].items()) {
            // Overrides find the behaviour by type name on the placed object, and naming a type it
            // lacks is an error. They join the same queue as ordinary fields, so they are written
            // to the instance and not to the template it came from.
            Behaviour* behaviour = object.behaviour(type);
            if (!behaviour) {
                fail(build.file, path, "'fields': the object has no " + quotedName(type));
            }
            queueFields(*behaviour, fields);
        }
    }
}

// Second pass: loads the queued field values, then points the queued widget calls at their
// objects. It must run after the file's whole tree is built. Loading a field may read further
// templates, each with a Build of its own, and the names it asks for are collected in
// build.cloned.
void SceneLoader::resolve(Build& build) {
    auto contextFor = [&](GameObject* scope) {
        LoadContext context;
        context.resolveObject = [this, scope](const std::string& refPath) -> ObjectRef {
            // With a scope, which is a template's root, the path is looked up in that tree;
            // without one, in the world.
            GameObject* target = scope ? scope->findPath(refPath) : world_.findPath(refPath);
            if (!target) {
                throw FieldError("no object at path " + quotedName(refPath));
            }
            return ObjectRef(target);
        };
        context.resolveTemplate = [this, &build](const std::string& name) -> TemplateRef {
            try {
                // Noted even if the template was read before, since the record is about what this
                // file uses and not about what had to be read.
                build.cloned.insert(name);
                return templateNamed(name);
            } catch (const SceneError& e) {
                // Changed to FieldError so that the loop below catches it and adds the object and
                // field that asked for the template.
                throw FieldError("template " + quotedName(name) + ": " + e.what());
            }
        };
        return context;
    };
    // One context serves every field of a scope in a row (a file's fields share one).
    GameObject* contextScope = nullptr;
    LoadContext context = contextFor(nullptr);
    for (const Pending& p : build.fields) {
        if (p.scope != contextScope) {
            contextScope = p.scope;
            context = contextFor(contextScope);
        }
        try {
            p.field->load(*p.behaviour, *p.value, context);
        } catch (const FieldError& e) {
            fail(build.file, p.objectPath,
                 p.behaviour->type().name + " field '" + p.fieldName + "': " + e.what());
        } catch (const Json::exception& e) {
            // A loader that reads the JSON as the wrong type can throw the JSON library's own
            // exception. It gets the same treatment as a FieldError, so that callers still see a
            // SceneError with the field's place in it.
            fail(build.file, p.objectPath,
                 p.behaviour->type().name + " field '" + p.fieldName + "': " + e.what());
        }
    }
    for (const PendingBinding& p : build.bindings) {
        // Follows the same scope rule as object references in fields.
        GameObject* target = p.scope ? p.scope->findPath(p.path) : world_.findPath(p.path);
        if (!target) {
            fail(build.file, p.objectPath, "'ui': a call names no object at path " + quotedName(p.path));
        }
        // Writes through the address kept by readCalls, straight into the widget's list of calls.
        p.binding->target = ObjectRef(target);
    }
}

} // namespace platform
