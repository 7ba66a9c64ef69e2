#pragma once

#include "rspp/dati_archivio.h"
#include "rspp/titolari_incarichi.h"

#include <QWidget>

namespace orv {

// The roles uncovered today and those whose last holder goes within 30 days.
struct IncarichiAvviso {
    QList<IncaricoScoperto> oggi;
    QList<IncaricoScoperto> presto;
};
IncarichiAvviso incarichiAvviso(const DatiPaginaArchivio &dati, const ConfigArchivio &config);

// The uncovered-roles pill, or nullptr when every role stays covered.
QWidget *pillIncarichiScoperti(QWidget *parent, const IncarichiAvviso &incarichi, bool largo);

// The missing-profile pill of the scope's companies, or nullptr when none is
// missing or no profile is known at all.
QWidget *pillProfiloMancante(QWidget *parent, const QStringList &aziende,
                             const QHash<QString, ProfiloAzienda> &profili, bool largo);

} // namespace orv
