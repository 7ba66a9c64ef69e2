/*
 * Shows a form that takes a company name, asks the server to create its settings document, then
 * offers a button to go on and configure it. entra builds the widgets and esci forgets them, so a
 * null m_nome means there is no form. A press runs creaDalModulo, which awaits crea; crea holds
 * m_occupato during the call, and aggiornaModulo turns that flag and the typed text into the state
 * of the button. The name created last outlives the form, and mostraCreata rebuilds its card from
 * it.
 */
#include "amministrazione/crea_azienda_page.h"

#include "amministrazione/amministrazione_server.h"
#include "amministrazione/nome_azienda.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/ui/form_keys.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

namespace {
// Fixed text: the figures are not read from any setting, so a change of the standard values needs
// an edit here too.
const QString kPiePagina = QStringLiteral(
    "Orario 7–16, pausa 12–13, giorno da 8 ore, cluster 30′, snap 5′ — poi modificabili dal "
    "pannello orari");
} // namespace

CreaAziendaPage::CreaAziendaPage(QWidget *parent)
    : PaginaGestore(QStringLiteral("Crea azienda"), true, parent) {
    setObjectName(QStringLiteral("crea_azienda_page"));
    // Called from this constructor because virtual calls made while the base class is still being
    // constructed would not reach the entra and esci defined here.
    avviaGestore();
}

bool CreaAziendaPage::puoCreare() const {
    return !m_occupato && m_nome && nomeAziendaAmmesso(m_nome->text());
}

void CreaAziendaPage::entra() {
    const auto tema = TesselFlowTheme::of(this);
    auto *corpo = new QWidget;
    auto *col = new QVBoxLayout(corpo);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(14);

    auto *card = new CardGestore(corpo);
    card->setObjectName(QStringLiteral("card_crea"));
    QVBoxLayout *c = card->colonna();
    c->addWidget(testoGestore(QStringLiteral("Crea nuova azienda"),
                              tema->titleMedium().override({.fontWeight = 700}), card));
    c->addWidget(testoGestore(
        QStringLiteral("Crea il documento di configurazione coi valori standard: l'azienda "
                       "diventa subito selezionabile in «Gestione gruppo aziende» e invitabile "
                       "dal pannello inviti. Prima si creava a mano dalla console Firebase."),
        tema->bodyMedium(), card));
    c->addWidget(notaGestore(QStringLiteral("Nome azienda"), card));
    m_nome = new QLineEdit(card);
    m_nome->setObjectName(QStringLiteral("nome_azienda"));
    m_nome->setPlaceholderText(QStringLiteral("Nome azienda"));
    m_nome->setFont(tema->bodyMedium().toFont());
    m_nome->setMinimumHeight(40);
    m_nome->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid "
                                         "#C9C6BE; border-radius: 8px; padding: 0 10px; }"));
    c->addWidget(m_nome);
    m_errore = testoGestore(QStringLiteral("Nome non ammesso: niente «/» e non «TUTTE»"),
                            tema->bodySmall().override({.color = tema->redErrorV2()}), card,
                            QStringLiteral("errore_nome"));
    m_errore->hide();
    c->addWidget(m_errore);
    QPointer<CreaAziendaPage> self(this);
    m_crea = bottoneGestore(
        QStringLiteral("CREA AZIENDA"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->creaDalModulo();
        },
        card, QStringLiteral("crea_azienda"));
    c->addWidget(m_crea);
    // Enter presses the button itself: busy while it runs, off while the name is refused.
    ui::setMainButton(card, m_crea);
    QLabel *nota = notaGestore(kPiePagina, card);
    nota->setAlignment(Qt::AlignCenter);
    c->addWidget(nota);
    col->addWidget(card);

    // An empty slot ahead of the stretch, so the card that mostraCreata adds later sits right
    // below the form. It has to be inside col first: mostraCreata asks it for its parent widget.
    m_postoCreata = new QVBoxLayout();
    col->addLayout(m_postoCreata);
    col->addStretch(1);

    // Connected once the error label and the button exist, because aggiornaModulo checks m_nome
    // alone before using all three.
    connect(m_nome, &QLineEdit::textChanged, this, [this] { aggiornaModulo(); });
    mostra(corpo);
    // No text has changed yet, so the first state of the button has to be set by hand.
    aggiornaModulo();
    mostraCreata();
}

