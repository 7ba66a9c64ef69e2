/*
 * Narrows the shared confirmation page to the capoReparto and keeps the three route parameters
 * readable after construction.
 */
#pragma once

#include "amministrazione/conferma_superiore_pagina.h"

namespace orv {

// The page of route "HRConfermaResponsabileV2".
class HRConfermaResponsabileV2Widget : public ConfermaSuperiorePagina {
    Q_OBJECT
public:
    // Without arguments all three are empty, so the page can also be built with no parameters.
    explicit HRConfermaResponsabileV2Widget(
        std::optional<InfoUtentiRecord> ricevoUtente = std::nullopt,
        std::optional<db::DocumentReference> ricevoResponsabileRef = std::nullopt,
        std::optional<UsersRecord> ricevoResponsabile = std::nullopt, QWidget *parent = nullptr);

    const std::optional<InfoUtentiRecord> &ricevoUtente() const { return m_ricevoUtente; }
    const std::optional<db::DocumentReference> &ricevoResponsabileRef() const {
        return m_ricevoResponsabileRef;
    }
    const std::optional<UsersRecord> &ricevoResponsabile() const { return m_ricevoResponsabile; }

private:
    // Set once by the constructor; the accessors return references into the page, so copy a value
    // that must outlive it.
    std::optional<InfoUtentiRecord> m_ricevoUtente;
    std::optional<db::DocumentReference> m_ricevoResponsabileRef;
    std::optional<UsersRecord> m_ricevoResponsabile;
};

} // namespace orv
