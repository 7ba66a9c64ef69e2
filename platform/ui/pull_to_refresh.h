#pragma once

#include <QAbstractScrollArea>

#include <functional>

namespace orv::ui {

// Pull-to-refresh for a desktop scroll area: dragging its content down past
// the top with the mouse (pressed anywhere in it, its children included) or
// scrolling up past the top with a wheel or touchpad runs `refresh` once
// per gesture. The helper lives as long as the area.
void installPullToRefresh(QAbstractScrollArea *area, std::function<void()> refresh);

// How far past the top (in pixels) a pull must go.
inline constexpr int kPullToRefreshDistance = 80;

} // namespace orv::ui
