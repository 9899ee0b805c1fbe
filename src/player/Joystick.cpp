/*
 * Turns drags of an on-screen knob into virtual axis values held by the input system. onCreate
 * makes and registers the axes and notes the rest position; each drag then moves the knob within a
 * circle around that position and publishes its deflection, and letting go returns both to rest.
 * The static isWalking tells the rest of the game that the stick is in use, and onDisabled takes
 * the axes out of the input again.
 */
#include "player/Joystick.h"

#include <cmath>

#include "platform/Registry.h"
#include "platform/World.h"

// Dumps show the axis this stick registered and its value; each stick makes its own at creation.
template <> struct platform::FieldCodec<std::unique_ptr<platform::VirtualAxis>> {
    using Axis = std::unique_ptr<platform::VirtualAxis>;
    // An axis has to be registered with the input as well as made, so one found in loaded data is
    // an error.
    static void load(Axis&, const Json&, const LoadContext&) {
        throw FieldError("the virtual axis is made at run time");
    }
    static Json dump(const Axis& v) {
        return v ? Json{{"name", v->name()}, {"value", jsonFloat(v->value())}} : Json();
    }
    // The axis has a single owner, so a copied stick takes nothing here and gets its own from
    // onCreate.
    static void copy(Axis&, const Axis&, const RemapTable&) {}
};

namespace fistfall {

bool Joystick::isWalking = false;

void Joystick::onCreate() {
    CreateVirtualAxes();
    m_StartPos = transform().position();
}

// The input gets raw pointers, so the axes must stay alive until onDisabled has removed them.
void Joystick::CreateVirtualAxes() {
    m_UseX = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
    m_UseY = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
    if (m_UseX) {
        m_HorizontalVirtualAxis = std::make_unique<platform::VirtualAxis>(horizontalAxisName);
        input().registerAxis(m_HorizontalVirtualAxis.get());
    }
    if (m_UseY) {
        m_VerticalVirtualAxis = std::make_unique<platform::VirtualAxis>(verticalAxisName);
        input().registerAxis(m_VerticalVirtualAxis.get());
    }
}

// With a range of 50, a drag of (60.7, 80.2) is cut to (60, 80), whose length of 100 is brought
// down to 50, giving (30, 40) and axes of 0.6 and 0.8. A direction not in use keeps offset 0.
void Joystick::onDrag(const platform::PointerEvent& event) {
    isWalking = true;
    platform::Vec3 offset{0.0f};
    if (m_UseX) {
        offset.x = std::trunc(event.position.x - m_StartPos.x);
    }
    if (m_UseY) {
        offset.y = std::trunc(event.position.y - m_StartPos.y);
    }
    offset = platform::clampMagnitude(offset, static_cast<float>(MovementRange));
    transform().setPosition(m_StartPos + offset);
    UpdateVirtualAxes(transform().position());
}

void Joystick::UpdateVirtualAxes(platform::Vec3 value) {
    // MovementRange is the divisor below, so it must not be 0.
    const platform::Vec3 delta = value - m_StartPos;
    if (m_UseX) {
        m_HorizontalVirtualAxis->update(delta.x / static_cast<float>(MovementRange));
    }
    if (m_UseY) {
        m_VerticalVirtualAxis->update(delta.y / static_cast<float>(MovementRange));
    }
}

void Joystick::onPointerUp(const platform::PointerEvent&) {
    transform().setPosition(m_StartPos);
    UpdateVirtualAxes(m_StartPos);
    isWalking = false;
}

// The knob moves only with the first drag.
void Joystick::onPointerDown(const platform::PointerEvent&) {}

void Joystick::onDisabled() {
    if (m_UseX && m_HorizontalVirtualAxis) {
        input().removeAxis(m_HorizontalVirtualAxis.get());
    }
    if (m_UseY && m_VerticalVirtualAxis) {
        input().removeAxis(m_VerticalVirtualAxis.get());
    }
}

namespace {
using platform::field;
const platform::BehaviourType<Joystick> type{
    "Joystick",
    {
        field("MovementRange", &Joystick::MovementRange),
        field("axesToUse", &Joystick::axesToUse),
        field("horizontalAxisName", &Joystick::horizontalAxisName),
        field("verticalAxisName", &Joystick::verticalAxisName),
        platform::state("m_StartPos", &Joystick::m_StartPos),
        platform::state("m_UseX", &Joystick::m_UseX),
        platform::state("m_UseY", &Joystick::m_UseY),
        platform::state("m_HorizontalVirtualAxis", &Joystick::m_HorizontalVirtualAxis),
        platform::state("m_VerticalVirtualAxis", &Joystick::m_VerticalVirtualAxis),
    },
    {},
    {platform::Part::Widget}};
const platform::StaticValue statics[] = {{"Joystick.isWalking", &Joystick::isWalking}};
} // namespace

} // namespace fistfall
