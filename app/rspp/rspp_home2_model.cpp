/*
 * Sets up and tears down what the archive page's model holds: the search field, the component
 * models and the live count of proposals to review. The count arrives through a subscription that
 * writes badgeDaRivedere and asks the page to redraw. initState must run before the models are
 * used, and dispose ends the subscription first because its callback writes into this object.
 */
#include "rspp/rspp_home2_model.h"

#include "rspp/archivista/archivista_backend.h"
#include "rspp/rspp_home2_widget.h"

#include <QDebug>

namespace orv {

void RsppHome2Model::initState(QWidget *context) {
    ricercaDipendente = new QLineEdit(context);
    ricercaDipendente->setObjectName(QStringLiteral("ricerca_dipendente"));
    ricercaDipendente->hide();
    rsppHeaderModel = std::make_unique<RsppHeaderModel>();
    rsppPlusModel1 = std::make_unique<RsppPlusModel>();
    rsppChip2righeModel1 = std::make_unique<RsppChip2righeModel>();
    rsppChip2righeModel2 = std::make_unique<RsppChip2righeModel>();
    rsppChip2righeModel4 = std::make_unique<RsppChip2righeModel>();
    rsppPlusModel2 = std::make_unique<RsppPlusModel>();
    rsppChip2righeModel5 = std::make_unique<RsppChip2righeModel>();
    menuBottomModel = std::make_unique<MenuBottomModel>();
    QPointer<QWidget> pagina(context);
    daRivedere = archivista::contatoreDaRivedere().subscribe(
        [this, pagina](const int &n) {
            // Repeated values cause no redraw; nor does a first value of 0, which the badge
            // already shows.
            if (n == badgeDaRivedere)
                return;
            badgeDaRivedere = n;
            if (auto *p = qobject_cast<RsppHome2Widget *>(pagina.data()))
                p->ridisegna();
        },
        [](const core::StreamError &e) {
            qWarning().noquote() << "Archivio: conteggio da rivedere non letto:" << e.message;
        });
}

void RsppHome2Model::dispose() {
    daRivedere.reset();
    // The guarded pointer turns null here, and filtriConRicerca then gives an empty search.
    delete ricercaDipendente.data();
    for (TesselFlowModel *m : std::initializer_list<TesselFlowModel *>{
             rsppHeaderModel.get(), rsppPlusModel1.get(), rsppChip2righeModel1.get(),
             rsppChip2righeModel2.get(), rsppChip2righeModel4.get(), rsppPlusModel2.get(),
             rsppChip2righeModel5.get(), menuBottomModel.get()}) {
        // The pointers are still null if initState never ran.
        if (m)
            m->dispose();
    }
}

FiltriDipendenti RsppHome2Model::filtriConRicerca() const {
    FiltriDipendenti f = filtriDipendenti;
    f.ricerca = ricercaDipendente ? ricercaDipendente->text() : QString();
    return f;
}

} // namespace orv
