/*
 * Lets the user create, delete and edit company folders through dialogs that share one base. The
 * base holds the ticked keys, the busy flag and a placeholder, which ridisegna() refills from the
 * present state after a tick or around a write. The red button runs the dialog's own coroutine,
 * which checks the input, packs the database call into a lambda and hands it to scrivi(). That
 * method locks the dialog during the call, then closes it with a message or unlocks it for another
 * try. Deleting and editing need at least one tick; a new folder may start without companies.
 */
#include "rspp/popup_cartelle.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "rspp/nome_cartella.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/popup_mattoni/posto_popup.h"

#include <QLineEdit>

namespace orv {

namespace {

// Falls back to the error code, so the message shown after a refusal does not end blank when the
// error has no text.
QString motivo(const core::Error &e) {
    return e.message.isEmpty() ? e.code : e.message;
}

QString tra(const QString &nome) {
    return QLatin1Char('"') + nome + QLatin1Char('"');
}

db::Array testi(const QStringList &lista) {
    db::Array a;
    for (const QString &t : lista)
        a << db::Value(t);
    return a;
}

QStringList nomiDi(const QList<GruppiAziendeRsppRecord> &cartelle) {
    QStringList nomi;
    for (const GruppiAziendeRsppRecord &c : cartelle)
        nomi << c.nome();
    return nomi;
}

} // namespace

// The placeholder is created inside the base initialiser, before a member can hold it, so it is
// looked up by object name afterwards. Nothing is drawn here: the subclass part does not exist
// yet, so each subclass calls ridisegna() at the end of its own constructor, once its lists are
// set.
PopupCartellaBase::PopupCartellaBase(QList<QWidget *> sopra, QWidget *parent)
    : CornicePopup(sopra << nuovoPosto(), 320, false, parent) {
    m_posto = findChild<QWidget *>(QStringLiteral("posto_popup"));
}

// Labels and keys are parallel lists: the user sees etichette[i], while m_scelte receives
// valori[i]. Ticks are ignored during a write, so the selection shown stays the one being written.
QWidget *PopupCartellaBase::listaSelezione(const QStringList &etichette, const QStringList &valori,
                                           const QString &testoVuoto) {
    QPointer<PopupCartellaBase> self(this);
    const QSet<QString> scelte(m_scelte.cbegin(), m_scelte.cend());
    return new ListaSelezionePopup(etichette, valori, scelte, testoVuoto,
                                   [self](const QString &chiave, bool scelta) {
                                       if (!self || self->m_occupato)
                                           return;
                                       // Removing first keeps a key from appearing twice. From [A,
                                       // B], unticking A gives [B], and ticking it again gives [B,
                                       // A].
                                       self->m_scelte.removeAll(chiave);
                                       if (scelta)
                                           self->m_scelte << chiave;
                                       self->ridisegna();
                                   });
}

// Takes the action as a member of the base, so subclasses cast their own coroutine to that type.
// The call is valid only because the object really is of the subclass the member came from. The
// returned task is dropped: a QCoro task starts at once and runs on without its handle. The busy
// check keeps a second press from starting a second write.
QWidget *PopupCartellaBase::bottoneRosso(const QString &testo,
                                         QCoro::Task<void> (PopupCartellaBase::*azione)()) {
    QPointer<PopupCartellaBase> self(this);
    auto *b = new BottoneRossoPopup(testo, m_occupato, [self, azione] {
        if (self && !self->m_occupato)
            static_cast<void>((self.data()->*azione)());
    });
    b->principaleDi(this);
    return b;
}

// Runs one write and reports it. The parameters are taken by value because the coroutine outlives
// the caller's expression. The flag must be set before the redraw, since the new widgets read it
// as they are built.
QCoro::Task<void> PopupCartellaBase::scrivi(std::function<QCoro::Task<core::Status>()> scrittura,
                                            QString prefisso, QString esito) {
    QPointer<PopupCartellaBase> self(this);
    m_occupato = true;
    ridisegna();
    QCoro::Task<core::Status> compito = scrittura();
    const core::Status fatto = co_await compito;
    // The dialog may have been closed during the wait. The write itself has then already been
    // answered; only the report is skipped.
    if (!self)
        co_return;
    if (fatto.ok()) {
        chiudiPopupConEsito(self, esito);
        co_return;
    }
    // A refused write leaves the dialog open with what was typed and ticked.
    m_occupato = false;
    // The flag is cleared before this redraw for the same reason, otherwise the new button would
    // be built as busy.
    ridisegna();
    snackPopup(self, prefisso + motivo(fatto.error()));
}

// --- Create -----------------------------------------------------------------------

PopupCreaCartella::PopupCreaCartella(QStringList aziende, QStringList esistenti, QWidget *parent)
    : PopupCartellaBase({new CampoTestoPopup(new QLineEdit, QStringLiteral("nome"), {})}, parent)
    , m_aziende(std::move(aziende))
    , m_esistenti(std::move(esistenti)) {
    setObjectName(QStringLiteral("popup_crea_cartella"));
    // The field was created in the base's argument list, so it is fetched back from the finished
    // frame. It sits above the placeholder, and redraws therefore leave the typed text alone.
    if (auto *campo = findChild<CampoTestoPopup *>())
        m_nome = campo->controllo();
    if (m_nome)
        m_nome->setObjectName(QStringLiteral("nome_cartella"));
    ridisegna();
}

void PopupCreaCartella::ridisegna() {
    // The field is not rebuilt with the rest, so its lock has to follow the busy flag by hand.
    if (m_nome)
        m_nome->setReadOnly(m_occupato);
    sostituisci(
        m_posto,
        {new IstruzionePopup(QStringLiteral("seleziona quali aziende vuoi inserire nel folder")),
         listaSelezione(m_aziende, m_aziende,
                        QStringLiteral("Nessuna azienda assegnata: chiedi all'amministrazione")),
         bottoneRosso(
             QStringLiteral("CREA"),
             static_cast<QCoro::Task<void> (PopupCartellaBase::*)()>(&PopupCreaCartella::_crea))});
}

QCoro::Task<void> PopupCreaCartella::_crea() {
    // Without a field the name is empty, and the validation refuses it like a blank one. The
    // existing names are those passed in when the dialog was opened.
    const QString nome = m_nome ? m_nome->text().trimmed() : QString();
    if (const std::optional<QString> errore = validaNomeCartella(nome, m_esistenti)) {
        snackPopup(this, *errore);
        co_return;
    }
    db::Map dati = createGruppiAziendeRsppRecordData({.rsppId = currentUserUid(), .nome = nome});
    // Written even when nothing is ticked, so a new folder has an empty list and not a missing
    // field.
    dati.insert(QStringLiteral("aziende"), db::Value(testi(m_scelte)));
    auto scrittura = [dati]() -> QCoro::Task<core::Status> {
        const db::CollectionReference raccolta = GruppiAziendeRsppRecord::collection();
        core::Result<db::DocumentReference> fatto = co_await firestore().add(raccolta, dati);
        // Only success or failure matters to scrivi(), so the new document's reference is dropped
        // here.
        if (!fatto.ok())
            co_return core::Status(fatto.error());
        co_return core::Status();
    };
    QCoro::Task<void> compito =
        scrivi(scrittura, QStringLiteral("Creazione rifiutata: "),
               QStringLiteral("Cartella ") + tra(nome) + QStringLiteral(" creata"));
    co_await compito;
}

// --- Delete -----------------------------------------------------------------------

PopupEliminaCartella::PopupEliminaCartella(QList<GruppiAziendeRsppRecord> cartelle, QWidget *parent)
    : PopupCartellaBase({}, parent)
    , m_cartelle(std::move(cartelle)) {
    setObjectName(QStringLiteral("popup_elimina_cartella"));
    ridisegna();
}

void PopupEliminaCartella::ridisegna() {
    // Rows show the names but report the document ids, which _elimina() matches against the
    // records.
    QStringList ids;
    for (const GruppiAziendeRsppRecord &c : m_cartelle)
        ids << c.reference().id();
    sostituisci(m_posto,
                {new IstruzionePopup(QStringLiteral(
                     "seleziona i folder da eliminare (le aziende tornano fra quelle senza "
                     "cartella)")),
                 listaSelezione(nomiDi(m_cartelle), ids, QStringLiteral("Non hai ancora cartelle")),
                 bottoneRosso(QStringLiteral("ELIMINA"),
                              static_cast<QCoro::Task<void> (PopupCartellaBase::*)()>(
                                  &PopupEliminaCartella::_elimina))});
}

QCoro::Task<void> PopupEliminaCartella::_elimina() {
    if (m_scelte.isEmpty()) {
        snackPopup(this, QStringLiteral("Seleziona almeno una cartella"));
        co_return;
    }
    // Collected before the write starts, in the order of m_cartelle and not of the ticks. The
    // lambda holds its own copy and needs nothing from the dialog while it runs.
    QList<db::DocumentReference> daEliminare;
    for (const GruppiAziendeRsppRecord &c : m_cartelle)
        if (m_scelte.contains(c.reference().id()))
            daEliminare << c.reference();
    // One after another: the first refusal stops the rest, the earlier ones stay deleted.
    auto scrittura = [daEliminare]() -> QCoro::Task<core::Status> {
        for (const db::DocumentReference &ref : daEliminare) {
            // The copy lives in this coroutine's frame and so lasts through the suspension below.
            const db::DocumentReference questo = ref;
            const core::Status fatto = co_await firestore().remove(questo);
            if (!fatto.ok())
                co_return fatto;
        }
        co_return core::Status();
    };
    QCoro::Task<void> compito = scrivi(scrittura, QStringLiteral("Eliminazione rifiutata: "),
                                       QStringLiteral("Cartelle eliminate"));
    co_await compito;
}

// --- Add and remove companies ---------------------------------------------------------

PopupModificaCartella::PopupModificaCartella(QList<GruppiAziendeRsppRecord> cartelle,
                                             std::optional<QStringList> aziende, QWidget *parent)
    : PopupCartellaBase({}, parent)
    , m_cartelle(std::move(cartelle))
    , m_aziende(std::move(aziende)) {
    setObjectName(aggiunge() ? QStringLiteral("popup_aggiungi_aziende")
                             : QStringLiteral("popup_togli_aziende"));
    ridisegna();
}

void PopupModificaCartella::ridisegna() {
    QPointer<PopupModificaCartella> self(this);
    // Works in two steps within the same placeholder. Until a folder is chosen the dialog lists
    // the folders; the choice fills m_cartella and the next redraw moves on to the companies.
    if (!m_cartella) {
        sostituisci(m_posto,
                    {new IstruzionePopup(
                         aggiunge() ? QStringLiteral("scegli il folder a cui aggiungere aziende")
                                    : QStringLiteral("scegli il folder da cui togliere aziende")),
                     new ListaSceltaPopup(
                         nomiDi(m_cartelle),
                         aggiunge() ? QStringLiteral("Prima crea una cartella")
                                    : QStringLiteral("Non hai ancora cartelle"),
                         [self](int i) {
                             // The row number indexes the record list directly, so nomiDi() must
                             // keep its order and length.
                             if (!self || i < 0 || i >= self->m_cartelle.size())
                                 return;
                             self->m_cartella = self->m_cartelle[i];
                             self->ridisegna();
                         },
                         FFIcon{QStringLiteral("folder")})});
        return;
    }
    const QString nome = tra(m_cartella->nome());
    QStringList aziende;
    // Adding offers only what the folder lacks: from A, B and C with B already inside, it lists A
    // and C. Removing offers exactly what the folder holds.
    if (aggiunge()) {
        for (const QString &a : *m_aziende)
            if (!m_cartella->aziende().contains(a))
                aziende << a;
    } else {
        aziende = m_cartella->aziende();
    }
    sostituisci(
        m_posto,
        {new IstruzionePopup(aggiunge() ? QStringLiteral("aziende da aggiungere a ") + nome
                                        : QStringLiteral("aziende da togliere da ") + nome),
         listaSelezione(aziende, aziende,
                        aggiunge() ? QStringLiteral("Tutte le tue aziende sono già nel folder")
                                   : QStringLiteral("Il folder è vuoto")),
         bottoneRosso(aggiunge() ? QStringLiteral("AGGIUNGI") : QStringLiteral("TOGLI"),
                      static_cast<QCoro::Task<void> (PopupCartellaBase::*)()>(
                          &PopupModificaCartella::_modifica))});
}

QCoro::Task<void> PopupModificaCartella::_modifica() {
    if (!m_cartella)
        co_return;
    if (m_scelte.isEmpty()) {
        snackPopup(this, QStringLiteral("Seleziona almeno un'azienda"));
        co_return;
    }
    // Atomic on the server: the stored list is never written whole.
    const db::Array scelte = testi(m_scelte);
    // Sends just the ticked companies as a union or a removal, so entries that someone else added
    // to the folder in the meantime are kept.
    const db::FieldUpdates campi{
        {db::FieldPath(QStringLiteral("aziende")),
         aggiunge() ? db::FieldValue::arrayUnion(scelte) : db::FieldValue::arrayRemove(scelte)}};
    const db::DocumentReference ref = m_cartella->reference();
    auto scrittura = [ref, campi]() -> QCoro::Task<core::Status> {
        const db::DocumentReference questo = ref;
        const db::FieldUpdates questi = campi;
        const core::Status fatto = co_await firestore().update(questo, questi);
        co_return fatto;
    };
    // Read before the write, because the dialog and its m_cartella may be gone by the time the
    // message is shown.
    const QString nome = tra(m_cartella->nome());
    QCoro::Task<void> compito = scrivi(scrittura, QStringLiteral("Modifica rifiutata: "),
                                       aggiunge() ? QStringLiteral("Aziende aggiunte a ") + nome
                                                  : QStringLiteral("Aziende tolte da ") + nome);
    co_await compito;
}

} // namespace orv
