/*
 * Shows the privacy notice for the signed-in user's company and records the decision. The content
 * is made by a builder given to the stream widget, and each build reads the current record afresh
 * to choose between the accepted view and the two decision buttons. Accepting writes to the user's
 * own document, lifts the hold and opens "utenteHomeV2"; refusing and the exit icon share one path
 * that signs out, lifts the hold and leaves. Both paths lift the hold before checking that the
 * page still exists.
 */
#include "utente_profilo/utente_privacy_v2_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_auth_manager.h"
#include "backend/backend.h"
#include "backend/firestore.h"
#include "componenti_a/componenti/varie/back/back_widget.h"
#include "components/accesso_menu/informativa_obbligata.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/clock.h"
#include "platform/ui/messages.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "utente_profilo/contenuto_privacy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// The two decision buttons differ only in text, object name, colour and action; the parent owns
// the result.
FFButtonWidget *bottoneDecisione(const QString &testo, const QString &nome, QColor colore,
                                 AsyncAction azione, const TesselFlowTheme &tema, QWidget *parent) {
    FFButtonOptions opzioni;
    opzioni.height = 40;
    opzioni.width = kInfiniteWidth;
    opzioni.color = colore;
    opzioni.borderRadius = CornerRadii::all(8);
    opzioni.textStyle = tema.titleSmall().override({.color = QColor(Qt::white)});
    auto *b = new FFButtonWidget(testo, std::move(azione), opzioni, {}, parent);
    b->setObjectName(nome);
    return b;
}

} // namespace

UtentePrivacyV2Widget::UtentePrivacyV2Widget(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder captures this page, which is also the stream widget's parent and so outlives it.
    m_contenuto =
        new AuthUserStreamWidget([this](QWidget *context) { return costruisci(context); }, this);
    layout->addWidget(m_contenuto);
}

// Returns a new widget tree parented to the context. The record's values are copied into this
// tree, so a later change shows only through another build.
QWidget *UtentePrivacyV2Widget::costruisci(QWidget *context) {
    const auto tema = TesselFlowTheme::of(context);
    // Without a record the page behaves as not accepted: an empty company name is passed to the
    // notice, there is no back button and the decision buttons appear.
    const std::optional<UsersRecord> record = currentUserRecord();
    const bool accettata = record && record->privacy();
    const QString azienda = record ? record->azienda() : QString();

    auto *corpo = new QWidget(context);
    auto *col = new QVBoxLayout(corpo);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(8);

    auto *riga = new QHBoxLayout();
    // The way back exists only after acceptance. Before it, this page offers just accepting or
    // signing out.
    if (accettata) {
        auto *indietro = new BackWidget(corpo);
        indietro->setObjectName(QStringLiteral("privacy_indietro"));
        riga->addWidget(indietro);
    }
    riga->addStretch();
    TesselFlowIconButton::Settings porta;
    porta.icon = FFIcon{QStringLiteral("login"), 30, tema->primaryText()};
    porta.buttonSize = 44;
    auto *esciBottone = new TesselFlowIconButton(
        porta, [this]() { return esci(); }, corpo);
    esciBottone->setObjectName(QStringLiteral("privacy_esci"));
    riga->addWidget(esciBottone);
    col->addLayout(riga);

    auto *scorri = new QScrollArea(corpo);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    auto *interno = new QWidget(scorri);
    interno->setObjectName(QStringLiteral("privacy_interno"));
    // The selector names this one widget because a bare background rule would also apply to its
    // children.
    interno->setStyleSheet(
        QStringLiteral("#privacy_interno { background: %1; }").arg(tema->grayBgV2().name()));
    scorri->setWidget(interno);
    auto *testo = new QVBoxLayout(interno);
    testo->setContentsMargins(0, 0, 0, 24);
    testo->setSpacing(16);
    testo->addWidget(new ContenutoPrivacy(sezioniPrivacyPer(azienda), interno));

    auto *decisione = new QWidget(interno);
    decisione->setMaximumWidth(720);
    auto *righe = new QHBoxLayout(decisione);
    righe->setContentsMargins(0, 0, 0, 0);
    righe->setSpacing(12);
    // Once accepted, a label takes the place of the buttons, so a later visit can't write a new
    // acceptance time.
    if (accettata) {
        QLabel *fatto = testoConStile(
            QStringLiteral("ACCETTATA"),
            tema->titleLarge().override({.decoration = TextDecoration::underline}), decisione);
        fatto->setObjectName(QStringLiteral("privacy_accettata"));
        fatto->setAlignment(Qt::AlignCenter);
        righe->addWidget(fatto);
    } else {
        righe->addWidget(bottoneDecisione(
            QStringLiteral("Accetta"), QStringLiteral("privacy_accetta"), tema->verde(),
            [this]() { return accetta(); }, *tema, decisione));
        righe->addWidget(bottoneDecisione(
            QStringLiteral("Rifiuta"), QStringLiteral("privacy_rifiuta"), tema->appleRosso(),
            [this]() { return esci(); }, *tema, decisione));
    }
    // Stretches of 1, 100 and 1 give the middle nearly the whole row until its 720 limit, after
    // which the rest goes to the sides. A row of 510 gives about 5, 500 and 5; a row of 1020 gives
    // 150, 720 and 150.
    auto *centro = new QHBoxLayout();
    centro->addStretch(1);
    centro->addWidget(decisione, 100);
    centro->addStretch(1);
    testo->addLayout(centro);
    QLabel *nota =
        testoConStile(QStringLiteral("Puoi entrare in Orvanto solo dopo aver accettato questa "
                                     "informativa."),
                      tema->bodySmall().override({.color = tema->grayTextV2()}), interno);
    nota->setAlignment(Qt::AlignCenter);
    nota->setWordWrap(true);
    testo->addWidget(nota);
    testo->addStretch();
    col->addWidget(scorri, 1);
    return corpo;
}

