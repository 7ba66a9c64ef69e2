/*
 * Builds a two-tab page whose first tab signs in with e-mail and password and whose second hands
 * the invitation form two callbacks into this class. Both sign-in paths run in the same order:
 * prepare the router, await the sign-in, stop if there is no user or the page is gone, set the
 * privacy hold, then navigate. They differ in the target: the first tab reads the user's record to
 * choose between home and the privacy page, while the invitation path goes straight to the privacy
 * page. The shared column is resized whenever the page or its window changes width.
 */
#include "utente_profilo/utente_login_widget.h"

#include "auth/firebase_auth_manager.h"
#include "backend/backend.h"
#include "components/accesso_menu/informativa_obbligata.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/larghezza_finestra.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/tab_controller.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_button_tab_bar.h"
#include "utente_profilo/campo_testo.h"
#include "utente_profilo/iscrizione_server.h"
#include "utente_profilo/validazione_email.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

// The link under the password: a bold underlined text that reacts to clicks.
class Collegamento : public AreaCliccabile {
public:
    Collegamento(const QString &testo, const TextStyle &stile, AsyncAction azione, QWidget *parent)
        : AreaCliccabile(std::move(azione), parent) {
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(testoConStile(testo, stile, this));
    }
};

} // namespace

UtenteLoginWidget::UtenteLoginWidget(QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->secondaryBackground());
    setPalette(pal);

    m_tabs = new ui::TabController(2, 0, this);
    auto *esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(16, 24, 16, 16);
    m_colonna = new QWidget(this);
    m_colonna->setObjectName(QStringLiteral("login_colonna"));
    // The column's width comes from adattaColonna(), which fixes it; the alignment only centres it
    // in the space left over.
    esterno->addWidget(m_colonna, 1, Qt::AlignHCenter);
    auto *col = new QVBoxLayout(m_colonna);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);

    TesselFlowButtonTabBar::Settings schede;
    schede.tabs = {QStringLiteral("Accedi"), QStringLiteral("Ho un invito")};
    schede.labelStyle = tema->titleSmall();
    schede.unselectedLabelStyle = tema->titleSmall();
    schede.labelColor = tema->primaryText();
    schede.unselectedLabelColor = tema->secondaryText();
    schede.backgroundColor = tema->primaryBackground();
    schede.borderColor = tema->tealPrimaryV2();
    schede.unselectedBorderColor = tema->grayBorderV2();
    schede.borderWidth = 1;
    auto *barra = new TesselFlowButtonTabBar(schede, m_tabs, m_colonna);
    barra->setObjectName(QStringLiteral("login_schede"));
    barra->setFixedHeight(44);
    col->addWidget(barra);

    // The pages must be added in the order of the tab texts, because the controller's index goes
    // unchanged to setCurrentIndex: 0 is the sign-in page, 1 the invitation form. The stack starts
    // on its first page and the controller at 0, so they agree before any signal is sent.
    m_pagine = new QStackedWidget(m_colonna);
    m_pagine->addWidget(costruisciAccedi());
    m_pagine->addWidget(new IscrizioneInvitoForm(
        [this](QString e, QString c, QString p) { return onIscrivi(e, c, p); },
        [this](QString e, QString p) { return onAccedi(e, p); }, m_pagine));
    col->addWidget(m_pagine, 1);
    connect(m_tabs, &ui::TabController::indexChanged, m_pagine, &QStackedWidget::setCurrentIndex);
    seguiLarghezzaFinestra(this, [this] { adattaColonna(); });
    // Gives the column a width at once, without waiting for the first resize or window change.
    adattaColonna();
}

