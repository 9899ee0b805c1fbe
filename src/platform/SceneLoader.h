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

class SceneLoader {
  public:
    explicit SceneLoader(World& world) : world_(world) {}

    void loadBuildIndex(int index);
    // Throws SceneError unless the index names a readable JSON file.
    void checkBuildIndex(int index);
    // `buildIndex` is what the world reports as the scene's index (-1 for a loose file).
    void loadSceneFile(const std::string& path, int buildIndex);
    TemplateRef templateNamed(const std::string& name);
    int sceneCount();
    std::string scenePath(int index);

  private:
    struct Pending {
        Behaviour* behaviour;
        const FieldInfo* field;
        Json value;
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
    };

    GameObject& buildObject(Build& build, const Json& j, GameObject* parent, const std::string& parentPath,
                            GameObject* scope);
    // One object with its parts and behaviours; buildObject adds the children.
    // `path` holds the parent's path on entry and this object's on return.
    GameObject& buildOne(Build& build, const Json& j, GameObject* parent, std::string& path,
                         GameObject* scope);
    void readComponents(Build& build, GameObject& object, const Json& j, const std::string& path,
                        GameObject* scope);
    void readBehaviours(Build& build, GameObject& object, const Json& j, const std::string& path,
                        GameObject* scope);
    void resolve(Build& build);
    void loadBuildTable();

    World& world_;
    std::vector<std::string> buildTable_;
    bool buildTableLoaded_ = false;
    std::map<std::string, TemplateRef> templates_;
    std::set<std::string> templatesBeingRead_;
};

} // namespace platform
