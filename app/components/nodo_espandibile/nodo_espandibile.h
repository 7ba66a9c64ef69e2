#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orv {

// An expandable panel: its header with an arrow, then its children indented
// under it. A node starts closed; a tap on the header opens or closes it. The
// children are built the first time it opens and kept while it lives.
class NodoEspandibile : public QWidget {
    Q_OBJECT
public:
    using CostruisciFigli = std::function<QWidget *(QWidget *parent)>;

    NodoEspandibile(QWidget *intestazione, CostruisciFigli costruisciFigli, int rientro,
                    QWidget *parent = nullptr);

    bool aperto() const { return m_aperto; }
    // Whether the children have been built (the node was opened once).
    bool figliCostruiti() const { return m_figli != nullptr; }
    QWidget *intestazione() const { return m_intestazione; }
    void imposta(bool aperto);
    void alterna() { imposta(!m_aperto); }

private:
    QWidget *m_intestazione;
    CostruisciFigli m_costruisci;
    int m_rientro;
    bool m_aperto = false;
    QWidget *m_freccia = nullptr;
    QWidget *m_figli = nullptr;
    QVBoxLayout *m_colonna = nullptr;
};

} // namespace orv
