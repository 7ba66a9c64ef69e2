/*
 * Provides the grey frame of the staff pages and their bottom bar. The bar starts empty: monta
 * draws it from the stored count, and contaPending fetches a new count and then calls monta. The
 * bar is rebuilt whole each time, so its colour and the menu's visibility follow the count and the
 * user at that moment.
 */
#include "amministrazione/pagina_personale.h"

#include "amministrazione/posto_pagina.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/menu_bottom.h"
#include "custom_code/actions/conta_pending.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QVBoxLayout>

namespace orv {

QVBoxLayout *pannelloPersonale(QWidget *pagina, int spazio) {
    const auto tema = TesselFlowTheme::of(pagina);
    pagina->setAutoFillBackground(true);
    QPalette pal = pagina->palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    pagina->setPalette(pal);
    auto *layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *pannello = new QWidget(pagina);
    auto *colonna = new QVBoxLayout(pannello);
    colonna->setContentsMargins(16, 12, 16, 8);
    colonna->setSpacing(spazio);
    // The stretch gives the panel all the spare height, so a bar added later to the page's own
    // layout sits at the bottom. Content belongs in the returned column, not in that outer layout.
    layout->addWidget(pannello, 1);
    return colonna;
}

BarraPersonale::BarraPersonale(QWidget *pagina, std::function<void()> dopoMenu)
    : QWidget(pagina)
    , m_pagina(pagina)
    , m_dopoMenu(std::move(dopoMenu)) {
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
}

QCoro::Task<void> BarraPersonale::contaPending() {
    // The bar can be destroyed while the count is on its way, so after the wait it is reached only
    // through this pointer. The user's data is read before the wait.
    QPointer<BarraPersonale> self(this);
    const std::optional<UsersRecord> utente = currentUserRecord();
    const QString tipo = QStringLiteral("totale");
    const QString email = currentUserEmail();
    const QString azienda = utente ? utente->azienda() : QString();
    const int totale = co_await contaPendingPerTipo(tipo, email, azienda);
    if (!self)
        co_return;
    self->m_pending = totale;
    self->monta();
}

void BarraPersonale::monta() {
    const auto tema = TesselFlowTheme::of(m_pagina);
    // The old bar is hidden before the new one is added, so the two never show together even
    // though the old one is deleted later.
    svuotaPostoPagina(this);
    MenuBottomParametri p;
    p.testo = QStringLiteral("BACK");
    p.mostraFreccia = true;
    // The same dark house as the other bars: a white one is lost on the light button.
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    // The actions hold the page weakly and do nothing once it is gone.
    const QPointer<QWidget> self = m_pagina;
    p.azioneSinistra = [self]() -> QCoro::Task<void> {
        if (self)
            safePop(self);
        co_return;
    };
    p.azioneHome = [self]() -> QCoro::Task<void> {
        if (self)
            AppRouter::of(self)->pushNamed(QStringLiteral("timeHomeV2"));
        co_return;
    };
    // The menu's visibility depends on whether something is waiting as well as on the current
    // user. Before the first count m_pending is 0, so the colour is teal; a count of 1 already
    // turns it red.
    p.mostraMenu = puoAprireMenuQuadroCorrente(m_pending > 0);
    p.coloreMenu = m_pending >= 1 ? tema->redErrorV2() : tema->tealLightV2();
    p.azioneMenu = [self, dopo = m_dopoMenu]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const QString modalita = QStringLiteral("quadro");
        co_await apriMenuQuadroEtc(self, modalita);
        if (self && dopo)
            dopo();
    };
    layout()->addWidget(new MenuBottomWidget(p, this));
}

} // namespace orv
