// The two tabs of the archive page: employees and company documents.

#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/stato_query.h"
#include "rspp/azioni_archivio.h"
#include "rspp/categorie_documenti.h"
#include "rspp/dip_doc_personali_popup.h"
#include "rspp/rspp_home2_widget.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

const QColor kRossoAvviso(0xE9, 0x4B, 0x3C);

QLabel *testoCentrato(const QString &testo, const QString &nome, QWidget *parent) {
    auto *l = new QLabel(testo, parent);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// A scrolling list whose rows go into the returned container.
QScrollArea *listaScorrevole(QWidget **righe, QWidget *parent) {
    auto *s = new QScrollArea(parent);
    s->setObjectName(QStringLiteral("scorri_lista"));
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                    "{ background: transparent; }"));
    auto *c = new QWidget(s);
    auto *l = new QVBoxLayout(c);
    l->setContentsMargins(0, 0, 4, 0);
    l->setSpacing(6);
    s->setWidget(c);
    *righe = c;
    return s;
}

// Opens a popup over the page and waits until it closes.
QCoro::Task<void> apriPopup(QPointer<QWidget> pagina, QWidget *popup) {
    if (!pagina) {
        delete popup;
        co_return;
    }
    QCoro::Task<QVariant> attesa = mostraPopupRspp(pagina, popup);
    co_await attesa;
}

} // namespace

QWidget *RsppHome2Widget::testoOltre30(QWidget *parent) {
    auto *l = testoCentrato(QStringLiteral("Ambito oltre 30 aziende: mostro solo le prime 30"),
                            QStringLiteral("oltre_30"), parent);
    QFont f = l->font();
    f.setPointSizeF(12);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(kRossoAvviso.name()));
    return l;
}

CategorieFiltro RsppHome2Widget::categoriePersonali() const {
    CategorieFiltro c;
    const DatiPaginaArchivio &d = m_dati->dati();
    if (d.statoCategorie == StatoLettura::consegnata)
        c.elenco = m_dati->config().categoriePersonali;
    c.fallite = d.statoCategorie == StatoLettura::fallita;
    return c;
}

// --- Employees --------------------------------------------------------------------

QWidget *RsppHome2Widget::listaDipendenti(QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("lista_dipendenti"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    m_campoRicerca->setParent(box);
    l->addWidget(m_campoRicerca);
    m_campoRicerca->show();
    if (m_dati->dati().oltre30)
        l->addWidget(testoOltre30(box));
    QWidget *righe = nullptr;
    l->addWidget(listaScorrevole(&righe, box), 1);
    m_righeDipendenti = righe;
    riempiDipendenti();
    return box;
}

void RsppHome2Widget::riempiDipendenti() {
    if (!m_righeDipendenti)
        return;
    QWidget *righe = m_righeDipendenti;
    auto *l = static_cast<QVBoxLayout *>(righe->layout());
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const DatiPaginaArchivio &d = m_dati->dati();
    if (d.statoUtenti == StatoLettura::fallita || d.statoDocumenti == StatoLettura::fallita) {
        l->addWidget(new ErroreLettura(righe));
        l->addStretch();
        return;
    }
    const FiltriDipendenti filtri = m_modello->filtriConRicerca();
    const ListaDipendentiVista vista = vistaDipendenti(filtri);
    const auto riga = [&](const RigaDipendenteVista &r) {
        DatiRigaDipendente dr;
        dr.nome = r.nome;
        dr.pill1 = r.pill1;
        dr.pill2 = r.pill2;
        dr.sfondo = r.sfondo;
        dr.colorePill2 = r.colorePill2;
        dr.vista = vistaDipendente(r.utente, r.documentoScelto);
        dr.aggiungi = aggiungiA(r.utente);
        auto *w = new RsppDipendenteRowWidget(dr, righe);
        w->setChiave(r.chiave);
        l->addWidget(w);
    };
    for (const RigaDipendenteVista &r : vista.righe)
        riga(r);
    const bool cartella = vista.cartellaNonOperativi && !vista.nonOperativi.isEmpty();
    if (cartella) {
        QPointer<RsppHome2Widget> self(this);
        auto *c = new RigaCartellaArchivio(
            int(vista.nonOperativi.size()), m_modello->nonOperativiAperti,
            [self] {
                if (self)
                    self->cambiaModello(
                        [](RsppHome2Model &m) { m.nonOperativiAperti = !m.nonOperativiAperti; });
            },
            etichettaCartellaNonOperativi(int(vista.nonOperativi.size())), righe);
        c->setObjectName(QStringLiteral("cartella_non_operativi"));
        l->addWidget(c);
        if (m_modello->nonOperativiAperti) {
            for (const RigaDipendenteVista &r : vista.nonOperativi)
                riga(r);
        }
    }
    if (vista.righe.isEmpty() && !cartella) {
        QString testo;
        if (d.statoUtenti == StatoLettura::inAttesa)
            testo = QStringLiteral("Carico…");
        else if (!filtri.categoria && !filtri.stato && filtri.ricerca.trimmed().isEmpty())
            testo = QStringLiteral("Nessun dipendente nell'ambito");
        else
            testo = QStringLiteral("Nessun dipendente corrisponde al filtro");
        l->addWidget(testoCentrato(testo, QStringLiteral("lista_vuota"), righe));
    }
    l->addStretch();
}

ListaDipendentiVista RsppHome2Widget::vistaDipendenti(const FiltriDipendenti &filtri) const {
    const ConfigArchivio &config = m_dati->config();
    return orv::listaDipendenti(m_dati->dati(), config.requisiti, filtri);
}

AsyncAction RsppHome2Widget::vistaDipendente(const UsersRecord &utente,
                                             const std::optional<DocumentiRecord> &scelto) {
    QPointer<RsppHome2Widget> self(this);
    if (scelto) {
        // A holder's chosen document opens its own detail, when that exists.
        if (!azioniArchivio().dettaglioDocumento)
            return {};
        const DocumentiRecord documento = *scelto;
        const std::optional<QString> nome = NomeDipendenteRspp(utente).nomeRspp();
        return [self, documento, nome]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto dettaglio = azioniArchivio().dettaglioDocumento;
            QCoro::Task<void> attesa = dettaglio(self, documento, nome);
            co_await attesa;
        };
    }
    const MappaFamiglie famiglie = m_dati->config().famiglie;
    return [self, utente, famiglie]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto *popup =
            new DipDocPersonaliPopup(utente, famiglie, LarghezzaMassima::larghezzaVista(self));
        QCoro::Task<void> attesa = apriPopup(QPointer<QWidget>(self), popup);
        co_await attesa;
    };
}