QWidget *UtenteLoginWidget::costruisciAccedi() {
    const auto tema = TesselFlowTheme::of(this);
    auto *scheda = new QWidget(this);
    auto *col = new QVBoxLayout(scheda);
    col->setContentsMargins(0, 16, 0, 0);
    col->setSpacing(8);
    QLabel *titolo = testoConStile(QStringLiteral("Orvanto"), tema->displaySmall(), scheda);
    titolo->setAlignment(Qt::AlignHCenter);
    col->addWidget(titolo);
    col->addSpacing(16);

    m_email = campoTesto(QStringLiteral("Email..."), QStringLiteral("login_email"), scheda);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    col->addWidget(m_email);
    m_erroreEmail = messaggioCampo(QStringLiteral("login_email_errore"), scheda);
    col->addWidget(m_erroreEmail);

    m_password =
        campoTesto(QStringLiteral("Password..."), QStringLiteral("login_password"), scheda);
    rendiSegreto(m_password);
    m_occhio = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_occhio->setObjectName(QStringLiteral("login_occhio"));
    connect(m_occhio, &QAction::triggered, this, [this] {
        m_passVisibility = !m_passVisibility;
        aggiornaOcchio();
    });
    // The action was created with an empty icon, so this call gives it the first one. It needs
    // both m_password and m_occhio to exist already.
    aggiornaOcchio();
    col->addWidget(m_password);
    m_errorePassword = messaggioCampo(QStringLiteral("login_password_errore"), scheda);
    col->addWidget(m_errorePassword);

    // The co_return is what makes this lambda a coroutine; without it the body would end without
    // returning the Task it declares.
    auto *link = new Collegamento(
        QStringLiteral("Password dimenticata?"),
        tema->bodyMedium().override({.fontWeight = 700, .decoration = TextDecoration::underline}),
        [this]() -> QCoro::Task<void> {
            AppRouter::of(this)->pushNamed(QStringLiteral("utenteResetPasswordV2"));
            co_return;
        },
        scheda);
    link->setObjectName(QStringLiteral("login_dimenticata"));
    col->addWidget(link, 0, Qt::AlignRight);
    col->addSpacing(8);

    FFButtonOptions opzioni;
    opzioni.height = 40;
    opzioni.width = kInfiniteWidth;
    opzioni.color = tema->tealPrimaryV2();
    opzioni.borderRadius = CornerRadii::all(8);
    opzioni.textStyle = tema->titleSmall().override({.color = QColor(Qt::white)});
    m_accedi = new FFButtonWidget(
        QStringLiteral("Accedi"), [this]() { return accedi(); }, opzioni, {}, scheda);
    m_accedi->setObjectName(QStringLiteral("login_accedi"));
    col->addWidget(m_accedi);
    ui::setMainButton(scheda, m_accedi);
    col->addStretch();

    // A change in either field refreshes both messages, but only after a first press of "Accedi"
    // has set m_validaSempre. Until then a half-typed address shows no error.
    for (QLineEdit *e : {m_email, m_password})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (m_validaSempre)
                aggiornaMessaggi();
        });
    return scheda;
}

// Derives the echo mode and the icon from the one flag, so they can't disagree. The icon shows the
// present state, not what a click would do: "visibility_off" while the password is hidden.
void UtenteLoginWidget::aggiornaOcchio() {
    const auto tema = TesselFlowTheme::of(this);
    m_password->setEchoMode(m_passVisibility ? QLineEdit::Normal : QLineEdit::Password);
    const QString nome =
        m_passVisibility ? QStringLiteral("visibility") : QStringLiteral("visibility_off");
    m_occhio->setIcon(QIcon(iconPixmap(nome, 22, tema->secondaryText(), devicePixelRatioF())));
}

// A valid field yields no message, which value_or turns into an empty text, so each label is given
// a new value on every call and an old error doesn't linger. With "a@b" and an empty password the
// texts are "Indirizzo non valido" and "Campo Obbligatorio".
void UtenteLoginWidget::aggiornaMessaggi() {
    mostraMessaggioCampo(m_erroreEmail, messaggioCampoEmail(m_email->text()).value_or(QString()));
    mostraMessaggioCampo(m_errorePassword,
                         messaggioCampoObbligatorio(m_password->text()).value_or(QString()));
}

