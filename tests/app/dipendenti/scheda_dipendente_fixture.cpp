#include "tests/app/dipendenti/scheda_dipendente_fixture.h"

#include "components/navigazione/righe_etichetta.h"

namespace orv::test {

QString SchedaDipendenteTest::testo(const QString &nome) {
    QWidget *w = trova(nome);
    if (auto *r = qobject_cast<RowInfoLabelWidget *>(w))
        return r->valoreMostrato();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (w) {
        if (auto *r = w->findChild<RowInfoLabelWidget *>())
            return r->valoreMostrato();
        if (auto *l = w->findChild<QLabel *>())
            return l->text();
    }
    return {};
}

} // namespace orv::test
