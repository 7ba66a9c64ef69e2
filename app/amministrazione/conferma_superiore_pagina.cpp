/*
 * Asks for confirmation before a chosen person becomes an employee's superior, then writes the
 * assignment. The constructor builds the fixed frame; seguiAccount() waits for the perimeter and
 * follows the employee's account, and mostraCorpo() redraws the middle from the current state. The
 * button runs conferma(), which blocks repeated runs around scrivi(), where the candidate is read
 * again, checked and written to both of the employee's documents.
 */
#include "amministrazione/conferma_superiore_pagina.h"

#include "componenti_a/componenti/hr/barra_pending/barra_pending_hr.h"
#include "componenti_a/componenti/hr/dipendente/accesso_dipendente.h"
#include "componenti_a/componenti/hr/dipendente/account_dipendente.h"
#include "componenti_a/componenti/hr/dipendente/scrittura_accoppiata.h"
#include "components/navigazione/righe_etichetta.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv {

ConfermaSuperiorePagina::ConfermaSuperiorePagina(RuoloSuperiore ruolo,
                                                 std::optional<InfoUtentiRecord> ricevoUtente,
                                                 std::optional<db::DocumentReference> riferimento,
                                                 std::optional<UsersRecord> scelto, QWidget *parent)
    : QWidget(parent)
    , m_ruolo(ruolo)
    , m_ricevoUtente(std::move(ricevoUtente))
    , m_riferimento(std::move(riferimento))
    , m_scelto(std::move(scelto)) {
    const auto tema = TesselFlowTheme::of(this);
    const bool quadro = m_ruolo == RuoloSuperiore::quadro;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 30, 18, 0);
    col->setSpacing(12);
    // The heading reuses a navigation button with an action that does nothing.
    auto *testata = new BottoneIconaNavWidget(
        quadro ? QStringLiteral("Quadro di Riferimento")
               : QStringLiteral("Capo Reparto di Riferimento"),
        iconaWidget(FFIcon{QStringLiteral("group"), 30, Qt::white}),
        []() -> QCoro::Task<void> { co_return; }, std::nullopt, this);
    testata->setObjectName(QStringLiteral("testata_conferma"));
    col->addWidget(testata);
    auto *corpo = new QWidget(this);
    m_corpo = new QVBoxLayout(corpo);
    m_corpo->setContentsMargins(0, 0, 0, 0);
    m_corpo->setSpacing(12);
    col->addWidget(corpo);
    col->addStretch(1);
    BarraPendingHR::Opzioni opzioni;
    if (!quadro)
        opzioni.coloreBack = tema->tealPrimaryV2();
    col->addWidget(new BarraPendingHR(opzioni, this));

    m_perimetro = new PerimetroDipendenti(this);
    // Connected before the first seguiAccount(), so that a perimeter still waiting at that point
    // leads to another attempt when it changes.
    connect(m_perimetro, &PerimetroDipendenti::cambiato, this,
            &ConfermaSuperiorePagina::seguiAccount);
    seguiAccount();
}

ConfermaSuperiorePagina::~ConfermaSuperiorePagina() = default;

void ConfermaSuperiorePagina::seguiAccount() {
    // cambiato can fire many times, but the account is followed once. The flag is raised only when
    // the perimeter has stopped waiting, so earlier attempts don't use up the chance.
    if (m_seguito)
        return;
    if (m_perimetro->inAttesa(m_ricevoUtente, this)) {
        mostraCorpo();
        return;
    }
    m_seguito = true;
    const std::optional<InfoUtentiRecord> utente = m_perimetro->accettato(m_ricevoUtente);
    // Without both people there is nothing to confirm: no query at all.
    if (!utente || !m_scelto) {
        // An empty list means "settled, nothing to show" and leaves the body blank. An absent one
        // would show the waiting sign with no read to end it.
        m_account = QList<UsersRecord>();
        mostraCorpo();
        return;
    }
    QPointer<ConfermaSuperiorePagina> self(this);
    m_sottoscrizione = streamAccountDipendente(*utente).subscribe(
        [self](const QList<UsersRecord> &account) {
            if (!self)
                return;
            self->m_account = account;
            self->mostraCorpo();
        },
        [self](const core::StreamError &) {
            if (!self || self->m_account)
                return; // the last answer stays
            // Never lowered, yet harmless to a later answer: mostraCorpo() looks at this flag only
            // while m_account is absent.
            self->m_letturaFallita = true;
            self->mostraCorpo();
        });
    mostraCorpo();
}