QCoro::Task<void> UtenteLoginWidget::accedi() {
    // Set before the checks, so a refused attempt leaves live validation on for as long as the
    // page exists.
    m_validaSempre = true;
    aggiornaMessaggi();
    if (!isVisible())
        co_return;
    // Asks the validators again instead of reading the labels, so the decision doesn't depend on
    // how messages are displayed.
    if (messaggioCampoEmail(m_email->text()) || messaggioCampoObbligatorio(m_password->text()))
        co_return;
    AppRouter::of(this)->prepareAuthEvent();
    // The page can be destroyed while the sign-in is pending. The QPointer then turns null, and
    // the local copies of the texts live in the coroutine, not in the fields.
    QPointer<UtenteLoginWidget> self(this);
    const QString email = m_email->text();
    const QString password = m_password->text();
    const BaseAuthUserPtr utente = co_await authManager().signInWithEmail(this, email, password);
    if (!utente || !self)
        co_return;
    // A missing record counts as not accepted. Without a record, or with privacy false, the hold
    // is placed on this uid and the privacy page opens; with privacy true the hold is lifted and
    // "timeHomeV2" opens. The hold is settled before navigation starts.
    const std::optional<UsersRecord> record = currentUserRecord();
    const bool accettata = record && record->privacy();
    if (accettata)
        InformativaObbligata::instance().libera();
    else
        InformativaObbligata::instance().obbliga(utente->uid().value_or(QString()));
    static_cast<void>(pushNamedAuth(
        this, accettata ? QStringLiteral("timeHomeV2") : QStringLiteral("utentePrivacyV2"), true));
}

// The arguments are taken by value so that the coroutine owns them across the await. Nothing of
// the page is touched afterwards, which is why no QPointer guards this one.
QCoro::Task<std::optional<QString>> UtenteLoginWidget::onIscrivi(QString email, QString codice,
                                                                 QString password) {
    std::optional<QString> errore = co_await completaIscrizione(email, codice, password);
    co_return errore;
}

// Signs in like accedi() but doesn't look at the user's record: whoever arrives through the
// invitation form is held and sent to the privacy page, even if a record already says accepted.
QCoro::Task<void> UtenteLoginWidget::onAccedi(QString email, QString password) {
    AppRouter::of(this)->prepareAuthEvent();
    QPointer<UtenteLoginWidget> self(this);
    const BaseAuthUserPtr utente = co_await authManager().signInWithEmail(this, email, password);
    if (!utente || !self)
        co_return;
    InformativaObbligata::instance().obbliga(utente->uid().value_or(QString()));
    static_cast<void>(pushNamedAuth(this, QStringLiteral("utentePrivacyV2"), true));
}

void UtenteLoginWidget::adattaColonna() {
    // 40 % of the top-level window from 1280 up: the page's own width is
    // capped, so the window is measured, not the page.
    const int vista = window()->width();
    // The 32 is the sum of the outer layout's left and right margins, 16 each. With a window of
    // 1500 the wanted width is 600; a page 1000 wide leaves 968, so the column gets 600, but a
    // page 500 wide leaves 468 and that wins. Below 1280 the column takes all that is available. A
    // page narrower than 32 would give a negative width, hence the floor at 0.
    const int disponibile = width() - 32;
    const int voluta = vista >= 1280 ? int(vista * 0.4) : disponibile;
    m_colonna->setFixedWidth(std::max(0, std::min(voluta, disponibile)));
}

// The page's own width can change while the window's doesn't, so following the window alone would
// not be enough.
void UtenteLoginWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    adattaColonna();
}

// A click on the bare page takes the focus out of the field being edited. focusWidget() is null
// when no child has had the focus.
void UtenteLoginWidget::mousePressEvent(QMouseEvent *event) {
    if (QWidget *f = focusWidget())
        f->clearFocus();
    QWidget::mousePressEvent(event);
}

} // namespace orv
