/*
 * Edits an employee's company, grade, role and two exemptions, which are held in two documents:
 * `m_info` and the account `m_utente`. A click on a checkbox is saved at once by `salvaCasella`;
 * the dropdowns only change their controllers, which `salva` reads when "Modifica" is pressed.
 * `salva` assigns the role through the server first, then writes both documents, reads the record
 * back and reopens the credentials page. The company dropdown depends on a live list, so
 * `mostraAziende` redraws that part alone.
 */
#include "componenti_a/componenti/hr/fogli_credenziali/h_rcredenziali_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "componenti_a/componenti/hr/dipendente/account_dipendente.h"
#include "componenti_a/componenti/hr/dipendente/azzeramento_riferimenti.h"
#include "componenti_a/componenti/hr/dipendente/scrittura_accoppiata.h"
#include "componenti_a/componenti/hr/fogli_credenziali/credenziali_server.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/segui_query.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {

// The stored role is preselected only if it is one of these; anything else, blank included, shows
// as "—".
const QStringList kMansioniNote{QStringLiteral("Amministratore"), QStringLiteral("QuadroHR"),
                                QStringLiteral("Cucina")};

DropDownStyle stileTendina(QWidget *w, const QString &hint) {
    const auto tema = TesselFlowTheme::of(w);
    DropDownStyle s;
    s.hintText = hint;
    s.height = 44;
    s.textStyle = tema->bodyMedium();
    s.borderWidth = 1;
    s.borderColor = tema->grayBorderV2();
    s.elevation = 0;
    return s;
}

} // namespace

HRCredenzialiV2Widget::HRCredenzialiV2Widget(InfoUtentiRecord infoUtenteHRModCredenziali,
                                             UsersRecord utente, QWidget *parent)
    : FoglioHR(522, parent)
    , m_info(std::move(infoUtenteHRModCredenziali))
    , m_utente(std::move(utente)) {
    setObjectName(QStringLiteral("foglio_livello"));
    const auto tema = TesselFlowTheme::of(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 12, 20, 20);
    col->setSpacing(8);
    auto *testa = new QHBoxLayout;
    testa->addStretch(1);
    testa->addWidget(bottoneChiudiFoglio(this));
    col->addLayout(testa);

    col->addWidget(testoConStile(QStringLiteral("Azienda"), tema->titleSmall(), this));
    // The company field has a container of its own, so waiting, error and dropdown can take each
    // other's place without disturbing the rest of the sheet.
    m_postoAzienda = new QWidget(this);
    new QVBoxLayout(m_postoAzienda);
    m_postoAzienda->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_postoAzienda);

    col->addWidget(testoConStile(QStringLiteral("Livello"), tema->titleSmall(), this));
    const qint64 grado = m_utente.grado();
    // The controller is filled before the dropdown is built on it, so the field opens on the
    // stored grade. The dropdown's callback is empty because `salva` reads the controller.
    m_grado.setValue(grado);
    auto *livello = TesselFlowDropDown<qint64>::single(
        &m_grado, {1, 2, 3, 4},
        QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                    QStringLiteral("4")},
        [](const std::optional<qint64> &) {},
        stileTendina(this, QStringLiteral("Gestisci Livello")), this);
    livello->setObjectName(QStringLiteral("livello_dropdown"));
    col->addWidget(livello);

    col->addWidget(testoConStile(QStringLiteral("Mansione"), tema->titleSmall(), this));
    const QString attuale = m_utente.livelloGestione().trimmed();
    m_mansione.setValue(kMansioniNote.contains(attuale) ? attuale : QStringLiteral("—"));
    DropDownStyle stileMansione = stileTendina(this, QStringLiteral("Mansione"));
    // Others see the role but cannot change it; `salva` hands the same administrator test to
    // `serveAssegnazioneMansione`.
    stileMansione.disabled = !isAmministratoreCorrente();
    auto *mansione = TesselFlowDropDown<QString>::single(
        &m_mansione, opzioniDropdownMansione(), etichetteDropdownMansione(),
        [](const std::optional<QString> &) {}, stileMansione, this);
    mansione->setObjectName(QStringLiteral("mansione_dropdown"));
    col->addWidget(mansione);

    // These two hold the last values known to be saved, and `salvaCasella` goes back to them when
    // a write fails.
    m_saltaGrado = m_info.saltaGrado();
    m_noTimb = m_info.noTimb();
    auto *caselle = new QHBoxLayout;
    QPointer<HRCredenzialiV2Widget> self(this);
    // This lambda may capture by reference because it is called only within the constructor. The
    // click handler inside outlives it, so it copies the key and holds guarded pointers.
    const auto casella = [&](const QString &testo, const QString &chiave, bool iniziale,
                             const QString &nome) {
        auto *c = new QCheckBox(testo, this);
        c->setObjectName(nome);
        c->setFont(tema->bodyMedium().toFont());
        c->setChecked(iniziale);
        QPointer<QCheckBox> guardia(c);
        // `clicked` is used because `setChecked` does not emit it: putting the box back after a
        // failed write does not start another save.
        connect(c, &QCheckBox::clicked, this, [self, chiave, guardia](bool v) {
            if (self)
                static_cast<void>(self->salvaCasella(chiave, v, guardia));
        });
        caselle->addWidget(c);
    };
    casella(QStringLiteral("Salta Livello"), QStringLiteral("saltaGrado"), m_saltaGrado,
            QStringLiteral("salta_livello"));
    caselle->addStretch(1);
    casella(QStringLiteral("Esente da Timb."), QStringLiteral("noTimb"), m_noTimb,
            QStringLiteral("esente_timb"));
    col->addLayout(caselle);
    col->addStretch(1);

    FFButtonOptions o;
    o.width = kInfiniteWidth;
    o.height = 40;
    o.color = tema->tealPrimaryV2();
    o.borderRadius = CornerRadii::all(10);
    o.textStyle = tema->titleSmall().override({.color = Qt::white});
    auto *modifica = new FFButtonWidget(
        QStringLiteral("Modifica"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->salva();
        },
        o, {}, this);
    modifica->setObjectName(QStringLiteral("modifica"));
    col->addWidget(modifica);

    m_utenteCorrente = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &) {
            if (self)
                self->seguiListe();
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("h_rcredenziali_v2_widget: record utente"));
    // The record stream may have called `seguiListe` during the subscription; if not, the list is
    // requested here.
    if (!m_sottoListe.active())
        seguiListe();
}