AsyncAction RsppHome2Widget::aggiungiA(const UsersRecord &utente) {
    if (m_dati->dati().soloDatore || !azioniArchivio().aggiungiDocumentoA)
        return {};
    QPointer<RsppHome2Widget> self(this);
    return [self, utente]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto aggiungi = azioniArchivio().aggiungiDocumentoA;
        QCoro::Task<void> attesa = aggiungi(self, utente);
        co_await attesa;
    };
}

QWidget *RsppHome2Widget::colonnaDipendenti(QWidget *parent) {
    QPointer<RsppHome2Widget> self(this);
    const auto cambia = [self](auto fn) {
        return [self, fn](auto v) {
            if (self)
                self->cambiaModello([&](RsppHome2Model &m) { fn(m.filtriDipendenti, v); });
        };
    };
    ParametriFiltriDipendenti p;
    p.categorie = categoriePersonali();
    p.valori = m_modello->filtriDipendenti;
    p.onCategoria = cambia([](FiltriDipendenti &f, std::optional<QString> v) { f.categoria = v; });
    p.onModalita = cambia([](FiltriDipendenti &f, ModalitaFiltroDoc v) { f.modalita = v; });
    p.onStato = cambia([](FiltriDipendenti &f, std::optional<FiltroStato> v) { f.stato = v; });
    p.onOrdinamento = cambia([](FiltriDipendenti &f, OrdinamentoDip v) { f.ordinamento = v; });
    p.incarichi = incarichiPresentiArchivio(m_dati->dati(), m_dati->config().requisiti,
                                            m_dati->config().incarichiPerTutte);
    p.onIncarico = cambia([](FiltriDipendenti &f, std::optional<QString> v) { f.incarico = v; });
    auto *colonna = new ColonnaFiltriRspp(
        nullptr, SezioniFiltraDipendenti(p),
        [self] {
            if (self)
                self->cambiaModello([](RsppHome2Model &m) {
                    m.filtriDipendenti.categoria.reset();
                    m.filtriDipendenti.modalita = ModalitaFiltroDoc::detentore;
                    m.filtriDipendenti.stato.reset();
                    m.filtriDipendenti.incarico.reset();
                    m.filtriDipendenti.ordinamento = OrdinamentoDip::cognomeAZ;
                });
        },
        parent);
    colonna->setObjectName(QStringLiteral("colonna_filtri"));
    return colonna;
}

