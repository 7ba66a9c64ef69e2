#pragma once

#include "components/osservatore/osservatore.h"

#include <QString>
#include <QStringList>

namespace orv {

// Plain rules: pure functions of a few users-record fields. Levels are
// compared trimmed and case-sensitive.
bool isAmministratore(const QString &livello);
bool haMansionePersonale(const QString &livello);
bool eDatore(const QString &datoreDi);
bool haFiguraEsterna(const QStringList &figureEsterne, bool isRspp);

struct ArgomentiMenuQuadro {
    QString datoreDi;
    QStringList figureEsterne;
    qint64 grado = 0;
    bool haPendingIndirizzati = false;
    bool isRspp = false;
    QString livelloGestione;
};
bool puoAprireMenuQuadro(const ArgomentiMenuQuadro &a);
bool puoAprireMenuCucina(bool aziendaHaCucina, const QString &livello);
bool vedeSibe(const QString &livello, bool puoUsareSibe);
bool serveAssegnazioneMansione(const QString &livelloAttuale, const QString &livelloScelto,
                               bool utenteEAmministratore);
QString etichettaMansione(const QString &livello);
QString ruoloLeggibile(qint64 grado, const QString &livello);
QStringList aziendePerimetroEsterno(const QStringList &aziendeGestiteRspp,
                                    const QStringList &aziendeSeguiteMedico, bool isRspp);
QStringList aziendeArchivio(const QString &datoreDi, const QStringList &aziende);
QStringList opzioniDropdownMansione();
QStringList etichetteDropdownMansione();

// The same rules on the signed-in user's last record; with no record every
// field reads as empty, 0 or false.
bool isAmministratoreCorrente();
bool haMansionePersonaleCorrente();
bool eDatoreCorrente();
bool haFiguraEsternaCorrente();
bool soloDatoreCorrente();
bool soloMedicoCorrente();
bool puoAprireMenuQuadroCorrente(bool haPendingIndirizzati = false);
bool puoAprireMenuCucinaCorrente();
bool vedeSibeCorrente();
// Whether the signed-in user has consented to the assistant (consensoSibe true).
bool consensoSibeCorrente();
QStringList aziendePerimetroEsternoCorrente();
QStringList aziendeArchivioCorrente();
Osservatore osservatoreCorrente();

} // namespace orv
