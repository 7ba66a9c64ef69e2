/*
 * Builds a consent page with its text, a policy link, two choice buttons and a bottom bar. Both
 * choices go through one shared write to the user's record, and the page navigates away only when
 * that write succeeds; acceptance also waits on the record's stream first. The bar is replaced as
 * a whole when the pending count arrives or the menu closes. The page can be destroyed while a
 * coroutine is suspended, so the coroutines hold a QPointer to it and test that before touching
 * the page again.
 */
#include "sibe_chat/privacy_sibe_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "backend/firestore.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/apri_link.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/action_services.h"
#include "custom_code/actions/conta_pending.h"
#include "platform/core/clock.h"
#include "platform/core/stream_ops.h"
#include "platform/ui/messages.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// Both choices share size, corners and white text; only the label, object name, background and
// action differ. The background must therefore be dark enough for white to be readable.
FFButtonWidget *bottoneScelta(const QString &testo, const QString &nome, QColor colore,
                              AsyncAction azione, const TesselFlowTheme &tema, QWidget *parent) {
    FFButtonOptions opzioni;
    opzioni.height = 44;
    opzioni.width = 140;
    opzioni.color = colore;
    opzioni.borderRadius = CornerRadii::all(8);
    opzioni.textStyle = tema.titleSmall().override({.color = QColor(Qt::white)});
    auto *b = new FFButtonWidget(testo, std::move(azione), opzioni, {}, parent);
    b->setObjectName(nome);
    return b;
}

// The signed-in user's record once it shows the consent.
core::Stream<bool> consensoRegistrato() {
    const core::Stream<std::optional<UsersRecord>> record = authenticatedUserStream();
    // Wraps the record stream and captures it by value, so it is still there when someone
    // subscribes after this function has returned.
    return core::Stream<bool>::create([record](core::Observer<bool> o) {
        return record.subscribe(
            [o](const std::optional<UsersRecord> &r) {
                // A missing record or one without consent emits nothing, so a waiter is never
                // woken by a false. Records arriving as none, refused, accepted produce a single
                // true, at the third.
                if (r && r->consensoSibe())
                    o.next(true);
            },
            [o](const core::StreamError &e) { o.error(e); });
    });
}

} // namespace

void PrivacySibeModel::initState(QWidget *) {
    bottoneIconaNavModel = std::make_unique<BottoneIconaNavModel>();
    menuBottomModel = std::make_unique<MenuBottomModel>();
}

// Leaves both pointers null, so a second call has nothing to free.
void PrivacySibeModel::dispose() {
    bottoneIconaNavModel.reset();
    menuBottomModel.reset();
}

QString PrivacySibeWidget::testoConsenso() {
    return QStringLiteral(
               "Sibe è un assistente AI che ti aiuta a consultare informazioni HR (ferie, "
               "timbrature, documenti).") +
           QStringLiteral("\n\n") +
           QStringLiteral(
               "Per funzionare, le tue domande vengono inviate ad Anthropic (società che fornisce "
               "il modello Claude) e processate sui loro server. Sibe può anche leggere dati dal "
               "tuo account aziendale per rispondere alle tue richieste.") +
           QStringLiteral("\n\n") +
           QStringLiteral("I dati non vengono usati per addestrare modelli AI. Trattamento "
                          "conforme al GDPR.") +
           QStringLiteral("\n\n") +
           QStringLiteral("Toccando \"Accetto\" confermi di aver letto l'informativa.");
}

