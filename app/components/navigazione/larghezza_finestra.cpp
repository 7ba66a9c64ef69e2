/*
 * Calls a callback when a page is shown or its top-level window is resized, in height as well as
 * width. One observer, a child of the page, filters the events of both and moves its filter when
 * the page changes window.
 */
#include "components/navigazione/larghezza_finestra.h"

#include <QEvent>
#include <QPointer>

namespace orv {

namespace {

// Owned by the page: follows the page's window, which may change while the
// page is reparented into the router's frame.
class OsservaFinestra : public QObject {
public:
    OsservaFinestra(QWidget *pagina, std::function<void()> adatta)
        : QObject(pagina)
        , m_pagina(pagina)
        , m_adatta(std::move(adatta)) {
        pagina->installEventFilter(this);
        segui();
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override {
        if (oggetto == m_pagina) {
            if (evento->type() == QEvent::Show || evento->type() == QEvent::ParentChange) {
                // The window is looked up before the callback runs, so later resizes come from the
                // right one.
                segui();
                if (evento->type() == QEvent::Show)
                    m_adatta();
            }
        } else if (oggetto == m_finestra && evento->type() == QEvent::Resize) {
            m_adatta();
        }
        // Events are observed, not consumed.
        return false;
    }

private:
    void segui() {
        QWidget *finestra = m_pagina ? m_pagina->window() : nullptr;
        // A page that is still its own window is not followed.
        if (finestra == m_finestra || finestra == m_pagina)
            return;
        if (m_finestra)
            m_finestra->removeEventFilter(this);
        m_finestra = finestra;
        if (m_finestra)
            m_finestra->installEventFilter(this);
    }

    QPointer<QWidget> m_pagina;
    QPointer<QWidget> m_finestra;
    std::function<void()> m_adatta;
};

} // namespace

void seguiLarghezzaFinestra(QWidget *pagina, std::function<void()> adatta) {
    if (pagina && adatta)
        new OsservaFinestra(pagina, std::move(adatta));
}

} // namespace orv
