#pragma once

#include "platform/ui/effects.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace orv {

enum class AnimationTrigger { onActionTrigger };

// One animation of a page: its effects and the controller that runs them.
struct AnimationInfo {
    AnimationTrigger trigger = AnimationTrigger::onActionTrigger;
    std::function<std::vector<ui::Effect>()> buildEffects;
    bool showInitialState = false;
    QPointer<ui::EffectAnimation> controller;

    // Built on first read, then kept.
    const std::vector<ui::Effect> &effects();

    std::optional<std::vector<ui::Effect>> builtEffects;
};

// Gives the animation a new controller owned by the page (`tickerSource`).
void createAnimation(AnimationInfo &info, QObject *tickerSource);
void setupAnimations(std::map<QString, AnimationInfo> &animations, QObject *tickerSource);

// Wraps the widget in the animation when it has been triggered or shows its
// initial state; otherwise leaves it unchanged. Returns the widget.
QWidget *animateOnActionTrigger(QWidget *widget, AnimationInfo &info,
                                bool hasBeenTriggered = false);

// The animations of one page, started by name on the user's action.
class PageAnimations {
public:
    std::map<QString, AnimationInfo> animationsMap;

    void setup(QObject *tickerSource) { setupAnimations(animationsMap, tickerSource); }
    // Wraps a widget in the named animation (see animateOnActionTrigger).
    QWidget *wrap(const QString &name, QWidget *widget);
    // Marks the named animation as triggered and runs it from its start;
    // false for an unknown name.
    bool trigger(const QString &name);
    bool hasBeenTriggered(const QString &name) const { return m_triggered.count(name) > 0; }
    ui::EffectAnimation *controller(const QString &name) const;

private:
    std::map<QString, bool> m_triggered;
    std::map<QString, QPointer<QWidget>> m_widgets;
};

} // namespace orv
