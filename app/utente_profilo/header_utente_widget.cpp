/*
 * Draws the top band and the value rows of the profile card, and carries out the sign-out that the
 * band's button starts. The button runs esciVersoLogin, which finds the enclosing page, tells the
 * router, waits for the sign-out and then opens the login page if that page is still there. The
 * band may be destroyed during the wait, so what follows relies on the page and not on the band.
 */
#include "utente_profilo/header_utente_widget.h"

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_auth_manager.h"
#include "components/foto_rotonda/foto_rotonda.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include <memory>

namespace orv {

QCoro::Task<void> esciVersoLogin(QWidget *context) {
    // The guard is the page the header is on, not the header: the header is
    // rebuilt as soon as the signed-in record empties, which may be well
    // before the sign-out ends (a keyring's delete job).
    RoutePage *pagina = nullptr;
    // Stops at the nearest enclosing RoutePage. With none above, the context itself becomes the
    // guard and no closing is tracked.
    for (QWidget *w = context; w && !pagina; w = w->parentWidget())
        pagina = qobject_cast<RoutePage *>(w);
    // Becomes null if the widget is destroyed during the wait. The flag below covers the other
    // case, a page closed but not yet deleted.
    QPointer<QWidget> guard = pagina ? static_cast<QWidget *>(pagina) : context;
    // A page closed before the sign-out ends navigates nowhere.
    auto chiusa = std::make_shared<bool>(false);
    if (pagina)
        QObject::connect(pagina, &RoutePage::closed, pagina, [chiusa] { *chiusa = true; });
    // Must come before signOut, whose event would otherwise reach a router that is not prepared
    // for it.
    if (AppRouter *router = AppRouter::of(context))
        router->prepareAuthEvent();
    // Past this point `context` may be gone: use only the guard and the shared flag.
    co_await authManager().signOut();
    if (!guard || *chiusa)
        co_return;
    if (AppRouter *router = AppRouter::of(guard))
        router->clearRedirectLocation();
    goNamedAuth(guard, true);
}

HeaderUtenteWidget::HeaderUtenteWidget(const QString &nome, const QString &foto, QWidget *parent)
    : RiquadroNav(parent) {
    const auto tema = TesselFlowTheme::of(parent);
    riempimento = tema->tealPrimaryV2();
    raggi = CornerRadii::all(12);
    setFixedHeight(78);
    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(10, 9, 14, 9);
    riga->setSpacing(12);

    auto *cornice = new RiquadroNav(this);
    cornice->setFixedSize(60, 60);
    cornice->riempimento = Qt::white;
    cornice->bordo = tema->grayTextLightV2();
    cornice->spessoreBordo = 2;
    // Half of the 60 pixel side, which makes the frame a circle; the 48 pixel picture leaves 6
    // pixels around it.
    cornice->raggi = CornerRadii::all(30);
    auto *corniceL = new QHBoxLayout(cornice);
    corniceL->setContentsMargins(0, 0, 0, 0);
    // Without a photo of the signed-in user the icon shows, whatever address was given.
    auto *immagine =
        new FotoRotonda(currentUserPhoto().isEmpty() ? QString() : foto, 48,
                        FFIcon{QStringLiteral("person"), 40, tema->grayTextV2()}, cornice);
    immagine->setObjectName(QStringLiteral("header_foto"));
    corniceL->addWidget(immagine, 0, Qt::AlignCenter);
    riga->addWidget(cornice);

    QLabel *etichetta =
        testoConStile(nome.isEmpty() ? QStringLiteral("nome utente") : nome,
                      tema->titleLarge().override({.color = tema->grayTextV2()}), this);
    etichetta->setObjectName(QStringLiteral("header_nome"));
    riga->addWidget(etichetta, 1);

    auto *esci =
        new AreaCliccabile([this]() -> QCoro::Task<void> { co_await esciVersoLogin(this); }, this);
    esci->setObjectName(QStringLiteral("header_esci"));
    esci->setFixedSize(44, 44);
    formaAnelloFuoco(esci, kAnelloPillola);
    auto *cerchio = new RiquadroNav(esci);
    cerchio->setGeometry(0, 0, 44, 44);
    cerchio->riempimento = Qt::white;
    cerchio->raggi = CornerRadii::all(22);
    // The circle covers the whole button, so mouse events have to pass through it to the clickable
    // area.
    cerchio->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *cerchioL = new QHBoxLayout(cerchio);
    cerchioL->setContentsMargins(0, 0, 0, 0);
    cerchioL->addWidget(
        iconaWidget(FFIcon{QStringLiteral("logout"), 24, tema->grayTextV2()}, cerchio), 0,
        Qt::AlignCenter);
    riga->addWidget(esci);
}

RigaInformativa::RigaInformativa(const QString &etichetta, const QString &valore, QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(0, 8, 0, 8);
    QLabel *sinistra =
        testoConStile(etichetta, tema->bodyMedium().override({.color = tema->grayTextV2()}), this);
    sinistra->setObjectName(QStringLiteral("riga_etichetta"));
    sinistra->setWordWrap(true);
    m_valore =
        testoConStile(valoreLeggibile(valore),
                      tema->bodyMedium().override({.color = Qt::black, .fontWeight = 600}), this);
    m_valore->setObjectName(QStringLiteral("riga_valore"));
    m_valore->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_valore->setWordWrap(true);
    // Label and value share the width 4 to 5: of 360 pixels, about 160 and 200. Both wrap within
    // their share.
    riga->addWidget(sinistra, 4);
    riga->addWidget(m_valore, 5);
}

// Gives the text as displayed, so an empty value comes back as the em dash.
QString RigaInformativa::valoreMostrato() const {
    return m_valore->text();
}

QString RigaInformativa::valoreLeggibile(const QString &testo) {
    const QString t = testo.trimmed();
    return t.isEmpty() ? QStringLiteral("\u2014") : t;
}

} // namespace orv
