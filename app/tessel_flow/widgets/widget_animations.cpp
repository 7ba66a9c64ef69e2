/*
 * Builds effect controllers for named page animations and attaches them to widgets as graphics
 * effects. Setup has to create the controllers first: until then wrap returns its widget untouched
 * and trigger returns false. A wrapped widget is remembered by name, so a later trigger can attach
 * the effect to it before running it forward.
 */
#include "tessel_flow/widgets/widget_animations.h"

namespace orv {

const std::vector<ui::Effect> &AnimationInfo::effects() {
    if (!builtEffects)
        builtEffects = buildEffects ? buildEffects() : std::vector<ui::Effect>{};
    return *builtEffects;
}

void createAnimation(AnimationInfo &info, QObject *tickerSource) {
    info.controller = new ui::EffectAnimation(info.effects(), tickerSource);
}

void setupAnimations(std::map<QString, AnimationInfo> &animations, QObject *tickerSource) {
    for (auto &entry : animations)
        createAnimation(entry.second, tickerSource);
}

QWidget *animateOnActionTrigger(QWidget *widget, AnimationInfo &info, bool hasBeenTriggered) {
    if (!widget || !info.controller)
        return widget;
    if (hasBeenTriggered || info.showInitialState) {
        // An effect sits on one widget at a time, so wrapping a second widget under the same name
        // moves it off the first.
        if (widget->graphicsEffect() != info.controller)
            widget->setGraphicsEffect(info.controller);
    }
    return widget;
}

QWidget *PageAnimations::wrap(const QString &name, QWidget *widget) {
    const auto it = animationsMap.find(name);
    if (it == animationsMap.end())
        return widget;
    m_widgets[name] = widget;
    return animateOnActionTrigger(widget, it->second, hasBeenTriggered(name));
}

bool PageAnimations::trigger(const QString &name) {
    const auto it = animationsMap.find(name);
    if (it == animationsMap.end() || !it->second.controller)
        return false;
    m_triggered[name] = true;
    // Null when the name was never wrapped or its widget has been destroyed; the controller still
    // runs.
    if (QWidget *w = m_widgets[name])
        animateOnActionTrigger(w, it->second, true);
    it->second.controller->forward();
    return true;
}

ui::EffectAnimation *PageAnimations::controller(const QString &name) const {
    const auto it = animationsMap.find(name);
    return it == animationsMap.end() ? nullptr : it->second.controller.data();
}

} // namespace orv
