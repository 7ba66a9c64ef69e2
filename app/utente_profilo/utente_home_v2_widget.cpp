/*
 * Builds the profile page: a scrolling column with the user's card, the buttons to other pages and
 * the version line, and below it a bottom bar that stays in place. The card comes from scheda(),
 * which AuthUserStreamWidget holds as its builder, so it is made anew from the current user record
 * whenever that widget calls it; the rest is built once. Two local helpers of the constructor make
 * the buttons: bottone the widget, apri the action that pushes a route.
 */
#include "utente_profilo/utente_home_v2_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/apri_link.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/righe_etichetta.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "utente_profilo/header_utente_widget.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

QString siNo(bool valore) {
    return valore ? QStringLiteral("S\u00EC") : QStringLiteral("No");
}

// The frame has no shape of its own: the fixed height of one pixel and the background colour make
// the line.
QFrame *divisore(QWidget *parent, const QColor &colore) {
    auto *linea = new QFrame(parent);
    linea->setFixedHeight(1);
    linea->setStyleSheet(QStringLiteral("background: %1;").arg(colore.name()));
    return linea;
}

} // namespace

UtenteHomeV2Widget::UtenteHomeV2Widget(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 0);
    col->setSpacing(12);

    auto *scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    // The second selector reaches the content widget inside the viewport, so the page's grey shows
    // between the buttons.
    scorri->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    auto *contenuto = new QWidget(scorri);
    auto *c = new QVBoxLayout(contenuto);
    c->setContentsMargins(0, 0, 0, 12);
    c->setSpacing(10);

    // scheda() gets the stream widget as context and makes it the card's parent, so the card
    // belongs to that widget and not to the page.
    m_scheda = new AuthUserStreamWidget([this](QWidget *ctx) { return scheda(ctx); }, contenuto);
    c->addWidget(m_scheda);

    // Captures by reference, which holds because it is called only inside this constructor. Each
    // call appends to the column, so the order of the calls is the order on screen.
    const auto bottone = [&](const QString &testo, const QString &icona, const QString &nome,
                             AsyncAction azione) {
        auto *b = new BottoneIconaNavWidget(
            testo, iconaWidget(FFIcon{icona, 24, QColor(Qt::white)}, contenuto), std::move(azione),
            std::nullopt, contenuto);
        b->setObjectName(nome);
        c->addWidget(b);
    };
    // Returns an action that keeps the bare pointer rotta and reads it at the tap, so the argument
    // must be a string literal; the characters of a temporary string would be gone by then. The
    // router too is looked up only at the tap, when the page is in place.
    const auto apri = [this](const char *rotta) -> AsyncAction {
        return [this, rotta]() -> QCoro::Task<void> {
            AppRouter::of(this)->pushNamed(QString::fromLatin1(rotta));
            co_return;
        };
    };
    bottone(QStringLiteral("Privacy"), QStringLiteral("privacy"),
            QStringLiteral("profilo_utentePrivacyV2"), apri("utentePrivacyV2"));
    bottone(QStringLiteral("Abitudini Alimentari"), QStringLiteral("eating_habits"),
            QStringLiteral("profilo_utenteAbitudiniAlimentariV2"),
            apri("utenteAbitudiniAlimentariV2"));
    bottone(QStringLiteral("I miei documenti"), QStringLiteral("folder_shared"),
            QStringLiteral("profilo_MieiDocumenti"), apri("MieiDocumenti"));
    // The guide is a link and not a route, so it has an action of its own in place of apri.
    bottone(QStringLiteral("Guida"), QStringLiteral("auto_stories"),
            QStringLiteral("profilo_guida"), [this]() -> QCoro::Task<void> {
                co_await apriLink(this, QString::fromLatin1(kIndirizzoGuida));
            });
    c->addWidget(testoConStile(
        QStringLiteral("Sicurezza e accesso"),
        tema->titleSmall().override({.color = tema->grayTextV2(), .fontWeight = 700}), contenuto));
    bottone(QStringLiteral("Cambia email"), QStringLiteral("alternate_email"),
            QStringLiteral("profilo_utenteCambioEmailV2"), apri("utenteCambioEmailV2"));
    bottone(QStringLiteral("Reimposta password"), QStringLiteral("lock_reset"),
            QStringLiteral("profilo_utenteResetPasswordV2"), apri("utenteResetPasswordV2"));

    // The version is plain text written here: it changes only when this line is edited.
    QLabel *versione =
        testoConStile(QStringLiteral("2026.09.11 V.4.20 (178) "),
                      tema->bodySmall().override({.color = tema->secondaryText()}), contenuto);
    versione->setObjectName(QStringLiteral("profilo_versione"));
    versione->setAlignment(Qt::AlignCenter);
    c->addSpacing(8);
    c->addWidget(versione);
    QLabel *autore =
        testoConStile(QStringLiteral("powered by <b>Calvenor </b>"), tema->bodySmall(), contenuto);
    autore->setTextFormat(Qt::RichText);
    autore->setAlignment(Qt::AlignCenter);
    c->addWidget(autore);
    c->addStretch();
    // The content gets its layout and children first, since QScrollArea wants the layout in place
    // before setWidget().
    scorri->setWidget(contenuto);
    // The stretch gives the scroll area all the height the bottom bar leaves, so the bar stays
    // visible however long the content is.
    col->addWidget(scorri, 1);

    MenuBottomParametri p;
    p.testo = QStringLiteral("BACK");
    p.mostraFreccia = true;
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    // Both actions of the bar capture the page, which is the bar's parent and so outlives it.
    p.azioneSinistra = [this]() -> QCoro::Task<void> {
        safePop(this);
        co_return;
    };
    p.azioneHome = apri("timeHomeV2");
    col->addWidget(new MenuBottomWidget(p, this));
}

