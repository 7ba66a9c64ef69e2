/*
 * Lists how many of each dish were ordered from one kitchen on a day, on a page with a title, a
 * calendar and the kitchen bar. ConteggiGiornoCucina listens to the day's counters, keeps the
 * latest answer in m_contatori and rebuilds the rows from it. Until the first answer for a day
 * there is no stored list, which is different from an empty one.
 */
#include "cucina_operatori/chef_lista_ordini_v2_widget.h"

#include "backend/backend.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_operatori/barra_cucina.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

// A rounded box of the day's counts.
class RigaConteggio : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints the box itself; the labels are child widgets and are drawn on top of it.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF3, 0xF0, 0xE8));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

ConteggiGiornoCucina::ConteggiGiornoCucina(QString cucina, DateTimeRange giorno, QWidget *parent)
    : ContenutoGiornoCucina(std::move(cucina), QStringLiteral("conteggi_giorno_cucina"), parent) {
    impostaGiorno(giorno);
}

// Clears the old counters and redraws before subscribing, so the page goes back to waiting instead
// of showing another day's numbers. The callback uses this directly, so it must not run once the
// widget is gone.
void ConteggiGiornoCucina::impostaGiorno(const DateTimeRange &giorno) {
    if (!cambiaGiorno(giorno))
        return;
    m_ascolto.reset();
    m_contatori.reset();
    disegna();
    m_ascolto = segui(queryApp2OrdiniRaggruppatiRecord(opzioniGiorno(QStringLiteral("nome"))),
                      [this](const QList<App2OrdiniRaggruppatiRecord> &righe) {
                          m_contatori = righe;
                          disegna();
                      });
}

void ConteggiGiornoCucina::disegna() {
    mostra(m_contatori.has_value(), [this] {
        return elencoScorrevole(
            8, [this](QWidget *lista, QVBoxLayout *l) { aggiungiRighe(lista, l); });
    });
}

// Requires m_contatori to hold a value. Counters at 0 are skipped here but stay in contatori().
void ConteggiGiornoCucina::aggiungiRighe(QWidget *lista, QVBoxLayout *l) {
    const auto tema = TesselFlowTheme::of(this);
    for (const App2OrdiniRaggruppatiRecord &c : *m_contatori) {
        if (c.quantita() == 0)
            continue;
        auto *riga = new RigaConteggio(lista);
        riga->setObjectName(QStringLiteral("conteggio_") + c.nome());
        // Of the 96 pixels, 16 go to the margins and 4 to the two gaps, which leaves 76 for the
        // three lines of text.
        riga->setFixedHeight(96);
        auto *col = new QVBoxLayout(riga);
        col->setContentsMargins(16, 8, 16, 8);
        col->setSpacing(2);
        col->addWidget(testoConStile(c.categoria(), tema->bodySmall(), riga));
        auto *centro = new QHBoxLayout();
        QLabel *nome = testoConStile(c.nome(), tema->titleMedium(), riga);
        nome->setObjectName(QStringLiteral("nome_conteggio"));
        // The stretch gives the name all the spare width and so pushes the quantity to the right
        // edge.
        centro->addWidget(nome, 1);
        QLabel *quantita = testoConStile(QString::number(c.quantita()),
                                         tema->titleLarge().override({.fontWeight = 700}), riga);
        quantita->setObjectName(QStringLiteral("quantita_conteggio"));
        centro->addWidget(quantita);
        col->addLayout(centro);
        col->addWidget(testoConStile(
            c.ingredienti(), tema->bodySmall().override({.color = tema->secondaryText()}), riga));
        l->addWidget(riga);
    }
}

ChefListaOrdiniV2Widget::ChefListaOrdiniV2Widget(QWidget *parent)
    : PaginaGiornoCucina(QStringLiteral("chef_lista_ordini_page"), parent) {
    auto *testa = new QVBoxLayout();
    testa->setContentsMargins(16, 12, 16, 0);
    testa->addWidget(titolo(QStringLiteral("Ordini della Giornata"), this));
    testa->addWidget(calendario(impostazioniCalendario(true), this));
    colonna()->addLayout(testa);
    // The stretch hands the remaining height to the counts; title, calendar and bar keep their
    // own.
    colonna()->addWidget(gate<ConteggiGiornoCucina>(this), 1);
    colonna()->addWidget(barraCucina(this));
}

} // namespace orv
