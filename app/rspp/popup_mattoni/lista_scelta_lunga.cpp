/*
 * Shows keyed rows to tap, or a centred text in their place when there are none. mostra() passes
 * keys and labels to the model, the view asks the row factory for a widget, and a tap on that
 * widget sends the row's key to the callback given at construction.
 */
#include "rspp/popup_mattoni/lista_scelta_lunga.h"

#include "rspp/popup_mattoni/popup_bricks.h"

#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

namespace orv {

ListaSceltaLungaPopup::ListaSceltaLungaPopup(const QString &testoVuoto, FFIcon icona,
                                             std::function<void(const QString &)> onScegli,
                                             QWidget *parent)
    : QWidget(parent)
    , m_icona(std::move(icona))
    , m_onScegli(std::move(onScegli)) {
    setObjectName(QStringLiteral("lista_scelta_popup"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_vuoto = testoVuotoPopup(testoVuoto, this);
    layout->addWidget(m_vuoto);

    m_modello = new ui::KeyedListModel<QString>(this);
    m_vista = new ui::LongListView(this);
    m_vista->setSpacing(8);
    m_vista->setEstimatedRowHeight(44);
    m_vista->setFrameShape(QFrame::NoFrame);
    m_vista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_vista->setAutoFillBackground(false);
    m_vista->viewport()->setAutoFillBackground(false);
    m_vista->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    QPointer<ListaSceltaLungaPopup> self(this);
    m_vista->setRowFactory([self](const QModelIndex &i, QWidget *parent) -> QWidget * {
        if (!self)
            return new QWidget(parent);
        // The row holds on to its key instead of its index, so a tap still names the right entry
        // after an update has moved the row.
        const QString chiave = self->m_modello->key(i.row());
        return rigaSceltaPopup(
            QStringLiteral("riga_scelta_") + chiave, self->m_modello->value(i.row()), self->m_icona,
            [self, chiave] {
                if (self && self->m_onScegli)
                    self->m_onScegli(chiave);
            },
            parent);
    });
    m_vista->setModel(m_modello);
    layout->addWidget(m_vista, 1);
    // Starts on the empty text; the model, the view and the text must exist by now.
    mostra({}, {});
}

void ListaSceltaLungaPopup::mostra(const QStringList &chiavi, const QStringList &etichette) {
    // Holds keys already in the model whose label differs: with key a on Rossi, passing a with
    // Bianchi marks it, while a new key has a negative row and is left out.
    QSet<QString> cambiate;
    for (qsizetype i = 0; i < chiavi.size(); ++i) {
        const int prima = m_modello->rowOf(chiavi[i]);
        if (prima >= 0 && m_modello->value(prima) != etichette[i])
            cambiate.insert(chiavi[i]);
    }
    m_modello->update(chiavi, etichette, cambiate);
    const bool vuota = chiavi.isEmpty();
    m_vuoto->setVisible(vuota);
    m_vista->setVisible(!vuota);
}

} // namespace orv
