#pragma once
// A line too wide for its room loses its middle to "...", keeping both ends (a file's
// name and the start of its folder read best). Pure: the width of a text is asked of
// `widthOf`, in whatever unit `room` is given.
#include <functional>
#include <string>

namespace platform::desktop {

std::string elideMiddle(const std::string& line, float room,
                        const std::function<float(const std::string&)>& widthOf);

} // namespace platform::desktop
