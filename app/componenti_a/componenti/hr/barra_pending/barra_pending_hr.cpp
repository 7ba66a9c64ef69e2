/*
 * Holds one bottom bar in a bare container and replaces it whole whenever its inputs change.
 * `monta` builds the bar from the stored count, the theme and the menu permission; the record
 * stream, the constructor and `conta` all call it. The count is taken once per widget, after
 * construction, so until it arrives the bar has the colour for 0.
 */
#include "componenti_a/componenti/hr/barra_pending/barra_pending_hr.h"

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/segui_query.h"
#include "custom_code/actions/conta_pending.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QVBoxLayout>

namespace orv {

BarraPendingHR::BarraPendingHR(Opzioni opzioni, QWidget *parent)
    : QWidget(parent)
    , m_opzioni(std::move(opzioni)) {
    setObjectName(QStringLiteral("barra_pending_hr"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    QPointer<BarraPendingHR> self(this);
    m_record = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &) {
            if (self)
                self->monta();
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("barra_pending_hr: record utente"));
    // The stream may have delivered a record during the subscription and built the bar already;
    // otherwise it is built here, so the container does not start empty.
    if (!m_barra)
        monta();
    // Queued, so the count starts after the constructor has returned and the creator has had time
    // to connect to `contato`.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                static_cast<void>(self->conta());
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> BarraPendingHR::conta() {
    QPointer<BarraPendingHR> self(this);
    const std::optional<UsersRecord> utente = currentUserRecord();
    const QString tipo = QStringLiteral("totale");
    const QString email = currentUserEmail();
    const QString azienda = utente ? utente->azienda() : QString();
    const int totale = co_await contaPendingPerTipo(tipo, email, azienda);
    if (!self)
        co_return;
    // The count is stored before `monta`, which picks the tint from it. The signal comes last, so
    // listeners find `pending()` and `barra()` up to date.
    m_pending = totale;
    monta();
    Q_EMIT contato(totale);
}

void BarraPendingHR::monta() {
    const auto tema = TesselFlowTheme::of(this);
    // The bar being replaced may be the one whose button is still running its action, so it is
    // only hidden here and deleted once control is back in the event loop.
    if (m_barra) {
        m_barra->hide();
        m_barra->deleteLater();
    }
    QPointer<BarraPendingHR> self(this);
    const QColor tinta = m_pending >= 1 ? tema->redErrorV2() : tema->tealLightV2();
    MenuBottomParametri p;
    p.testo = QStringLiteral("BACK");
    p.mostraFreccia = true;
    // `tingeBack` wins over `coloreBack`: with 2 waiting requests "BACK" is red even if a colour
    // was given. With neither, it is transparent.
    p.coloreSinistra =
        m_opzioni.tingeBack ? tinta : m_opzioni.coloreBack.value_or(QColor(Qt::transparent));
    p.coloreMenu = tinta;
    p.azioneSinistra = [self]() -> QCoro::Task<void> {
        if (self)
            safePop(self);
        co_return;
    };
    p.azioneHome = [self]() -> QCoro::Task<void> {
        if (self) {
            if (AppRouter *router = AppRouter::of(self))
                router->pushNamed(QStringLiteral("timeHomeV2"));
        }
        co_return;
    };
    p.mostraMenu = puoAprireMenuQuadroCorrente();
    p.azioneMenu = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const QString modalita = QStringLiteral("quadro");
        // The widget can be destroyed while the menu is open, hence the second check of `self`
        // after the wait.
        co_await apriMenuQuadroEtc(self, modalita);
        if (self && self->m_opzioni.dopoMenu)
            self->m_opzioni.dopoMenu();
    };
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    p.iconaMensa = FFIcon{QStringLiteral("own3:E807"), 36, QColor(Qt::black)};
    m_barra = new MenuBottomWidget(p, this);
    layout()->addWidget(m_barra);
}

} // namespace orv
