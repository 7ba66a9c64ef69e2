#pragma once

#include "backend/backend.h"
#include "platform/core/stream.h"
#include "tessel_flow/router/nav.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

class AuthUserStreamWidget;
class MenuBottomWidget;

// The live day document of a user: the first of `timeComputoGiornaliero`
// whose company and day code match. With no number (0) or no company it
// runs no query and gives at once an empty list: employee number 0 means
// "no number" and selects nobody's day.
core::Stream<QList<TimeComputoGiornalieroRecord>> giornoDiOggi(const QString &azienda, int numero,
                                                               const QDateTime &adesso);

// The page of route "timeHomeV2": the greeting, today's clock-in state and
// times, and the ways to the other pages. Elements: "home_orologio",
// "home_richieste", "home_stato", "home_etichetta_timbrature",
// "home_chip_timbratura" (one per time), "home_storico"; the bottom bar's
// "bottone_sinistra" and "bottone_menu".
class TimeHomeV2Widget : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit TimeHomeV2Widget(QWidget *parent = nullptr);

    // Under other pages it is let go: it has no choices to keep.
    std::any scelte() const override { return {}; }
    void riprendiScelte(const std::any &) override {}

    // The pending total read at opening (0 until it arrives).
    int pendingTotale() const { return m_pending; }

private:
    QWidget *costruisci(QWidget *context);
    QCoro::Task<void> avvio();
    void aggiornaBarra();
    void montaBarra(QWidget *posto);

    AuthUserStreamWidget *m_contenuto = nullptr;
    int m_pending = 0;
    bool m_pendingLetto = false;
};

} // namespace orv