QWidget *RsppHome2Widget::barraDipendenti(QWidget *parent) {
    auto *barra = new QWidget(parent);
    barra->setObjectName(QStringLiteral("barra_filtri"));
    auto *l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    QPointer<RsppHome2Widget> self(this);
    const bool evidenzia = m_modello->filtriDipendenti.evidenziaBarra();
    auto *chip = new RsppChip2righeWidget(
        QStringLiteral("FILTRA"), QStringLiteral(" "),
        evidenzia ? kGialloScelta : QColor(Qt::white), 12, false,
        [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto *popup = new PopupFiltraDipendenti(
                self->m_modello->filtriDipendenti, [self](const FiltriDipendenti &f) {
                    if (self)
                        self->cambiaModello([&](RsppHome2Model &m) {
                            m.filtriDipendenti.categoria = f.categoria;
                            m.filtriDipendenti.modalita = f.modalita;
                            m.filtriDipendenti.stato = f.stato;
                            m.filtriDipendenti.ordinamento = f.ordinamento;
                        });
                });
            QCoro::Task<void> attesa = apriPopup(QPointer<QWidget>(self), popup);
            co_await attesa;
        },
        barra);
    chip->setObjectName(QStringLiteral("filtra_dipendenti"));
    l->addWidget(chip, 1);
    return barra;
}

// --- Company documents -------------------------------------------------------------

QWidget *RsppHome2Widget::listaDocumenti(QWidget *parent) {
    const DatiPaginaArchivio &d = m_dati->dati();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("lista_documenti"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    if (d.oltre30)
        l->addWidget(testoOltre30(box));
    QWidget *righe = nullptr;
    l->addWidget(listaScorrevole(&righe, box), 1);
    auto *rl = static_cast<QVBoxLayout *>(righe->layout());
    if (d.statoDocumenti == StatoLettura::fallita) {
        rl->addWidget(new ErroreLettura(righe));
        rl->addStretch();
        return box;
    }
    const ListaDocumentiVista vista =
        listaDocumentiAziendali(m_documentiFiltrati, d, m_dati->config().requisiti.profili,
                                m_modello->filtriDocumenti.stato.has_value());
    QPointer<RsppHome2Widget> self(this);
    const auto riga = [&](const RigaDocVista &r) {
        AsyncAction vedi;
        if (r.documento && azioniArchivio().dettaglioDocumento) {
            const DocumentiRecord documento = *r.documento;
            vedi = [self, documento]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                auto dettaglio = azioniArchivio().dettaglioDocumento;
                QCoro::Task<void> attesa = dettaglio(self, documento, std::nullopt);
                co_await attesa;
            };
        }
        auto *w =
            new RsppDocRowWidget(r.titolo, r.pill1, r.pill2, vedi, r.sfondo, std::nullopt, righe);
        w->setChiave(r.chiave);
        rl->addWidget(w);
        return w;
    };
    // An expected row names a document that is not there: nothing to view.
    for (const RigaDocVista &r : vista.attesi)
        riga(r)->senzaVista();
    for (const RigaDocVista &r : vista.correnti)
        riga(r);
    if (!vista.archiviati.isEmpty()) {
        auto *c = new RigaCartellaArchivio(
            int(vista.archiviati.size()), m_modello->archivioAziendaleAperto,
            [self] {
                if (self)
                    self->cambiaModello([](RsppHome2Model &m) {
                        m.archivioAziendaleAperto = !m.archivioAziendaleAperto;
                    });
            },
            std::nullopt, righe);
        c->setObjectName(QStringLiteral("cartella_archivio_aziendale"));
        rl->addWidget(c);
        if (m_modello->archivioAziendaleAperto) {
            for (const RigaDocVista &r : vista.archiviati)
                riga(r);
        }
    }
    if (m_documentiFiltrati.isEmpty() && vista.attesi.isEmpty()) {
        rl->addWidget(testoCentrato(d.statoDocumenti == StatoLettura::inAttesa
                                        ? QStringLiteral("Carico…")
                                        : QStringLiteral("Nessun documento nell'ambito"),
                                    QStringLiteral("lista_vuota"), righe));
    }
    rl->addStretch();
    return box;
}

QCoro::Task<void> RsppHome2Widget::leggiCategorieAziendali() {
    QPointer<RsppHome2Widget> self(this);
    core::Result<QList<DocCategorieRecord>> lette = co_await categorieAziendali();
    if (!self)
        co_return;
    if (lette.ok()) {
        m_categorieAziendali.elenco = lette.value();
    } else {
        qWarning().noquote() << "Archivio: categorie aziendali non lette:" << lette.error().message;
        m_categorieAziendali.fallite = true;
    }
    ridisegna();
}

QWidget *RsppHome2Widget::piuDocumenti(QWidget *parent) {
    if (m_dati->dati().soloDatore || !azioniArchivio().piuDocumenti)
        return nullptr;
    return wrapWithModel(m_modello->rsppPlusModel2.get(),
                         [&] { return azioniArchivio().piuDocumenti(parent, m_dati->dati()); });
}