PrivacySibeWidget::PrivacySibeWidget(QWidget *parent)
    : QWidget(parent) {
    // Must come before montaBarra(), whose builder reads pendingTotale from the model.
    m_model = createModel<PrivacySibeModel>(this);
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    auto *interno = new QWidget(scorri);
    interno->setObjectName(QStringLiteral("privacy_sibe_interno"));
    // The selector names this one widget, because a rule without it would pass the background on
    // to the child widgets as well.
    interno->setStyleSheet(
        QStringLiteral("#privacy_sibe_interno { background: %1; }").arg(tema->grayBgV2().name()));
    scorri->setWidget(interno);
    auto *col = new QVBoxLayout(interno);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(20);

    // The header button leads nowhere.
    auto *testata = new BottoneIconaNavWidget(
        QStringLiteral("Privacy Sibe"),
        iconaWidget(FFIcon{QStringLiteral("star"), 24, tema->primaryText()}),
        []() -> QCoro::Task<void> { co_return; }, std::nullopt, interno);
    testata->setObjectName(QStringLiteral("privacy_sibe_testata"));
    col->addWidget(testata);

    QLabel *testo = testoConStile(testoConsenso(), tema->bodyLarge(), interno);
    testo->setObjectName(QStringLiteral("privacy_sibe_testo"));
    testo->setWordWrap(true);
    // As plain text the "\n\n" separators stay visible as blank lines; rich text would collapse
    // them into spaces.
    testo->setTextFormat(Qt::PlainText);
    col->addWidget(testo);

    FFButtonOptions policy;
    policy.height = 44;
    policy.width = kInfiniteWidth;
    policy.color = QColor(Qt::transparent);
    policy.borderRadius = CornerRadii::all(8);
    policy.borderSide = BorderSide{tema->grayBottoni(), 1};
    policy.iconPadding = QMargins(0, 0, 6, 0);
    policy.textStyle = tema->titleSmall().override({.color = tema->primaryText()});
    auto *link = new FFButtonWidget(
        QStringLiteral("Privacy Policy"),
        [self = QPointer<PrivacySibeWidget>(this)]() -> QCoro::Task<void> {
            // The action holds a QPointer and not a bare this, so if the page is already gone it
            // ends here without opening anything.
            if (!self)
                co_return;
            QCoro::Task<void> apertura = apriLink(self, privacyPolicyUrl());
            co_await std::move(apertura);
        },
        policy, FFIcon{QStringLiteral("text_fields"), 20, tema->primaryText()}, interno);
    link->setObjectName(QStringLiteral("privacy_sibe_policy"));
    col->addWidget(link);

    // Three equal stretches, before, between and after the buttons, share the spare width: with 90
    // pixels left over each gap gets about 30.
    auto *scelte = new QHBoxLayout();
    scelte->addStretch(1);
    scelte->addWidget(bottoneScelta(
        QStringLiteral("Accetto"), QStringLiteral("privacy_sibe_accetto"), tema->greenSuccessV2(),
        [self = QPointer<PrivacySibeWidget>(this)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<void> scelta = self->accetta();
            co_await std::move(scelta);
        },
        *tema, interno));
    scelte->addStretch(1);
    scelte->addWidget(bottoneScelta(
        QStringLiteral("Rifiuto"), QStringLiteral("privacy_sibe_rifiuto"), tema->error(),
        [self = QPointer<PrivacySibeWidget>(this)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<void> scelta = self->rifiuta();
            co_await std::move(scelta);
        },
        *tema, interno));
    scelte->addStretch(1);
    col->addLayout(scelte);
    // Takes up the spare height, so on a tall window the content stays at the top.
    col->addStretch();
    // The scroll area is the only stretching item, so the bar added below keeps its own height and
    // does not scroll with the text.
    layout->addWidget(scorri, 1);

    // A layout of its own reserves the bar's place, so montaBarra() can add a new bar without
    // knowing its position in the page.
    m_postoBarra = new QVBoxLayout();
    m_postoBarra->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_postoBarra);
    montaBarra();

    QPointer<PrivacySibeWidget> self(this);
    // Queued, so the count starts from the event loop after the constructor has returned. Until it
    // finishes the bar is drawn with zero pending requests.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                static_cast<void>(self->contaPending());
        },
        Qt::QueuedConnection);
}

PrivacySibeWidget::~PrivacySibeWidget() = default;

void PrivacySibeWidget::mousePressEvent(QMouseEvent *event) {
    // A press that reaches the page itself, and not a child that handles it, takes the keyboard
    // focus away from whichever child had it.
    if (QWidget *focale = focusWidget())
        focale->clearFocus();
    QWidget::mousePressEvent(event);
}

