#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {

// A named input value written by its owner (the on-screen stick) and read by name.
class VirtualAxis {
  public:
    explicit VirtualAxis(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    float value() const { return value_; }
    void update(float value) { value_ = value; }

  private:
    std::string name_;
    float value_ = 0.0f;
};

class Input {
  public:
    void registerAxis(VirtualAxis* axis);
    // Only removes the name if this axis still backs it.
    void removeAxis(VirtualAxis* axis);
    bool hasAxis(const std::string& name) const { return axes_.count(name) != 0; }
    // An unregistered name reads 0.
    float axis(const std::string& name) const;
    const std::map<std::string, VirtualAxis*>& axes() const { return axes_; }

    // Key names: "space", "a", "e", "escape", ... (lower case).
    bool keyDown(const std::string& key) const { return keysDown_.count(key) != 0; }
    void pressKey(const std::string& key) { keysDown_.insert(key); }
    void endFrame() { keysDown_.clear(); }

  private:
    std::map<std::string, VirtualAxis*> axes_;
    std::set<std::string> keysDown_;
};

} // namespace platform