// m_ultimaCreata and m_occupato stay as they are: a new entra shows the last company's card again,
// and a call still running keeps the button off.
void CreaAziendaPage::esci() {
    // The form goes with the reserved text: an answer still on its way finds none.
    m_nome = nullptr;
    m_errore = nullptr;
    m_crea = nullptr;
    m_postoCreata = nullptr;
    m_cardCreata = nullptr;
}

void CreaAziendaPage::aggiornaModulo() {
    if (!m_nome)
        return;
    const QString nome = m_nome->text().trimmed();
    // A blank field is not reported as an error: "a/b" shows the message, while three spaces trim
    // to nothing and hide it.
    m_errore->setVisible(!nome.isEmpty() && !nomeAziendaAmmesso(nome));
    m_crea->setEnabled(puoCreare());
}

void CreaAziendaPage::mostraCreata() {
    // The old card goes first, so at most one is shown. It is hidden at once because deleteLater
    // acts only when control is back in the event loop.
    if (m_cardCreata) {
        m_cardCreata->hide();
        m_cardCreata->deleteLater();
        m_cardCreata = nullptr;
    }
    if (!m_ultimaCreata || !m_postoCreata)
        return;
    const auto tema = TesselFlowTheme::of(this);
    const QString nome = *m_ultimaCreata;
    auto *card = new CardGestore(m_postoCreata->parentWidget(), tema->greenSuccessV2());
    card->setObjectName(QStringLiteral("card_creata"));
    QVBoxLayout *c = card->colonna();
    c->addWidget(
        iconaWidget(FFIcon{QStringLiteral("check_circle"), 36, tema->greenSuccessV2()}, card), 0,
        Qt::AlignHCenter);
    QLabel *titolo = testoGestore(QStringLiteral("Azienda «") + nome + QStringLiteral("» creata"),
                                  tema->titleMedium().override({.fontWeight = 700}), card,
                                  QStringLiteral("titolo_creata"));
    titolo->setAlignment(Qt::AlignCenter);
    c->addWidget(titolo);
    c->addWidget(testoGestore(
        QStringLiteral("Adesso va configurata: aziende del gruppo, pacchetto RSPP e chi può "
                       "usare Sibe si decidono in «Gestione gruppo aziende», che si apre già su "
                       "«") +
            nome + QStringLiteral("»."),
        tema->bodyMedium(), card));
    QPointer<CreaAziendaPage> self(this);
    c->addWidget(bottoneGestore(
        QStringLiteral("VAI A GESTIONE GRUPPO AZIENDE"),
        [self, nome]() -> QCoro::Task<void> {
            if (self)
                self->vaiAConfigurare(nome);
            // Needed even with nothing to await: it is what makes this lambda a coroutine that
            // yields a Task.
            co_return;
        },
        card, QStringLiteral("vai_gestione_gruppo")));
    m_postoCreata->addWidget(card);
    m_cardCreata = card;
}

QCoro::Task<void> CreaAziendaPage::creaDalModulo() {
    // Checked again at the moment of the action, so a second start during a running call ends here
    // through m_occupato.
    if (!m_nome || !puoCreare())
        co_return;
    QPointer<CreaAziendaPage> self(this);
    // Read before the wait, since the field may hold other text when the answer comes.
    const QString nome = m_nome->text().trimmed();
    QCoro::Task<bool> creazione = crea(nome);
    const bool riuscita = co_await std::move(creazione);
    // During the wait the page may have been destroyed or its form closed. After a refusal the
    // typed name stays in the field for another try.
    if (!self || !riuscita || !m_nome)
        co_return;
    m_nome->clear();
    m_ultimaCreata = nome;
    mostraCreata();
}

// The name is taken by value: a reference could dangle once the coroutine is suspended.
QCoro::Task<bool> CreaAziendaPage::crea(QString nome) {
    QPointer<CreaAziendaPage> self(this);
    m_occupato = true;
    aggiornaModulo();
    const core::Status esito = co_await creaDocAzienda(nome);
    if (!self)
        co_return false;
    mostraEsitoCF(this, esito,
                  QStringLiteral("Azienda \"") + nome +
                      QStringLiteral("\" creata coi valori standard"),
                  QStringLiteral("Errore: {error}"));
    // Cleared before aggiornaModulo, which reads it through puoCreare. If the form has closed
    // meanwhile, that call does nothing but the flag is still released.
    m_occupato = false;
    aggiornaModulo();
    co_return esito.ok();
}

void CreaAziendaPage::vaiAConfigurare(const QString &nome) {
    AppRouter::of(this)->pushNamed(QStringLiteral("GestioneListe"),
                                   {{QStringLiteral("azienda"), nome}});
}

} // namespace orv