QWidget *RsppHome2Widget::colonnaDocumenti(QWidget *parent) {
    if (!m_categorieAziendaliAvviate) {
        m_categorieAziendaliAvviate = true;
        static_cast<void>(leggiCategorieAziendali());
    }
    QPointer<RsppHome2Widget> self(this);
    const auto cambia = [self](auto fn) {
        return [self, fn](auto v) {
            if (self)
                self->cambiaModello([&](RsppHome2Model &m) { fn(m.filtriDocumenti, v); });
        };
    };
    auto *corpo = new QWidget;
    auto *cl = new QVBoxLayout(corpo);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(10);
    cl->addWidget(SezioneEtichettaDocumenti(
        m_categorieAziendali, m_modello->filtriDocumenti.etichette,
        [self](const QString &codice, bool scelta) {
            if (!self)
                return;
            self->cambiaModello([&](RsppHome2Model &m) {
                if (scelta)
                    m.filtriDocumenti.etichette.insert(codice);
                else
                    m.filtriDocumenti.etichette.remove(codice);
            });
        },
        corpo));
    ParametriFiltriDocumenti p;
    p.valori = m_modello->filtriDocumenti;
    p.onDal = cambia([](FiltriDocumenti &f, DataFacoltativa v) { f.dal = v; });
    p.onAl = cambia([](FiltriDocumenti &f, DataFacoltativa v) { f.al = v; });
    p.onStato = cambia([](FiltriDocumenti &f, std::optional<FiltroStato> v) { f.stato = v; });
    p.onOrdinamento = cambia([](FiltriDocumenti &f, OrdinamentoDoc v) { f.ordinamento = v; });
    cl->addWidget(SezioniFiltraDocumenti(p, corpo));

    auto *sopra = new QWidget;
    auto *sl = new QHBoxLayout(sopra);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addStretch();
    if (QWidget *piu = piuDocumenti(sopra))
        sl->addWidget(piu);
    auto *colonna = new ColonnaFiltriRspp(
        sopra, corpo,
        [self] {
            if (self)
                self->cambiaModello(
                    [](RsppHome2Model &m) { m.filtriDocumenti = FiltriDocumenti(); });
        },
        parent);
    colonna->setObjectName(QStringLiteral("colonna_filtri"));
    return colonna;
}

QWidget *RsppHome2Widget::barraDocumenti(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *barra = new QWidget(parent);
    barra->setObjectName(QStringLiteral("barra_filtri"));
    auto *l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    QPointer<RsppHome2Widget> self(this);
    const FiltriDocumenti &f = m_modello->filtriDocumenti;
    QWidget *etichetta = wrapWithModel(m_modello->rsppChip2righeModel4.get(), [&] {
        return new RsppChip2righeWidget(
            QStringLiteral("ETICHETTA"), QStringLiteral("DOCUMENTO"),
            f.etichette.isEmpty() ? tema->whiteBgV2() : kGialloScelta, 12, false,
            [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                auto *popup = new PopupFiltroEtichetta(
                    self->m_modello->filtriDocumenti.etichette, [self](const QSet<QString> &s) {
                        if (self)
                            self->cambiaModello(
                                [&](RsppHome2Model &m) { m.filtriDocumenti.etichette = s; });
                    });
                QCoro::Task<void> attesa = apriPopup(QPointer<QWidget>(self), popup);
                co_await attesa;
            },
            barra);
    });
    etichetta->setObjectName(QStringLiteral("filtra_etichetta"));
    l->addWidget(etichetta, 1);
    if (QWidget *piu = piuDocumenti(barra))
        l->addWidget(piu);
    QWidget *filtra = wrapWithModel(m_modello->rsppChip2righeModel5.get(), [&] {
        return new RsppChip2righeWidget(
            QStringLiteral("FILTRA"), QStringLiteral(" "),
            f.evidenziaBarra() ? kGialloScelta : QColor(Qt::white), 12, false,
            [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                auto *popup = new PopupFiltraDocumenti(
                    self->m_modello->filtriDocumenti, [self](const FiltriDocumenti &nuovi) {
                        if (self)
                            self->cambiaModello([&](RsppHome2Model &m) {
                                const QSet<QString> etichette = m.filtriDocumenti.etichette;
                                m.filtriDocumenti = nuovi;
                                m.filtriDocumenti.etichette = etichette;
                            });
                    });
                QCoro::Task<void> attesa = apriPopup(QPointer<QWidget>(self), popup);
                co_await attesa;
            },
            barra);
    });
    filtra->setObjectName(QStringLiteral("filtra_documenti"));
    l->addWidget(filtra, 1);
    return barra;
}

} // namespace orv
