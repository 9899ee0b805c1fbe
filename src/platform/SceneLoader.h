#pragma once
// Reads scenes and templates from JSON under the assets folder (docs/scene-format.md).
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace platform {

class World;

// A bad scene or template file: names the file, the object path, the field and the fault.
class SceneError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One fault the scene check found. A load error stops the file from loading at
// all; the others (an unset required reference, a missing part a behaviour
// needs) are warnings, or errors when scenes are checked strictly.
struct SceneFault {
    bool loadError = false;
    std::string text; // file, object path, behaviour, field and what is wrong
};

class SceneLoader {
  public:
    explicit SceneLoader(World& world) : world_(world) {}

    void loadBuildIndex(int index);
    // Builds a scene file and the templates it uses without bringing anything into
    // play, and lists every fault found. Leaves the world without a scene.
    std::vector<SceneFault> checkSceneFile(const std::string& path);
    // Loads a template (from assets/templates) and lists its faults: whether it
    // loads, and the parts its behaviours need.
    std::vector<SceneFault> checkTemplate(const std::string& name);
    // Throws SceneError unless the index names a readable JSON file.
    void checkBuildIndex(int index);
    // `buildIndex` is what the world reports as the scene's index (-1 for a loose file).
    void loadSceneFile(const std::string& path, int buildIndex);
    TemplateRef templateNamed(const std::string& name);
    int sceneCount();
    std::string scenePath(int index);
    // A null entry of the build table: an index kept for a level not built yet.
    bool isOpenIndex(int index);

  private:
    struct Pending {
        Behaviour* behaviour;
        const FieldInfo* field;
        const Json* value; // in the file's document, which outlives the build
        std::string objectPath;
        std::string fieldName;
        GameObject* scope; // paths resolve below this root (templates), or in the scene when null
    };
    struct PendingBinding {
        UiBinding* binding;
        std::string path;
        std::string objectPath;
        GameObject* scope;
    };
    struct Build {
        std::string file;
        std::vector<Pending> fields;
        std::vector<PendingBinding> bindings;
        std::set<std::string> placed; // templates this file places
        std::set<std::string> cloned; // templates its fields name, cloned at run time
    };
    struct TemplateUse {
        std::string file;
        std::set<std::string> placed;
        std::set<std::string> cloned;
    };

    GameObject& buildObject(Build& build, const Json& j, GameObject* parent, const std::string& parentPath,
                            GameObject* scope);
    // One object with its parts and behaviours; buildObject adds the children.
    // `path` holds the parent's path on entry and this object's on return.
    GameObject& buildOne(Build& build, const Json& j, GameObject* parent, std::string& path,
                         GameObject* scope);
    // Reads the parts of an object through a table of readers, one per part kind.
    void readComponents(Build& build, GameObject& object, const Json& j, const std::string& path,
                        GameObject* scope);
    struct PartSite; // where a part is read: the file, the object, how its calls are bound
    static void readColliders(const PartSite& site, const Json& list);
    static void readRigidBody(const PartSite& site, const Json& r);
    static void readCharacterMover(const PartSite& site, const Json& m);
    static void readAnimator(const PartSite& site, const Json& a);
    static void readAudio(const PartSite& site, const Json& a);
    static void readLook(const PartSite& site, const Json& l);
    static void readCamera(const PartSite& site, const Json& c);
    static void readWidget(const PartSite& site, const Json& u);
    static void readCalls(const PartSite& site, const Json& u, const char* key, std::vector<UiBinding>& out);
    void readBehaviours(Build& build, GameObject& object, const Json& j, const std::string& path,
                        GameObject* scope);
    void resolve(Build& build);
    void loadBuildTable();
    void loadScene(const std::string& path, int buildIndex, std::vector<SceneFault>* check);
    // Unset required references (when asked) and missing parts of every behaviour in a tree.
    static void checkTree(const std::string& file, const GameObject& root, bool withRequired,
                          std::vector<std::string>& faults);
    // The faults of the templates a build clones at run time, directly or through other templates.
    void checkClonedTemplates(const Build& build, std::vector<std::string>& faults);
    // Throws SceneError when the template can reach itself through the templates it
    // places or clones: a spawner that spawns itself would fill memory.
    void refuseCopyCycles(const std::string& name);

    World& world_;
    std::vector<std::string> buildTable_; // an empty name is a null entry: no scene at that index
    bool buildTableLoaded_ = false;
    std::map<std::string, TemplateRef> templates_;
    std::set<std::string> templatesBeingRead_;
    std::vector<std::string> readThisTime_; // templates read since the outermost one began
    std::map<std::string, TemplateUse> templateUses_;
};

} // namespace platform
