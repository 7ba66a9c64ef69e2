#pragma once

#include "tessel_flow/widgets/ff_button_widget.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

namespace orv {

// The running actions of a page, by key. The page keeps it across its
// rebuilds, so that a button built again while its action runs still shows
// the busy indicator and ignores presses until the action ends.
class AzioniInCorso {
public:
    AzioniInCorso();

    // `azione` run under `chiave`: a start while one under the same key runs
    // is dropped. The action is copied: it may outlive the button and the page.
    AsyncAction azione(const QString &chiave, AsyncAction azione) const;
    bool inCorso(const QString &chiave) const;
    // Whether an action runs under any key.
    bool alcunaInCorso() const;
    // `bottone` shows the state of the action under `chiave` from now on.
    void segui(FFButtonWidget *bottone, const QString &chiave) const;

private:
    struct Stato {
        QHash<QString, int> inCorso;
        QHash<QString, QList<QPointer<FFButtonWidget>>> bottoni;
        void mostra(const QString &chiave);
    };
    std::shared_ptr<Stato> m_stato;
};

} // namespace orv
