#pragma once

#include "amministrazione/gestione_liste/profilo_azienda/ateco.h"
#include "amministrazione/gestione_liste/profilo_azienda/profilo_azienda.h"
#include "backend/schema/aziende_pubbliche_record.h"
#include "backend/schema/documenti_record.h"
#include "backend/schema/users_record.h"
#include "custom_code/actions/result_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// --- The page ------------------------------------------------------------

// What the company list of the page depends on.
struct UtenteProfilo {
    QString azienda;
    QString livelloGestione;
    bool isRspp = false;
    QStringList aziendeGestiteRspp;
    // The own company's group (its settings' "aziendeGrup").
    QStringList gruppo;
};
// The companies offered: the whole register to the administrator, the own
// perimeter (plus the managed ones of a safety officer) to the personnel
// office, the managed companies to anyone else.
QStringList aziendeProfilo(const UtenteProfilo &utente,
                           const QList<AziendePubblicheRecord> &registro,
                           const QStringList &predefinite, const QString &scelta);

// A kind of source document the assistant reads.
struct FonteProfilo {
    QString categoria;
    QString sottocategoria;
    QString etichetta;
};
const QList<FonteProfilo> &fontiProfilo();
// The newest company document of the kind (issue date, else upload date).
std::optional<DocumentiRecord> documentoFonte(const QList<DocumentiRecord> &documenti,
                                              const FonteProfilo &fonte);
// Title (else file name), plus " · emesso dd/MM/yyyy" with an issue date.
QString testoDocumentoFonte(const DocumentiRecord &documento);

bool puoNominareDatore(const QString &azienda, const QString &aziendaUtente,
                       const QString &livelloGestione);
// People with onOff true, by surname key.
QList<UsersRecord> candidatiDatore(const QList<UsersRecord> &persone);

// --- The card's changes ----------------------------------------------------

ResultMap modificaAteco(const AtecoVoce &voce);
ResultMap modificaTogliAteco();
ResultMap modificaMinimo(const ProfiloAzienda &p, const QString &incarico, int numero);
ResultMap modificaTogliIncarico(const ProfiloAzienda &p, const QString &incarico);
ResultMap modificaAggiungiIncarico(const ProfiloAzienda &p, const QString &incarico);
ResultMap modificaTogliAttestato(const ProfiloAzienda &p, const QString &attestato);
ResultMap modificaAggiungiAttestato(const ProfiloAzienda &p, const QString &attestato);
ResultMap modificaGruppoInail(const QString &codice);

// --- The card's rows ---------------------------------------------------------

struct RigaIncarico {
    QString incarico;
    bool universale = false;
    std::optional<int> titolari;
    qint64 richiesti = 1;
    bool corto() const { return titolari && *titolari < richiesti; }
};
struct RigheIncarichi {
    QList<RigaIncarico> righe;
    QStringList aggiungibili;
};
RigheIncarichi righeIncarichi(const ProfiloAzienda &p, const CatalogoFormazione &catalogo,
                              const std::optional<QMap<QString, int>> &coperti);

struct RigaAttestato {
    QStringList gruppo;
    // A mandatory group; otherwise an own certificate (gruppo holds one kind).
    bool obbligatorio = false;
    std::optional<int> hanno;
    std::optional<int> lavoratori;
    bool corto() const { return hanno && lavoratori && *hanno < *lavoratori; }
};
struct RigheAttestati {
    QList<RigaAttestato> righe;
    QStringList aggiungibili;
};
RigheAttestati righeAttestati(const ProfiloAzienda &p, const CatalogoFormazione &catalogo,
                              const std::optional<QList<QSet<QString>>> &attestatiPerLavoratore,
                              const std::optional<int> &lavoratori);

} // namespace orv