// Starts the company list afresh for the signed-in user's company, not the employee's; without a
// user record it searches for an empty name. The old answer and error are dropped first, so the
// field shows waiting until the new query replies.
void HRCredenzialiV2Widget::seguiListe() {
    const std::optional<UsersRecord> utente = currentUserRecord();
    const QString azienda = utente ? utente->azienda() : QString();
    QueryOptions opzioni;
    opzioni.queryBuilder = [azienda](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
    };
    opzioni.singleRecord = true;
    m_liste.reset();
    m_listeFallita = false;
    mostraAziende();
    QPointer<HRCredenzialiV2Widget> self(this);
    m_sottoListe = queryListeRecord(opzioni).subscribe(
        [self](const QList<ListeRecord> &liste) {
            if (!self)
                return;
            self->m_liste = liste;
            self->mostraAziende();
        },
        [self](const core::StreamError &) {
            if (!self || self->m_liste)
                return; // the last answer stays
            self->m_listeFallita = true;
            self->mostraAziende();
        });
}

void HRCredenzialiV2Widget::mostraAziende() {
    // Only direct children are taken, since deleting them takes their own children along. They are
    // hidden at once because the deletion waits for the event loop, and until then old and new
    // would show together.
    for (QWidget *w :
         m_postoAzienda->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->deleteLater();
    }
    // No answer yet means error or waiting, depending on `m_listeFallita`.
    if (!m_liste) {
        m_postoAzienda->layout()->addWidget(
            m_listeFallita ? static_cast<QWidget *>(new ErroreLettura(m_postoAzienda))
                           : new AttesaStandard(m_postoAzienda));
        return;
    }
    // The query answered but found no document: the field stays empty, and if no dropdown was ever
    // shown `salva` passes no company.
    if (m_liste->isEmpty())
        return;
    // The employee's company is set only the first time. Later answers rebuild the dropdown on the
    // same controller, so a choice not yet saved survives.
    if (!m_aziendaMostrata) {
        m_aziendaMostrata = true;
        m_azienda.setValue(m_info.azienda());
    }
    auto *tendina = TesselFlowDropDown<QString>::single(
        &m_azienda, m_liste->first().aziendeGrup(), std::nullopt,
        [](const std::optional<QString> &) {}, stileTendina(this, QStringLiteral("Azienda")),
        m_postoAzienda);
    tendina->setObjectName(QStringLiteral("azienda_dropdown"));
    m_postoAzienda->layout()->addWidget(tendina);
}