void PrivacySibeWidget::montaBarra() {
    // Deletion is deferred because azioneMenu calls this method from an action that belongs to the
    // bar being replaced; an immediate delete would destroy it while it runs.
    if (m_barra)
        m_barra->deleteLater();
    QPointer<PrivacySibeWidget> self(this);
    // Rebuilt at every change of the user's record.
    m_barra = new AuthUserStreamWidget(
        [self](QWidget *context) -> QWidget * {
            const auto tema = TesselFlowTheme::of(context);
            // Read each time the builder runs, not once when the bar is mounted, so a rebuild
            // caused by a record change shows the latest count.
            const int pending = self ? self->m_model->pendingTotale : 0;
            MenuBottomParametri p;
            p.testo = QStringLiteral("BACK");
            p.mostraFreccia = true;
            // Dark on the button's light teal, as on every other page.
            p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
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
            // A count of 0 passes false and gives the teal button; 1 or more passes true and gives
            // the red one.
            p.mostraMenu = puoAprireMenuQuadroCorrente(pending > 0);
            p.coloreMenu = pending >= 1 ? tema->redErrorV2() : tema->tealLightV2();
            p.azioneMenu = [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                const QString modalita = QStringLiteral("quadro");
                QCoro::Task<void> menu = apriMenuQuadroEtc(self, modalita);
                co_await std::move(menu);
                // The page may have closed while the menu was open. If it is still there, a new
                // bar makes the builder ask again whether the menu can be opened.
                if (self)
                    self->montaBarra();
            };
            return new MenuBottomWidget(p, context);
        },
        this);
    m_postoBarra->addWidget(m_barra);
}

QCoro::Task<void> PrivacySibeWidget::contaPending() {
    QPointer<PrivacySibeWidget> self(this);
    const std::optional<UsersRecord> record = currentUserRecord();
    const QString tipo = QStringLiteral("totale");
    const QString email = currentUserEmail();
    // When no record is available the count is still requested, with an empty azienda.
    const QString azienda = record ? record->azienda() : QString();
    QCoro::Task<int> conteggio = contaPendingPerTipo(tipo, email, azienda);
    const int totale = co_await std::move(conteggio);
    if (!self)
        co_return;
    // Stored before montaBarra(), since the new bar takes its colour from this value.
    m_model->pendingTotale = totale;
    montaBarra();
}

QCoro::Task<bool> PrivacySibeWidget::scrivi(bool consenso) {
    QPointer<PrivacySibeWidget> self(this);
    // Starts as a failure, so having no signed-in user follows the same path as a refused write:
    // the message is shown and the result is false. Only the update below can replace it.
    core::Status scritto = core::Status::failure(QStringLiteral("unauthenticated"),
                                                 QStringLiteral("nessun utente connesso"));
    if (const std::optional<db::DocumentReference> proprio = currentUserReference()) {
        // "Rifiuto" leaves the date of an earlier consent as it is.
        const db::Map campi = consenso
                                  ? createUsersRecordData({.consensoSibe = true,
                                                           .dataConsensoSibe = core::clock().now()})
                                  : createUsersRecordData({.consensoSibe = false});
        const db::DocumentReference riferimento = *proprio;
        QCoro::Task<core::Status> scrittura = firestore().update(riferimento, campi);
        scritto = co_await std::move(scrittura);
    }
    // Here false does not mean that the write failed: the page is gone, so there is nowhere to
    // show a message and nothing for the caller to continue.
    if (!self)
        co_return false;
    if (!scritto.ok()) {
        ui::showMessage(this, QStringLiteral("Errore: ") + scritto.error().message);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> PrivacySibeWidget::accetta() {
    QPointer<PrivacySibeWidget> self(this);
    QCoro::Task<bool> scrittura = scrivi(true);
    const bool scritto = co_await std::move(scrittura);
    // self is tested along with the result because the wait may have outlived the page. On a
    // failed write scrivi() has already shown the message, so nothing is added here.
    if (!self || !scritto)
        co_return;
    // The route guard reads the kept record: wait until it shows the consent.
    const core::Stream<bool> visto = consensoRegistrato();
    QCoro::Task<std::optional<bool>> attesa = core::firstWithin(visto, kAttesaConsenso);
    // The returned value is not used: the wait only gives the record time to catch up, for the
    // length set by kAttesaConsenso, and the chat is opened whatever it holds.
    co_await std::move(attesa);
    if (!self)
        co_return;
    AppRouter::of(this)->pushNamed(QStringLiteral("SibeChat"));
}

// Unlike accetta(), this navigates as soon as the write succeeds, without waiting for the record's
// stream to show the change.
QCoro::Task<void> PrivacySibeWidget::rifiuta() {
    QPointer<PrivacySibeWidget> self(this);
    QCoro::Task<bool> scrittura = scrivi(false);
    const bool scritto = co_await std::move(scrittura);
    if (!self || !scritto)
        co_return;
    AppRouter::of(this)->pushNamed(QStringLiteral("timeHomeV2"));
}

} // namespace orv
