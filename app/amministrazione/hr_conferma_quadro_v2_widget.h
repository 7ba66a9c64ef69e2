/*
 * Narrows the shared confirmation page to the quadro and keeps the three route parameters readable
 * after construction.
 */
#pragma once

#include "amministrazione/conferma_superiore_pagina.h"

namespace orv {

// The page of route "HRConfermaQuadroV2".
class HRConfermaQuadroV2Widget : public ConfermaSuperiorePagina {
    Q_OBJECT
public:
    // Without arguments all three are empty, so the page can also be built with no parameters.
    explicit HRConfermaQuadroV2Widget(
        std::optional<InfoUtentiRecord> ricevoUtente = std::nullopt,
        std::optional<db::DocumentReference> ricevoQuadroRef = std::nullopt,
        std::optional<UsersRecord> ricevoQuadro = std::nullopt, QWidget *parent = nullptr);

    const std::optional<InfoUtentiRecord> &ricevoUtente() const { return m_ricevoUtente; }
    const std::optional<db::DocumentReference> &ricevoQuadroRef() const {
        return m_ricevoQuadroRef;
    }
    const std::optional<UsersRecord> &ricevoQuadro() const { return m_ricevoQuadro; }

private:
    // Set once by the constructor; the accessors return references into the page, valid while it
    // lives.
    std::optional<InfoUtentiRecord> m_ricevoUtente;
    std::optional<db::DocumentReference> m_ricevoQuadroRef;
    std::optional<UsersRecord> m_ricevoQuadro;
};

} // namespace orv
