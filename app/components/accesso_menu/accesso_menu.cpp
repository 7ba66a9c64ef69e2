/*
 * Decides which menus, companies and labels a user gets from the level, grade, employer and
 * external roles on the account. The rules are plain functions of their arguments, while the
 * variants ending in "Corrente" fetch the signed-in user's record and pass its fields to those
 * rules. The record is fetched anew on each such call, so nothing is cached here. With no record
 * the getters' defaults go through the same rules.
 */
#include "components/accesso_menu/accesso_menu.h"

#include "backend/backend.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/utente_corrente/utente_corrente.h"

#include <algorithm>

namespace orv {

namespace {

const QString kAmministratore = QStringLiteral("Amministratore");
const QString kQuadroHR = QStringLiteral("QuadroHR");
const QString kCucina = QStringLiteral("Cucina");

// Insertion-ordered, without repeats and empty texts, sorted by character code.
QStringList ordinati(const QStringList &voci) {
    QStringList out;
    for (const QString &v : voci) {
        if (!v.isEmpty() && !out.contains(v))
            out.append(v);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The signed-in record, or an empty one whose getters give the defaults.
const UsersRecord &recordCorrente(std::optional<UsersRecord> &holder) {
    // The caller owns `holder` because the returned reference points into it: it must outlive
    // every use of that reference and not be reset meanwhile.
    holder = currentUserRecord();
    if (!holder)
        holder.emplace(db::DocumentReference(), QVariantMap());
    return *holder;
}

} // namespace

// Spaces around the level are ignored but case counts: " Amministratore " matches,
// "amministratore" doesn't.
bool isAmministratore(const QString &livello) {
    return livello.trimmed() == kAmministratore;
}

bool haMansionePersonale(const QString &livello) {
    const QString l = livello.trimmed();
    return l == kAmministratore || l == kQuadroHR;
}

bool eDatore(const QString &datoreDi) {
    return !datoreDi.trimmed().isEmpty();
}

bool haFiguraEsterna(const QStringList &figureEsterne, bool isRspp) {
    return isRspp || !figureEsterne.isEmpty();
}

// One condition is enough: grade 2 opens the menu with no employer, external role or level, and so
// does a pending item at grade 0.
bool puoAprireMenuQuadro(const ArgomentiMenuQuadro &a) {
    return haFiguraEsterna(a.figureEsterne, a.isRspp) || eDatore(a.datoreDi) || a.grado >= 2 ||
           a.haPendingIndirizzati || haMansionePersonale(a.livelloGestione);
}

bool puoAprireMenuCucina(bool aziendaHaCucina, const QString &livello) {
    // Comes before the level check, so even an "Amministratore" gets no kitchen menu when the
    // company has no kitchen.
    if (!aziendaHaCucina)
        return false;
    return isAmministratore(livello) || livello.trimmed() == kCucina;
}

bool vedeSibe(const QString &livello, bool puoUsareSibe) {
    return puoUsareSibe || isAmministratore(livello);
}

// Only the stored level is trimmed; the chosen one is compared as it stands. Stored "Cucina " with
// chosen "Cucina" therefore needs no assignment, and a user who isn't an administrator never gets
// true.
bool serveAssegnazioneMansione(const QString &livelloAttuale, const QString &livelloScelto,
                               bool utenteEAmministratore) {
    if (!utenteEAmministratore)
        return false;
    return livelloScelto != livelloAttuale.trimmed();
}

QString etichettaMansione(const QString &livello) {
    const QString l = livello.trimmed();
    if (l == kAmministratore)
        return QStringLiteral("Gestore piattaforma");
    if (l == kQuadroHR)
        return QStringLiteral("Ufficio personale e amministrazione");
    // Other levels, "Cucina" and the dash included, are their own label.
    return l;
}

// A known level wins over the grade: grade 4 with "Cucina" reads "Cucina", while grade 4 with an
// empty or unknown level reads "Direttore". Grades outside 2 to 4 fall back to "Dipendente".
QString ruoloLeggibile(qint64 grado, const QString &livello) {
    const QString l = livello.trimmed();
    if (l == kAmministratore || l == kQuadroHR || l == kCucina)
        return etichettaMansione(l);
    switch (grado) {
    case 4:
        return QStringLiteral("Direttore");
    case 3:
        return QStringLiteral("Quadro");
    case 2:
        return QStringLiteral("Capo reparto");
    default:
        return QStringLiteral("Dipendente");
    }
}

// The RSPP companies count only while the flag is on; the doctor's always do. With RSPP [B, A] and
// doctor [A, C] the result is [A, B, C] when the flag is on and [A, C] when it is off.
QStringList aziendePerimetroEsterno(const QStringList &aziendeGestiteRspp,
                                    const QStringList &aziendeSeguiteMedico, bool isRspp) {
    QStringList tutte;
    if (isRspp)
        tutte << aziendeGestiteRspp;
    tutte << aziendeSeguiteMedico;
    return ordinati(tutte);
}

// The employer's own company joins the list unless blank, and `ordinati` drops it again if already
// present.
QStringList aziendeArchivio(const QString &datoreDi, const QStringList &aziende) {
    QStringList tutte = aziende;
    if (!datoreDi.trimmed().isEmpty())
        tutte << datoreDi.trimmed();
    return ordinati(tutte);
}

QStringList opzioniDropdownMansione() {
    return {QStringLiteral("—"), kAmministratore, kQuadroHR, kCucina};
}

// Built from the options themselves, so label and option at the same index always belong together.
QStringList etichetteDropdownMansione() {
    QStringList out;
    for (const QString &o : opzioniDropdownMansione())
        out << etichettaMansione(o);
    return out;
}

bool isAmministratoreCorrente() {
    std::optional<UsersRecord> h;
    return isAmministratore(recordCorrente(h).livelloGestione());
}

bool haMansionePersonaleCorrente() {
    std::optional<UsersRecord> h;
    return haMansionePersonale(recordCorrente(h).livelloGestione());
}

bool eDatoreCorrente() {
    std::optional<UsersRecord> h;
    return eDatore(recordCorrente(h).datoreDi());
}

bool haFiguraEsternaCorrente() {
    std::optional<UsersRecord> h;
    const UsersRecord &r = recordCorrente(h);
    return haFiguraEsterna(r.figureEsterne(), r.isRspp());
}

bool soloDatoreCorrente() {
    return eDatoreCorrente() && !haFiguraEsternaCorrente();
}

// The RSPP flag rules this out even when the user also follows companies as a doctor.
bool soloMedicoCorrente() {
    std::optional<UsersRecord> h;
    const UsersRecord &r = recordCorrente(h);
    if (r.isRspp())
        return false;
    return !r.aziendeSeguiteMedico().isEmpty();
}

bool puoAprireMenuQuadroCorrente(bool haPendingIndirizzati) {
    std::optional<UsersRecord> h;
    const UsersRecord &r = recordCorrente(h);
    // Designated initializers must keep the order in which the struct declares its fields, or this
    // won't compile.
    return puoAprireMenuQuadro({.datoreDi = r.datoreDi(),
                                .figureEsterne = r.figureEsterne(),
                                .grado = r.grado(),
                                .haPendingIndirizzati = haPendingIndirizzati,
                                .isRspp = r.isRspp(),
                                .livelloGestione = r.livelloGestione()});
}

bool puoAprireMenuCucinaCorrente() {
    std::optional<UsersRecord> h;
    const QString livello = recordCorrente(h).livelloGestione();
    return puoAprireMenuCucina(haMensaCorrente(), livello);
}

bool vedeSibeCorrente() {
    std::optional<UsersRecord> h;
    const UsersRecord &r = recordCorrente(h);
    return vedeSibe(r.livelloGestione(), r.puoUsareSibe());
}

bool consensoSibeCorrente() {
    std::optional<UsersRecord> h;
    return recordCorrente(h).consensoSibe();
}

QStringList aziendePerimetroEsternoCorrente() {
    std::optional<UsersRecord> h;
    const UsersRecord &r = recordCorrente(h);
    return aziendePerimetroEsterno(r.aziendeGestiteRspp(), r.aziendeSeguiteMedico(), r.isRspp());
}

QStringList aziendeArchivioCorrente() {
    std::optional<UsersRecord> h;
    // Starts from the external perimeter, so an RSPP or doctor who is also an employer sees both
    // sets in one sorted list.
    return aziendeArchivio(recordCorrente(h).datoreDi(), aziendePerimetroEsternoCorrente());
}

Osservatore osservatoreCorrente() {
    std::optional<UsersRecord> h;
    const UsersRecord &r = recordCorrente(h);
    // The two company lists sit side by side, RSPP first; swapping them would still compile.
    return Osservatore(r.livelloGestione(), r.azienda(), utenteCorrenteUid(), r.isRspp(),
                       r.aziendeGestiteRspp(), r.aziendeSeguiteMedico(), r.datoreDi());
}

} // namespace orv