// Writes the acceptance and its time, then moves on only if the write succeeded. A failed write
// keeps the page and the hold as they are, so the user can press again.
QCoro::Task<void> UtentePrivacyV2Widget::accetta() {
    QPointer<UtentePrivacyV2Widget> self(this);
    // The user's own document, never one found by number and company.
    const QString uid = currentUserUid();
    const db::Map campi =
        createUsersRecordData({.privacy = true, .dataPrivacy = core::clock().now()});
    // Starting from a failure lets an empty uid share the error path of a failed write: the user
    // reads "Errore: nessun utente connesso".
    core::Status scritto = core::Status::failure(QStringLiteral("unauthenticated"),
                                                 QStringLiteral("nessun utente connesso"));
    // An empty uid would make the path "users/", which names no document.
    if (!uid.isEmpty()) {
        const db::DocumentReference proprio(QStringLiteral("users/") + uid);
        scritto = co_await firestore().update(proprio, campi);
    }
    // Accepted: the hold ends before the record's change arrives.
    if (scritto.ok())
        InformativaObbligata::instance().libera();
    // Checked only after the hold is lifted: a stored acceptance counts even if the page was
    // closed during the write. From here on the code uses the page itself.
    if (!self)
        co_return;
    if (!scritto.ok()) {
        ui::showMessage(this, QStringLiteral("Errore: ") + scritto.error().message);
        co_return;
    }
    static_cast<void>(pushNamedAuth(this, QStringLiteral("utenteHomeV2"), true));
}

// Serves both "Rifiuta" and the exit icon. The router is prepared before the sign-out begins, and
// the redirect location is cleared before navigating.
QCoro::Task<void> UtentePrivacyV2Widget::esci() {
    QPointer<UtentePrivacyV2Widget> self(this);
    AppRouter *router = AppRouter::of(this);
    router->prepareAuthEvent();
    co_await authManager().signOut();
    // The hold belongs to the session, not to this page, so it is lifted even when the page has
    // gone during the sign-out.
    InformativaObbligata::instance().libera();
    if (!self)
        co_return;
    AppRouter::of(this)->clearRedirectLocation();
    goNamedAuth(this, true);
}

} // namespace orv