QCoro::Task<void> HRCredenzialiV2Widget::salvaCasella(QString chiave, bool valore,
                                                      QPointer<QCheckBox> casella) {
    QPointer<HRCredenzialiV2Widget> self(this);
    // The key has the same name in both documents, so one map serves for both.
    const db::Map dati{{chiave, db::Value(valore)}};
    const db::DocumentReference info = m_info.reference();
    const db::DocumentReference utente = m_utente.reference();
    const core::Status esito = co_await salvaSuEntrambe(dati, dati, info, utente);
    if (!self)
        co_return;
    // Bound only after the check of `self`, because it refers to a member of the sheet. The
    // constructor passes just two keys, so whatever is not "saltaGrado" is "noTimb".
    bool &memorizzato = chiave == QLatin1String("saltaGrado") ? m_saltaGrado : m_noTimb;
    if (esito.ok()) {
        memorizzato = valore;
        co_return;
    }
    // The documents keep the old value: so does the box.
    if (casella)
        casella->setChecked(memorizzato);
    mostraErroreHR(this, esito.error().message);
}

QCoro::Task<bool> HRCredenzialiV2Widget::salva() {
    QPointer<HRCredenzialiV2Widget> self(this);
    // "—" is the dropdown's text for no role. It becomes the empty string, which asks the server
    // to remove the role.
    QString scelta = m_mansione.value().value_or(QStringLiteral("—"));
    if (scelta == QStringLiteral("—"))
        scelta.clear();
    // The role goes first, and a failure stops here: grade and company are then not written and
    // the sheet stays open.
    if (serveAssegnazioneMansione(m_utente.livelloGestione(), scelta, isAmministratoreCorrente())) {
        const QString uid = m_utente.reference().id();
        const core::Status esito = co_await assegnaMansione(uid, scelta);
        if (!self)
            co_return false;
        if (!esito.ok()) {
            mostraEsitoCF(this, esito, QString(), QStringLiteral("Mansione non salvata: {error}"));
            co_return false;
        }
    }
    // If the dropdown was never shown, its controller was never filled, so the company is passed
    // as none and no superior is cleared.
    const std::optional<QString> azienda =
        m_aziendaMostrata ? m_azienda.value() : std::optional<QString>();
    // The comparison is with the account's company: moving from "Acme" to "Beta" adds the six
    // clearing entries, keeping "Acme" adds none.
    const db::Map azzera = campiAzzeramentoRiferimenti(azienda, m_utente.azienda());
    // A grade left unset is passed on as 0.
    const std::optional<qint64> grado = m_grado.value().value_or(0);
    db::Map datiUsers = createUsersRecordData({.grado = grado, .azienda = azienda});
    db::Map datiInfo = createInfoUtentiRecordData({.grado = grado, .azienda = azienda});
    // The same clearing entries go into both maps, so the two documents lose the same superiors in
    // the same batch as the company change.
    for (auto it = azzera.cbegin(); it != azzera.cend(); ++it) {
        datiUsers.insert(it.key(), it.value());
        datiInfo.insert(it.key(), it.value());
    }
    const db::DocumentReference info = m_info.reference();
    const db::DocumentReference utente = m_utente.reference();
    const core::Status scritto = co_await salvaSuEntrambe(datiInfo, datiUsers, info, utente);
    if (!self)
        co_return false;
    if (!scritto.ok()) {
        mostraErroreHR(this, scritto.error().message);
        co_return false;
    }
    // Read back so that the reopened page gets the saved values. If this read fails, the record
    // from before the save is handed over instead, and the save still counts as done.
    const core::Result<InfoUtentiRecord> letto = co_await InfoUtentiRecord::getDocumentOnce(info);
    // True although the sheet has gone: the write succeeded, and only the reopening is skipped.
    if (!self)
        co_return true;
    const InfoUtentiRecord fresco = letto.ok() ? letto.value() : m_info;
    ui::closeOverlay(this); // deleted later: still good for finding the router
    // With true the credentials page already on the stack is replaced, so BACK does not lead to
    // its outdated copy.
    apriCredenziali(this, fresco, true);
    co_return true;
}

} // namespace orv
