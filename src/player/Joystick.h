/*
 * Declares the stick behaviour: its public members hold the settings and the run-time state that
 * the registry names, and the virtual axes are owned here and only lent to the input.
 */
#pragma once
#include <memory>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Input.h"

namespace fistfall {

enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

// The on-screen stick: dragging its knob publishes the "Horizontal" and
// "Vertical" axes, each in -1..1.
class Joystick : public platform::Behaviour {
  public:
    // Both the radius of the knob's travel and the divisor that scales it to the axis range, so 25
    // out of 50 reads as 0.5.
    int MovementRange = 50;
    AxisOption axesToUse = AxisOption::Both;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    platform::Vec3 m_StartPos{0.0f};
    static bool isWalking;
    bool m_UseX = false;
    bool m_UseY = false;
    std::unique_ptr<platform::VirtualAxis> m_HorizontalVirtualAxis;
    std::unique_ptr<platform::VirtualAxis> m_VerticalVirtualAxis;

    void onCreate() override;
    void onDrag(const platform::PointerEvent& event) override;
    void onPointerUp(const platform::PointerEvent& event) override;
    void onPointerDown(const platform::PointerEvent& event) override;
    void onDisabled() override;

  private:
    void CreateVirtualAxes();
    void UpdateVirtualAxes(platform::Vec3 value);
};

} // namespace fistfall