// Builds one card from a snapshot of the user record. The record can be absent, so each read of it
// tests r first and the card still comes out whole, with empty texts, 0 and "No" in place of the
// data.
QWidget *UtenteHomeV2Widget::scheda(QWidget *context) {
    const auto tema = TesselFlowTheme::of(context);
    const std::optional<UsersRecord> r = currentUserRecord();
    auto *card = new RiquadroNav(context);
    card->riempimento = Qt::white;
    card->raggi = CornerRadii::all(16);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(6);
    col->addWidget(new HeaderUtenteWidget(r ? fullName(r->name(), r->surname()) : QString(),
                                          currentUserPhoto(), card));
    // Zero stands for no number: 57 gives "ID 57", while 0 passes an empty text to
    // valoreLeggibile(), which chooses what to show for it.
    const long long numero = r ? r->numeroID() : 0;
    QLabel *id = testoConStile(
        QStringLiteral("ID ") +
            RigaInformativa::valoreLeggibile(numero != 0 ? QString::number(numero) : QString()),
        tema->bodySmall().override({.color = tema->grayTextV2()}), card);
    id->setObjectName(QStringLiteral("profilo_id"));
    col->addWidget(id);
    // The rows appear in this order. The e-mail comes from the signed-in user and not from r, so
    // it does not depend on the record.
    const QList<std::pair<QString, QString>> righe = {
        {QStringLiteral("Azienda"), r ? r->azienda() : QString()},
        {QStringLiteral("Mansione"), etichettaMansione(r ? r->livelloGestione() : QString())},
        {QStringLiteral("Livello"), QString::number(r ? r->grado() : 0)},
        {QStringLiteral("Lettera"), r ? r->lettera() : QString()},
        {QStringLiteral("Salta livello"), siNo(r && r->saltaGrado())},
        {QStringLiteral("Esente da timbrature"), siNo(r && r->noTimb())},
        {QStringLiteral("Email"), currentUserEmail()},
    };
    // A divider goes before each row but the first, so the seven rows get six lines and none at
    // either end.
    for (qsizetype i = 0; i < righe.size(); ++i) {
        if (i > 0)
            col->addWidget(divisore(card, tema->grayBorderV2()));
        col->addWidget(new RigaInformativa(righe[i].first, righe[i].second, card));
    }
    auto *quadro = new BoxRiferimentoWidget(
        QStringLiteral("Quadro di Riferimento"),
        RigaInformativa::valoreLeggibile(r ? r->quadro() : QString()), false, {}, card);
    quadro->setObjectName(QStringLiteral("profilo_quadro"));
    col->addWidget(quadro);
    // The box of the superior is left out only for a record that has saltaGrado set; without a
    // record it is shown, with an empty value passed to valoreLeggibile().
    if (!(r && r->saltaGrado())) {
        auto *capo = new BoxRiferimentoWidget(
            QStringLiteral("Capo Reparto"),
            RigaInformativa::valoreLeggibile(r ? r->superiore() : QString()), false, {}, card);
        capo->setObjectName(QStringLiteral("profilo_capo_reparto"));
        col->addWidget(capo);
    }
    return card;
}

} // namespace orv