void ConfermaSuperiorePagina::mostraCorpo() {
    // The old widgets are hidden at once but deleted later, because this can run from conferma(),
    // started by the very button being removed. takeAt() hands over the layout item, which has to
    // be deleted separately.
    while (QLayoutItem *item = m_corpo->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *contenitore = m_corpo->parentWidget();
    if (!m_account) {
        if (m_letturaFallita)
            m_corpo->addWidget(new ErroreLettura(contenitore));
        else
            m_corpo->addWidget(new AttesaStandard(contenitore), 0, Qt::AlignCenter);
        return;
    }
    if (m_account->isEmpty())
        return;
    const auto tema = TesselFlowTheme::of(this);
    const bool quadro = m_ruolo == RuoloSuperiore::quadro;
    const auto titolo = [&](const QString &testo) {
        m_corpo->addWidget(testoConStile(testo, tema->titleMedium(), contenitore));
    };
    const auto riga = [&](const QString &etichetta, const QString &valore, const QString &nome) {
        auto *r = new RowInfoLabelWidget(etichetta, valore, false, {}, contenitore);
        r->setObjectName(nome);
        m_corpo->addWidget(r);
    };
    titolo(quadro ? QStringLiteral("IL QUADRO:") : QStringLiteral("IL CAPO REPARTO:"));
    // m_scelto can be read without a test: a non-empty account list comes only from the
    // subscription, which seguiAccount() opens only when someone was chosen.
    riga(QStringLiteral("Nome "), fullName(m_scelto->name(), m_scelto->surname()),
         QStringLiteral("nome_scelto"));
    riga(QStringLiteral("Email"), m_scelto->email(), QStringLiteral("email_scelto"));
    titolo(QStringLiteral("VIENE ASSEGNATO A:"));
    riga(quadro ? QStringLiteral("Nome ") : QStringLiteral("Nome"),
         fullName(m_ricevoUtente->name(), m_ricevoUtente->surname()),
         QStringLiteral("nome_dipendente"));
    riga(QStringLiteral("Email"), m_ricevoUtente->email(), QStringLiteral("email_dipendente"));
    QPointer<ConfermaSuperiorePagina> self(this);
    auto *bottone = new BottoneStandardWidget(
        QStringLiteral("CONFERMA"), tema->tealPrimaryV2(),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->conferma();
        },
        m_inCorso, contenitore);
    bottone->setObjectName(QStringLiteral("conferma"));
    m_corpo->addWidget(bottone);
}

QCoro::Task<bool> ConfermaSuperiorePagina::conferma() {
    QPointer<ConfermaSuperiorePagina> self(this);
    // Refuses a second run while one is in progress, and makes sure of what scrivi() relies on: an
    // employee and at least one account.
    if (m_inCorso || !m_ricevoUtente || !m_account || m_account->isEmpty())
        co_return false;
    m_inCorso = true;
    const bool fatto = co_await scrivi();
    if (self) {
        // Lowered after success and failure alike, so the redrawn button can be used again.
        m_inCorso = false;
        mostraCorpo();
    }
    co_return fatto;
}

// Returns true once the data is written, even if the later reading fails. The targets are copied
// into locals before the first wait, so an account answer arriving meanwhile can't redirect the
// write.
QCoro::Task<bool> ConfermaSuperiorePagina::scrivi() {
    QPointer<ConfermaSuperiorePagina> self(this);
    // The account shown when the button was drawn.
    const db::DocumentReference account = m_account->first().reference();
    const db::DocumentReference info = m_ricevoUtente->reference();
    const QString azienda = m_ricevoUtente->azienda();
    const std::optional<db::DocumentReference> candidato =
        documentoCandidato(m_riferimento, m_scelto);
    // Stays empty both without a candidate and when the document doesn't exist; candidatoAmmesso()
    // then decides. Other read errors stop here with their own message.
    std::optional<UsersRecord> letto;
    if (candidato) {
        const db::DocumentReference doc = *candidato;
        const core::Result<UsersRecord> r = co_await UsersRecord::getDocumentOnce(doc);
        if (!self)
            co_return false;
        if (r.ok())
            letto = r.value();
        else if (r.error().code != QLatin1String("not-found")) {
            ui::showMessage(this, QStringLiteral("Errore: ") + r.error().message);
            co_return false;
        }
    }
    // Judges the freshly read record, not the one the page was opened with. It must refuse an
    // empty letto, because the next step dereferences it.
    if (!candidatoAmmesso(m_ruolo, letto, azienda)) {
        ui::showMessage(this, QStringLiteral("Errore: la persona scelta non può essere assegnata"));
        co_return false;
    }
    const db::Map dati = datiSuperiore(m_ruolo, *letto, m_riferimento);
    // The same map goes to both the employee's record and the account, which keeps the superior
    // identical in the two.
    const core::Status scritto = co_await salvaSuEntrambe(dati, dati, info, account);
    if (!self)
        co_return false;
    if (!scritto.ok()) {
        ui::showMessage(this, QStringLiteral("Errore: ") + scritto.error().message);
        co_return false;
    }
    const core::Result<InfoUtentiRecord> riletto = co_await InfoUtentiRecord::getDocumentOnce(info);
    // The assignment is already stored, so a failed reading still counts as success and only skips
    // opening the credentials.
    if (!self || !riletto.ok())
        co_return true;
    m_riletto = riletto.value();
    apriCredenziali(this, *m_riletto, true);
    co_return true;
}

} // namespace orv
